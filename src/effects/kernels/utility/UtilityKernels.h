#pragma once

// The utility family: one state for the six utility types (18, 39 to 43), every algorithm's
// state side by side so a change of type or Device switches without allocating. The slot
// engine writes `algorithm` (getUtilityAlgorithm) before each call.

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/LookaheadBuffer.h"

#include <array>

namespace zarvo
{

// Four first-order all-pass stages of one channel: previous input and output per stage.
struct AllPassChain
{
    std::array<float, 4> previousInput {};
    std::array<float, 4> previousOutput {};
};

struct MidSideWidthState
{
    double sampleRate = 44100.0;
    float lowL = 0.0f, lowR = 0.0f;

    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

struct HaasWidthState
{
    static constexpr double bufferSeconds = 0.04;

    double sampleRate = 44100.0;
    LookaheadBuffer buffer;
    float lowL = 0.0f, lowR = 0.0f;

    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

struct DecorrelatorState
{
    double sampleRate = 44100.0;
    float lowL = 0.0f, lowR = 0.0f;
    AllPassChain chainL, chainR;

    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

struct MultibandWidthState
{
    double sampleRate = 44100.0;
    float lowL = 0.0f, lowR = 0.0f, midL = 0.0f, midR = 0.0f;

    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

struct GainUtilityState
{
    double sampleRate = 44100.0;
    float gainL = 1.0f, gainR = 1.0f;
    float targetL = 1.0f, targetR = 1.0f;

    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

struct TimeAlignmentState
{
    static constexpr double bufferSeconds = 0.01;

    double sampleRate = 44100.0;
    LookaheadBuffer buffer;

    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

struct AllPassPhaseState
{
    AllPassChain chainL, chainR;

    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

// Routing, balance and output level; keeps no memory.
void processChannelUtility (float& left, float& right, const EffectSlotParameters& p, float mix) noexcept;
// Inverts neither, the left, the right or both channels; keeps no memory.
void processPolarityUtility (float& left, float& right, const EffectSlotParameters& p, float mix) noexcept;

struct UtilityFamilyState
{
    double sampleRate = 44100.0;
    int algorithm = 0; // getUtilityAlgorithm, written by the engine
    MidSideWidthState midSide;
    HaasWidthState haas;
    DecorrelatorState decorrelator;
    MultibandWidthState multiband;
    GainUtilityState gainUtility;
    TimeAlignmentState timeAlignment;
    AllPassPhaseState allPassPhase;

    // Sizes the Haas and time-alignment buffers for the rate (allocates), then resets.
    void prepare (double rate);
    // Start values at this rate; the buffers are cleared at the sizes of the last prepare.
    void reset (double rate) noexcept;
    // Runs `algorithm`; the tuner and the three meters (9 to 12) leave the audio as it is.
    void processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept;
};

using UtilityState = UtilityFamilyState;

inline void resetUtilityState (UtilityState& state, double sampleRate) noexcept { state.reset (sampleRate); }
inline void prepareUtilityState (UtilityState& state, double sampleRate) { state.prepare (sampleRate); }
// The Haas and time-alignment buffers, each under the algorithm that writes it (1 and 7).
inline void listUtilityLongBuffers (UtilityState& state, LongBufferVisitor& visitor) noexcept
{
    state.haas.buffer.listAsLongBuffers (visitor, 1u << 1);
    state.timeAlignment.buffer.listAsLongBuffers (visitor, 1u << 7);
}

inline void processUtility (UtilityState& state, float& left, float& right, const EffectSlotParameters& parameters, float mix, double sampleRate) noexcept
{
    state.processSample (left, right, parameters, mix, sampleRate);
}

} // namespace zarvo
