/*
 * Runs four stereo EQs that saturate, filter and blend one sample pair per call. The input goes
 * through tanh, is shaped in double precision, and is then mixed with the dry input by
 * blendDriven. The Program and Baxandall EQs send it through biquads by way of runStoredDesign,
 * which refreshes coefficients at intervals; the Tilt EQ and the Tone Stack use one-pole splits
 * and keep their derived gains in terms. The kernels take no rate argument, so a new sample rate
 * arrives through reset, which also leaves the state ready to rebuild its coefficients on the next
 * sample.
 */
#include "effects/kernels/eq/CharacterEqKernels.h"

#include "effects/kernels/eq/EqControls.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace zarvo
{
namespace
{
// A control in 0..1, held.
double unit (float percent) noexcept
{
    // The clamp comes before the scaling, so 75 gives 0.75, 130 gives 1 and NaN gives 0; the
    // frequency and slope laws below rely on that range.
    return static_cast<double> (eqClampPercent (percent)) * 0.01;
}

// The saturation every colouring EQ starts with; it runs at 0 dB drive too, so even a flat
// setting rounds off peaks.
struct DriveStage
{
    // The dB figure is kept beside the linear gain because outputGain subtracts a share of it in
    // dB.
    double driveDb, gain;

    explicit DriveStage (double db) noexcept : driveDb (db), gain (eqDbToGain (db)) {}

    double operator() (float x) const noexcept { return std::tanh (gain * static_cast<double> (x)); }

    // Output trim less a share of the drive, so more drive is not simply louder.
    double outputGain (float outputPercent, double compensation) const noexcept
    {
        // With 18 dB of drive, compensation 0.3 and the output control at 50, this is 0 − 5.4 dB,
        // a gain of about 0.54.
        return eqDbToGain (eqOutputTrimDb (outputPercent) - compensation * driveDb);
    }
};

// out = m · gain · wet + (1 − m) · x, with x the untouched input.
void blendDriven (float& left, float& right, double wetL, double wetR, double outputGain, float mix) noexcept
{
    const float m = eqMixAmount (mix);
    left = m * static_cast<float> (outputGain * wetL) + (1.0f - m) * left;
    right = m * static_cast<float> (outputGain * wetR) + (1.0f - m) * right;
}

// The two stored-design EQs: every 24th sample the design step (which redesigns only when a
// letter moved), then the drive stage, the sections in order and the compensated output.
template <typename Design, std::size_t numSections>
void runStoredDesign (int& blockCounter, int designInterval, Design&& design, StereoBiquad* const (&sections)[numSections],
                      double driveDb, float outputLetter, double compensation, float& left, float& right,
                      float mix) noexcept
{
    // The counter is raised before the test, so a reset value of designInterval − 1 makes the very
    // first sample run the design, before the sections filter anything.
    if (++blockCounter >= designInterval)
    {
        blockCounter = 0;
        design();
    }
    // Built per sample from the current letter, so drive and output changes act at once, while
    // band changes wait for the next design step.
    const DriveStage drive (driveDb);
    double l = drive (left);
    double r = drive (right);
    for (auto* section : sections)
        section->processSample (l, r);
    // The sections worked on the copies l and r, so left and right still hold the dry input that
    // the blend needs.
    blendDriven (left, right, l, r, drive.outputGain (outputLetter, compensation), mix);
}

// A one-pole low-pass step on a float state, computed in double.
void onePole (float& state, double coefficient, double input) noexcept
{
    // The state is rounded to float after each step. From 0 with coefficient 0.25 and a steady
    // input of 1 it goes to 0.25, then 0.4375.
    const double z = static_cast<double> (state);
    state = static_cast<float> (z + coefficient * (input - z));
}
} // namespace

// ---------------------------------------------------------------------------------------
// Passive Program EQ

void ProgramEqState::reset (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (auto* s : { &lowBoost, &lowCut, &highBoost, &highCut })
        s->clearState();
    // No control position lies near −999, so the next comparison sees an ordinary letter as moved
    // and the bands are designed for the new rate.
    std::fill (std::begin (lastSettings), std::end (lastSettings), -999.0f);
    blockCounter = designInterval - 1;
    // Covers what the comparison cannot: a NaN letter does not count as moved, but the first
    // design after a reset must still happen.
    forceDesign = true;
}

void ProgramEqState::designBands (const EffectSlotParameters& p) noexcept
{
    float letters[8];
    // The copy must stay the left operand: it fills letters even when forceDesign decides the
    // outcome, and they are stored below. The stored values change only on a redesign, so slow
    // movement adds up: steps of 0.01 trigger one by the third step. Drive and output (i and j)
    // are left out because they are read per sample.
    if (! eqCopyLettersAndCompare (p, lastSettings, letters, 8, 0.02f) && ! forceDesign)
        return;
    forceDesign = false;
    std::copy (std::begin (letters), std::end (letters), std::begin (lastSettings));

    // Spans 30 to 300 Hz; at 50 the boost corner is about 95 Hz and the cut corner about 128 Hz.
    const double lowHz = 30.0 * std::pow (10.0, unit (p.c));
    designLowShelfSection (lowBoost, sampleRate, lowHz, unit (p.a) * 12.0, 0.65);
    // The cut sits a little above the boost: the boost-and-cut shape of passive program EQs.
    designLowShelfSection (lowCut, sampleRate, lowHz * 1.35, -unit (p.b) * 12.0, 0.7);
    // The bell spans 2 to 16 kHz with up to 18 dB. Raising f raises q from 0.35 to 3, which
    // narrows the bell.
    designPeakingSection (highBoost, sampleRate, 2000.0 * std::pow (8.0, unit (p.e)), unit (p.d) * 18.0,
                          unit (p.f) * 2.65 + 0.35);
    // Spans 4 to 20 kHz; at 44.1 kHz the design holds the top of that range to 19845 Hz.
    designHighShelfSection (highCut, sampleRate, 4000.0 * std::pow (5.0, unit (p.h)), -unit (p.g) * 12.0, 0.75);
}

void ProgramEqState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix) noexcept
{
    StereoBiquad* const sections[] = { &lowBoost, &lowCut, &highBoost, &highCut };
    runStoredDesign (blockCounter, designInterval, [&] { designBands (p); }, sections, unit (p.i) * 18.0, p.j, 0.3,
                     left, right, mix);
}

