#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/ModulationBlocks.h"

namespace zarvo
{

// A delay line whose fed-back signal passes a one-pole low-pass.
struct CombLine
{
    DelayLine line;
    float damping = 0.0f; // low-pass memory of the feedback path
    CachedLaw dampingCoefficient; // keyed by the damping letter at the line's rate
};

// Feedback comb with a gliding delay in milliseconds.
struct CombState
{
    double sampleRate = 44100.0;
    float smoothedDelayMs = 5.0f;
    CombLine left, right;
    CachedLaw glideCoefficient, targetDelay;
};

// Feedback comb tuned to one period of a multiple of the last played note.
struct TunedResonatorState
{
    double sampleRate = 44100.0;
    float smoothedFrequency = 0.0f; // 0 makes the next sample start on its target
    CombLine left, right;
    CachedLaw glideCoefficient, fineTune, detune, driveNorm;
};

struct CombModulatorState
{
    CombState comb;
    TunedResonatorState resonator;
};

// Sizes the four lines for the rate (allocates; prepare path only), then resets.
void prepareCombModulatorState (CombModulatorState& state, double sampleRate);
// Clears the lines in place and restores the start delay and frequency; never allocates.
void resetCombModulatorState (CombModulatorState& state, double sampleRate) noexcept;
// The four lines of the comb and the tuned resonator.
void listCombModulatorLongBuffers (CombModulatorState& state, LongBufferVisitor& visitor) noexcept;

// −limit at 0 %, 0 at 50 %, +limit at 100 %.
float bipolarAmount (float percent, float limit) noexcept;

// Reads the line `delayMs` behind, writes input + damped read × feedback (held to ±0.97)
// and returns the undamped read, so the first echo is never filtered. `damping` is the raw
// letter C. An unsized line returns 0.
float combLineStep (CombLine& line, float input, double delayMs, float feedback, float damping) noexcept;
void clearCombLine (CombLine& line) noexcept;

// Letter F at any position but 4.
void processCombModulator (CombModulatorState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
// Letter F at position 4.
void processTunedResonator (CombModulatorState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float lastNoteHz) noexcept;

} // namespace zarvo
