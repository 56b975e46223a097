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

// For buffers that keep their mark beside them (see visitMarked): a write at `position`
// moves the mark past it. Writes go on from where a reset left the write position, 0, so
// what lies before the mark is either written since or zeroed.
inline void writeMarked (std::vector<float>& buffer, std::int32_t& staleFrom, std::int32_t position, float x) noexcept
{
    buffer[static_cast<std::size_t> (position)] = x;
    if (position >= staleFrom)
        staleFrom = position + 1;
}

// One sample as a read hears it: stale history is silence.
inline float heardSample (const std::vector<float>& buffer, std::int32_t staleFrom, std::int32_t index) noexcept
{
    return index < staleFrom ? buffer[static_cast<std::size_t> (index)] : 0.0f;
}

// Whether a buffer still holds stale history: reads that load samples without looking at the
// mark (vector loads of neighbours side by side) must take a path that does meanwhile.
inline bool holdsStaleHistory (const std::vector<float>& buffer, std::int32_t staleFrom) noexcept
{
    return staleFrom < static_cast<std::int32_t> (buffer.size());
}

} // namespace zarvo
