#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <cstdint>

namespace zarvo
{

// Pitch vibrato: each channel's line is read at a delay an LFO moves. Four kernels on four
// records of their own, so a change of model continues each one where it stopped.
struct ClassicVibratoState
{
    double sampleRate = 44100.0;
    double phase = 0.0; // radians
    DelayLine left, right;
};

struct TapeVibratoState
{
    double sampleRate = 44100.0;
    double phase = 0.0, wowPhase = 0.0, flutterPhase = 1.2; // radians
    DelayLine left, right;
    float lowPassLeft = 0.0f, lowPassRight = 0.0f;
    CachedLaw tone, saturationNorm;
};

struct BbdVibratoState
{
    double sampleRate = 44100.0;
    double phase = 0.0; // radians
    std::uint32_t noiseLeft = 0x58f21a31u, noiseRight = 0xc4917b25u;
    DelayLine left, right;
    float lowPassLeft = 0.0f, lowPassRight = 0.0f;
    CachedLaw tone;
};

struct WarpedVibratoState
{
    double sampleRate = 44100.0;
    double phase = 0.0, rateModPhase = 1.3; // radians
    float smoothedLeftMs = 8.0f, smoothedRightMs = 8.0f;
    DelayLine left, right;
    CachedLaw glide;
    CachedLaw leftShaperNorm, rightShaperNorm; // tanh of the warp's drive, per side
};

struct VibratoState
{
    int model = 0; // 0 Classic, 1 Tape, 2 BBD, 3 Warped; written by the engine from letter F
    ClassicVibratoState classic;
    TapeVibratoState tape;
    BbdVibratoState bbd;
    WarpedVibratoState warped;
    CachedLaw freeRate;
};

// Sizes every line for the rate (allocates; prepare path only), then resets.
void prepareVibratoState (VibratoState& state, double sampleRate);
// Clears the lines in place and restores phases, seeds and start delays; never allocates.
void resetVibratoState (VibratoState& state, double sampleRate) noexcept;
void resetVibratoStates (VibratoState& state, double sampleRate) noexcept;
// The lines of all four kernels.
void listVibratoLongBuffers (VibratoState& state, LongBufferVisitor& visitor) noexcept;

// 0.05 to 12 Hz free, one cycle per division synced.
double vibratoEffectRateHz (float a, bool synced, float tempoBpm) noexcept;

void processClassicVibrato (ClassicVibratoState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, double rateHz) noexcept;
void processTapeVibrato (TapeVibratoState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, double rateHz) noexcept;
void processBbdVibrato (BbdVibratoState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, double rateHz) noexcept;
void processWarpedVibrato (WarpedVibratoState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, double rateHz) noexcept;

// Runs the kernel of state.model.
void processVibrato (VibratoState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept;

} // namespace zarvo
