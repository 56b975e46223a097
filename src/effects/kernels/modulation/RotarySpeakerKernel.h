#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"

#include <cstdint>
#include <vector>

namespace zarvo
{

// Two rotors on one kernel for every model: a horn above 800 Hz and a drum below, each
// spinning up and down with its own inertia and moving its band's delay and level.
struct RotarySpeakerState
{
    std::vector<float> hornLeft, hornRight, drumLeft, drumRight; // sized by prepare only
    std::int32_t writePosition = 0;
    double hornPhase = 0.0, drumPhase = 0.0; // cycles
    double sampleRate = 44100.0;
    float hornSpeed = 0.0f, drumSpeed = 0.0f; // Hz
    float firstLeft = 0.0f, firstRight = 0.0f, secondLeft = 0.0f, secondRight = 0.0f; // crossover
    // Coefficients of the stored rate, recomputed when it changes.
    double coefficientRate = 0.0;
    float hornRise = 0.0f, hornFall = 0.0f, drumRise = 0.0f, drumFall = 0.0f, crossover = 0.0f;
};

// Rings, phases, speeds and filters to 0 (the rotors start from rest); never allocates.
void resetRotarySpeakerState (RotarySpeakerState& state, double sampleRate) noexcept;
// Sizes the four rings to 10 ms (allocates; prepare path only), then resets.
void prepareRotarySpeakerState (RotarySpeakerState& state, double sampleRate);
// The four rings.
void listRotarySpeakerLongBuffers (RotarySpeakerState& state, LongBufferVisitor& visitor) noexcept;

// Receives only letters A and B and the mix; uses the sample rate stored by the reset.
void processRotarySpeaker (RotarySpeakerState& state, float& left, float& right, float a, float b, float mix) noexcept;

// Writes x into the ring at the write position first, then reads `delayMs` behind it
// (delay 0 returns x).
float readRotorTap (RotarySpeakerState& state, std::vector<float>& ring, float x, double delayMs) noexcept;

} // namespace zarvo
