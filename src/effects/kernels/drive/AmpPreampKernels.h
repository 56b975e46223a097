#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/drive/SaturationKernels.h"
#include "effects/kernels/drive/ShaperBlocks.h"

namespace zarvo
{

struct CleanPreampState
{
    double sampleRate = 44100.0;
    std::array<float, 2> tone {};
    std::array<float, 2> lowCut {};
    std::array<float, 2> presence {};
    LetterCache<ToneDriveCoefficients> cache;
};

using TubePreampState = TubeStageState;

struct SolidStatePreampState
{
    double sampleRate = 44100.0;
    std::array<float, 2> tone {};
    std::array<float, 2> lowCut {};
    std::array<float, 2> slew {};
    LetterCache<ToneDriveCoefficients> cache;
};

// The frame keeps its own rate copy, previous inputs and one low-pass per channel.
struct OverdriveAmpState
{
    double sampleRate = 44100.0;
    OversampledShaperStage frame;
    std::array<float, 2> tone {};
    std::array<float, 2> presence {};
    float envelope = 0.0f;
    LetterCache<ToneDriveCoefficients> cache;
};

struct AmpPreampState
{
    int model = 0; // 0..3, written by the engine
    CleanPreampState clean;
    TubePreampState tube;
    SolidStatePreampState solidState;
    OverdriveAmpState overdrive;
};

// Puts the state back to its start values in place; never allocates (the sleep path calls it).
void resetAmpPreampState (AmpPreampState& state, double sampleRate) noexcept;
// Nothing to size; resets.
inline void prepareAmpPreampState (AmpPreampState& state, double sampleRate) { resetAmpPreampState (state, sampleRate); }

void processCleanPreamp (CleanPreampState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processTubePreamp (TubePreampState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processSolidStatePreamp (SolidStatePreampState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;
void processOverdriveAmp (OverdriveAmpState& s, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;

// Runs the kernel of state.model.
void processAmpPreamp (AmpPreampState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;

} // namespace zarvo
