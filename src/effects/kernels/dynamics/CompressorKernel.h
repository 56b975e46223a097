#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"

namespace zarvo
{

// One linked-peak compressor serves every Compressor model: the models differ only in how the
// slot normaliser rewrites A to E before the kernel sees them, so the kernel never reads the
// model. Runs at the rate stored by the reset (the engine passes none).
struct CompressorState
{
    double sampleRate = 44100.0;
    float envelope = 0.0f; // detector, linear amplitude
    float gain = 1.0f;     // smoothed output gain, linear
};

// Sleep and non-finite recovery: stores the rate, envelope 0, gain 1. Never allocates.
void resetCompressorState (CompressorState& state, double sampleRate) noexcept;
// Nothing to size, so preparing is resetting.
inline void prepareCompressorState (CompressorState& state, double sampleRate) { resetCompressorState (state, sampleRate); }

// One stereo sample in place; mix 0..1 (held to that range here).
void processCompressor (CompressorState& state, float& left, float& right, const EffectSlotParameters& parameters, float mix) noexcept;

} // namespace zarvo
