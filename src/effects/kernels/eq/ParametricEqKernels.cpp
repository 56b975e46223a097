/*
 * Runs four equalisers one stereo sample at a time, turning control percents into filter
 * coefficients and blending the filtered signal with the dry one. The designs cost more than the
 * filtering, so they are rationed: the minimum-phase bands redesign when a smoothed percent has
 * moved past a tolerance, the linear-phase and graphic ones look at their controls every 64 and 24
 * samples, and the dynamic bells redesign per sample but keep their slower terms in caches. Each
 * reset must come before processing at a new rate, because time constants and corners are worked
 * out from the stored rate.
 */
#include "effects/kernels/eq/ParametricEqKernels.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/eq/EqControls.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zarvo
{
namespace
{

// Reset positions of the four minimum-phase bands on the 20 Hz..20 kHz scale.
constexpr float minPhaseResetHz[4] = { 120.0f, 600.0f, 2400.0f, 8000.0f };

// The inverse of the logarithmic frequency scale: 1.30103 is log10 of 20, and the scale spans
// three decades. For 120 Hz, (2.07918 − 1.30103) / 3 × 100 gives about 25.9 percent.
float percentOfFrequency (float hz) noexcept
{
    return (std::log10 (hz) - 1.30103f) / 3.0f * 100.0f;
}

constexpr double graphicBandHz[GraphicEqState::numBands] = {
    31.25, 62.5, 125.0, 250.0, 500.0, 1000.0, 2000.0, 4000.0, 8000.0, 16000.0,
};

// The two weights sum to 1, so a signal the filter leaves alone keeps its level at every mix
// setting.
float blend (float wet, float dry, float mix) noexcept
{
    const float m = eqMixAmount (mix);
    return m * wet + (1.0f - m) * dry;
}
} // namespace

// ---------------------------------------------------------------------------------------
// Minimum-Phase IIR

MinPhaseEqState::MinPhaseEqState() noexcept
{
    // The start percents are about 25.9, 49.2, 69.3 and 86.7. Left at their declared zero, the
    // bands would glide up from the bottom of the scale after construction.
    for (int b = 0; b < 4; ++b)
        freq[b] = percentOfFrequency (minPhaseResetHz[b]);
}

void MinPhaseEqState::reset (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (auto& s : bands)
        s.clearState();
    for (int i = 0; i < 2; ++i)
    {
        highPass[i].clearState();
        lowPass[i].clearState();
        // Both pass filters are designed at their open ends, 0 percent for the high-pass and 100
        // for the low-pass.
        designPassSection (highPass[i], sampleRate, 0.0f, true);
        designPassSection (lowPass[i], sampleRate, 100.0f, false);
    }
    for (int b = 0; b < 4; ++b)
        designBand (b, 50.0f, percentOfFrequency (minPhaseResetHz[b]), 50.0f);
    // These records describe the open designs just made. A smoothed percent that was kept
    // elsewhere, say a high-pass at 30, therefore differs from its record and is redesigned on the
    // next sample, as is a filter set to two sections.
    lastHpPercent = 0.0f;
    lastHpStages = 1;
    lastLpPercent = 100.0f;
    lastLpStages = 1;
    // The smoothed values stay; −1 makes the next sample design the bands from them. Only a
    // value that a non-finite letter spoiled restarts, as it would never recover by itself.
    for (int b = 0; b < 4; ++b)
    {
        if (! std::isfinite (gain[b]))
            gain[b] = 50.0f;
        if (! std::isfinite (freq[b]))
            freq[b] = percentOfFrequency (minPhaseResetHz[b]);
        if (! std::isfinite (q[b]))
            q[b] = 50.0f;
    }
    if (! std::isfinite (hpPercent))
        hpPercent = 0.0f;
    if (! std::isfinite (lpPercent))
        lpPercent = 100.0f;
    std::fill (std::begin (lastGain), std::end (lastGain), -1.0f);
    std::fill (std::begin (lastFreq), std::end (lastFreq), -1.0f);
    std::fill (std::begin (lastQ), std::end (lastQ), -1.0f);
}

// A peaking biquad, normalised by a0. The numerator widens with the amplitude while the
// denominator narrows with it, so a cut is the exact inverse of the equal boost, and at 0 dB
// numerator and denominator coincide and the band passes its input.
void MinPhaseEqState::designBand (int band, float gainPercent, float freqPercent, float qPercent) noexcept
{
    // Held to ±12 dB: an out-of-range stored letter would otherwise ask for hundreds of dB
    // per band and overflow the float output.
    const double gainDb = eqBellGainDb (static_cast<double> (eqClampPercent (gainPercent)));
    // Divided by 40, not 20, because the amplitude acts in both numerator and denominator and the
    // centre gain is its square: +12 dB gives about 1.995, and 1.995² is about 3.98, which is 12
    // dB.
    const double amplitude = std::pow (10.0, gainDb / 40.0);
    const double hz = static_cast<double> (eqFrequencyFromPercent (eqClampPercent (freqPercent)));
    // Held by the normalised frequency, not by 20 Hz..0.45 × rate as the shared design is.
    const double fn = std::clamp (hz / sampleRate, 1e-4, 0.45);
    // The upper bound keeps the corner below half the rate: 20 kHz at 44.1 kHz would be 0.4535 and
    // is held at 0.45, or 19845 Hz.
    const double w0 = MathConstants<double>::twoPi * fn;
    // Percents 0 to 100 give a Q of 0.25 to 5. The percent is not clamped, so the floor is what
    // keeps a negative one from making alpha infinite or negative: −10 would give −0.225 and
    // becomes 0.1.
    const double bandQ = std::max (static_cast<double> (qPercent) * 0.0475 + 0.25, 0.1);
    const double alpha = std::sin (w0) / (2.0 * bandQ);
    const double c = std::cos (w0);
    const double a0 = 1.0 + alpha / amplitude;
    auto& s = bands[band];
    s.b0 = (1.0 + alpha * amplitude) / a0;
    s.b1 = -2.0 * c / a0;
    s.b2 = (1.0 - alpha * amplitude) / a0;
    s.a1 = -2.0 * c / a0;
    s.a2 = (1.0 - alpha / amplitude) / a0;
}

void MinPhaseEqState::designBands() noexcept
{
    for (int b = 0; b < 4; ++b)
        designBand (b, gain[b], freq[b], q[b]);
}

void MinPhaseEqState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix) noexcept
{
    // One-pole glide with a 15 ms time constant: 720 samples at 48 kHz, a coefficient of about
    // 0.00139, and 63 percent of a step covered in that time.
    const float w = 1.0f - std::exp (-1.0f / (static_cast<float> (sampleRate) * 0.015f));
    const float gainTargets[4] = { p.a, p.b, p.e, p.g };
    const float freqTargets[4] = { p.c, p.d, p.f, p.h };
    const float qTargets[4] = { p.i, p.j, p.k, p.l };
    bool moved = false;
    for (int b = 0; b < 4; ++b)
    {
        // The targets enter unclamped; designBand holds gain and frequency to the percent range
        // and floors the Q.
        gain[b] += w * (gainTargets[b] - gain[b]);
        freq[b] += w * (freqTargets[b] - freq[b]);
        q[b] += w * (qTargets[b] - q[b]);
        // The comparison is with the values last designed from, not with the previous sample, so
        // the tiny steps at the end of a glide add up until they pass the tolerance.
        moved = moved || std::abs (gain[b] - lastGain[b]) > 0.001f || std::abs (freq[b] - lastFreq[b]) > 0.001f
                || std::abs (q[b] - lastQ[b]) > 0.001f;
    }
    hpPercent += w * (p.m - hpPercent);
    lpPercent += w * (p.o - lpPercent);

    if (moved)
    {
        // One moving band redesigns all four, which is why the records of all four are renewed
        // together below.
        designBands();
        std::copy (std::begin (gain), std::end (gain), std::begin (lastGain));
        std::copy (std::begin (freq), std::end (freq), std::begin (lastFreq));
        std::copy (std::begin (q), std::end (q), std::begin (lastQ));
    }

    // The slope letter acts as a switch at 50: the second section joins or leaves the chain within
    // one sample, without a glide.
    const int hpStages = p.n >= 50.0f ? 2 : 1;
    if (std::abs (hpPercent - lastHpPercent) > 0.001f || hpStages != lastHpStages)
    {
        designPassSection (highPass[0], sampleRate, hpPercent, true);
        designPassSection (highPass[1], sampleRate, hpPercent, true);
        // A section joining the chain starts from rest, not from what it held when it left.
        if (hpStages > lastHpStages)
            highPass[1].clearState();
        // Recorded only after a design, so a slow drift of the corner is measured from the
        // coefficients in use.
        lastHpPercent = hpPercent;
        lastHpStages = hpStages;
    }
    const int lpStages = p.p >= 50.0f ? 2 : 1;
    if (std::abs (lpPercent - lastLpPercent) > 0.001f || lpStages != lastLpStages)
    {
        designPassSection (lowPass[0], sampleRate, lpPercent, false);
        designPassSection (lowPass[1], sampleRate, lpPercent, false);
        if (lpStages > lastLpStages)
            lowPass[1].clearState();
        lastLpPercent = lpPercent;
        lastLpStages = lpStages;
    }

    // The chain works on double copies, so left and right still hold the dry input when the blend
    // reads them.
    double l = static_cast<double> (left);
    double r = static_cast<double> (right);
    highPass[0].processSample (l, r);
    if (hpStages == 2)
        highPass[1].processSample (l, r);
    for (auto& band : bands)
        band.processSample (l, r);
    lowPass[0].processSample (l, r);
    if (lpStages == 2)
        lowPass[1].processSample (l, r);

    left = blend (static_cast<float> (l), left, mix);
    right = blend (static_cast<float> (r), right, mix);
}

