#pragma once

#include "processor/voice/EnvelopeGenerator.h"
#include "processor/voice/VoiceFilter.h"

#include <algorithm>

namespace zarvo
{

constexpr int filterCoefficientInterval = 8;  // samples between tangent updates

// What the cut-off follows, already evaluated for the voice.
struct FilterCutoffInput
{
    double cutoffPercent = 100.0;  // the voice's cut-off route value, 0 to 100
    int noteNumber = 60;           // -1: derived from the target frequency
    double targetFrequency = 261.6255653005986;
    double keyTracking = 0.0;      // 0 to 100
    double envelopeAmount = 0.0;   // -100 to 100
};

struct FilterCutoffs
{
    double left = 0.0;
    double right = 0.0;  // two cents above the left
};

// The left and right cut-off in Hz for a filter-envelope level: 40 Hz to 17,040 Hz from the
// percent on a c^1.5 curve, moved by key tracking around middle C and by up to five
// octaves of envelope, kept below 0.45 of the rate.
FilterCutoffs computeFilterCutoffs (const FilterCutoffInput& input, double envelopeLevel, double sampleRate) noexcept;

inline bool filterCoefficientsDue (const VoiceFilter& filter) noexcept
{
    return filter.countdown <= 0;
}

// A countdown of an update rhythm after `samples` samples, each of which restarts it at
// `interval` where it has run out and then takes it down by one.
inline int countdownAfter (int countdown, int samples, int interval) noexcept
{
    const int left = std::max (countdown, 0);
    if (samples <= left)
        return left - samples;
    return (interval - (samples - left) % interval) % interval;
}

// New tangent targets reached by a linear ramp over the next 8 samples; the first update
// after a reset takes them at once.
void setFilterCoefficients (VoiceFilter& filter, const FilterCutoffs& cutoffs, double sampleRate) noexcept;

// The tangent targets for the envelope level (worked out again only when an input moved),
// then a ramp to them as setFilterCoefficients makes it.
void updateFilterTangents (VoiceFilter& filter, const FilterCutoffInput& input, double envelopeLevel, double sampleRate) noexcept;

// Whether the coefficients stand still on their targets for inputs and an envelope level
// that hold: every update then only restarts the countdown, and a run of samples needs no
// more than passStillFilterCoefficients.
bool filterCoefficientsStandStill (const VoiceFilter& filter, const FilterCutoffInput& input, double envelopeLevel,
                                   double sampleRate) noexcept;

// numSamples samples of coefficients that stand still.
void passStillFilterCoefficients (VoiceFilter& filter, int numSamples) noexcept;

// One sample of the coefficient ramp. Steps of 0 leave the coefficients, and so the
// filter's steady state, as they are; so do steps too small to move them (a ramp that
// ended a hair beside its target keeps taking such steps).
inline void advanceFilterCoefficients (VoiceFilter& filter) noexcept
{
    --filter.countdown;
    if (filter.coefficientsRamping)
    {
        const double left = filter.leftCoefficient + filter.leftCoefficientStep;
        const double right = filter.rightCoefficient + filter.rightCoefficientStep;
        if (! (left == filter.leftCoefficient && right == filter.rightCoefficient))
            filter.leaveSteady();
        filter.leftCoefficient = left;
        filter.rightCoefficient = right;
    }
}

// The voice's filter settings for one sample, already evaluated for the voice.
struct VoiceFilterSettings
{
    bool filterOn = true;        // the cut-off's route switch
    bool resonanceOn = true;
    bool driveOn = true;
    double resonance = 0.0;      // the voice's resonance route value, 0 to 100
    double drive = 0.0;          // 0 to 100
    int mode = filterLowPass;
    int slope = filterSlope12;
    FilterCutoffInput cutoff;
    double envelopeAttack = 0.001;  // seconds
    double envelopeDecay = 0.005;
    double envelopeSustain = 100.0;  // 0 to 100
    double envelopeRelease = 0.005;
    bool released = false;
};

// One step of the filter envelope: straight attack and release, curved decay.
double stepFilterEnvelope (EnvelopeGenerator& filterEnvelope, const VoiceFilterSettings& settings, double sampleRate) noexcept;

// What the filter stage works out from its settings besides the cut-off: the same for every
// sample while the settings hold, so a caller whose settings stand for a run of samples can
// make it once before them.
struct FilterStageRequest
{
    bool filterOn = true;
    double resonance = 0.0;     // 0 to 1; 0 with the switch off
    double drive = 0.0;         // 0 to 100; 0 with the switch off
    double sustainLevel = 1.0;  // the filter envelope's sustain, 0 to 1
};

inline FilterStageRequest filterStageRequest (const VoiceFilterSettings& settings) noexcept
{
    return { settings.filterOn, settings.resonanceOn ? std::clamp (settings.resonance * 0.01, 0.0, 1.0) : 0.0,
             settings.driveOn ? settings.drive : 0.0, settings.envelopeSustain * 0.01 };
}

// What the filter stage does for one sample besides filtering: the filter envelope's step
// and, with the filter on, the coefficients for this sample. The envelope always runs; with
// the filter switched off the filter keeps its coefficients for when it comes back.
inline void stepFilterControl (EnvelopeGenerator& filterEnvelope, VoiceFilter& filter, const VoiceFilterSettings& settings,
                               const FilterStageRequest& request, double sampleRate) noexcept
{
    // A held sustain inline; the stages that move out of line, where they read their times.
    const double envelopeLevel = filterEnvelope.stage == envelopeSustain && ! settings.released
                                     ? stepEnvelope (filterEnvelope, false, sampleRate, 0.0, 0.0, request.sustainLevel, 0.0, 0.0)
                                     : stepFilterEnvelope (filterEnvelope, settings, sampleRate);

    if (! request.filterOn)
        return;

    if (filterCoefficientsDue (filter))
        updateFilterTangents (filter, settings.cutoff, envelopeLevel, sampleRate);

    advanceFilterCoefficients (filter);
}

// The filter of one stereo sample once stepFilterControl has run for it; with the filter
// switched off the signal passes unchanged and the filter keeps its state.
inline DoublePair runFilterStage (DoublePair in, VoiceFilter& filter, const VoiceFilterSettings& settings,
                                  const FilterStageRequest& request, double sampleRate) noexcept
{
    if (! request.filterOn)
        return in;
    return processVoiceFilter (in, filter, request.resonance, request.drive, settings.mode, settings.slope, sampleRate);
}

// The filter envelope, resonance, drive and the filter for one stereo sample, with the
// request made from the same settings.
inline DoublePair processFilterStage (DoublePair in, EnvelopeGenerator& filterEnvelope, VoiceFilter& filter,
                                      const VoiceFilterSettings& settings, const FilterStageRequest& request,
                                      double sampleRate) noexcept
{
    stepFilterControl (filterEnvelope, filter, settings, request, sampleRate);
    return runFilterStage (in, filter, settings, request, sampleRate);
}

// The same, working the request out for this sample.
inline DoublePair processFilterStage (DoublePair in, EnvelopeGenerator& filterEnvelope, VoiceFilter& filter,
                                      const VoiceFilterSettings& settings, double sampleRate) noexcept
{
    return processFilterStage (in, filterEnvelope, filter, settings, filterStageRequest (settings), sampleRate);
}

inline void processFilterStage (double& left, double& right, EnvelopeGenerator& filterEnvelope, VoiceFilter& filter,
                                const VoiceFilterSettings& settings, double sampleRate) noexcept
{
    const auto out = processFilterStage (DoublePair { left, right }, filterEnvelope, filter, settings, sampleRate);
    left = out.left();
    right = out.right();
}

} // namespace zarvo
