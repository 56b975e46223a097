/*
 * Processes one stereo sample through one of a family of width, gain, routing, polarity, delay and
 * phase tools. UtilityFamilyState holds the states of the tools that need memory and calls the one
 * that algorithm selects; channel routing and polarity are plain functions. The tools mostly
 * follow one pattern: map the letters to settings, build a wet pair from the untouched input, then
 * let blendOut apply the trim and mix. prepare must run first, because two of the tools read from
 * buffers sized there.
 */
#include "effects/kernels/utility/UtilityKernels.h"

#include "dsp/MathConstants.h"
#include "effects/kernels/dynamics/DynamicsMath.h"

#include <cmath>

namespace zarvo
{

namespace
{
// The family's one-pole low-pass runs in single precision, corner held to 20 Hz..0.45 × rate.
inline float onePoleCoefficient (float hz, double rate) noexcept
{
    // The floor of 1 keeps the division below defined for a zero rate. As an example, 500 Hz at
    // 48000 Hz gives a coefficient of about 0.063.
    const float fs = static_cast<float> (std::max (rate, 1.0));
    const float f = std::max (std::min (hz, 0.45f * fs), 20.0f);
    return 1.0f - std::exp (-MathConstants<float>::twoPi * f / fs);
}

// A choice letter read back with halves away from zero, held to 0..last.
inline int choiceOf (float percent, float step, int last) noexcept
{
    // The step is last / 100, so the end choices get half-width zones: with 0.03 and 3 the choice
    // changes near 16.7, 50 and 83.3 %.
    return std::clamp (static_cast<int> (std::lround (clampPercent (percent) * step)), 0, last);
}

// Output trims: ±6 dB (p × 0.12 − 6), ±3 dB (p × 0.06 − 3) and ±12 dB around 50 %.
inline float trimSix (float percent) noexcept { return dynamicsDbToGain (clampPercent (percent) * 0.12f - 6.0f); }
inline float trimThree (float percent) noexcept { return dynamicsDbToGain (clampPercent (percent) * 0.06f - 3.0f); }
inline float trimTwelve (float percent) noexcept { return dynamicsDbToGain ((clampPercent (percent) - 50.0f) * 0.24f); }

// Crossover of the width algorithms' mono low band: 40 Hz at 0 %, 500 Hz at 100 %.
inline float bassMonoHz (float percent) noexcept
{
    // The power law gives equal frequency ratios for equal steps; 50 % lands on 141 Hz, the
    // geometric middle.
    return 40.0f * std::pow (12.5f, clampPercent (percent) * 0.01f);
}

// left and right must still hold the dry input here, so callers collect their result in separate
// wet values. The gain acts on the wet share only.
inline void blendOut (float& left, float& right, float wetL, float wetR, float gain, float mix) noexcept
{
    const float m = wetShare (mix);
    left = m * gain * wetL + (1.0f - m) * left;
    right = m * gain * wetR + (1.0f - m) * right;
}

// First-order all-pass y = x₋₁ − a·x + a·y₋₁ on stage `i` of a chain.
inline float allPassStage (AllPassChain& chain, size_t i, float a, float x) noexcept
{
    // y needs the previous input and output, so both memories are overwritten only afterwards. The
    // recursion is stable only for |a| below 1, which the callers ensure by clamping to 0.95 or
    // 0.96.
    const float y = chain.previousInput[i] - a * x + a * chain.previousOutput[i];
    chain.previousInput[i] = x;
    chain.previousOutput[i] = y;
    return y;
}

void clearChain (AllPassChain& chain) noexcept
{
    chain.previousInput.fill (0.0f);
    chain.previousOutput.fill (0.0f);
}
} // namespace

// Scales the side signal by 0 to 2, with 1 at 50 %, while an optional crossover keeps the bass
// mono. For left 1 and right 0 with no bass split, width 0 gives 0.5 on both sides and width 2
// gives 1.5 and -0.5.
void MidSideWidthState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    sampleRate = rate;
    const float width = clampPercent (p.a) * 0.02f;
    const float b = clampPercent (p.b);

    float hiL = left, hiR = right, lowMono = 0.0f;
    if (b >= 0.5f)
    {
        // Subtracting 0.5 and using 0.01005 stretches the remaining range so that it still runs
        // from 40 Hz to 500 Hz.
        const float k = onePoleCoefficient (40.0f * std::pow (12.5f, (b - 0.5f) * 0.01005f), rate);
        lowL += k * (left - lowL);
        lowR += k * (right - lowR);
        hiL = left - lowL;
        hiR = right - lowR;
        lowMono = (lowL + lowR) * 0.5f;
    }
    else
    {
        // With the crossover off the memories follow the input, so switching it on starts from the
        // latest sample instead of a stale one.
        lowL = left;
        lowR = right;
    }