// ---------------------------------------------------------------------------------------
// Linear-Phase FIR

LinearPhaseEqState::LinearPhaseEqState() noexcept
{
    for (int m = 0; m <= 256; ++m)
    {
        cosineTable[m] = std::cos (MathConstants<double>::twoPi * static_cast<double> (m) / 512.0);
        if (m > 0 && m < 256)
            cosineTable[512 - m] = cosineTable[m];
    }
    // A single unit tap is a pure delay of 128 samples, the same latency as a designed response.
    taps[centreTap] = 1.0;
    pairTaps();
}

// Must follow every change of the taps: the convolution reads the paired copy for all but the last
// tap.
void LinearPhaseEqState::pairTaps() noexcept
{
    for (int j = 0; j < numTaps; ++j)
        pairedTaps[2 * j] = pairedTaps[2 * j + 1] = taps[j];
}

void LinearPhaseEqState::reset (double newSampleRate) noexcept
{
    // The taps stay: designing them costs several times an active block, and a reset on
    // sleep would put that on the block that wakes the slot, when the letters are mostly
    // those they were designed from.
    forceDesign = forceDesign || ! (newSampleRate == sampleRate);
    designOnAnyChange = true;
    // Stored after the comparison above, which needs the old rate to tell whether the taps still
    // fit.
    sampleRate = newSampleRate;
    std::fill (std::begin (history), std::end (history), 0.0);
    writePos = 0;
    // The next sample completes the interval, so the letters are looked at straight away instead
    // of 64 samples later.
    blockCounter = designInterval - 1;
}

