#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/ModulationBlocks.h"

namespace zarvo
{

// Equal-power LFO pan of the mono sum, with crossfeed of each side's own input. The pan
// gains and the crossfeed glide over 1 ms so square and saw shapes do not click; the audio
// itself is never filtered.
struct PannerState
{
    double phase = 0.0; // radians
    double sampleRate = 44100.0;
    float gainLeft = 0.0f, gainRight = 0.0f, crossfeed = 0.0f; // smoothed, 0 after a reset
    double coefficientRate = 0.0;
    float smoothing = 0.0f;
    CachedLaw freeRate;
};

void resetPannerState (PannerState& state, double sampleRate) noexcept;
inline void preparePannerState (PannerState& state, double sampleRate) { resetPannerState (state, sampleRate); }

// 0.03 to 8 Hz free, one cycle per division synced (E ≥ 50).
double pannerRateHz (const EffectSlotParameters& p, float tempoBpm) noexcept;

// Pan position −1..1 for the LFO value v.
float pannerPosition (const EffectSlotParameters& p, float v) noexcept;

void processPanner (PannerState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept;

} // namespace zarvo
