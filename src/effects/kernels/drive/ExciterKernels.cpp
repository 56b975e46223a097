/*
 * Adds newly made high-frequency content to one stereo sample, using one of three models picked by
 * state.model in processExciter. Each kernel isolates a band of the input, shapes it into an
 * excitation signal and passes the pair to finishExciter, which widens it, adds it to the dry
 * sample, trims and blends. The coefficients come from the model's cache, where
 * endStageCoefficients supplies the values of that shared last step. Filters and envelopes carry
 * over between calls, so a kernel has to run exactly once per sample.
 */
#include "effects/kernels/drive/ExciterKernels.h"

namespace zarvo
{
namespace
{

// Amount, side widening and trim: the parts of the shared end stage that depend on letters.
ExciterCoefficients endStageCoefficients (const EffectSlotParameters& p, float stereoLetter, float widening, float amountScale) noexcept
{
    ExciterCoefficients c;
    c.amount = letterFraction (p.a) * amountScale;
    // The letter for the width is a parameter because it differs: the harmonic and presence models
    // use G, while the air model uses E and keeps G for its de-esser.
    c.sideGain = 1.0f + widening * letterFraction (stereoLetter);
    // Spans −4 to 4 dB, with 0 dB at H = 50 %.
    c.trim = std::pow (10.0f, (8.0f * letterFraction (p.h) - 4.0f) / 20.0f);
    return c;
}

// The excitation pair goes through mid/side, is added to the dry signal and blended.
void finishExciter (float excitationLeft, float excitationRight, const ExciterCoefficients& c,
                    float& left, float& right, float mix) noexcept
{
    // Only the difference between the channels is scaled, so equal excitations stay equal at any
    // width. With 1 on the left, 0 on the right and a side gain of 1.8, mid is 0.5 and side 0.9,
    // giving 1.4 and −0.4.
    const float mid = (excitationLeft + excitationRight) / 2.0f;
    const float side = (excitationLeft - excitationRight) / 2.0f * c.sideGain;
    const float wetLeft = left + (mid + side) * c.amount;
    const float wetRight = right + (mid - side) * c.amount;
    const float m = clampedMix (mix);
    // The trim covers the dry part inside the wet signal too, but not the dry share of the blend,
    // so it has no effect at a mix of 0.
    left = m * c.trim * wetLeft + (1.0f - m) * left;
    right = m * c.trim * wetRight + (1.0f - m) * right;
}

float limitedCoefficient (float hz, double sampleRate) noexcept
{
    return cutoffCoefficient (limitCorner (hz, sampleRate), sampleRate);
}

} // namespace

void resetExciterState (ExciterState& state, double sampleRate) noexcept
{
    // All three models are cleared, so the one selected next starts without old signal. The caches
    // and the model number are kept.
    auto& harmonic = state.harmonic;
    harmonic.sampleRate = sampleRate;
    harmonic.highPass.fill (0.0f);
    harmonic.tone.fill (0.0f);
    harmonic.frame.reset (sampleRate);

    auto& presence = state.presence;
    presence.sampleRate = sampleRate;
    presence.highPass.fill (0.0f);
    presence.bandLowPass.fill (0.0f);
    presence.envelope = 0.0f;

    auto& air = state.air;
    air.sampleRate = sampleRate;
    air.highPass.fill (0.0f);
    air.outputLowPass.fill (0.0f);
    air.frame.reset (sampleRate);
    air.envelope = 0.0f;
}

void processHarmonicExciter (HarmonicExciterState& s, float& left, float& right, const EffectSlotParameters& p,
                             float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    s.frame.sampleRate = sampleRate;
    const auto& c = s.cache.get (p, sampleRate, [&p, sampleRate]() noexcept
    {
        auto k = endStageCoefficients (p, p.g, 0.8f, 0.8f);
        k.highPassCoefficient = limitedCoefficient (900.0f * std::pow (10.0f, letterFraction (p.b)), sampleRate);
        k.lowPassCoefficient = limitedCoefficient (3500.0f * std::pow (4.5f, letterFraction (p.e)), sampleRate);
        k.paramA = 1.0f + 5.0f * letterFraction (p.c);  // drive
        k.paramB = letterFraction (p.d);                // even/odd balance
        // The value of the shifted curve at a zero input, which the shaper below subtracts so that
        // silence stays silent. It needs the drive from paramA, set two lines earlier, and has to
        // use the same curve function and the same 0.18 shift as the shaper.
        k.paramC = shaperTanh (0.18f * k.paramA);        // offset of the even curve
        k.paramD = letterFraction (p.i);                // harmonic mix
        return k;
    });

    const float bandLeft = onePoleHighPassWith (s.highPass[0], left, c.highPassCoefficient);
    const float bandRight = onePoleHighPassWith (s.highPass[1], right, c.highPassCoefficient);
    const float k = c.paramA, v = c.paramB, evenOffset = c.paramC;
    const auto y = runOversampledFrame<2> (s.frame, bandLeft, bandRight, [k, v, evenOffset] (float x, int) noexcept
    {
        // The shifted curve is lopsided and so brings in even harmonics, while the centred one
        // makes odd ones. D = 0 % uses only the centred curve, D = 100 % only the shifted one.
        return v * (shaperTanh (k * (x + 0.18f)) - evenOffset) + (1.0f - v) * shaperTanh (k * x);
    });
    // 72 % of the unshaped band is taken out again, leaving mostly the new harmonics.
    const float excitationLeft = (onePoleLowPass (s.tone[0], y.left, c.lowPassCoefficient) - 0.72f * bandLeft) * c.paramD;
    const float excitationRight = (onePoleLowPass (s.tone[1], y.right, c.lowPassCoefficient) - 0.72f * bandRight) * c.paramD;
    finishExciter (excitationLeft, excitationRight, c, left, right, mix);
}

void processPresenceExciter (PresenceExciterState& s, float& left, float& right, const EffectSlotParameters& p,
                             float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const auto& c = s.cache.get (p, sampleRate, [&p, sampleRate]() noexcept
    {
        auto k = endStageCoefficients (p, p.g, 0.65f, 0.55f);
        const float centre = 1200.0f * std::pow (4.0f, letterFraction (p.b));
        const float width = letterFraction (p.c);
        const float ceiling = 0.45f * static_cast<float> (sampleRate);
        // A wider band moves both edges away from the centre. With B and C at 50 % the centre is
        // 2400 Hz and the edges are 2400 · 0.35 = 840 Hz and 2400 · 2.325 = 5580 Hz.
        k.highPassCoefficient = limitedCoefficient (std::max (300.0f, centre * (0.45f - 0.2f * width)), sampleRate);
        // The highest product is 4800 · 3 = 14400 Hz, so the ceiling matters only at rates below
        // 32 kHz.
        k.lowPassCoefficient = limitedCoefficient (std::min (ceiling, centre * (1.65f + 1.35f * width)), sampleRate);
        // A smoothing time of 25 ms, the same for rising and falling levels; computing it from the
        // rate keeps that time equal at every rate.
        k.envelopeCoefficient = 1.0f - std::exp (-1.0f / (0.025f * static_cast<float> (sampleRate)));
        k.paramA = 1.0f + 3.5f * letterFraction (p.d); // drive
        k.paramB = letterFraction (p.e) * 1.8f;        // dynamic
        k.paramC = letterFraction (p.i);               // edge
        return k;
    });

    float band[2] { left, right };
    for (std::size_t ch = 0; ch < 2; ++ch)
        band[ch] = onePoleLowPass (s.bandLowPass[ch], onePoleHighPassWith (s.highPass[ch], band[ch], c.highPassCoefficient),
                                   c.lowPassCoefficient);
    // One level for both channels gives them the same gain, so a loud side does not pull the
    // stereo image over.
    const float peak = std::max (std::abs (band[0]), std::abs (band[1]));
    s.envelope += c.envelopeCoefficient * (peak - s.envelope);
    const float dynamicGain = 1.0f / (1.0f + s.envelope * c.paramB);
    const float q = c.paramC;
    float excitation[2];
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const float b = band[ch];
        // The dynamic gain acts only on the driven curve; the cubic part sees the plain band. That
        // cubic peaks near 0.73 at an input of about 1.09 and bends back beyond it.
        excitation[ch] = (1.0f - q) * shaperTanh (c.paramA * b * dynamicGain) + q * (b - 0.28f * b * b * b);
    }
    finishExciter (excitation[0], excitation[1], c, left, right, mix);
}