// ---------------------------------------------------------------------------------------
// Baxandall

void BaxandallEqState::reset (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (auto* s : { &lowShelf, &midPeak, &highShelf })
        s->clearState();
    std::fill (std::begin (lastSettings), std::end (lastSettings), -999.0f);
    // One short of the interval, so the first sample after a reset designs the bands at the new
    // rate.
    blockCounter = designInterval - 1;
}

void BaxandallEqState::designBands (const EffectSlotParameters& p) noexcept
{
    float letters[7];
    // Seven letters shape the bands; h and i feed the drive stage per sample and need no redesign.
    if (! eqCopyLettersAndCompare (p, lastSettings, letters, 7, 0.02f))
        return;
    std::copy (std::begin (letters), std::end (letters), std::begin (lastSettings));

    // Both shelves share this slope, which runs from 0.35 to 1.5.
    const double slope = unit (p.g) * 1.15 + 0.35;
    // The gains read the letters unheld: a stored value beyond 0..100 reaches further.
    designLowShelfSection (lowShelf, sampleRate, 40.0 * std::pow (12.5, unit (p.b)),
                           (static_cast<double> (p.a) - 50.0) * 0.3, slope);
    // Spans 300 Hz to 4 kHz, with ±6 dB over the normal control range against ±15 dB for the
    // shelves.
    designPeakingSection (midPeak, sampleRate, 300.0 * std::pow (13.3333333333, unit (p.f)),
                          (static_cast<double> (p.e) - 50.0) * 0.12, 0.65);
    designHighShelfSection (highShelf, sampleRate, 2000.0 * std::pow (8.0, unit (p.d)),
                            (static_cast<double> (p.c) - 50.0) * 0.3, slope);
}

void BaxandallEqState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix) noexcept
{
    StereoBiquad* const sections[] = { &lowShelf, &midPeak, &highShelf };
    runStoredDesign (blockCounter, designInterval, [&] { designBands (p); }, sections, unit (p.h) * 12.0, p.i, 0.2,
                     left, right, mix);
}

// ---------------------------------------------------------------------------------------
// Tilt EQ

void TiltEqState::reset (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    lp1L = lp1R = lp2L = lp2R = 0.0f;
    // Zeroed letters could match a slot whose controls are all 0; the zeroed rate differs from a
    // real one and forces the recompute.
    terms = {};
}

