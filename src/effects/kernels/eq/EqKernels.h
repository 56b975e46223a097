#pragma once

// The EQ family: one state for the six EQ types (14, 30 to 34), holding all eight algorithm
// states side by side so a change of type or Device switches without allocating. The slot
// engine writes `algorithm` (getEqAlgorithm) before each call.

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/eq/CharacterEqKernels.h"
#include "effects/kernels/eq/EqFilterDesigns.h"
#include "effects/kernels/eq/ParametricEqKernels.h"

namespace zarvo
{

struct EqFamilyState
{
    int algorithm = 0; // 0..7, written by the engine
    MinPhaseEqState minPhase;
    LinearPhaseEqState linearPhase;
    GraphicEqState graphic;
    DynamicEqState dynamic;
    ProgramEqState program;
    BaxandallEqState baxandall;
    TiltEqState tilt;
    ToneStackState toneStack;

    // Every algorithm back to its start values at this rate, in place, except the linear-phase
    // taps, kept for as long as the letters and rate they were designed for hold. The kernels
    // get no rate of their own: they run at the one stored here.
    void reset (double sampleRate) noexcept;
};

using EqState = EqFamilyState;

// Sleep and non-finite recovery; never allocates.
inline void resetEqState (EqState& state, double sampleRate) noexcept { state.reset (sampleRate); }
// All EQ memory is fixed-size, so preparing is resetting.
inline void prepareEqState (EqState& state, double sampleRate) { state.reset (sampleRate); }

// One stereo sample in place through algorithm state.algorithm (0..7; others pass).
void processEq (EqState& state, float& left, float& right, const EffectSlotParameters& parameters, float mix) noexcept;

} // namespace zarvo