void LinearPhaseEqState::designKernel (const float* letters) noexcept
{
    double magnitude[numBins];
    designMagnitudes (letters, magnitude);
    synthesiseTaps (magnitude);
}

// Adds up the dB of four bells and two slopes at each bin, then converts to linear magnitude. The
// bells are Gaussians over octaves rather than biquad responses, so the curve resembles that of
// the minimum-phase EQ without being identical.
void LinearPhaseEqState::designMagnitudes (const float* letters, double* magnitude) const noexcept
{

    const int gainLetters[4] = { 0, 1, 4, 6 };  // A, B, E, G
    const int freqLetters[4] = { 2, 3, 5, 7 };  // C, D, F, H
    const int qLetters[4] = { 8, 9, 10, 11 };   // I, J, K, L
    double bandDb[4], bandHz[4], bandWidth[4];
    for (int b = 0; b < 4; ++b)
    {
        bandDb[b] = eqBellGainDb (static_cast<double> (letters[gainLetters[b]])); // not clamped
        bandHz[b] = static_cast<double> (eqFrequencyFromPercent (eqClampPercent (letters[freqLetters[b]])));
        const double bandQ = static_cast<double> (eqClampPercent (letters[qLetters[b]])) * 0.0475 + 0.25;
        // The width is the Gaussian's spread in octaves and shrinks as Q rises: Q 5 gives about
        // 0.60, Q 2.625 about 0.83, and Q 0.25 would give 2.7 and is held at 2.2.
        bandWidth[b] = std::clamp (1.35 / std::sqrt (bandQ), 0.12, 2.2);
    }
    const float hpLetter = letters[12], lpLetter = letters[14];
    const double hpHz = static_cast<double> (eqFrequencyFromPercent (eqClampPercent (hpLetter)));
    const double lpHz = static_cast<double> (eqFrequencyFromPercent (eqClampPercent (lpLetter)));
    const double hpSlope = letters[13] >= 50.0f ? 24.0 : 12.0;
    const double lpSlope = letters[15] >= 50.0f ? 24.0 : 12.0;

    for (int i = 0; i < numBins; ++i)
    {
        const double f = static_cast<double> (i) * sampleRate / 512.0;
        // Bin 0 lies at 0 Hz, whose logarithm is minus infinity; the floor of 1 Hz keeps its dB
        // finite.
        const double fFloor = std::max (f, 1.0);
        double db = 0.0;
        for (int b = 0; b < 4; ++b)
        {
            const double octaves = std::log2 (fFloor / bandHz[b]) / bandWidth[b];
            db += bandDb[b] * std::exp (-0.5 * octaves * octaves);
        }
        // Near the end of its travel the letter switches the filter off. Otherwise the loss starts
        // at 0 dB on the corner and grows in a straight line: two octaves below it, the 12 dB
        // slope gives −24 dB.
        if (hpLetter > 0.05f && f < hpHz)
            db += std::log2 (fFloor / hpHz) * hpSlope;
        if (lpLetter < 99.95f && f > lpHz)
            db -= std::log2 (f / lpHz) * lpSlope;
        // This also bounds the band gains, which came in unclamped, and stacked bells: no bin
        // exceeds +24 dB, a factor of about 15.8, or falls below one millionth.
        magnitude[i] = std::pow (10.0, std::clamp (db, -120.0, 24.0) / 20.0);
    }
}

