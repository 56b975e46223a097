#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/drive/ShaperBlocks.h"

namespace zarvo
{

// Values of the Saturation and Amp / Preamp kernels that follow from the letters and the rate.
struct ToneDriveCoefficients
{
    float driveGain = 1.0f;
    float bias = 0.0f;
    float output = 1.0f; // compensation × output trim
    float toneCoefficient = 0.0f;
    float auxCoefficient = 0.0f;  // DC blocker, head bump, low follower, low cut or presence
    float aux2Coefficient = 0.0f; // presence of the Overdrive Amp
    float paramA = 0.0f, paramB = 0.0f, paramC = 0.0f, paramD = 0.0f, paramE = 0.0f;
    int count = 1;
    float envelopeRising = 0.0f, envelopeFalling = 0.0f;
};

struct TapeSaturationState
{
    double sampleRate = 44100.0;
    OversampledShaperStage stage;
    std::array<float, 2> tone {};
    std::array<float, 2> headBump {};
    std::array<float, 2> hysteresis {};
    float envelope = 0.0f;
    LetterCache<ToneDriveCoefficients> cache;
};

// Tone low-pass, compensation and trim, then the dry/wet blend, per channel.
inline void finishToneDrive (std::array<float, 2>& tone, float wetLeft, float wetRight, const ToneDriveCoefficients& c,
                             float& left, float& right, float mix) noexcept
{
    const float m = clampedMix (mix);
    left = blendDryWet (left, onePoleLowPass (tone[0], wetLeft, c.toneCoefficient) * c.output, m);
    right = blendDryWet (right, onePoleLowPass (tone[1], wetRight, c.toneCoefficient) * c.output, m);
}

// The tube stage of the Tube Saturation and the Tube Preamp: a sag that follows the input's
// peak, a curve at twice the rate, a DC blocker, then finishToneDrive. The coefficients
// give the sag depth in paramB, the follower in the envelope fields and the blocker in
// auxCoefficient.
struct TubeStageState
{
    double sampleRate = 44100.0;
    OversampledShaperStage stage;
    std::array<float, 2> tone {};
    std::array<float, 2> dcBlocker {};
    float envelope = 0.0f;
    LetterCache<ToneDriveCoefficients> cache;

    void reset (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        stage.reset (newSampleRate);
        tone.fill (0.0f);
        dcBlocker.fill (0.0f);
        envelope = 0.0f;
    }
};

// curve (stage, left, right, sag) runs the model's oversampled curve and gives the pair.
template <typename Curve>
void processTubeStage (TubeStageState& s, float& left, float& right, const ToneDriveCoefficients& c, float mix,
                       Curve&& curve) noexcept
{
    followPeak (s.envelope, std::max (std::abs (left), std::abs (right)), c.envelopeRising, c.envelopeFalling);
    const float sag = 1.0f / (s.envelope * c.paramB + 1.0f);
    const auto y = curve (s.stage, left, right, sag);
    finishToneDrive (s.tone, onePoleHighPassWith (s.dcBlocker[0], y.left, c.auxCoefficient),
                     onePoleHighPassWith (s.dcBlocker[1], y.right, c.auxCoefficient), c, left, right, mix);
}

using TubeSaturationState = TubeStageState;

struct ConsoleSaturationState
{
    double sampleRate = 44100.0;
    std::array<float, 2> tone {};
    LetterCache<ToneDriveCoefficients> cache;
};

struct TransformerSaturationState
{
    double sampleRate = 44100.0;
    std::array<float, 2> lowFrequency {};
    std::array<float, 2> tone {};
    std::array<float, 2> core {};
    LetterCache<ToneDriveCoefficients> cache;
};

struct SaturationState
{
    int model = 0; // 0..3, written by the engine
    TapeSaturationState tape;
    TubeSaturationState tubeSaturation;
    ConsoleSaturationState console;
    TransformerSaturationState transformer;
};

// Puts the state back to its start values in place; never allocates (the sleep path calls it).
void resetSaturationState (SaturationState& state, double sampleRate) noexcept;
// Nothing to size; resets.
inline void prepareSaturationState (SaturationState& state, double sampleRate) { resetSaturationState (state, sampleRate); }

void processTapeSaturation (TapeSaturationState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processTubeSaturation (TubeSaturationState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processConsoleSaturation (ConsoleSaturationState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processTransformerSaturation (TransformerSaturationState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;

// Runs the kernel of state.model.
void processSaturation (SaturationState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;

} // namespace zarvo
