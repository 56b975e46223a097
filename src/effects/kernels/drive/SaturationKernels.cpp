/*
 * Per-sample stereo kernels of four saturation models, behind one dispatcher that picks by
 * state.model. Each kernel asks its letter cache for coefficients, shapes the pair with its own
 * curve, then hands the wet pair to finishToneDrive for tone, output gain and dry/wet blend. Tape
 * and tube run their curves in a twice-rate frame and follow the input's peak; console and
 * transformer shape at the plain rate. Left and right carry the input in and the result out, so
 * they must stay dry until that last step.
 */
#include "effects/kernels/drive/SaturationKernels.h"

namespace zarvo
{
namespace
{

struct SaturationLaw
{
    // Each model passes its law as a braced list in this field order, so reordering the fields
    // would silently swap values.
    float driveDbRange; // drive dB = range·A%
    float compensationShare;
    float toneBaseHz, toneRatio; // ft = base·ratio^(B%)
};

// Drive, tone and output (compensation of the whole drive by H, trim ±6 dB from I).
ToneDriveCoefficients saturationCoefficients (const EffectSlotParameters& p, double sampleRate, const SaturationLaw& law,
                                              float toneScale = 1.0f) noexcept
{
    // Shared start of every model's coefficients; the callers then fill in bias, params and
    // followers. With the tape law, A = 50 gives 12 dB of drive, and H = 100 takes back 0.42 of
    // it, 5.04 dB.
    ToneDriveCoefficients c;
    const float driveDb = law.driveDbRange * letterFraction (p.a);
    c.driveGain = std::pow (10.0f, driveDb / 20.0f);
    // I = 50 is a trim of 0 dB; 0 and 100 give -6 and +6 dB.
    c.output = wholeDriveCompensationGain (driveDb, p.h, law.compensationShare)
             * std::pow (10.0f, (12.0f * letterFraction (p.i) - 6.0f) / 20.0f);
    // Geometric sweep: the tape law runs from 3500 Hz at B = 0 through about 7425 Hz at 50 to
    // 15750 Hz at 100, before limitCorner holds it in range.
    const float toneHz = law.toneBaseHz * std::pow (law.toneRatio, letterFraction (p.b)) * toneScale;
    c.toneCoefficient = cutoffCoefficient (limitCorner (toneHz, sampleRate), sampleRate);
    return c;
}

} // namespace

// Clears the signal memory of all four models, whichever is selected. The model choice and the
// letter caches stay: a cache compares letters and rate on each call, so a new rate recomputes it
// anyway.
void resetSaturationState (SaturationState& state, double sampleRate) noexcept
{
    auto& tape = state.tape;
    tape.sampleRate = sampleRate;
    tape.stage.reset (sampleRate);
    tape.tone.fill (0.0f);
    tape.headBump.fill (0.0f);
    tape.hysteresis.fill (0.0f);
    tape.envelope = 0.0f;

    state.tubeSaturation.reset (sampleRate);

    state.console.sampleRate = sampleRate;
    state.console.tone.fill (0.0f);

    auto& transformer = state.transformer;
    transformer.sampleRate = sampleRate;
    transformer.lowFrequency.fill (0.0f);
    transformer.tone.fill (0.0f);
    transformer.core.fill (0.0f);
}

void processTapeSaturation (TapeSaturationState& s, float& left, float& right, const EffectSlotParameters& p,
                            float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    // The lambda runs only when a letter or the rate changes, so it may depend on nothing else;
    // mix is therefore passed on separately.
    const auto& c = s.cache.get (p, sampleRate, [&p, sampleRate]() noexcept
    {
        auto k = saturationCoefficients (p, sampleRate, { 24.0f, 0.42f, 3500.0f, 4.5f });
        // C = 50 is zero bias; the ends reach ±0.11.
        k.bias = (letterFraction (p.c) - 0.5f) * 0.22f;
        k.paramA = letterFraction (p.d) * 1.6f;   // compression
        k.paramB = letterFraction (p.e);          // hysteresis
        k.paramC = letterFraction (p.g) * 0.28f;  // head bump share
        k.auxCoefficient = cutoffCoefficient (std::min (95.0f, 0.45f * static_cast<float> (sampleRate)), sampleRate);
        k.envelopeRising = followerCoefficient (0.008f, sampleRate);
        k.envelopeFalling = followerCoefficient (0.120f, sampleRate);
        return k;
    });

    // The louder channel drives one envelope, so both channels get the same gain reduction and the
    // stereo balance holds.
    followPeak (s.envelope, std::max (std::abs (left), std::abs (right)), c.envelopeRising, c.envelopeFalling);
    // Scales the drive inside the curve, not the output: envelope 1 with D = 100 gives 1 / 2.6,
    // about 0.38.
    const float compression = 1.0f / (s.envelope * c.paramA + 1.0f);
    const auto y = shapeTape2x (s.stage, left, right, s.hysteresis, c.driveGain, c.bias, c.paramB, compression);
    // A low-passed copy of the shaped signal is added back, lifting the lows by up to 0.28 of
    // their level ahead of the tone filter.
    const float bumpLeft = onePoleLowPass (s.headBump[0], y.left, c.auxCoefficient);
    const float bumpRight = onePoleLowPass (s.headBump[1], y.right, c.auxCoefficient);
    finishToneDrive (s.tone, y.left + bumpLeft * c.paramC, y.right + bumpRight * c.paramC, c, left, right, mix);
}

void processTubeSaturation (TubeSaturationState& s, float& left, float& right, const EffectSlotParameters& p,
                            float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const auto& c = s.cache.get (p, sampleRate, [&p, sampleRate]() noexcept
    {
        auto k = saturationCoefficients (p, sampleRate, { 18.0f, 0.34f, 2500.0f, 6.0f });
        k.bias = (letterFraction (p.c) - 0.5f) * 0.26f;
        k.paramA = letterFraction (p.d);         // even harmonics
        // processTubeStage reads this as sag depth: at full depth an envelope of 1 cuts the drive
        // to 1 / 1.95, about 0.51.
        k.paramB = letterFraction (p.e) * 0.95f; // sag
        k.paramC = letterFraction (p.g);         // stage blend
        k.auxCoefficient = cutoffCoefficient (tubeDcBlockerCorner (sampleRate), sampleRate);
        k.envelopeRising = followerCoefficient (0.012f, sampleRate);
        k.envelopeFalling = followerCoefficient (0.220f, sampleRate);
        return k;
    });

    // The stage computes the sag and calls this curve once per sample; the curve's leftover DC
    // goes to the blocker set by auxCoefficient.
    processTubeStage (s, left, right, c, mix, [&c] (OversampledShaperStage& stage, float l, float r, float sag) noexcept
                      { return shapeTubeSaturation2x (stage, l, r, c.driveGain, c.bias, c.paramA, c.paramC, sag); });
}

void processConsoleSaturation (ConsoleSaturationState& s, float& left, float& right, const EffectSlotParameters& p,
                               float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const auto& c = s.cache.get (p, sampleRate, [&p, sampleRate]() noexcept
    {
        auto k = saturationCoefficients (p, sampleRate, { 15.0f, 0.3f, 5000.0f, 3.4f });
        k.paramA = 0.08f * letterFraction (p.c);  // crosstalk
        k.paramB = 0.12f * letterFraction (p.g);  // stereo link
        // Halves round away from zero: D = 50 gives three stages.
        k.count = 1 + std::clamp (roundHalfAwayFromZero (static_cast<double> (letterFraction (p.d) * 3.0f)), 0, 3);
        k.paramC = letterFraction (p.e);          // character
        return k;
    });

    const float x = c.paramA;
    // Both mixes have weights that sum to one, so a mono input passes unchanged. For left 1, right
    // 0 with C and G at 100, crosstalk gives 0.92 and 0.08, and the link then gives 0.8696 and
    // 0.1304 before drive.
    float l = (1.0f - x) * left + x * right;
    float r = (1.0f - x) * right + x * left;
    // Taken from both channels before either is overwritten below.
    const float common = (l + r) / 2.0f * c.paramB;
    l = ((1.0f - c.paramB) * l + common) * c.driveGain;
    r = ((1.0f - c.paramB) * r + common) * c.driveGain;

    for (int i = 0; i < c.count; ++i)
    {
        // Later stages are slightly steeper, and the bias flips sign from stage to stage. At E = 0
        // the bias vanishes and each stage is a symmetric tanh.
        const float a = 1.0f + 0.55f * c.paramC + 0.08f * static_cast<float> (i);
        const float beta = (i % 2 == 0 ? 0.018f : -0.018f) * c.paramC;
        // The curve's value at zero input; subtracting it keeps silence at exactly zero through
        // the whole chain.
        const float offset = shaperTanh (a * beta);
        l = 0.94f * (shaperTanh (a * (l + beta)) - offset);
        r = 0.94f * (shaperTanh (a * (r + beta)) - offset);
    }
    finishToneDrive (s.tone, l, r, c, left, right, mix);
}

void processTransformerSaturation (TransformerSaturationState& s, float& left, float& right, const EffectSlotParameters& p,
                                   float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const auto& c = s.cache.get (p, sampleRate, [&p, sampleRate]() noexcept
    {
        // "Air Loss" lowers the tone corner before it is limited.
        auto k = saturationCoefficients (p, sampleRate, { 20.0f, 0.36f, 4500.0f, 3.8f }, 1.0f - 0.42f * letterFraction (p.g));
        k.paramA = 1.0f + 2.2f * letterFraction (p.c); // core gain
        const float h = letterFraction (p.d);
        const float e = letterFraction (p.e);
        k.paramB = 0.35f * h;                          // operating-point shift per unit of memory
        k.paramC = 5.0f * e;                           // flux
        // Fraction of the gap closed per sample, from 0.002 to 0.022.
        k.paramD = 0.002f + 0.02f * h;                 // memory speed
        k.auxCoefficient = cutoffCoefficient (limitCorner (120.0f + 260.0f * e, sampleRate), sampleRate);
        return k;
    });

    const float inputs[2] { left, right };
    float wet[2];
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        // Order matters: the low band feeds the core memory, and the updated memory then sets both
        // gain and operating point for this same sample.
        const float low = onePoleLowPass (s.lowFrequency[ch], inputs[ch], c.auxCoefficient);
        float& mem = s.core[ch];
        mem += (low - mem) * c.paramD;
        const float shift = c.paramB * mem;
        // The memory's size raises the gain and its sign moves the operating point: memory 0.2
        // with E = 100 doubles the drive. Subtracting the curve at the shift alone gives zero
        // output for zero input, even while the memory is still decaying.
        wet[ch] = shaperTanh (c.paramA * ((1.0f + c.paramC * std::abs (mem)) * c.driveGain * inputs[ch] + shift))
                - shaperTanh (c.paramA * shift);
    }
    finishToneDrive (s.tone, wet[0], wet[1], c, left, right, mix);
}

void processSaturation (SaturationState& state, float& left, float& right, const EffectSlotParameters& p,
                        float mix, double sampleRate) noexcept
{
    // Only the selected model's state advances; the others keep their memory until a reset. Any
    // value outside 1..3 runs tape.
    switch (state.model)
    {
        case 1:  processTubeSaturation (state.tubeSaturation, left, right, p, mix, sampleRate); return;
        case 2:  processConsoleSaturation (state.console, left, right, p, mix, sampleRate); return;
        case 3:  processTransformerSaturation (state.transformer, left, right, p, mix, sampleRate); return;
        default: processTapeSaturation (state.tape, left, right, p, mix, sampleRate); return;
    }
}

} // namespace zarvo