    const float mid = (hiL + hiR) * 0.5f + lowMono;
    const float side = (hiL - hiR) * 0.5f * width;
    blendOut (left, right, mid + side, mid - side, 1.0f, mix);
}

// Delays one side by 0.2 to 25 ms, which makes the sound seem to come from the earlier side. The
// bass is split off first and added back as mono, so it is neither delayed nor crossfed.
void HaasWidthState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    sampleRate = rate;
    const float blend = percentFraction (p.a);
    const float delayMs = clampPercent (p.b) * 0.248f + 0.2f;
    const bool delayLeft = clampPercent (p.c) >= 50.0f;
    const float crossfeed = clampPercent (p.d) * 0.0035f;
    const float k = onePoleCoefficient (bassMonoHz (p.e), rate);
    const float trim = trimThree (p.f);

    lowL += k * (left - lowL);
    lowR += k * (right - lowR);
    const float lowMono = (lowL + lowR) * 0.5f;
    float hiL = left - lowL;
    float hiR = right - lowR;

    buffer.push (hiL, hiR);
    // Milliseconds to samples: 25 ms at 48000 Hz is 1200.
    const double d = static_cast<double> (delayMs) * 0.001 * rate;
    // Only the chosen side is mixed with its delayed copy; at blend 0 it passes undelayed.
    if (delayLeft)
        hiL = blend * buffer.readCubic (buffer.left, d) + (1.0f - blend) * hiL;
    else
        hiR = blend * buffer.readCubic (buffer.right, d) + (1.0f - blend) * hiR;

    // hiL and hiR are both final by now, so the crossfeed carries the delayed signal too. Its
    // weights add up to 1, with at most 0.35 from the other side.
    const float wetL = (1.0f - crossfeed) * hiL + crossfeed * hiR + lowMono;
    const float wetR = (1.0f - crossfeed) * hiR + crossfeed * hiL + lowMono;
    blendOut (left, right, wetL, wetR, trim, mix);
}

// Runs left and right through one to four all-pass stages with coefficients of opposite sign
// tendency. These leave the level at each frequency alone but shift the phases differently, which
// creates a side signal that sideGain raises by 1 to 2.8 times.
void DecorrelatorState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    sampleRate = rate;
    const float sideGain = 1.0f + clampPercent (p.a) * 0.018f;
    const float base = clampPercent (p.b) * 0.007f + 0.18f;
    const int count = choiceOf (p.c, 0.03f, 3) + 1;
    const float spread = (percentFraction (p.d) - 0.5f) * 0.3f;
    const float k = onePoleCoefficient (bassMonoHz (p.e), rate);
    const float trim = trimThree (p.f);

    lowL += k * (left - lowL);
    lowR += k * (right - lowR);
    const float lowMono = (lowL + lowR) * 0.5f;
    float yL = left - lowL;
    float yR = right - lowR;

    for (int i = 0; i < count; ++i)
    {
        const float step = 0.045f * static_cast<float> (i);
        // The base reaches 0.88, and step and spread can add up to 0.285, so without the clamp a
        // stage could go past 1 and become unstable.
        const float aL = std::clamp (base + step - spread, -0.95f, 0.95f);
        const float aR = -std::clamp (base + step + spread + 0.06f * static_cast<float> (i % 2), -0.95f, 0.95f);
        yL = allPassStage (chainL, static_cast<size_t> (i), aL, yL);
        yR = allPassStage (chainR, static_cast<size_t> (i), aR, yR);
    }

    // The bass bypasses the stages and enters the mid only, so it stays mono.
    const float mid = (yL + yR) * 0.5f + lowMono;
    const float side = (yL - yR) * 0.5f * sideGain;
    blendOut (left, right, mid + side, mid - side, trim, mix);
}

