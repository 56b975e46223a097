/*
 * Works out where a voice's left and right filter coefficients should stand and ramps them there.
 * Percent, note and envelope level become two cut-offs in Hz, each cut-off becomes the tangent of
 * pi times itself over the sample rate, and the coefficients approach those tangents in eight
 * equal steps. VoiceFilter carries the state between calls: the last tangents with the inputs they
 * came from, the steps, and the countdown to the next update. The envelope is stepped before the
 * tangents are updated, since its level is one of their inputs.
 */
#include "processor/voice/FilterSettings.h"

#include "dsp/MathConstants.h"
#include "dsp/Rounding.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
namespace
{
constexpr double lowestCutoff = 40.0;
constexpr double cutoffSpan = 17000.0;
constexpr double highestCutoff = lowestCutoff + cutoffSpan;
constexpr double twoCentsUp = 1.001155245;
constexpr double lowestRightCutoff = 20.0;
// Holds the tangent's angle at or below 0.45 pi, short of the pi / 2 where the tangent has its
// pole, so a coefficient stays positive and reaches about 6.3 at most.
constexpr double maxCutoffOfRate = 0.45;
constexpr double envelopeOctaves = 5.0;

// The engine holds these values in single precision; rounding here keeps a voice that
// computes them in double on the same cut-off.
inline double asSingle (double value) noexcept
{
    return static_cast<double> (static_cast<float> (value));
}
} // namespace

FilterCutoffs computeFilterCutoffs (const FilterCutoffInput& input, double envelopeLevel, double sampleRate) noexcept
{
    const double percent = std::clamp (asSingle (input.cutoffPercent), 0.0, 100.0);
    const double c = percent * 0.01;
    const double base = c * std::sqrt (c) * cutoffSpan + lowestCutoff;

    // Rounding to a whole note makes tracking follow a derived pitch in semitone steps: 450 Hz
    // gives 69.39 and counts as 69, the same as 440 Hz.
    const int note = input.noteNumber >= 0
                         ? input.noteNumber
                         : roundHalfEven (12.0 * std::log2 (input.targetFrequency / 440.0) + 69.0);
    const double tracking = std::clamp (asSingle (input.keyTracking) * 0.01, 0.0, 1.0);
    const double amount = std::clamp (asSingle (input.envelopeAmount) * 0.01, -1.0, 1.0);

    // Tracking and envelope add up in octaves before the power is taken. 25 percent gives a base
    // of 0.125 * 17000 + 40 = 2165 Hz; note 72 at full tracking doubles it to 4330 Hz, and an
    // envelope level of 1 at amount 20 adds another octave, 8660 Hz.
    const double f = std::clamp (base * std::pow (2.0, (note - 60) / 12.0 * tracking + envelopeLevel * amount * envelopeOctaves),
                                 lowestCutoff, highestCutoff);
    const double ceiling = maxCutoffOfRate * sampleRate;
    return { std::min (ceiling, f), std::min (ceiling, std::max (lowestRightCutoff, f * twoCentsUp)) };
}

