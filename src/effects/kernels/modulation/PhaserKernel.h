#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/common/ModulationBlocks.h"

#include <array>

namespace zarvo
{

// One kernel for every Phaser model; the models differ only by their presets.
struct PhaserState
{
    double lfoPhase = 0.0; // radians
    std::array<double, 10> left {};
    std::array<double, 10> right {};
    double lastLeft = 0.0; // previous chain output, fed back
    double lastRight = 0.0;
    CachedLaw rate, centre; // derived values, keyed by their inputs
};

// Zeroes the whole state; nothing to size.
void resetPhaserState (PhaserState& state, double sampleRate) noexcept;
inline void preparePhaserState (PhaserState& state, double sampleRate) { resetPhaserState (state, sampleRate); }

// Runs `stages` first-order all-passes in series on input + feedback × last; states beyond
// `stages` keep their values while fewer stages run.
double allpassCascade (double input, double coefficient, double feedback, int stages, double* states, double& last) noexcept;

// Stages 4, 6, 8 or 10 from letter D (ties to even).
int phaserStageCount (float d) noexcept;

void processPhaser (PhaserState& state, float& left, float& right, const EffectSlotParameters& p, float mix, double sampleRate) noexcept;

} // namespace zarvo
