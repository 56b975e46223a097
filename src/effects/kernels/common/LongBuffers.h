#pragma once

#include <cstdint>
#include <vector>

namespace zarvo
{

// Receives the long buffers of a family state, one by one: the delay lines, rings and
// captures whose length grows with the sample rate. Zeroing them all at once would make the
// block in which a slot falls asleep cost several ordinary blocks, so the slot engine takes
// them out of the state while a reset runs, puts them back and zeroes them a slice per block,
// finishing before the family's kernels run again, except for marked buffers (visitMarked),
// which read what a reset left as silence. Hence a family's reset must never size or read a
// listed buffer, and zeroing one must be all that clearing it needs.
//
// `records` are the kernels that write the buffer, as bits of the family's model number
// (`allRecords` for a buffer every kernel of the family may write): the engine marks the
// model it runs, and a sleep then zeroes only the buffers of the models that ran.
class LongBufferVisitor
{
public:
    static constexpr std::uint32_t allRecords = ~std::uint32_t { 0 };

    virtual void visit (std::uint32_t records, std::vector<float>& buffer) noexcept = 0;

    // A buffer whose reads take every sample from `staleFrom` on as silence and whose writes
    // move the mark past what they wrote (a delay line, a two-head shifter): a reset leaves it
    // holding sound and sets the mark to 0, so its kernels may run again at once, and the
    // engine zeroes it behind the mark a slice per block. A visitor that needs no mark treats
    // it as any other buffer.
    virtual void visitMarked (std::uint32_t records, std::vector<float>& buffer, std::int32_t& staleFrom) noexcept
    {
        (void) staleFrom;
        visit (records, buffer);
    }

protected:
    ~LongBufferVisitor() = default;
};

} // namespace zarvo
