/*
 * Runs one slot's lo-fi algorithm sample by sample and returns its states to their start values on
 * reset. processSample picks the algorithm by number and hands it its own state, so the others
 * stand still meanwhile. The bit crusher, the sample-and-hold and the clocked resampler are
 * written out here; the latter two low-pass the input before they thin it out. The glitch
 * algorithm needs prepare to size its buffers first.
 */
#include "effects/kernels/lofi/LoFiKernels.h"

#include "effects/kernels/lofi/LoFiLaws.h"

namespace zarvo
{

using namespace lofi;

void LoFiFamilyState::prepare (double rate)
{
    prepareGlitchHoldState (glitchHold, rate);
    reset (rate);
}

void LoFiFamilyState::reset (double rate) noexcept
{
    sampleRate = rate;
    sampleHold = SampleHoldState {};
    clockedResampler = ClockedResamplerState {};
    compandedCodec = CompandedCodecState {};
    adpcmCodec = AdpcmCodecState {};
    lowBitrateCodec = LowBitrateCodecState {};
    tapeNoise = TapeNoiseState {};
    vinylCrackle = VinylCrackleState {};
    tapeDropout = TapeDropoutState {};
    // The fresh states above carry their default 44100 Hz, so the rate has to be written after
    // them. The selected algorithm is left as it was.
    for (double* r : { &sampleHold.sampleRate, &clockedResampler.sampleRate, &compandedCodec.sampleRate,
                       &adpcmCodec.sampleRate, &lowBitrateCodec.sampleRate, &tapeNoise.sampleRate,
                       &vinylCrackle.sampleRate, &tapeDropout.sampleRate })
        *r = rate;
    // Reset in place rather than replaced by a fresh state, which would throw away the prepared
    // buffers.
    resetGlitchHoldState (glitchHold, rate);
}

void LoFiFamilyState::processSample (float& left, float& right, const EffectSlotParameters& p, float mix, double rate) noexcept
{
    switch (algorithm)
    {
        case 0: processDigitalCrusher (left, right, p, mix); return;
        case 1: processSampleAndHold (sampleHold, left, right, p, mix, rate); return;
        case 2: processClockedResampler (clockedResampler, left, right, p, mix, rate); return;
        case 3: processCompandedCodec (compandedCodec, left, right, p, mix, rate); return;
        case 4: processAdpcmCodec (adpcmCodec, left, right, p, mix, rate); return;
        case 5: processLowBitrateCodec (lowBitrateCodec, left, right, p, mix, rate); return;
        case 6: processTapeNoise (tapeNoise, left, right, p, mix, rate); return;
        case 7: processVinylCrackle (vinylCrackle, left, right, p, mix, rate); return;
        case 8: processTapeDropout (tapeDropout, left, right, p, mix, rate); return;
        case 9: processGlitchHold (glitchHold, left, right, p, mix, rate); return;
        default: return;
    }
}

void processDigitalCrusher (float& left, float& right, const EffectSlotParameters& p, float mix) noexcept
{
    // Runs from 16 bits down to 1. A at 80 gives 4 bits and q = 8, so 0.3 becomes floor (2.9) / 8
    // = 0.25.
    const int bits = roundAway (16.0 - fraction (p.a) * 15.0);
    const float q = std::ldexp (1.0f, bits - 1);
    const float m = mixAmount (mix);
    // No clipping: a sample beyond ±1 keeps its size on the coarser grid.
    auto crush = [q, m] (float x) { return wetDry (std::floor (q * x + 0.5f) / q, x, m); };
    left = crush (left);
    right = crush (right);
}

void processSampleAndHold (SampleHoldState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const float dryLeft = left, dryRight = right;

    const int period = std::max (1, roundAway (std::pow (128.0, fraction (p.a))));
    const float pre = lowPassCoefficient (800.0f * std::pow (22.0f, fractionF (p.d)), sampleRate);
    s.preFilterLeft += pre * (dryLeft - s.preFilterLeft);
    s.preFilterRight += pre * (dryRight - s.preFilterRight);

    const double jitter = fraction (p.c);
    auto jitterSamples = [&] (std::uint32_t& generator)
    {
        const float r = unitDraw (generator);
        // At most 45 % of the period either way: with period 11, C at 100 and a draw of 0.9, 0.8 *
        // 11 * 0.45 = 3.96 adds 4 samples.
        return roundAway (jitter * static_cast<double> (2.0f * r - 1.0f) * period * 0.45);
    };
    // Both countdowns start at 0, so the first sample after a reset is taken at once. The
    // decrement below already counts that sample, so a countdown of 11 lasts exactly 11 samples.
    if (s.countdownLeft < 1)
    {
        s.heldLeft = s.preFilterLeft;
        s.countdownLeft = std::max (1, period + jitterSamples (s.generatorLeft));
    }
    if (s.countdownRight < 1)
    {
        s.heldRight = s.preFilterRight;
        // B lengthens each right-hand hold rather than delaying it once: at 100 with period 11 and
        // no jitter, the right holds 19 samples to the left's 11, so the channels keep sliding
        // against each other.
        const int offset = roundAway (fraction (p.b) * period * 0.75);
        s.countdownRight = std::max (1, period + offset + jitterSamples (s.generatorRight));
    }
    --s.countdownLeft;
    --s.countdownRight;

    const float post = lowPassCoefficient (1200.0f * std::pow (15.0f, fractionF (p.e)), sampleRate);
    s.postFilterLeft += post * (s.heldLeft - s.postFilterLeft);
    s.postFilterRight += post * (s.heldRight - s.postFilterRight);

    const float g = gainFromDecibels (fractionF (p.f) * 12.0f - 6.0f);
    const float m = mixAmount (mix);
    left = wetDry (s.postFilterLeft * g, dryLeft, m);
    right = wetDry (s.postFilterRight * g, dryRight, m);
}

void processClockedResampler (ClockedResamplerState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const float dryLeft = left, dryRight = right;

    const float pre = lowPassCoefficient (700.0f * std::pow (25.0f, fractionF (p.e)), sampleRate);
    s.preFilterLeft += pre * (dryLeft - s.preFilterLeft);
    s.preFilterRight += pre * (dryRight - s.preFilterRight);

    const double period = std::pow (128.0, fraction (p.a));

    // The drift target is drawn before the jitter: the order of draws is part of the sound.
    const double drift = fraction (p.c);
    // Advances per sample whatever the rate: C at 0 brings a new target about every 50000 samples,
    // C at 100 about every 4167.
    s.driftPhase += drift * 0.00022 + 0.00002;
    if (s.driftPhase >= 1.0)
    {
        s.driftPhase -= 1.0;
        s.driftTarget = bipolarDraw (s.generator) * 0.15f;
    }
    s.driftValue += smoothingCoefficient (0.18f, sampleRate) * (s.driftTarget - s.driftValue);

    const float r = unitDraw (s.generator);
    // The floor of 1 keeps each phase increment at or below 1, so the single subtraction in tick
    // is enough to bring the phase back under 1.
    const double step = std::max (1.0, (fraction (p.d) * static_cast<double> (2.0f * r - 1.0f) * 0.1 + 1.0)
                                           * (drift * static_cast<double> (s.driftValue) + 1.0) * period);
    s.phaseLeft += 1.0 / step;
    s.phaseRight += 1.0 / ((fraction (p.g) * 0.45 * 0.08 + 1.0) * step);

    const float blend = fractionF (p.b);
    auto tick = [blend] (double& phase, float& current, float& previous, float input)
    {
        // The phase serves as the position between the last two captured values. With previous 0,
        // current 1, phase 0.25 and blend 0.5 the result is 0.125 + 0.5 = 0.625; blend 0 gives
        // plain steps, blend 1 a ramp that trails by one clock period.
        if (phase >= 1.0)
        {
            phase -= 1.0;
            previous = current;
            current = input;
        }
        return ((current - previous) * static_cast<float> (phase) + previous) * blend + current * (1.0f - blend);
    };
    const float wetLeft = tick (s.phaseLeft, s.currentLeft, s.previousLeft, s.preFilterLeft);
    const float wetRight = tick (s.phaseRight, s.currentRight, s.previousRight, s.preFilterRight);

    const float g = gainFromDecibels (fractionF (p.f) * 12.0f - 6.0f);
    const float m = mixAmount (mix);
    left = wetDry (g * wetLeft, dryLeft, m);
    right = wetDry (g * wetRight, dryRight, m);
}

} // namespace zarvo
