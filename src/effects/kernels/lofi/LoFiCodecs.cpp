/*
 * Degrades a stereo sample with one of three codec imitations: a μ-law quantiser, an adaptive
 * predictive coder and a two-band block quantiser. Each process function keeps the dry input,
 * codes it, smooths the result with one-pole filters, applies the output gain and blends the dry
 * signal back in. What is remembered between samples sits in the state the caller passes in, so
 * calls must follow the order of the samples.
 */
#include "effects/kernels/lofi/LoFiKernels.h"

#include "effects/kernels/lofi/LoFiLaws.h"

namespace zarvo
{

using namespace lofi;

namespace
{
// Blends up to `amount` of the mid signal into each channel.
inline void linkChannels (float& left, float& right, float amount) noexcept
{
    const float mid = (left + right) * 0.5f;
    const float l = (1.0f - amount) * left + mid * amount;
    const float r = (1.0f - amount) * right + mid * amount;
    left = l;
    right = r;
}

inline float clampUnit (float x) noexcept
{
    // NaN fails the comparison and comes out as -1, so it does not pass through.
    return x > -1.0f ? std::min (x, 1.0f) : -1.0f;
}
} // namespace

int compandedCodecBits (const EffectSlotParameters& p) noexcept
{
    return 14 - roundAway (fraction (p.a) * 10.0);
}

int adpcmCodecBits (const EffectSlotParameters& p) noexcept
{
    return 6 - roundAway (fraction (p.a) * 4.0);
}

LowBitrateDepths lowBitrateDepths (const EffectSlotParameters& p) noexcept
{
    // The low-band depth rounds a single-precision product; the high one rounds in double.
    const int low = std::clamp (12 - roundAway (static_cast<double> (fractionF (p.a) * 7.0f)), 3, 12);
    // Subtracting one more bit keeps the high band coarser than the low: both letters at 0 give 12
    // and 11, both at 100 give 5 and 1, which is raised to 2.
    return { low, std::clamp (low - roundAway (fraction (p.c) * 3.0) - 1, 2, 11) };
}

int lowBitrateFrameLength (const EffectSlotParameters& p) noexcept
{
    // Grows exponentially from 16 to 512 samples; halfway, 5.657 * 16 = 90.51 rounds to 91.
    return std::max (8, roundAway (std::pow (32.0, fraction (p.b)) * 16.0));
}

namespace
{
float compand (float x, const CompanderQuantiser& settings, float logMu) noexcept
{
    const float v = clampUnit (x * settings.drive);
    // Sign and magnitude are handled apart because the logarithm works on the magnitude. logMu
    // must be log1p (mu), or the expansion below no longer undoes this curve.
    const float c = std::copysign (std::log1p (std::abs (v) * settings.mu) / logMu, v);
    const float q = std::ldexp (1.0f, std::clamp (settings.bits, 1, 24) - 1);
    // For x = 0.1 with mu 255, drive 1 and 4 bits, c is 0.591, which lands on 5/8 and expands to
    // 31/255, about 0.122.
    const float y = clampUnit (std::floor (q * c + 0.5f) / q);
    return std::copysign (std::expm1 (std::abs (y) * logMu) / settings.mu, y);
}
} // namespace

float companderQuantise (float x, const CompanderQuantiser& settings) noexcept
{
    return compand (x, settings, std::log1p (settings.mu));
}

void processCompandedCodec (CompandedCodecState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const float dryLeft = left, dryRight = right;

    auto& laws = s.laws;
    // A and G are absent from the key because they are read afresh on every sample further down. A
    // letter newly used by these laws must join it, or its changes go unheard.
    if (! (laws.keyB == p.b && laws.keyC == p.c && laws.keyD == p.d && laws.keyE == p.e && laws.keyF == p.f
           && laws.keyRate == sampleRate))
    {
        laws.keyB = p.b;
        laws.keyC = p.c;
        laws.keyD = p.d;
        laws.keyE = p.e;
        laws.keyF = p.f;
        laws.keyRate = sampleRate;
        laws.mu = fractionF (p.b) * 254.0f + 1.0f;
        laws.logMu = std::log1p (laws.mu);
        const float driveDecibels = fractionF (p.c) * 18.0f;
        laws.drive = gainFromDecibels (driveDecibels);
        laws.band = lowPassCoefficient (2600.0f * std::pow (7.5f, fractionF (p.d)), sampleRate);
        // A noise floor even at E = 0: a codec is never perfectly quiet.
        laws.noise = gainFromDecibels (fractionF (p.e) * 48.0f - 90.0f);
        // The output takes back 28 % of the drive.
        laws.gain = gainFromDecibels (fractionF (p.f) * 12.0f - 6.0f - 0.28f * driveDecibels);
    }

    CompanderQuantiser settings;
    settings.bits = compandedCodecBits (p);
    settings.mu = laws.mu;
    settings.drive = laws.drive;

    float inLeft = dryLeft, inRight = dryRight;
    linkChannels (inLeft, inRight, fractionF (p.g) * 0.12f);

    s.bandLimitLeft += laws.band * (compand (inLeft, settings, laws.logMu) - s.bandLimitLeft);
    s.bandLimitRight += laws.band * (compand (inRight, settings, laws.logMu) - s.bandLimitRight);

    // Noise joins after the band limit, so the filter does not dull it, but ahead of the output
    // gain, which scales it too.
    const float wetLeft = s.bandLimitLeft + bipolarDraw (s.generatorLeft) * laws.noise;
    const float wetRight = s.bandLimitRight + bipolarDraw (s.generatorRight) * laws.noise;

    const float g = laws.gain;
    const float m = mixAmount (mix);
    left = wetDry (g * wetLeft, dryLeft, m);
    right = wetDry (g * wetRight, dryRight, m);
}

// Predicts the sample from the last estimate, rounds the error to a whole number of steps and
// rebuilds the estimate from that code, so coding errors carry into the next prediction. A fresh
// channel given 0.1 at 4 bits without emphasis has step 0.02, so the code is 5 and the estimate
// 0.1.
float adpcmCodeSample (float x, AdpcmChannel& channel, int bits, float adaptation, float predictor, float preEmphasis) noexcept
{
    // 4 bits allow codes from -7 to 7; 1 bit would allow none, so the limit is raised to 1 and can
    // serve as a divisor.
    const int maxCode = std::max (1, (1 << (std::clamp (bits, 1, 24) - 1)) - 1);
    const float prediction = predictor * channel.estimate;
    const float difference = x - channel.previousInput;
    channel.previousInput = x;

    const float codeLimit = static_cast<float> (maxCode);
    const float scaled = (x + difference * preEmphasis * 0.65f - prediction) / std::max (channel.step, 0.0001f);
    // Held to the code range before rounding (same result, and NaN cannot reach the cast).
    const float code = std::round (scaled > -codeLimit ? std::min (scaled, codeLimit) : -codeLimit);

    // The stored step codes; the floored one above only divides.
    channel.estimate = code * channel.step + prediction;

    // Large codes widen the step and small ones narrow it: at adaptation 0.5 the factor runs from
    // 0.92 for code 0 to 1.695 at the code limit.
    const float target = std::clamp ((std::abs (code) / codeLimit * (adaptation * 0.85f + 0.35f) + 0.92f) * channel.step, 0.0004f, 0.75f);
    // The weights sum to 1, so the step moves 1.5 to 2.5 % of the way per sample and, from its
    // start of 0.02, stays within the target's bounds.
    channel.step = (adaptation * 0.01f + 0.015f) * target + (0.985f - adaptation * 0.01f) * channel.step;

    // Full emphasis takes back a quarter of the coding error in the output only; the stored
    // estimate keeps it.
    return channel.estimate - (channel.estimate - x) * preEmphasis * 0.25f;
}

void processAdpcmCodec (AdpcmCodecState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const float dryLeft = left, dryRight = right;

    const int bits = adpcmCodecBits (p);
    float inLeft = dryLeft, inRight = dryRight;
    linkChannels (inLeft, inRight, fractionF (p.g) * 0.18f);

    const float adaptation = fractionF (p.b), predictor = fractionF (p.c), emphasis = fractionF (p.d);
    const float codedLeft = adpcmCodeSample (inLeft, s.left, bits, adaptation, predictor, emphasis);
    const float codedRight = adpcmCodeSample (inRight, s.right, bits, adaptation, predictor, emphasis);

    const float tone = lowPassCoefficient (1800.0f * std::pow (9.0f, fractionF (p.e)), sampleRate);
    s.toneLeft += tone * (codedLeft - s.toneLeft);
    s.toneRight += tone * (codedRight - s.toneRight);

    const float g = gainFromDecibels (fractionF (p.f) * 12.0f - 6.0f);
    const float m = mixAmount (mix);
    left = wetDry (g * s.toneLeft, dryLeft, m);
    right = wetDry (g * s.toneRight, dryRight, m);
}

float quantiseScaled (float scale, float x, int bits) noexcept
{
    const float q = std::ldexp (1.0f, std::clamp (bits, 1, 24) - 1);
    // scale must be above 0. With scale 0.5, x = 0.3 and 3 bits, 0.6 falls on 2/4 and returns as
    // 0.25.
    return std::floor (q * clampUnit (x / scale) + 0.5f) / q * scale;
}

void processLowBitrateCodec (LowBitrateCodecState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const float dryLeft = left, dryRight = right;

    const float crossover = lowPassCoefficient (900.0f * std::pow (8.0f, fractionF (p.g)), sampleRate);
    s.lowBandLeft += crossover * (dryLeft - s.lowBandLeft);
    s.lowBandRight += crossover * (dryRight - s.lowBandRight);
    // Taken as the remainder, so the two bands add up to the input before they are quantised.
    const float highLeft = dryLeft - s.lowBandLeft, highRight = dryRight - s.lowBandRight;

    const auto depths = lowBitrateDepths (p);

    // The scale comes from the single sample that opens the frame, so a quiet opening clips
    // the louder samples after it for the whole frame.
    if (s.frameCountdown <= 0)
    {
        const float peak = std::max (std::max (std::abs (s.lowBandLeft), std::abs (s.lowBandRight)),
                                     std::max (std::abs (highLeft), std::abs (highRight)));
        const float pump = fractionF (p.h) * 0.75f;
        // H at 100 keeps three quarters of the old scale: a peak of 0.8 after a scale of 0.4 gives
        // 0.2 + 0.3 = 0.5, and samples beyond 0.5 then clip.
        s.frameScale = std::max (peak, 0.001f) * (1.0f - pump) + pump * s.frameScale;
        // The length is read only here, so a change of B waits for the next frame.
        s.frameCountdown = lowBitrateFrameLength (p);
    }
    --s.frameCountdown;

    const float scale = std::max (s.frameScale, 0.001f);
    const float highGain = 1.0f - fractionF (p.c) * 0.92f;
    const float yLeft = quantiseScaled (scale, highLeft, depths.high) * highGain + quantiseScaled (scale, s.lowBandLeft, depths.low);
    const float yRight = quantiseScaled (scale, highRight, depths.high) * highGain + quantiseScaled (scale, s.lowBandRight, depths.low);

    const float collapse = fractionF (p.d);
    // At 1 both channels carry the same mono sum; at 0 each keeps its own signal.
    const float monoPart = (yLeft + yRight) * 0.5f * collapse;
    const float smear = lowPassCoefficient (18000.0f - fractionF (p.e) * 14500.0f, sampleRate);
    s.smearLeft += smear * (yLeft * (1.0f - collapse) + monoPart - s.smearLeft);
    s.smearRight += smear * (yRight * (1.0f - collapse) + monoPart - s.smearRight);

    const float g = gainFromDecibels (fractionF (p.f) * 12.0f - 6.0f);
    const float m = mixAmount (mix);
    left = wetDry (g * s.smearLeft, dryLeft, m);
    right = wetDry (g * s.smearRight, dryRight, m);
}

} // namespace zarvo
