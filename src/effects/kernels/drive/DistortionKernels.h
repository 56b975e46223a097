#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/drive/ShaperBlocks.h"

namespace zarvo
{

// Values of the Distortion kernels that follow from the letters and the rate alone.
struct DistortionCoefficients
{
    float driveDb = 0.0f;
    float driveGain = 1.0f;
    float bias = 0.0f;
    int mode = 0;
    float compensation = 1.0f;
    float toneCoefficient = 0.0f;
    float dcCoefficient = 0.0f;
    float trim = 1.0f;
    float offset = 0.0f;
    float stageA = 0.0f, stageB = 0.0f, stageC = 0.0f, stageD = 0.0f; // model-specific stage parameters
    float sagAmount = 0.0f;
    float envelopeRising = 0.0f, envelopeFalling = 0.0f;
    float gateThreshold = 0.0f, gateClosedTarget = 1.0f, gateOpening = 0.0f, gateClosing = 0.0f;
};

struct ModernWaveshaperState
{
    double sampleRate = 44100.0;
    std::array<float, 2> tone {};
    OversampledShaperStage frame; // previous inputs and the two-pole filter states
    LetterCache<DistortionCoefficients> cache;
};

// Tube Distortion, Fuzz, Rectifier and Wavefolder share one layout; the envelope serves the
// Tube Distortion's sag and the Fuzz gate, the gate gain only the Fuzz.
struct StageDistortionState
{
    double sampleRate = 44100.0;
    OversampledShaperStage stage;
    std::array<float, 2> tone {};
    std::array<float, 2> dcBlocker {};
    float envelope = 0.0f;
    float gateGain = 1.0f;
    LetterCache<DistortionCoefficients> cache;
};

struct DistortionState
{
    int model = 0; // 0..4, written by the engine
    ModernWaveshaperState modernWaveshaper;
    StageDistortionState tubeDistortion;
    StageDistortionState fuzz;
    StageDistortionState rectifier;
    StageDistortionState wavefolder;
};

// Puts the state back to its start values in place, at the sizes of the last prepare;
// never allocates (the sleep path calls it).
void resetDistortionState (DistortionState& state, double sampleRate) noexcept;
// Nothing to size; resets.
inline void prepareDistortionState (DistortionState& state, double sampleRate) { resetDistortionState (state, sampleRate); }

// One kernel per model; processDistortion runs the one of state.model.
void processModernWaveshaper (ModernWaveshaperState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processTubeDistortion (StageDistortionState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processFuzz (StageDistortionState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processRectifier (StageDistortionState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processWavefolder (StageDistortionState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;

void processDistortion (DistortionState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;

} // namespace zarvo