void processAirExciter (AirExciterState& s, float& left, float& right, const EffectSlotParameters& p,
                        float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    s.frame.sampleRate = sampleRate;
    const auto& c = s.cache.get (p, sampleRate, [&p, sampleRate]() noexcept
    {
        auto k = endStageCoefficients (p, p.e, 1.25f, 0.42f);
        const float sparkle = letterFraction (p.i);
        const float softness = letterFraction (p.d);
        k.highPassCoefficient = limitedCoefficient (4500.0f * std::pow (3.2f, letterFraction (p.b)), sampleRate);
        // Softness also opens the output low-pass, from 9000 Hz at D = 0 % to 18000 Hz at 100 %,
        // before the limit for the rate.
        k.lowPassCoefficient = limitedCoefficient (9000.0f + 9000.0f * softness, sampleRate);
        k.envelopeCoefficient = 1.0f - std::exp (-1.0f / (0.018f * static_cast<float> (sampleRate)));
        // Sparkle raises the drive as well as the unshaped share in paramC, so the drive can reach
        // 1 + 2.5 + 1.2 = 4.7.
        k.paramA = 1.0f + 2.5f * letterFraction (p.c) + 1.2f * sparkle; // drive
        k.paramB = softness;
        k.paramC = 0.12f * sparkle;
        k.paramD = letterFraction (p.g) * 5.0f; // de-ess
        return k;
    });

    const float bandLeft = onePoleHighPassWith (s.highPass[0], left, c.highPassCoefficient);
    const float bandRight = onePoleHighPassWith (s.highPass[1], right, c.highPassCoefficient);
    const float k = c.paramA, sigma = c.paramB, direct = c.paramC;
    const auto y = runOversampledFrame<2> (s.frame, bandLeft, bandRight, [k, sigma, direct] (float x, int) noexcept
    {
        const float u = k * x;
        // The clamp stops just short of π/2, where the sine would turn back and fold loud peaks
        // over. Softness fades from this curve to the smoother one.
        return (1.0f - sigma) * std::sin (std::clamp (u, -1.5f, 1.5f)) + sigma * shaperTanh (u) + direct * x;
    });
    // The level is taken from the band before shaping, so the drive does not change how strongly
    // the de-esser reacts.
    s.envelope += c.envelopeCoefficient * (std::max (std::abs (bandLeft), std::abs (bandRight)) - s.envelope);
    // With G = 100 % and an envelope of 0.2 the excitation is halved: 1 / (1 + 0.2 · 5). The dry
    // signal is not reduced.
    const float deEss = 1.0f / (1.0f + s.envelope * c.paramD);
    finishExciter (onePoleLowPass (s.outputLowPass[0], y.left * deEss, c.lowPassCoefficient),
                   onePoleLowPass (s.outputLowPass[1], y.right * deEss, c.lowPassCoefficient), c, left, right, mix);
}

void processExciter (ExciterState& state, float& left, float& right, const EffectSlotParameters& p,
                     float mix, double sampleRate) noexcept
{
    // Model 0 and unknown numbers run the harmonic exciter; the states of the other models stand
    // still meanwhile.
    switch (state.model)
    {
        case 1:  processPresenceExciter (state.presence, left, right, p, mix, sampleRate); return;
        case 2:  processAirExciter (state.air, left, right, p, mix, sampleRate); return;
        default: processHarmonicExciter (state.harmonic, left, right, p, mix, sampleRate); return;
    }
}

} // namespace zarvo