// Splits each side into three bands with two low-passes and sets a width of 0 to 2 for each band.
// The lower split runs from 60 to 500 Hz, the upper from 1500 to 8000 Hz.
void MultibandWidthState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    sampleRate = rate;
    const float widths[] = { clampPercent (p.a) * 0.02f, clampPercent (p.b) * 0.02f, clampPercent (p.c) * 0.02f };
    const float kLow = onePoleCoefficient (60.0f * std::pow (8.333333333f, percentFraction (p.d)), rate);
    const float kHigh = onePoleCoefficient (1500.0f * std::pow (5.333333333f, percentFraction (p.e)), rate);
    const float trim = trimThree (p.f);

    lowL += kLow * (left - lowL);
    lowR += kLow * (right - lowR);
    midL += kHigh * (left - midL);
    midR += kHigh * (right - midR);

    // midL already contains the low band, so the bands are differences and add up to exactly the
    // input apart from rounding. With all widths at 1 the wet signal is therefore the input
    // itself.
    const float bandsL[] = { lowL, midL - lowL, left - midL };
    const float bandsR[] = { lowR, midR - lowR, right - midR };
    float wetL = 0.0f, wetR = 0.0f;
    for (size_t b = 0; b < 3; ++b)
    {
        const float mid = (bandsL[b] + bandsR[b]) * 0.5f;
        const float side = (bandsL[b] - bandsR[b]) * 0.5f * widths[b];
        wetL += mid + side;
        wetR += mid - side;
    }
    blendOut (left, right, wetL, wetR, trim, mix);
}

void GainUtilityState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    sampleRate = rate;
    // A spans ±24 dB and B ±2 dB, shared by both sides; C and D then add ±6 dB to left and right.
    // A at 75 % alone gives +12 dB.
    const float total = (clampPercent (p.a) - 50.0f) * 0.48f + (clampPercent (p.b) - 50.0f) * 0.04f;
    targetL = dynamicsDbToGain (total + (clampPercent (p.c) - 50.0f) * 0.12f);
    targetR = dynamicsDbToGain (total + (clampPercent (p.d) - 50.0f) * 0.12f);

    const double smoothing = std::max (static_cast<double> (clampPercent (p.e) * 0.000995f + 0.0005f), 1.0e-6);
    // E sets a glide time of 0.5 to 100 ms so that gain changes do not click. At 100 ms and 48000
    // Hz, k is about 0.0002.
    const float k = static_cast<float> (1.0 - std::exp (-1.0 / std::max (smoothing * rate, 1.0)));
    gainL += k * (targetL - gainL);
    gainR += k * (targetR - gainR);

    const float m = wetShare (mix);
    // Mixed here rather than in blendOut, which takes one gain for both sides.
    left = m * gainL * left + (1.0f - m) * left;
    right = m * gainR * right + (1.0f - m) * right;
}

void processChannelUtility (float& left, float& right, const EffectSlotParameters& p, float mix) noexcept
{
    const int mode = choiceOf (p.a, 0.06f, 6);
    const float balance = (percentFraction (p.b) - 0.5f) * 2.0f;
    // Runs from 0.5, which returns two equal sides at their own level, to 0.7071, which keeps the
    // power of two unrelated sides.
    const float monoLevel = clampPercent (p.c) * 0.0020710678f + 0.5f;
    const float gain = trimTwelve (p.d);

    float wetL = left, wetR = right;
    switch (mode)
    {
        case 1:  wetL = wetR = (left + right) * monoLevel; break;
        case 2:  wetR = 0.0f; break;
        case 3:  wetL = 0.0f; break;
        case 4:  wetR = left; break;
        case 5:  wetL = right; break;
        // Reads the untouched inputs, so the swap needs no temporary.
        case 6:  wetL = right; wetR = left; break;
        default: break;
    }

    // Balance only ever lowers a side: B at 25 % gives -0.5, which halves the right and leaves the
    // left alone. It acts after the routing, on the output sides.
    if (balance < 0.0f)
        wetR *= 1.0f + balance;
    else
        wetL *= 1.0f - balance;

    blendOut (left, right, wetL, wetR, gain, mix);
}

// Mode 0 flips neither side, 1 the left, 2 the right and 3 both. A flipped wet signal cancels the
// dry one, so at equal shares and unity gain that side falls silent.
void processPolarityUtility (float& left, float& right, const EffectSlotParameters& p, float mix) noexcept
{
    const int mode = choiceOf (p.a, 0.03f, 3);
    const float wetL = mode == 1 || mode == 3 ? -left : left;
    const float wetR = mode == 2 || mode == 3 ? -right : right;
    blendOut (left, right, wetL, wetR, trimTwelve (p.b), mix);
}

void TimeAlignmentState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    sampleRate = rate;
    const bool delayLeft = clampPercent (p.a) < 50.0f;
    // B gives 0 to 5 ms and C a fine shift of half a sample either way. At 48000 Hz, B at 20 % and
    // C at 75 % give 48.25 samples. With B at 0 the fine shift can go negative, so the sum is held
    // at zero.
    const double d = std::max (static_cast<double> (clampPercent (p.b)) * 0.00005 * rate
                                   + static_cast<double> (percentFraction (p.c) - 0.5f),
                               0.0);
    const float gain = trimSix (p.d);

    // Both sides are stored although one is read, so a change of side finds its history in place.
    buffer.push (left, right);
    float wetL = left, wetR = right;
    if (delayLeft)
        wetL = buffer.readCubic (buffer.left, d);
    else
        wetR = buffer.readCubic (buffer.right, d);
    blendOut (left, right, wetL, wetR, gain, mix);
}

