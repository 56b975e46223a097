#pragma once

#include "effects/catalogue/DopplerPathRates.h"
#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <array>
#include <cstdint>

namespace zarvo
{

// A virtual source moves around the listener along one of seven paths; each ear hears it
// through its own delay (distance, hence the Doppler shift) and gain (distance and an
// equal-power pan). All paths share one state, so a path change carries the source over.
struct DopplerOrbitState
{
    double sampleRate = 44100.0; // written by the engine before each call
    int path = 0;                // 0..6, written by the engine from letter F
    double position = 0.0;       // cycles
    std::array<DelayLine, 6> lines; // A and B: one source; C to F: the flyby's two
    double countdown = 1.0;      // samples until the next random target
    std::uint32_t xGenerator = 0x83a51d27u, yGenerator = 0x4b729ce1u;
    float currentX = 0.0f, currentY = 0.0f, targetX = 0.0f, targetY = 0.0f;
    CachedLaw freeRate;
    int freeRatePath = -1;
};

struct DopplerGeometry
{
    double leftDelayMs, rightDelayMs;
    float leftGain, rightGain;
};

// Sizes the six lines for the rate (allocates; prepare path only), then resets.
void prepareDopplerOrbitState (DopplerOrbitState& state, double sampleRate);
// Clears the lines in place, restores position, countdown and seeds; never allocates.
void resetDopplerOrbitState (DopplerOrbitState& state, double sampleRate) noexcept;
// The six lines.
void listDopplerOrbitLongBuffers (DopplerOrbitState& state, LongBufferVisitor& visitor) noexcept;

DopplerGeometry dopplerGeometry (double x, double y, double scale, double width) noexcept;
void renderDopplerPair (DopplerOrbitState& state, float leftIn, float rightIn, const DopplerGeometry& geometry, float mix, float& leftOut, float& rightOut) noexcept;

void processLinearPass (DopplerOrbitState&, float& left, float& right, const EffectSlotParameters&, float mix, double sampleRate, float tempoBpm) noexcept;
void processCircularOrbit (DopplerOrbitState&, float& left, float& right, const EffectSlotParameters&, float mix, double sampleRate, float tempoBpm) noexcept;
void processEllipticalOrbit (DopplerOrbitState&, float& left, float& right, const EffectSlotParameters&, float mix, double sampleRate, float tempoBpm) noexcept;
void processFigureEight (DopplerOrbitState&, float& left, float& right, const EffectSlotParameters&, float mix, double sampleRate, float tempoBpm) noexcept;
void processStereoFlyby (DopplerOrbitState&, float& left, float& right, const EffectSlotParameters&, float mix, double sampleRate, float tempoBpm) noexcept;
void processRandomOrbit (DopplerOrbitState&, float& left, float& right, const EffectSlotParameters&, float mix, double sampleRate, float tempoBpm) noexcept;
void processExtremeDoppler (DopplerOrbitState&, float& left, float& right, const EffectSlotParameters&, float mix, double sampleRate, float tempoBpm) noexcept;

// Runs the kernel of state.path.
void processDopplerOrbit (DopplerOrbitState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept;

} // namespace zarvo
