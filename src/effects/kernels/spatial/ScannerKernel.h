#pragma once

#include "effects/engine/EffectKernelTypes.h"
#include "effects/kernels/common/ModulationBlocks.h"

namespace zarvo
{

// Scanner vibrato: two read heads sweep a row of twelve delay taps, with an optional
// direct signal blended in.
struct ScannerState
{
    double scanPhase = 0.0; // cycles
    DelayLine left, right;
    CachedLaw freeRate;
};

// Sizes both lines for the rate (allocates; prepare path only), then resets.
void prepareScannerState (ScannerState& state, double sampleRate);
// Clears the lines in place and restarts the scan; never allocates.
void resetScannerState (ScannerState& state, double sampleRate) noexcept;

// 0.04 to 5.5 Hz free, one cycle per division synced (E ≥ 50).
double scannerRateHz (const EffectSlotParameters& p, float tempoBpm) noexcept;

// Twelve taps spread evenly over centre ± spread / 2 ms (none shorter than 0.15 ms); the
// position's fraction of twelve crossfades two neighbouring taps at equal power, the last
// one back into the first.
float readScannerTapRow (const DelayLine& line, double position, double centreMs, double spreadMs) noexcept;

void processScanner (ScannerState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept;

} // namespace zarvo
