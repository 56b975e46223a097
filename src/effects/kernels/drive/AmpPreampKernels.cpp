/*
 * Runs one stereo sample through one of four amplifier preamp models, picked by state.model in
 * processAmpPreamp. Each kernel turns the letters into coefficients through its own cache,
 * starting from ampCoefficients with that model's AmpLaw and then filling the general param slots,
 * whose meaning changes from model to model. Three kernels shape, filter, scale and blend the
 * sample here, while the tube model hands its curve to processTubeStage as a callback. Filter
 * memories, slew values and envelopes carry over between calls, so a kernel has to run exactly
 * once per sample.
 */
#include "effects/kernels/drive/AmpPreampKernels.h"

namespace zarvo
{
namespace
{

// The numbers that set one model's drive, compensation, tone and level apart from another's. The
// constants below fill it by position, so a field that is added or moved here shifts the values of
// all four laws.
struct AmpLaw
{
    float driveDbBase, driveDbRange; // drive dB = base + range·A%
    float compensationShare;
    float toneBaseHz, toneRatio;     // ft = base·ratio^(B%)
    float levelRange, levelBase;     // output level dB = range·I% + base
};

// Fills the coefficients the four models have in common; each caller then adds its own fields to
// the returned copy. With tubeLaw, A = 50 % gives 3 + 24 · 0.5 = 15 dB, a gain of about 5.62, and
// B = 50 % gives a tone corner of 1800 · √9 = 5400 Hz.
ToneDriveCoefficients ampCoefficients (const EffectSlotParameters& p, double sampleRate, const AmpLaw& law) noexcept
{
    ToneDriveCoefficients c;
    const float driveDb = law.driveDbBase + law.driveDbRange * letterFraction (p.a);
    c.driveGain = std::pow (10.0f, driveDb / 20.0f);
    // The compensation takes the drive in dB, not as a gain. The level factor next to it is 1 at I
    // = 50 % for all four laws: 12 · 0.5 − 6 and 16 · 0.5 − 8 are both 0 dB.
    c.output = wholeDriveCompensationGain (driveDb, p.h, law.compensationShare)
             * std::pow (10.0f, (law.levelRange * letterFraction (p.i) + law.levelBase) / 20.0f);
    const float toneHz = law.toneBaseHz * std::pow (law.toneRatio, letterFraction (p.b));
    c.toneCoefficient = cutoffCoefficient (limitCorner (toneHz, sampleRate), sampleRate);
    return c;
}

constexpr AmpLaw cleanLaw { 0.0f, 18.0f, 0.3f, 1800.0f, 9.0f, 12.0f, -6.0f };
constexpr AmpLaw tubeLaw { 3.0f, 24.0f, 0.42f, 1800.0f, 9.0f, 12.0f, -6.0f };
constexpr AmpLaw solidStateLaw { 0.0f, 24.0f, 0.38f, 1800.0f, 9.0f, 12.0f, -6.0f };
constexpr AmpLaw overdriveLaw { 6.0f, 30.0f, 0.48f, 1200.0f, 10.0f, 16.0f, -8.0f };

// Serves the fixed presence corners. At 44.1 kHz the cap is 19845 Hz, so 2200 and 2600 Hz pass
// unchanged; it takes hold only at rates below about 5.8 kHz.
float cappedCoefficient (float hz, double sampleRate) noexcept
{
    return cutoffCoefficient (std::min (hz, 0.45f * static_cast<float> (sampleRate)), sampleRate);
}

// A high-shelf lift: the tone output plus its part above the presence low-pass.
float presenceLift (float& low, float tone, float coefficient, float amount) noexcept
{
    // The low-pass memory advances as a side effect, so this must run once per sample with the
    // channel's own memory. An amount of 0 returns the tone unchanged, yet the memory still
    // follows the signal.
    return tone + (tone - onePoleLowPass (low, tone, coefficient)) * amount;
}

} // namespace

void resetAmpPreampState (AmpPreampState& state, double sampleRate) noexcept
{
    // All four models are reset, not just the selected one, so whichever runs next starts without
    // old signal in it. The model number and the clean, solid state and overdrive caches stay as
    // they are, because coefficients do not depend on past samples.
    auto& clean = state.clean;
    clean.sampleRate = sampleRate;
    clean.tone.fill (0.0f);
    clean.lowCut.fill (0.0f);
    clean.presence.fill (0.0f);

    state.tube.reset (sampleRate);

    auto& solid = state.solidState;
    solid.sampleRate = sampleRate;
    solid.tone.fill (0.0f);
    solid.lowCut.fill (0.0f);
    solid.slew.fill (0.0f);

    auto& overdrive = state.overdrive;
    overdrive.sampleRate = sampleRate;
    overdrive.frame.reset (sampleRate);
    overdrive.tone.fill (0.0f);
    overdrive.presence.fill (0.0f);
    overdrive.envelope = 0.0f;
}

void processCleanPreamp (CleanPreampState& s, float& left, float& right, const EffectSlotParameters& p,
                         float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    // The builder may use only the letters and the rate, as these are all the cache is given to
    // judge whether its values still hold. Anything taken from the signal or the state would go
    // stale.
    const auto& c = s.cache.get (p, sampleRate, [&p, sampleRate]() noexcept
    {
        auto k = ampCoefficients (p, sampleRate, cleanLaw);
        k.paramA = 0.08f * letterFraction (p.g);            // stereo link
        k.paramB = 1.2f + 5.8f * letterFraction (p.c);      // headroom
        k.paramC = letterFraction (p.d) * 0.35f;            // presence lift
        k.auxCoefficient = cutoffCoefficient (limitCorner (20.0f * std::pow (12.0f, letterFraction (p.e)), sampleRate), sampleRate);
        k.aux2Coefficient = cappedCoefficient (2200.0f, sampleRate);
        return k;
    });

    // Both inputs are mixed before the loop, because its first pass overwrites left, which the
    // right channel's share still needs. At the largest link of 0.08, a 1 on the left and 0 on the
    // right become 0.96 and 0.04; equal channels pass unchanged.
    const float common = (left + right) / 2.0f * c.paramA;
    const float inputs[2] { (1.0f - c.paramA) * left + common, (1.0f - c.paramA) * right + common };
    float* const outputs[2] { &left, &right };
    const float m = clampedMix (mix);
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const float cut = onePoleHighPassWith (s.lowCut[ch], inputs[ch], c.auxCoefficient);
        // Dividing by the headroom before the curve and multiplying by it afterwards moves the
        // level at which the curve bends, from 1.2 up to 7, while the gain of quiet signals stays
        // at the drive gain.
        const float shaped = c.paramB * shaperTanh (c.driveGain * cut / c.paramB);
        const float tone = onePoleLowPass (s.tone[ch], shaped, c.toneCoefficient);
        const float wet = presenceLift (s.presence[ch], tone, c.aux2Coefficient, c.paramC) * c.output;
        *outputs[ch] = blendDryWet (*outputs[ch], wet, m);
    }
}