void LinearPhaseEqState::synthesiseTaps (const double* magnitude) noexcept
{
    // The response is real and even, so tap 128 + t and tap 128 − t share one cosine sum.
    for (int t = 0; t <= centreTap; ++t)
    {
        // The two bins without a mirror image, 0 Hz and half the rate, count once; the cosine of
        // the latter is just +1 or −1 by the parity of t. Bins 1 to 255 count twice for their
        // negative frequencies.
        double s = magnitude[0] + magnitude[256] * ((t & 1) == 0 ? 1.0 : -1.0);
        int m = 0;
        for (int k = 1; k <= 255; ++k)
        {
            // Steps through k × t modulo 512 by addition, so the table replaces a cosine per term.
            // For t = 200 the index runs 200, 400, then 600 & 511 = 88.
            m = (m + t) & 511;
            s += 2.0 * magnitude[k] * cosineTable[m];
        }
        for (const int j : { centreTap + t, centreTap - t })
            taps[j] = (0.5 - 0.5 * std::cos (MathConstants<double>::twoPi * static_cast<double> (j) / 256.0)) * s / 512.0;
    }
    pairTaps();
}

void LinearPhaseEqState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix) noexcept
{
    // A design takes about 33000 multiply-adds, so the letters are looked at once per 64 samples
    // and a change can wait that long.
    if (++blockCounter >= designInterval)
    {
        blockCounter = 0;
        float letters[16];
        const bool moved = eqCopyLettersAndCompare (p, lastSettings, letters, 16, 0.02f);
        const bool changed = designOnAnyChange && std::memcmp (letters, lastSettings, sizeof (letters)) != 0;
        designOnAnyChange = false;
        if (moved || changed || forceDesign)
        {
            designKernel (letters);
            // Copied only after a design, so several moves below the tolerance are measured from
            // the letters in use and cannot slip by one after another.
            std::copy (std::begin (letters), std::end (letters), std::begin (lastSettings));
            forceDesign = false;
        }
    }

    // The ring runs backwards from the end, each stereo pair written twice, so the newest
    // pair and the 256 before it lie in one forward run: history[(writePos − i) mod 257] of
    // a channel is ring[2 × (newest + i) + channel].
    const int newest = numTaps - 1 - writePos;
    // With writePos 0 the newest pair goes to index 256 and its twin to 513, and the run read is
    // 256 to 512. The next sample uses 255, which leaves the previous pair at offset 1.
    double* const slot = history + 2 * newest;
    slot[0] = slot[2 * numTaps] = static_cast<double> (left);
    slot[1] = slot[2 * numTaps + 1] = static_cast<double> (right);
    const double* const h = slot;

    // Four partial sums per channel instead of one chain of 257 dependent additions, with
    // left and right side by side so the compiler pairs them: the double result differs
    // from the in-order sum in its last bits only, below what the float output can show.
    double partial[8] {};
    for (int i = 0; i < 2 * (numTaps - 1); i += 8)
        for (int k = 0; k < 8; ++k)
            partial[k] += pairedTaps[i + k] * h[i + k];
    // The loop takes four pairs at a time and covers 256 of them; the 257th tap is added on its
    // own.
    const double lastTap = taps[numTaps - 1];
    const double wetL = ((partial[0] + partial[2]) + (partial[4] + partial[6])) + lastTap * h[2 * (numTaps - 1)];
    const double wetR = ((partial[1] + partial[3]) + (partial[5] + partial[7])) + lastTap * h[2 * (numTaps - 1) + 1];
    // The dry signal is read from the history at the centre tap, 128 samples back, so it lines up
    // with the wet one. An undelayed dry signal would comb-filter at partial mixes.
    const float dryL = static_cast<float> (h[2 * centreTap]);
    const float dryR = static_cast<float> (h[2 * centreTap + 1]);
    writePos = writePos + 1 == numTaps ? 0 : writePos + 1;

    left = blend (static_cast<float> (wetL), dryL, mix);
    right = blend (static_cast<float> (wetR), dryR, mix);
}