void TiltEqState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix) noexcept
{
    // A NaN letter compares as changed on every sample, so it costs a recompute each time, but the
    // clamps still read it as 0.
    if (eqStoreLettersIfChanged (p, terms.letters, 6) || terms.rate != sampleRate)
    {
        terms.rate = sampleRate;
        // The pivot runs from 100 Hz to 4 kHz, about 632 Hz at 50.
        terms.coefficient = eqOnePoleCoefficient (sampleRate, 100.0 * std::pow (40.0, unit (p.b)));
        // "Depth" scales the ±12 dB tilt to between a quarter and all of it.
        const double tiltDb = eqBellGainDb (static_cast<double> (eqClampPercent (p.a))) * (unit (p.d) * 0.75 + 0.25);
        // Half the tilt goes to each side: a at 100 with full depth gives 12 dB, so lows fall 6 dB
        // and highs rise 6 dB.
        terms.lowGain = eqDbToGain (-tiltDb / 2.0);
        terms.highGain = eqDbToGain (tiltDb / 2.0);
        // "Slope" blends the one- and two-pole split: 6 to 12 dB per octave.
        terms.slope = unit (p.c);
        const DriveStage drive (unit (p.e) * 12.0);
        terms.driveGain = drive.gain;
        terms.outputGain = drive.outputGain (p.f, 0.18);
    }

    const auto& t = terms;
    auto tilt = [&t] (float x, float& lp1, float& lp2)
    {
        const double s = std::tanh (t.driveGain * static_cast<double> (x));
        onePole (lp1, t.coefficient, s);
        // Takes the first pole's freshly updated value, so the two form a cascade.
        onePole (lp2, t.coefficient, static_cast<double> (lp1));
        const double low = t.slope * static_cast<double> (lp2) + (1.0 - t.slope) * static_cast<double> (lp1);
        // The high band is whatever the low band leaves of s, so with no tilt the two add back up
        // to the saturated signal.
        return (s - low) * t.highGain + low * t.lowGain;
    };
    const double wetL = tilt (left, lp1L, lp2L);
    const double wetR = tilt (right, lp1R, lp2R);
    blendDriven (left, right, wetL, wetR, t.outputGain, mix);
}

// ---------------------------------------------------------------------------------------
// Interactive Tone Stack

ToneStackGains interactToneStackGains (double bassDb, double midDb, double trebleDb, double k) noexcept
{
    // A boosted neighbour pulls a band down. With all three at 6 dB and k = 1, bass becomes 3.84,
    // mid about 3.84 and treble about 4.62; k = 0 returns the inputs.
    const double bass = bassDb - (trebleDb + midDb) * 0.18 * k;
    const double mid = midDb - (bass + trebleDb) * 0.22 * k;
    const double treble = trebleDb - (bass + mid) * 0.18 * k;
    return { bass, mid, treble };
}

void ToneStackState::reset (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    lowL = lowR = highL = highR = 0.0f;
    // As in the tilt EQ, the zeroed rate forces a recompute even when the letters are all 0.
    terms = {};
}

void ToneStackState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix) noexcept
{
    if (eqStoreLettersIfChanged (p, terms.letters, 9) || terms.rate != sampleRate)
    {
        terms.rate = sampleRate;
        const double lowHz = 70.0 * std::pow (7.1428571429, unit (p.d));
        // Moves the upper crossover by up to 0.75 octave either way, a factor of about 0.59 to
        // 1.68.
        const double shift = std::pow (2.0, (unit (p.i) - 0.5) * 1.5);
        // The lowest result, about 714 Hz, stays above the 500 Hz maximum of the lower crossover,
        // so the bands keep their order before the rate limit applies.
        const double highHz = 1200.0 * std::pow (5.0, unit (p.e)) * shift;
        terms.lowCoefficient = eqOnePoleCoefficient (sampleRate, lowHz);
        terms.highCoefficient = eqOnePoleCoefficient (sampleRate, highHz);
        const auto gains = interactToneStackGains (eqBellGainDb (static_cast<double> (eqClampPercent (p.a))),
                                                   eqBellGainDb (static_cast<double> (eqClampPercent (p.b))),
                                                   eqBellGainDb (static_cast<double> (eqClampPercent (p.c))),
                                                   unit (p.f));
        terms.bassGain = eqDbToGain (gains.bassDb);
        terms.midGain = eqDbToGain (gains.midDb);
        terms.trebleGain = eqDbToGain (gains.trebleDb);
        const DriveStage drive (unit (p.g) * 15.0);
        terms.driveGain = drive.gain;
        terms.outputGain = drive.outputGain (p.h, 0.2);
    }

    const auto& t = terms;
    auto stack = [&t] (float x, float& low, float& high)
    {
        const double s = std::tanh (t.driveGain * static_cast<double> (x));
        onePole (low, t.lowCoefficient, s);
        onePole (high, t.highCoefficient, s);
        const double lo = static_cast<double> (low);
        const double hi = static_cast<double> (high);
        // Bass is below the lower pole, mid the difference of the two poles, treble the remainder;
        // at equal gains the terms cancel back to s times that gain.
        return lo * t.bassGain + (hi - lo) * t.midGain + (s - hi) * t.trebleGain;
    };
    const double wetL = stack (left, lowL, highL);
    const double wetR = stack (right, lowR, highR);
    blendDriven (left, right, wetL, wetR, t.outputGain, mix);
}

} // namespace zarvo