void processTubePreamp (TubePreampState& s, float& left, float& right, const EffectSlotParameters& p,
                        float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const auto& c = s.cache.get (p, sampleRate, [&p, sampleRate]() noexcept
    {
        auto k = ampCoefficients (p, sampleRate, tubeLaw);
        // Centred on C = 50 %, where the bias is 0; the ends of the letter give −0.15 and 0.15.
        k.bias = (letterFraction (p.c) - 0.5f) * 0.3f;
        k.paramA = letterFraction (p.d);        // tube drive
        k.paramB = letterFraction (p.e) * 1.5f; // sag
        k.paramC = letterFraction (p.g);        // stage blend
        k.auxCoefficient = cutoffCoefficient (tubeDcBlockerCorner (sampleRate), sampleRate);
        k.envelopeRising = followerCoefficient (0.010f, sampleRate);
        k.envelopeFalling = followerCoefficient (0.180f, sampleRate);
        return k;
    });

    // The sag reaches the curve as an argument from processTubeStage, so it is not read from the
    // coefficients here. The callback holds them by reference and must not outlive this call.
    processTubeStage (s, left, right, c, mix, [&c] (OversampledShaperStage& stage, float l, float r, float sag) noexcept
                      { return shapeTubePreamp2x (stage, l, r, c.driveGain, c.bias, c.paramA, c.paramC, sag); });
}