// ---------------------------------------------------------------------------------------
// Graphic EQ

void GraphicEqState::reset (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (auto& s : bands)
        s.clearState();
    // The gains return to flat here, so after a reset the bands glide from 0 dB to their letters.
    std::fill (std::begin (gain), std::end (gain), 50.0f);
    blockCounter = designInterval - 1;
}

void GraphicEqState::designBands (const EffectSlotParameters& p) noexcept
{
    // K sets the largest boost or cut, from 6 dB at 0 to 18 dB at 100.
    const double range = static_cast<double> (eqClampPercent (p.k)) * 0.01 * 12.0 + 6.0;
    const double shape = static_cast<double> (eqClampPercent (p.l)) * 0.01;
    for (int b = 0; b < numBands; ++b)
    {
        // Held to ±range, for the same reason as the minimum-phase bands. A band whose centre
        // lies above the highest corner at this rate is left out (flat): held to that corner,
        // the top bands would stack their boosts on one frequency.
        const bool fits = graphicBandHz[b] <= eqMaximumCornerHz (sampleRate);
        // A gain of 75 with a 12 dB range gives 25 × 0.02 × 12 = 6 dB.
        const double g = fits ? (static_cast<double> (eqClampPercent (gain[b])) - 50.0) * 0.02 * range : 0.0;
        // With L at 0 the Q stays at 1.35 whatever the gain. With L at 100 it rises with the share
        // of the range in use, to about 3.2 at half and 5.06 at full gain, so strong settings
        // become narrower.
        const double q = std::max (1.35 * (1.0 + 2.75 * shape * std::min (std::abs (g) / std::max (range, 0.001), 1.0)), 0.1);
        designPeakingSection (bands[b], sampleRate, graphicBandHz[b], g, q);
    }
}

