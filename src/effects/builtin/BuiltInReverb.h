#pragma once

#include <array>
#include <vector>

namespace zarvo
{

// The processor's fixed reverb: eight feedback combs in two banks feeding four
// cross-mixed all-passes. The wet signal is added over the full dry signal.
struct BuiltInReverb
{
    static constexpr int numCombs = 8;
    static constexpr int numAllPasses = 4;

    std::array<std::vector<float>, numCombs> combLines;
    std::array<int, numCombs> combWritePositions {};
    std::array<int, numCombs> combLengths {};
    std::array<float, numCombs> combGains {};
    std::array<std::vector<float>, numAllPasses> allPassLines;
    std::array<int, numAllPasses> allPassWritePositions {};
    std::array<int, numAllPasses> allPassLengths {};
    double sampleRate = 0.0;
    float lastSize = -1.0f;
    float lastDecay = -1.0f;

    // Sizes every line to twice its base length at this rate, zero-filled, and forces the
    // next processSample to recompute lengths and gains. The only call that allocates.
    void prepare (double newSampleRate);

    // size in percent 0..100, decay in seconds (0.2 s at least).
    void updateParameters (float size, float decay) noexcept;

    // One stereo sample in place at the prepared rate; mix is a fraction 0..1. Before
    // prepare the samples pass unchanged. Audio thread only.
    void processSample (float& left, float& right, float size, float decay, float mix) noexcept;
};

} // namespace zarvo
