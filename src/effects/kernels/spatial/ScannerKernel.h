#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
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
    // Tap delays in samples for the centre, spread and rates they were formed at.
    double tapCentreMs = -1.0, tapSpreadMs = -1.0, tapRateLeft = 0.0, tapRateRight = 0.0;
    DelayLine::ScannerTapDelays tapsLeft, tapsRight;
};

// Sizes both lines for the rate (allocates; prepare path only), then resets.
void prepareScannerState (ScannerState& state, double sampleRate);
// Clears the lines in place and restarts the scan; never allocates.
void resetScannerState (ScannerState& state, double sampleRate) noexcept;
// Both lines.
void listScannerLongBuffers (ScannerState& state, LongBufferVisitor& visitor) noexcept;

// 0.04 to 5.5 Hz free, one cycle per division synced (E ≥ 50).
double scannerRateHz (const EffectSlotParameters& p, float tempoBpm) noexcept;


void processScanner (ScannerState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept;

} // namespace zarvo