void GraphicEqState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix) noexcept
{
    const double w = 1.0 - std::exp (-1.0 / std::max (sampleRate * 0.015, 1.0));
    for (int b = 0; b < numBands; ++b)
    {
        const double target = static_cast<double> (p.*eqLetterMembers[b]);
        gain[b] = static_cast<float> (static_cast<double> (gain[b]) + w * (target - static_cast<double> (gain[b])));
    }
    // The gains glide on each sample but reach the filters in steps of 24, about 30 steps per time
    // constant at 48 kHz. K and L are read only at these steps.
    if (++blockCounter >= designInterval)
    {
        blockCounter = 0;
        designBands (p);
    }

    double l = static_cast<double> (left);
    double r = static_cast<double> (right);
    for (auto& band : bands)
        band.processSample (l, r);
    // The trim scales the wet signal alone, so it fades out with the mix.
    const double output = eqDbToGain (eqOutputTrimDb (p.m));
    left = blend (static_cast<float> (l * output), left, mix);
    right = blend (static_cast<float> (r * output), right, mix);
}

// ---------------------------------------------------------------------------------------
// Dynamic Parametric

void DynamicEqState::reset (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    for (int b = 0; b < 2; ++b)
    {
        bands[b].clearState();
        lowDetector[b] = highDetector[b] = envelope[b] = gainDb[b] = 0.0f;
        // An empty cache holds rate 0, which matches no working rate, so the next sample computes
        // its terms afresh.
        bandCache[b] = {};
    }
    timeCache = {};
}

const DynamicEqState::BandCache& DynamicEqState::bandTerms (int band, float freqLetter, float qLetter) noexcept
{
    auto& c = bandCache[band];
    // The match is exact, so a moving letter recomputes the terms on each sample and a resting one
    // costs three comparisons.
    if (c.freq == freqLetter && c.q == qLetter && c.rate == sampleRate)
        return c;
    c.freq = freqLetter;
    c.q = qLetter;
    c.rate = sampleRate;
    c.hz = static_cast<double> (eqFrequencyFromPercent (eqClampPercent (freqLetter)));
    c.bellQ = static_cast<double> (eqClampPercent (qLetter)) * 0.0565 + 0.35;
    c.corner = eqCorner (sampleRate, c.hz);
    const double centre = std::max (std::min (c.hz, 0.4 * sampleRate), 30.0);
    // The detector narrows as the bell does. At Q 1.5 it is one octave wide, so a 1 kHz bell
    // listens between about 707 and 1414 Hz.
    const double octaves = std::clamp (1.5 / std::max (c.bellQ, 0.25), 0.18, 2.5);
    const double ratio = std::pow (2.0, octaves / 2.0);
    const double lowHz = std::max (centre / ratio, 20.0);
    const double highHz = std::min (centre * ratio, 0.45 * sampleRate);
    c.lowCoefficient = 1.0 - std::exp (-MathConstants<double>::twoPi * lowHz / sampleRate);
    c.highCoefficient = 1.0 - std::exp (-MathConstants<double>::twoPi * highHz / sampleRate);
    return c;
}

void DynamicEqState::updateTimes (float attackLetter, float releaseLetter) noexcept
{
    auto& c = timeCache;
    if (c.attackLetter == attackLetter && c.releaseLetter == releaseLetter && c.rate == sampleRate)
        return;
    c.attackLetter = attackLetter;
    c.releaseLetter = releaseLetter;
    c.rate = sampleRate;
    // Attack runs from 1 to 100 ms and release from 20 ms to 1 s.
    c.attackSeconds = static_cast<double> (eqClampPercent (attackLetter)) * 0.00099 + 0.001;
    c.releaseSeconds = static_cast<double> (eqClampPercent (releaseLetter)) * 0.0098 + 0.02;
    c.attackEnvelope = 1.0 - std::exp (-1.0 / (sampleRate * c.attackSeconds));
    c.releaseEnvelope = 1.0 - std::exp (-1.0 / (sampleRate * c.releaseSeconds));
    // The gain smoother uses the same times as the envelope before it, so the two lags add up. The
    // floor of one sample keeps its coefficient at or below about 0.632.
    c.attackGain = 1.0 - std::exp (-1.0 / std::max (std::max (c.attackSeconds, 1e-6) * sampleRate, 1.0));
    c.releaseGain = 1.0 - std::exp (-1.0 / std::max (std::max (c.releaseSeconds, 1e-6) * sampleRate, 1.0));
}

