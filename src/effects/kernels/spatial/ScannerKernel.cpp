/*
 * Sweeps read heads back and forth over a row of delay taps to make a vibrato, with separate lines
 * for left and right. Each call advances the scan phase, turns it into a head position per side,
 * reads two heads there and then stores the input. The tap delays are kept in the state and formed
 * again only when their inputs change. prepareScannerState must size the lines before processing.
 */
#include "effects/kernels/spatial/ScannerKernel.h"

#include "dsp/MathConstants.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{
constexpr double scanLowHz = 0.04, scanHighHz = 5.5;
// At full depth the sine's peak would put the head at exactly 1.0, so this limit keeps it inside 0
// up to but not including 1.
constexpr double lastHead = 0.999999999;
}

void prepareScannerState (ScannerState& state, double sampleRate)
{
    const int n = std::max (64, 16 + static_cast<int> (0.08 * sampleRate));
    state.left.setSize (n, sampleRate);
    state.right.setSize (n, sampleRate);
    resetScannerState (state, sampleRate);
}

void resetScannerState (ScannerState& state, double) noexcept
{
    state.scanPhase = 0.0;
    state.left.clear();
    state.right.clear();
}

void listScannerLongBuffers (ScannerState& state, LongBufferVisitor& visitor) noexcept
{
    state.left.listAsLongBuffer (visitor, LongBufferVisitor::allRecords);
    state.right.listAsLongBuffer (visitor, LongBufferVisitor::allRecords);
}

double scannerRateHz (const EffectSlotParameters& p, float tempoBpm) noexcept
{
    return syncableRateHz (p.a, p.e >= 50.0f, tempoBpm, scanLowHz, scanHighHz);
}

void processScanner (ScannerState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate, float tempoBpm) noexcept
{
    const double rate = cachedSyncableRateHz (state.freeRate, p.a, p.e >= 50.0f, tempoBpm, scanLowHz, scanHighHz);
    state.scanPhase = wrapCycles (state.scanPhase + rate / sampleRate);
    if (! std::isfinite (state.scanPhase))
        state.scanPhase = 0.0;

    const double depth = static_cast<double> (letterFraction (p.b));
    const double centre = static_cast<double> (letterFraction (p.c)) * 18.0 + 4.0;
    const double spread = static_cast<double> (letterFraction (p.d)) * 14.0 + 0.8;
    const double separation = static_cast<double> (letterFraction (p.g)) * 0.42 + 0.08;
    const float direct = letterFraction (p.h);
    const double stereo = static_cast<double> (letterFraction (p.i)) * 0.33;

    const double sineL = sinRadians (MathConstants<double>::twoPi * state.scanPhase);
    // The right scan runs up to 0.33 of a cycle, about 119 degrees, ahead of the left.
    const double sineR = sinRadians (MathConstants<double>::twoPi * wrapCycles (state.scanPhase + stereo));
    const double pL = std::clamp (0.5 + 0.5 * depth * sineL, 0.0, lastHead);
    const double pR = std::clamp (0.5 + 0.5 * depth * sineR, 0.0, lastHead);

    // The lines' own rates are compared too, so preparing them at a new rate renews the taps. The
    // starting centre of -1 cannot match a real one, which makes the first call fill them.
    if (! (centre == state.tapCentreMs && spread == state.tapSpreadMs && state.left.sampleRate == state.tapRateLeft
           && state.right.sampleRate == state.tapRateRight))
    {
        state.tapCentreMs = centre;
        state.tapSpreadMs = spread;
        state.tapRateLeft = state.left.sampleRate;
        state.tapRateRight = state.right.sampleRate;
        state.left.getScannerTapDelays (centre, spread, state.tapsLeft);
        state.right.getScannerTapDelays (centre, spread, state.tapsRight);
    }
    // The second head sits separation further along and wraps from the end of the row to its
    // start. Halving the sum keeps the level of a single head.
    const float headsL = (state.left.readScannerTapsAt (pL, state.tapsLeft)
                          + state.left.readScannerTapsAt (wrapCycles (pL + separation), state.tapsLeft)) * 0.5f;
    const float headsR = (state.right.readScannerTapsAt (pR, state.tapsRight)
                          + state.right.readScannerTapsAt (wrapCycles (pR + separation), state.tapsRight)) * 0.5f;
    state.left.push (left);
    state.right.push (right);

    // Dividing by the sum of the weights keeps the level steady: direct = 0 gives the heads alone,
    // direct = 1 equal halves of heads and input.
    const float wetL = (headsL + direct * left) / (direct + 1.0f);
    const float wetR = (headsR + direct * right) / (direct + 1.0f);
    const float w = std::clamp (mix, 0.0f, 1.0f);
    left = w * wetL + (1.0f - w) * left;
    right = w * wetR + (1.0f - w) * right;
}

} // namespace zarvo
