#pragma once

#include "dsp/DoublePair.h"

#include <array>
#include <limits>

namespace zarvo
{

enum FilterMode
{
    filterLowPass = 0,
    filterBandPass = 1,
    filterHighPass = 2,
    filterNotch = 3
};

enum FilterSlope
{
    filterSlope12 = 0,
    filterSlope24 = 1
};

// One filter core's state. The 24 dB core uses all four integrators; the 12 dB core uses
// s0 and s1 and keeps s2 and s3 at 0.
struct FilterCoreState
{
    double s0 = 0.0;
    double s1 = 0.0;
    double s2 = 0.0;
    double s3 = 0.0;
};

// What one side's core needs for one sample besides its input and state, for the tangent,
// resonance and slope it was made for (slope -1: nothing made yet).
struct FilterCoreCoefficients
{
    int slope = -1;
    double g = 0.0;
    double resonance = 0.0;
    double stageGain = 0.0;      // 24 dB: g / (1 + g)
    double damping = 0.0;        // 12 dB: k
    double svfScale = 0.0;       // 12 dB: 1 / ((k + g) g + 1)
    double inputFeedback = 0.0;  // 4.15 r (24 dB) or 1.6 r (12 dB)
};

// Both sides' states of one stereo core side by side, the left in the low half: each state
// is one load and one store per sample.
struct FilterCorePairState
{
    DoublePair s0;
    DoublePair s1;
    DoublePair s2;
    DoublePair s3;

    FilterCoreState left() const noexcept { return { s0.left(), s1.left(), s2.left(), s3.left() }; }
    FilterCoreState right() const noexcept { return { s0.right(), s1.right(), s2.right(), s3.right() }; }
};

struct VoiceFilter;

// The steady filter's work for one stereo sample: the current cores on their held
// coefficients and drive.
using SteadyFilterCores = DoublePair (*) (DoublePair in, VoiceFilter& filter) noexcept;

// Both sides' coefficients side by side, as the stereo cores read them, for the tangents,
// resonance and slope they were made for.
struct FilterCorePairCoefficients
{
    bool made = false;
    int slope = 0;
    double resonance = 0.0;
    double leftG = 0.0;
    double rightG = 0.0;
    DoublePair g;
    DoublePair gain;             // 24 dB: the stage gain; 12 dB: the state-variable scale
    double damping = 0.0;        // 12 dB: k
    double inputFeedback = 0.0;  // 4.15 r (24 dB) or 1.6 r (12 dB)
};

// A voice's stereo multimode filter. The previous cores keep the old mode sounding during
// the 10 ms crossfade after a mode or slope change.
struct VoiceFilter
{
    int currentMode = -1;  // -1: nothing processed since reset
    int currentSlope = -1;
    int previousMode = 0;
    int previousSlope = 0;
    double crossfade = 1.0;  // 1: no crossfade running

    FilterCorePairState current;
    FilterCorePairState previous;

    // Pre-warped coefficients tan(pi f / rate), ramped per sample between updates.
    double leftCoefficient = 0.0;
    double rightCoefficient = 0.0;
    double leftCoefficientStep = 0.0;
    double rightCoefficientStep = 0.0;
    int countdown = 0;
    bool coefficientsRamping = false;  // a step is not 0: the coefficients move every sample

    // The last tangent targets with the cut-off inputs they were made from: while the
    // inputs stand still the tangents need not be worked out again.
    bool tangentsKnown = false;
    double tangentPercent = 0.0;
    int tangentNote = 0;
    double tangentFrequency = 0.0;
    double tangentKeyTracking = 0.0;
    double tangentEnvelopeAmount = 0.0;
    double tangentEnvelopeLevel = 0.0;
    double tangentRate = 0.0;
    double leftTangent = 0.0;
    double rightTangent = 0.0;

    // The current cores' coefficients, kept while the tangents and the resonance hold.
    FilterCorePairCoefficients currentCores;

    // The drive's saturation gain and normaliser for the drive they were made for (0: none).
    double driveFor = 0.0;
    double driveGain = 0.0;
    double driveNormaliser = 1.0;

    // The request the filter was last found steady for (one setting, no crossfade, the held
    // coefficients and drive made for it) and the cores that then run it. While the same
    // request comes and the coefficients stand, nothing else needs checking. Anything that
    // moves a coefficient calls leaveSteady.
    int steadyMode = 0;
    int steadySlope = 0;
    double steadyResonance = std::numeric_limits<double>::quiet_NaN();  // as requested, before clamping; NaN: none
    double steadyDrive = 0.0;
    SteadyFilterCores steadyCores = nullptr;

    // No request matches a NaN resonance, whatever its mode and slope.
    void leaveSteady() noexcept { steadyResonance = std::numeric_limits<double>::quiet_NaN(); }

    void reset() noexcept { *this = VoiceFilter {}; }
};

// Whether the filter runs a request for this mode and slope steady: one setting, no
// crossfade, its current cores alone.
inline bool filterRunsSteady (const VoiceFilter& filter, int mode, int slope) noexcept
{
    return filter.currentMode != -1 && mode == filter.currentMode && slope == filter.currentSlope && filter.crossfade >= 1.0;
}

// What the steady cores take besides their coefficients and state, made as the filter's own
// steady path makes them (it keeps the drive's shape): the resonance's input feedback and,
// for the 12 dB core, its damping, and the drive's saturation gain (0: no drive) and normaliser.
struct SteadyFilterTerms
{
    double inputFeedback = 0.0;
    double damping = 0.0;
    double driveGain = 0.0;
    double driveNormaliser = 1.0;
};

SteadyFilterTerms steadyFilterTerms (VoiceFilter& filter, double resonance, double drive, int slope) noexcept;

// One sample of one core: drive (0 to 100) saturates the input, then the 12 dB
// state-variable or the 24 dB four-stage core gives the mode's output (a negative mode
// gives the low-pass, one above 3 the notch).
double processFilterCore (double x, double g, double resonance, double drive, int mode, int slope,
                          FilterCoreState& state) noexcept;

// Filters one stereo sample in place with the filter's current coefficients. A mode or
// slope change starts a 10 ms crossfade from the old setting; a change requested during a
// crossfade waits for it to end.
void processVoiceFilter (double& left, double& right, VoiceFilter& filter, double resonance, double drive,
                         int mode, int slope, double sampleRate) noexcept;

// The same on a given path: AVX2 runs the steady cores in that encoding where the CPU has
// it, any other path in the standard one; both give the same bits.
DoublePair processVoiceFilter (DoublePair in, VoiceFilter& filter, double resonance, double drive, int mode, int slope,
                               double sampleRate, SimdPath path) noexcept;

// The same for a stereo sample held as a pair, returned filtered, on the widest path.
inline DoublePair processVoiceFilter (DoublePair in, VoiceFilter& filter, double resonance, double drive, int mode, int slope,
                                      double sampleRate) noexcept
{
    // The request the filter was found steady for last time: one compare each, then the cores.
    if (mode == filter.steadyMode && slope == filter.steadySlope && resonance == filter.steadyResonance
        && drive == filter.steadyDrive)
        return filter.steadyCores (in, filter);
    return processVoiceFilter (in, filter, resonance, drive, mode, slope, sampleRate, widestSimdPath());
}

} // namespace zarvo
