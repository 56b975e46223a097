#pragma once

#include <cstdint>
#include <vector>

namespace zarvo
{

// Receives the long buffers of a family state, one by one: the delay lines, rings and
// captures whose length grows with the sample rate. Zeroing them all at once would make the
// block in which a slot falls asleep cost several ordinary blocks, so the slot engine takes
// them out of the state while a reset runs, puts them back and zeroes them a slice per block,
// finishing before the family's kernels run again. Hence a family's reset must never size
// or read a listed buffer, and zeroing one must be all that clearing it needs.
//
// `records` are the kernels that write the buffer, as bits of the family's model number
// (`allRecords` for a buffer every kernel of the family may write): the engine marks the
// model it runs, and a sleep then zeroes only the buffers of the models that ran.
class LongBufferVisitor
{
public:
    static constexpr std::uint32_t allRecords = ~std::uint32_t { 0 };

    virtual void visit (std::uint32_t records, std::vector<float>& buffer) noexcept = 0;

protected:
    ~LongBufferVisitor() = default;
};

} // namespace zarvo