void DynamicEqState::updateBand (int band, double input, float freqLetter, float qLetter, float thresholdLetter,
                                 float rangeLetter, double ratio, bool below) noexcept
{
    // Reads timeCache further down, so updateTimes must have run for this sample first.
    const auto& terms = bandTerms (band, freqLetter, qLetter);
    const double thresholdDb = static_cast<double> (eqClampPercent (thresholdLetter)) * 0.6 - 60.0;
    const double rangeDb = eqBellGainDb (static_cast<double> (eqClampPercent (rangeLetter)));

    // The difference of two one-poles is a band-pass around the bell's frequency.
    double low = static_cast<double> (lowDetector[band]);
    double high = static_cast<double> (highDetector[band]);
    low += terms.lowCoefficient * (input - low);
    high += terms.highCoefficient * (input - high);
    lowDetector[band] = static_cast<float> (low);
    highDetector[band] = static_cast<float> (high);
    const double level = std::abs (static_cast<double> (highDetector[band]) - static_cast<double> (lowDetector[band]));

    double env = static_cast<double> (envelope[band]);
    env += (level > env ? timeCache.attackEnvelope : timeCache.releaseEnvelope) * (level - env);
    envelope[band] = static_cast<float> (env);

    // The inner floor avoids the logarithm of zero; the outer one makes silence read as −100 dB,
    // which a band triggering below its threshold counts as a finite distance.
    const double levelDb = std::max (20.0 * std::log10 (std::max (static_cast<double> (envelope[band]), 1e-6)), -100.0);
    const double over = std::max (below ? thresholdDb - levelDb : levelDb - thresholdDb, 0.0);
    // Ratio 1 gives no action. Ratio 4 with the level 8 dB past the threshold gives 0.75 × 8 / 12
    // = 0.5, so a range of +6 dB aims at +3 dB; 16 dB past it reaches the full range.
    const double amount = std::clamp ((1.0 - 1.0 / std::max (ratio, 1.0)) * over / 12.0, 0.0, 1.0);
    const double target = rangeDb * amount;

    double g = static_cast<double> (gainDb[band]);
    // Magnitudes are compared, so moving away from 0 dB uses the attack and returning uses the
    // release, for boosts and cuts alike.
    g += (std::abs (target) > std::abs (g) ? timeCache.attackGain : timeCache.releaseGain) * (target - g);
    gainDb[band] = static_cast<float> (g);

    designPeakingSection (bands[band], terms.corner, static_cast<double> (gainDb[band]), terms.bellQ);
}

void DynamicEqState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix) noexcept
{
    updateTimes (p.j, p.k);
    const double ratio = static_cast<double> (eqClampPercent (p.i)) * 0.09 + 1.0;
    const bool below = p.l >= 50.0f;
    const double sensitivity = std::pow (4.0, (static_cast<double> (eqClampPercent (p.n)) - 50.0) * 0.02);
    // One mono level steers both channels, so they get equal gain and the stereo image holds. The
    // sensitivity runs from 0.25 to 4 and is 1 at 50; it scales the detector only.
    const double input = (static_cast<double> (left) + static_cast<double> (right)) * 0.5 * sensitivity;

    // Both detectors hear the dry input, so the first bell's gain does not disturb the second's
    // level.
    updateBand (0, input, p.a, p.b, p.c, p.d, ratio, below);
    updateBand (1, input, p.e, p.f, p.g, p.h, ratio, below);

    double l = static_cast<double> (left);
    double r = static_cast<double> (right);
    bands[0].processSample (l, r);
    bands[1].processSample (l, r);
    const double output = eqDbToGain (eqOutputTrimDb (p.m));
    left = blend (static_cast<float> (l * output), left, mix);
    right = blend (static_cast<float> (r * output), right, mix);
}

} // namespace zarvo
