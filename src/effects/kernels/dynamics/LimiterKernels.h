#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/LookaheadBuffer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace zarvo
{

// Gain that brings `level` down to `ceiling`, faded in as t² over the `kneeDb` below it.
float softKneeLimiterGain (float ceiling, float kneeDb, float level) noexcept;

// Peak of the three latest samples (oldest first) including a parabolic guess at the peaks
// between the two newest; amount 0 is the plain sample peak max(|previous|, |current|).
// The master output limiter uses the same estimate with amount 1. Inline, so that a loop
// over a block's samples runs it several samples at a time.
inline float estimateInterSamplePeak (float amount, float older, float previous, float current) noexcept
{
    const float s = current - 2.0f * previous + older;
    float peak = std::max (std::abs (current), std::abs (previous));
    for (const float t : { 0.25f, 0.5f, 0.75f })
    {
        const float v = previous + t * (current - previous) + 0.5f * amount * t * (1.0f - t) * s;
        peak = std::max (peak, std::abs (v));
    }
    return peak;
}

// The five Limiter models. The dry part of every blend is the undelayed input.

struct SafetyLimiterState
{
    double sampleRate = 44100.0;
    float gain = 1.0f;

    // Reads only A ("Ceiling") and B ("Input Gain"); runs at the stored rate.
    void processSample (float& left, float& right, float a, float b, float mix) noexcept;
};

struct BrickwallLimiterState
{
    double sampleRate = 44100.0;
    LookaheadBuffer buffer;
    float gainL = 1.0f, gainR = 1.0f;
    int holdL = 0, holdR = 0;

    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

struct TruePeakLimiterState
{
    double sampleRate = 44100.0;
    LookaheadBuffer buffer;
    float gainL = 1.0f, gainR = 1.0f;
    float previousL = 0.0f, previousR = 0.0f;
    float olderL = 0.0f, olderR = 0.0f;

    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

struct SoftClipLimiterState
{
    double sampleRate = 44100.0;
    float gainL = 1.0f, gainR = 1.0f;

    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

struct MaximizerState
{
    double sampleRate = 44100.0;
    float meanSquare = 0.0f;
    float autoGain = 1.0f;
    float gainL = 1.0f, gainR = 1.0f;

    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

struct LimiterFamilyState
{
    // The lookahead buffers hold the longest lookahead (10 ms) at the prepared rate.
    static constexpr double bufferSeconds = 0.015;

    double sampleRate = 44100.0;
    int model = 0; // 0..4, written by the engine
    SafetyLimiterState safety;
    BrickwallLimiterState brickwall;
    TruePeakLimiterState truePeak;
    SoftClipLimiterState softClip;
    MaximizerState maximizer;

    // Sizes both lookahead buffers for the rate (allocates), then resets.
    void prepare (double rate);
    // Start values at this rate; the buffers are cleared at the sizes of the last prepare.
    void reset (double rate) noexcept;
};

using LimiterState = LimiterFamilyState;

inline void resetLimiterState (LimiterState& state, double sampleRate) noexcept { state.reset (sampleRate); }
inline void prepareLimiterState (LimiterState& state, double sampleRate) { state.prepare (sampleRate); }
// Both lookahead buffers, each under the model that writes it (1 and 2).
inline void listLimiterLongBuffers (LimiterState& state, LongBufferVisitor& visitor) noexcept
{
    state.brickwall.buffer.listAsLongBuffers (visitor, 1u << 1);
    state.truePeak.buffer.listAsLongBuffers (visitor, 1u << 2);
}

// Model 0.
void processSafetyLimiter (LimiterState& state, float& left, float& right, float a, float b, float mix) noexcept;
// Models 1 to 4 by state.model; a model above 4 runs the Maximizer.
void processLimiter (LimiterState& state, float& left, float& right, const EffectSlotParameters& parameters, float mix, double sampleRate) noexcept;

} // namespace zarvo
