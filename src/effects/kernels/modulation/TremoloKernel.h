#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <cstdint>

namespace zarvo
{

// Amplitude tremolo that blends into an equal-power auto-pan with letter C; one kernel for
// every model.
struct TremoloState
{
    double phase = 0.0; // radians
    float smoothA = 60.0f, smoothB = 50.0f, smoothC = 0.0f;
    float gainLeft = 1.0f, gainRight = 1.0f;
    std::int32_t currentShape = 0, previousShape = 0;
    float shapeCrossfade = 0.0f; // 1 down to 0 after a shape change
    double sampleRate = 44100.0;
    // Derived values, keyed by their inputs.
    double coefficientRate = 0.0;
    float smoothing = 0.0f, shapeFade = 0.0f, gainSmoothing = 0.0f;
    CachedLaw freeRate;
};

// Start values; nothing to size.
void resetTremoloState (TremoloState& state, double sampleRate) noexcept;
inline void prepareTremoloState (TremoloState& state, double sampleRate) { resetTremoloState (state, sampleRate); }

void processTremolo (TremoloState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept;

} // namespace zarvo
