#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace zarvo
{

// What one pass of the parameter update read, so the next block can tell whether the
// costly engine snapshot must run again. Fixed arrays: audio thread only, no allocation.
struct ParameterReadLog
{
    static constexpr int capacity = 8192;
    static constexpr int numSources = 7;  // pressure, slide, velocity, wheel, expression, swell, LFO

    std::array<const std::atomic<float>*, capacity> addresses {};
    std::array<float, capacity> values {};
    std::array<float, numSources> sourceLevels {};
    std::uint32_t sourceMask = 0;
    std::int64_t count = 0;
    bool overflow = false;

    // An empty log makes the next block run the engine snapshot.
    void clear() noexcept
    {
        count = 0;
        sourceMask = 0;
        overflow = false;
    }
};

} // namespace zarvo
