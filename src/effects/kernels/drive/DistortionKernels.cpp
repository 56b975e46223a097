/*
 * Distorts one stereo sample with one of five models, picked by state.model in processDistortion.
 * Four of them share a layout and a path: stageModelCoefficients derives the common values, the
 * model's own shaper bends the signal, and finishStageModel removes the offset, filters, scales
 * and blends. The modern waveshaper goes its own way, cancelling its offset by subtraction and
 * using a different tone law. Coefficients are cached per model, while filters, envelope and gate
 * gain carry over between calls, so a kernel has to run exactly once per sample.
 */
#include "effects/kernels/drive/DistortionKernels.h"

#include "dsp/MathConstants.h"

namespace zarvo
{
namespace
{

float decibelsToGain (float db) noexcept
{
    return std::pow (10.0f, db / 20.0f);
}

// The callers fill this with a braced list in field order, so moving a field silently changes the
// sound of the four models that use it.
struct StageModelLaw
{
    float driveDbBase, driveDbRange; // drive dB = base + range·A%
    float biasScale;                 // bias = (D% − 0.5)·scale
    float compensationShare;
    float trimRange, trimBase;       // trim dB = range·I% + base
};

// Laws shared by the four stage-based models; dcHz is the model's blocker corner.
DistortionCoefficients stageModelCoefficients (const EffectSlotParameters& p, double sampleRate,
                                               const StageModelLaw& law, float dcHz) noexcept
{
    // Callers add their stage values to the returned copy. For the tube distortion, A = 50 % gives
    // 3 + 30 · 0.5 = 18 dB, a gain of about 7.94; B = 50 % puts the tone corner at 700 · √14,
    // about 2619 Hz, and D = 50 % leaves no bias.
    DistortionCoefficients c;
    c.driveDb = law.driveDbBase + law.driveDbRange * letterFraction (p.a);
    c.driveGain = decibelsToGain (c.driveDb);
    c.bias = (letterFraction (p.d) - 0.5f) * law.biasScale;
    c.compensation = outputCompensationGain (c.driveDb, p.c, law.compensationShare);
    c.toneCoefficient = cutoffCoefficient (limitCorner (700.0f * std::pow (14.0f, letterFraction (p.b)), sampleRate), sampleRate);
    // Unlike the tone corner, this one is not limited here, so callers have to pass a corner that
    // already suits the rate.
    c.dcCoefficient = cutoffCoefficient (dcHz, sampleRate);
    c.trim = decibelsToGain (law.trimRange * letterFraction (p.i) + law.trimBase);
    return c;
}

// Keeps a corner below half the rate. At 44.1 kHz the cap is 19845 Hz, so the 22 and 25 Hz blocker
// corners pass unchanged.
float cappedCorner (float hz, double sampleRate) noexcept
{
    return std::min (hz, 0.45f * static_cast<float> (sampleRate));
}

// DC blocker, compensation (times an extra gain: the Fuzz gate), tone, trim and the blend.
void finishStageModel (StageDistortionState& s, ShaperOutput y, const DistortionCoefficients& c, float extraGain,
                       float& left, float& right, float mix) noexcept
{
    // The references must still hold the dry sample on entry, because the blend reads each one
    // just before overwriting it.
    const float m = clampedMix (mix);
    const float shaped[2] { y.left, y.right };
    float* const outputs[2] { &left, &right };
    for (std::size_t ch = 0; ch < 2; ++ch)
    {
        const float blocked = onePoleHighPassWith (s.dcBlocker[ch], shaped[ch], c.dcCoefficient);
        // The extra gain comes after the DC blocker, so a moving gate scales a signal whose offset
        // is already removed. Applied earlier, it would turn the offset itself into an audible
        // movement.
        const float tone = onePoleLowPass (s.tone[ch], c.compensation * blocked * extraGain, c.toneCoefficient);
        *outputs[ch] = blendDryWet (*outputs[ch], tone * c.trim, m);
    }
}

void resetStageModel (StageDistortionState& s, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    s.stage.reset (sampleRate);
    s.tone.fill (0.0f);
    s.dcBlocker.fill (0.0f);
    s.envelope = 0.0f;
    // Starts the gate open. Only the Fuzz moves this value; from a silent start its envelope is
    // below the threshold, so the gain then glides from 1 towards the closed target.
    s.gateGain = 1.0f;
}

} // namespace

void resetDistortionState (DistortionState& state, double sampleRate) noexcept
{
    // Resets all five models whatever the selected one is, and leaves the model number and the
    // coefficient caches alone.
    auto& modern = state.modernWaveshaper;
    modern.sampleRate = sampleRate;
    modern.tone.fill (0.0f);
    modern.frame.reset (sampleRate);
    for (auto* s : { &state.tubeDistortion, &state.fuzz, &state.rectifier, &state.wavefolder })
        resetStageModel (*s, sampleRate);
}

void processModernWaveshaper (ModernWaveshaperState& s, float& left, float& right, const EffectSlotParameters& p,
                              float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const auto& c = s.cache.get (p, sampleRate, [&p, sampleRate]() noexcept
    {
        DistortionCoefficients k;
        k.driveDb = 6.0f + 30.0f * letterFraction (p.a);
        k.driveGain = decibelsToGain (k.driveDb);
        // Runs from −0.3 at D = 0 % to 0.3 at D = 100 %, with no bias at 50 %.
        k.bias = (clampPercent (p.d) - 50.0f) * 0.006f;
        // Ties to even: E = 25 stays soft, E = 75 goes to the diode.
        k.mode = std::clamp (roundHalfToEven (static_cast<double> (letterFraction (p.e) * 2.0f)), 0, 2);
        // This is the curve's output for a zero input, so subtracting it keeps silence silent
        // without a DC blocker. Bias and mode have to be set before this line.
        k.offset = shapeDistortionCurve (k.bias, k.mode);
        k.compensation = outputCompensationGain (k.driveDb, p.c, 0.6f);
        // Unlimited corner and a double-precision coefficient, unlike the other models.
        const double toneHz = static_cast<double> (900.0f * std::pow (8.7778f, letterFraction (p.b)));
        // The exponential keeps the coefficient between 0 and 1 however high the corner is, which
        // is why no limit is needed. B = 100 % gives 7900 Hz and, at 44.1 kHz, about 0.68. The
        // lower bound on the rate prevents a division by zero.
        k.toneCoefficient = static_cast<float> (1.0 - std::exp (-MathConstants<double>::twoPi * toneHz / std::max (sampleRate, 1.0)));
        return k;
    });

    const float dryLeft = left, dryRight = right;
    const auto y = runOversampledFrame<4> (s.frame, left, right, [&c] (float x, int) noexcept
    {
        // The bias is added after the drive, so turning up A does not enlarge it and the stored
        // offset still matches.
        return shapeDistortionCurve (x * c.driveGain + c.bias, c.mode) - c.offset;
    });
    const float m = clampedMix (mix);
    left = blendDryWet (dryLeft, onePoleLowPass (s.tone[0], c.compensation * y.left, c.toneCoefficient), m);
    right = blendDryWet (dryRight, onePoleLowPass (s.tone[1], c.compensation * y.right, c.toneCoefficient), m);
}

void processTubeDistortion (StageDistortionState& s, float& left, float& right, const EffectSlotParameters& p,
                            float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const auto& c = s.cache.get (p, sampleRate, [&p, sampleRate]() noexcept
    {
        auto k = stageModelCoefficients (p, sampleRate, { 3.0f, 30.0f, 0.38f, 0.48f, 12.0f, -6.0f }, tubeDcBlockerCorner (sampleRate));
        const float character = letterFraction (p.e);
        k.stageA = letterFraction (p.h);            // even harmonics
        k.stageB = 1.0f + 2.8f * character;         // curve gain
        k.stageC = character;
        // Letter E acts twice: it raises the curve gain from 1 to 3.8 and is also passed on
        // unscaled.
        k.sagAmount = letterFraction (p.g) * 2.2f;
        k.envelopeRising = followerCoefficient (0.010f, sampleRate);
        k.envelopeFalling = followerCoefficient (0.180f, sampleRate);
        return k;
    });

    // The sag follows the dry level before the stage runs.
    followPeak (s.envelope, std::max (std::abs (left), std::abs (right)), c.envelopeRising, c.envelopeFalling);
    // Stays between 0 and 1 and falls as the input gets louder. With G = 100 % and an envelope of
    // 1 it is 1 / 3.2, about 0.31; with G = 0 % it is 1 at any level.
    const float sag = 1.0f / (s.envelope * c.sagAmount + 1.0f);
    const auto y = shapeTubeDistortion4x (s.stage, left, right, c.driveGain, c.bias, c.stageA, c.stageB, sag, c.stageC);
    finishStageModel (s, y, c, 1.0f, left, right, mix);
}

void processFuzz (StageDistortionState& s, float& left, float& right, const EffectSlotParameters& p,
                  float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const auto& c = s.cache.get (p, sampleRate, [&p, sampleRate]() noexcept
    {
        auto k = stageModelCoefficients (p, sampleRate, { 12.0f, 36.0f, 0.55f, 0.62f, 14.0f, -8.0f }, cappedCorner (22.0f, sampleRate));
        k.stageA = letterFraction (p.e); // hardness
        k.stageB = letterFraction (p.h); // texture
        const float gate = letterFraction (p.g);
        // One letter sets both how early the gate closes and how far. G = 50 % gives a threshold
        // of 0.051 and a closed gain of 0.5; G = 0 % gives a closed gain of 1, so the gate has no
        // effect.
        k.gateThreshold = 0.001f + 0.1f * gate;
        k.gateClosedTarget = 1.0f - gate;
        k.envelopeRising = followerCoefficient (0.002f, sampleRate);
        k.envelopeFalling = followerCoefficient (0.060f, sampleRate);
        k.gateOpening = followerCoefficient (0.001f, sampleRate);
        k.gateClosing = followerCoefficient (0.018f, sampleRate);
        return k;
    });

    const float peak = std::max (std::abs (left), std::abs (right));
    const auto y = shapeFuzz4x (s.stage, left, right, c.driveGain, c.bias, c.stageA, c.stageB);
    // The gate listens to the dry level after the stage has run.
    followPeak (s.envelope, peak, c.envelopeRising, c.envelopeFalling);
    // An envelope exactly at the threshold counts as closed.
    const float target = s.envelope <= c.gateThreshold ? c.gateClosedTarget : 1.0f;
    // Moves a fraction of the remaining distance per sample instead of jumping, which would click.
    // The coefficient follows the direction: opening when the target lies above the current gain,
    // closing otherwise.
    s.gateGain += (target > s.gateGain ? c.gateOpening : c.gateClosing) * (target - s.gateGain);
    finishStageModel (s, y, c, s.gateGain, left, right, mix);
}

void processRectifier (StageDistortionState& s, float& left, float& right, const EffectSlotParameters& p,
                       float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const auto& c = s.cache.get (p, sampleRate, [&p, sampleRate]() noexcept
    {
        auto k = stageModelCoefficients (p, sampleRate, { 6.0f, 30.0f, 0.45f, 0.5f, 14.0f, -8.0f }, cappedCorner (25.0f, sampleRate));
        // Halves round away from zero here: E = 25 selects the positive half.
        k.mode = std::clamp (roundHalfAwayFromZero (static_cast<double> (letterFraction (p.e) * 2.0f)), 0, 2);
        // Amount and asymmetry are separate from the mode, which is a whole number: E below 25 %
        // selects 0, from 25 % to below 75 % selects 1, and the rest 2.
        k.stageA = letterFraction (p.g); // rectify amount
        k.stageB = letterFraction (p.h); // asymmetry
        return k;
    });

    const auto y = shapeRectifier4x (s.stage, left, right, c.driveGain, c.bias, c.mode, c.stageA, c.stageB);
    finishStageModel (s, y, c, 1.0f, left, right, mix);
}

void processWavefolder (StageDistortionState& s, float& left, float& right, const EffectSlotParameters& p,
                        float mix, double sampleRate) noexcept
{
    s.sampleRate = sampleRate;
    const auto& c = s.cache.get (p, sampleRate, [&p, sampleRate]() noexcept
    {
        auto k = stageModelCoefficients (p, sampleRate, { 0.0f, 30.0f, 0.8f, 0.42f, 14.0f, -8.0f }, tubeDcBlockerCorner (sampleRate));
        // A second offset besides the bias: E moves it between −0.325 and 0.325 and D moves the
        // bias between −0.4 and 0.4. Both are 0 at 50 %.
        k.stageA = (letterFraction (p.e) - 0.5f) * 0.65f; // symmetry offset
        // Multiplies from 1 to 8 and is handed to the shaper separately from the drive gain; the
        // compensation is computed from the drive alone and does not follow it.
        k.stageB = 1.0f + 7.0f * letterFraction (p.g);    // fold gain
        k.stageC = letterFraction (p.h);                  // softness
        return k;
    });

    const auto y = shapeWavefolder4x (s.stage, left, right, c.driveGain, c.bias, c.stageA, c.stageB, c.stageC);
    finishStageModel (s, y, c, 1.0f, left, right, mix);
}

void processDistortion (DistortionState& state, float& left, float& right, const EffectSlotParameters& p,
                        float mix, double sampleRate) noexcept
{
    // Model 0 and unknown numbers fall back to the modern waveshaper. The models that are not
    // chosen keep their filter memories unchanged.
    switch (state.model)
    {
        case 1:  processTubeDistortion (state.tubeDistortion, left, right, p, mix, sampleRate); return;
        case 2:  processFuzz (state.fuzz, left, right, p, mix, sampleRate); return;
        case 3:  processRectifier (state.rectifier, left, right, p, mix, sampleRate); return;
        case 4:  processWavefolder (state.wavefolder, left, right, p, mix, sampleRate); return;
        default: processModernWaveshaper (state.modernWaveshaper, left, right, p, mix, sampleRate); return;
    }
}

} // namespace zarvo
