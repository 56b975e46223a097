#pragma once

#include "effects/kernels/common/LookaheadBuffer.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace zarvo
{

// The master safety limiter's state. It always delays the output by its lookahead, on or
// off, so the latency the processor reports stays true either way.
struct OutputLimiter
{
    static constexpr float ceiling = 0.89125097f;  // -1 dBFS
    static constexpr double delaySeconds = 0.006;

    LookaheadBuffer delay;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> onOffRamp { 1.0f };
    double rate = 44100.0;
    float release = 0.0f;
    float gain = 1.0f;
    std::array<float, 4> history {};  // previous and the one before, left then right
    int lookahead = 1;
    int hold = 0;

    // Sizes the delay for the rate (allocates: prepareToPlay only); the on/off ramp jumps
    // to the switch's state.
    void prepare (double sampleRate, bool enabled);

    // Clears the delay and the gain state in place.
    void reset() noexcept;

    // The block in place: channel 0 left, channel 1 right (a one-channel buffer is limited
    // as mono). Delays by the lookahead whether enabled or not and crossfades between the
    // limited and the merely delayed signal over 10 ms when the switch moves. Non-finite
    // input becomes 0. Audio thread only.
    void process (juce::AudioBuffer<float>& buffer, bool enabled) noexcept;
};

} // namespace zarvo