void processSolidStatePreamp (SolidStatePreampState& s, float& left, float& right, const EffectSlotParameters& p,
                              float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const auto& c = s.cache.get (p, sampleRate, [&p, sampleRate]() noexcept
    {
        auto k = ampCoefficients (p, sampleRate, solidStateLaw);
        k.paramA = 0.55f + 2.45f * letterFraction (p.c); // headroom
        // D = 0 % allows steps of 0.5 and D = 100 % steps of 0.005, so a jump from 0 to 1 then
        // takes 200 samples. The limit must stay above zero: at 0 the output would freeze, and
        // below it the clamp bounds would swap.
        k.paramB = 0.5f - 0.495f * letterFraction (p.d); // largest step per sample, whatever the rate
        k.paramC = letterFraction (p.e);                 // edge
        k.auxCoefficient = cutoffCoefficient (limitCorner (20.0f * std::pow (15.0f, letterFraction (p.g)), sampleRate), sampleRate);
        return k;
    });

    float* const outputs[2] { &left, &right };
    const float m = clampedMix (mix);
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const float dry = *outputs[ch];
        const float x = onePoleHighPassWith (s.lowCut[ch], dry, c.auxCoefficient) * c.driveGain / c.paramA;
        // Crossfades a soft curve with a hard clip at the same headroom. With E = 100 % and C = 0
        // % only the clip is left, and the output stops at ±0.55.
        const float y = c.paramA * ((1.0f - c.paramC) * shaperTanh (x) + c.paramC * std::clamp (x, -1.0f, 1.0f));
        // The slew memory is the last limited output, not the last target, so the output keeps
        // moving towards a distant target over the following samples.
        s.slew[ch] += std::clamp (y - s.slew[ch], -c.paramB, c.paramB);
        *outputs[ch] = blendDryWet (dry, onePoleLowPass (s.tone[ch], s.slew[ch], c.toneCoefficient) * c.output, m);
    }
}

void processOverdriveAmp (OverdriveAmpState& s, float& left, float& right, const EffectSlotParameters& p,
                          float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    s.frame.sampleRate = sampleRate;
    const auto& c = s.cache.get (p, sampleRate, [&p, sampleRate]() noexcept
    {
        auto k = ampCoefficients (p, sampleRate, overdriveLaw);
        k.paramA = 0.8f + 3.2f * letterFraction (p.c);  // preamp gain
        k.paramB = 0.8f + 2.7f * letterFraction (p.d);  // power gain
        k.paramC = letterFraction (p.e) * 1.8f;         // sag
        k.paramD = letterFraction (p.g) * 0.55f;        // presence lift
        k.aux2Coefficient = cappedCoefficient (2600.0f, sampleRate);
        k.envelopeRising = followerCoefficient (0.006f, sampleRate);
        k.envelopeFalling = followerCoefficient (0.160f, sampleRate);
        return k;
    });

    followPeak (s.envelope, std::max (std::abs (left), std::abs (right)), c.envelopeRising, c.envelopeFalling);
    // A louder input lowers the power stage gain. With D and E at 100 % and an envelope of 0.5 it
    // is 3.5 / (0.5 · 1.8 + 1), about 1.84 instead of 3.5. The envelope must be updated first, and
    // the result holds for the whole oversampled frame.
    const float powerDrive = c.paramB / (s.envelope * c.paramC + 1.0f) ;
    const float preDrive = c.driveGain * c.paramA;
    const auto y = runOversampledFrame<2> (s.frame, left, right, [preDrive, powerDrive] (float x, int) noexcept
    {
        const float y1 = shaperTanh (x * preDrive);
        const float y2 = shaperTanh (y1 * powerDrive);
        // The power stage is fed by the preamp curve, and part of the preamp signal is mixed back
        // in; the weights add up to 1.
        return 0.65f * y2 + 0.35f * y1;
    });
    const float m = clampedMix (mix);
    const float toneLeft = onePoleLowPass (s.tone[0], y.left, c.toneCoefficient);
    const float toneRight = onePoleLowPass (s.tone[1], y.right, c.toneCoefficient);
    left = blendDryWet (left, presenceLift (s.presence[0], toneLeft, c.aux2Coefficient, c.paramD) * c.output, m);
    right = blendDryWet (right, presenceLift (s.presence[1], toneRight, c.aux2Coefficient, c.paramD) * c.output, m);
}

void processAmpPreamp (AmpPreampState& state, float& left, float& right, const EffectSlotParameters& p,
                       float mix, double sampleRate) noexcept
{
    // Model 0 and numbers outside 1 to 3 run the clean preamp. Only the chosen model's state
    // advances; the others keep their memories until they run again or are reset.
    switch (state.model)
    {
        case 1:  processTubePreamp (state.tube, left, right, p, mix, sampleRate); return;
        case 2:  processSolidStatePreamp (state.solidState, left, right, p, mix, sampleRate); return;
        case 3:  processOverdriveAmp (state.overdrive, left, right, p, mix, sampleRate); return;
        default: processCleanPreamp (state.clean, left, right, p, mix, sampleRate); return;
    }
}

} // namespace zarvo
