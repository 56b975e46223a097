#pragma once

#include <array>

namespace zarvo
{

// The processor's fixed phaser: two chains of six first-order all-passes swept by one
// sine LFO, the right chain a quarter period ahead, no feedback. Construction is its only
// reset; a switched-off phaser is simply not called and resumes where it stopped.
struct BuiltInPhaser
{
    static constexpr int numStages = 6;

    double lfoPhase = 0.0;
    std::array<double, numStages> leftStates {};
    std::array<double, numStages> rightStates {};

    // One stereo sample in place; depth and mix are fractions 0..1. Audio thread only.
    static void processSample (BuiltInPhaser& state, float& left, float& right,
                               double rateHz, float depth, float mix, double sampleRate) noexcept;
};

} // namespace zarvo