// Shifts the phase of one or both sides through one to four all-pass stages. At 50 % the first
// coefficient is 0, and that stage then simply delays by one sample.
void AllPassPhaseState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double) noexcept
{
    const float coefficient = std::clamp (clampPercent (p.a) * 0.0184f - 0.92f, -0.92f, 0.92f);
    const int mode = choiceOf (p.b, 0.03f, 3);
    const int count = choiceOf (p.c, 0.03f, 3) + 1;
    const float gain = trimSix (p.d);

    float wetL = left, wetR = right;
    for (int i = 0; i < count; ++i)
    {
        // Later stages move apart in small steps, upward for cL and downward for cR.
        const float step = 0.025f * static_cast<float> (i);
        const float cL = std::clamp (coefficient + step, -0.96f, 0.96f);
        const float cR = std::clamp (coefficient - step, -0.96f, 0.96f);
        const auto stage = static_cast<size_t> (i);
        switch (mode)
        {
            case 0: wetL = allPassStage (chainL, stage, cL, wetL); break;
            case 1: wetR = allPassStage (chainR, stage, cR, wetR); break;
            case 2:
                wetL = allPassStage (chainL, stage, cL, wetL);
                // Uses cL on the right as well, so both sides get the same phase shift.
                wetR = allPassStage (chainR, stage, cL, wetR);
                break;
            default:
                wetL = allPassStage (chainL, stage, cL, wetL);
                // The negated coefficient drives the sides apart: from 0.5, the second stage has
                // 0.525 on the left and -0.475 on the right.
                wetR = allPassStage (chainR, stage, -cR, wetR);
                break;
        }
    }
    blendOut (left, right, wetL, wetR, gain, mix);
}

void UtilityFamilyState::prepare (double rate)
{
    haas.buffer.prepare (rate, HaasWidthState::bufferSeconds);
    timeAlignment.buffer.prepare (rate, TimeAlignmentState::bufferSeconds);
    // Runs last because it clears the buffers that were just sized.
    reset (rate);
}

// Clears the memory of the tools without touching algorithm, so the selection survives. The braced
// assignments depend on member order, with the rate first.
void UtilityFamilyState::reset (double rate) noexcept
{
    sampleRate = rate;
    midSide = { rate, 0.0f, 0.0f };

    haas.sampleRate = rate;
    haas.buffer.clear();
    haas.lowL = haas.lowR = 0.0f;

    decorrelator.sampleRate = rate;
    decorrelator.lowL = decorrelator.lowR = 0.0f;
    clearChain (decorrelator.chainL);
    clearChain (decorrelator.chainR);

    multiband = { rate, 0.0f, 0.0f, 0.0f, 0.0f };
    // Gains and targets start at 1, so the gain glides from unity instead of fading in from
    // silence.
    gainUtility = { rate, 1.0f, 1.0f, 1.0f, 1.0f };

    timeAlignment.sampleRate = rate;
    timeAlignment.buffer.clear();

    clearChain (allPassPhase.chainL);
    clearChain (allPassPhase.chainR);
}

// Only the selected tool runs; the memories of the others stay as they were until they are
// selected again or reset.
void UtilityFamilyState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    switch (algorithm)
    {
        case 0:  midSide.processSample (left, right, p, mix, rate); return;
        case 1:  haas.processSample (left, right, p, mix, rate); return;
        case 2:  decorrelator.processSample (left, right, p, mix, rate); return;
        case 3:  multiband.processSample (left, right, p, mix, rate); return;
        case 4:  gainUtility.processSample (left, right, p, mix, rate); return;
        case 5:  processChannelUtility (left, right, p, mix); return;
        case 6:  processPolarityUtility (left, right, p, mix); return;
        case 7:  timeAlignment.processSample (left, right, p, mix, rate); return;
        case 8:  allPassPhase.processSample (left, right, p, mix, rate); return;
        // Pitch Tuner, Level Meter, Stereo / Correlation Meter and Spectrum Analyzer observe
        // only, and nothing reads what they would measure, so the audio passes untouched.
        case 9:
        case 10:
        case 11:
        case 12:
        default: return;
    }
}

} // namespace zarvo