namespace
{
// Whether the tangent targets the filter holds were made from these inputs.
bool tangentsKnown (const VoiceFilter& filter, const FilterCutoffInput& input, double envelopeLevel, double sampleRate) noexcept
{
    // With no envelope amount the level moves nothing: the envelope's term is exactly zero.
    return filter.tangentsKnown && filter.tangentPercent == input.cutoffPercent && filter.tangentNote == input.noteNumber
           && (input.noteNumber >= 0 || filter.tangentFrequency == input.targetFrequency)
           && filter.tangentKeyTracking == input.keyTracking && filter.tangentEnvelopeAmount == input.envelopeAmount
           && (filter.tangentEnvelopeLevel == envelopeLevel || input.envelopeAmount == 0.0) && filter.tangentRate == sampleRate;
}

// Whether the coefficients stand on the targets they ramped to, with no step left.
bool standingOnTangents (const VoiceFilter& filter) noexcept
{
    // A coefficient of 0 or less marks a filter that has not been set yet, which must not count as
    // standing.
    return ! filter.coefficientsRamping && filter.leftCoefficient == filter.leftTangent
           && filter.rightCoefficient == filter.rightTangent && filter.leftCoefficient > 0.0;
}

// The tangent targets for the filter-envelope level; worked out again only when an input moved.
bool updateTangents (VoiceFilter& filter, const FilterCutoffInput& input, double envelopeLevel, double sampleRate) noexcept
{
    const bool known = tangentsKnown (filter, input, envelopeLevel, sampleRate);
    if (! known)
    {
        const auto cutoffs = computeFilterCutoffs (input, envelopeLevel, sampleRate);
        filter.leftTangent = std::tan (MathConstants<double>::pi * cutoffs.left / sampleRate);
        filter.rightTangent = std::tan (MathConstants<double>::pi * cutoffs.right / sampleRate);
        filter.tangentsKnown = true;
        filter.tangentPercent = input.cutoffPercent;
        filter.tangentNote = input.noteNumber;
        filter.tangentFrequency = input.targetFrequency;
        filter.tangentKeyTracking = input.keyTracking;
        filter.tangentEnvelopeAmount = input.envelopeAmount;
        filter.tangentEnvelopeLevel = envelopeLevel;
        filter.tangentRate = sampleRate;
    }
    return known;
}

void rampToTangents (VoiceFilter& filter, double left, double right) noexcept
{
    // The first update takes the targets at once, as a ramp from the unset value would sweep the
    // filter open audibly. Both steps below then come out as 0.
    if (filter.leftCoefficient <= 0.0)
    {
        filter.leftCoefficient = left;
        filter.rightCoefficient = right;
        filter.leaveSteady();
    }

    filter.leftCoefficientStep = (left - filter.leftCoefficient) / filterCoefficientInterval;
    filter.rightCoefficientStep = (right - filter.rightCoefficient) / filterCoefficientInterval;
    // Once a ramp has landed, this flag stays set until the next update finds no difference left,
    // so standingOnTangents can hold one interval after the landing at the earliest.
    filter.coefficientsRamping = filter.leftCoefficientStep != 0.0 || filter.rightCoefficientStep != 0.0;
    filter.countdown = filterCoefficientInterval;
}
} // namespace

double stepFilterEnvelope (EnvelopeGenerator& filterEnvelope, const VoiceFilterSettings& settings, double sampleRate) noexcept
{
    return stepEnvelope (filterEnvelope, settings.released, sampleRate, settings.envelopeAttack, settings.envelopeDecay,
                         settings.envelopeSustain * 0.01, settings.envelopeRelease, 0.0);
}

// Leaves the remembered tangents and their inputs alone, so a later updateFilterTangents with
// unchanged inputs ramps back to the remembered tangents.
void setFilterCoefficients (VoiceFilter& filter, const FilterCutoffs& cutoffs, double sampleRate) noexcept
{
    rampToTangents (filter, std::tan (MathConstants<double>::pi * cutoffs.left / sampleRate),
                    std::tan (MathConstants<double>::pi * cutoffs.right / sampleRate));
}

void updateFilterTangents (VoiceFilter& filter, const FilterCutoffInput& input, double envelopeLevel, double sampleRate) noexcept
{
    // Standing on the targets they already had: the steps stay 0 and only the countdown restarts.
    if (updateTangents (filter, input, envelopeLevel, sampleRate) && standingOnTangents (filter))
    {
        filter.countdown = filterCoefficientInterval;
        return;
    }
    // Known inputs also come here while the coefficients are off their targets or the last ramp's
    // steps are still set.
    rampToTangents (filter, filter.leftTangent, filter.rightTangent);
}

bool filterCoefficientsStandStill (const VoiceFilter& filter, const FilterCutoffInput& input, double envelopeLevel,
                                   double sampleRate) noexcept
{
    return tangentsKnown (filter, input, envelopeLevel, sampleRate) && standingOnTangents (filter);
}

void passStillFilterCoefficients (VoiceFilter& filter, int numSamples) noexcept
{
    // Keeps the update rhythm as if each sample had been stepped: from a countdown of 3, 10
    // samples use up the 3, restart at 8 and take 7 more, leaving 1.
    filter.countdown = countdownAfter (filter.countdown, numSamples, filterCoefficientInterval);
}

} // namespace zarvo
