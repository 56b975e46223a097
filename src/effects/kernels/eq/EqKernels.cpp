/*
 * Sends a stereo sample through the one EQ algorithm the state selects, and resets all eight
 * together so that whichever is selected next starts at the right rate.
 */
#include "effects/kernels/eq/EqKernels.h"

namespace zarvo
{

void EqFamilyState::reset (double sampleRate) noexcept
{
    minPhase.reset (sampleRate);
    linearPhase.reset (sampleRate);
    graphic.reset (sampleRate);
    dynamic.reset (sampleRate);
    program.reset (sampleRate);
    baxandall.reset (sampleRate);
    tilt.reset (sampleRate);
    toneStack.reset (sampleRate);
}

void processEq (EqState& state, float& left, float& right, const EffectSlotParameters& parameters, float mix) noexcept
{
    // Only the selected algorithm advances; the other seven keep the filter memory they had when
    // last run or reset.
    switch (state.algorithm)
    {
        case 0: state.minPhase.processSample (left, right, parameters, mix); return;
        case 1: state.linearPhase.processSample (left, right, parameters, mix); return;
        case 2: state.graphic.processSample (left, right, parameters, mix); return;
        case 3: state.dynamic.processSample (left, right, parameters, mix); return;
        case 4: state.program.processSample (left, right, parameters, mix); return;
        case 5: state.baxandall.processSample (left, right, parameters, mix); return;
        case 6: state.tilt.processSample (left, right, parameters, mix); return;
        case 7: state.toneStack.processSample (left, right, parameters, mix); return;
        // Any other index leaves both samples as they came, whatever the mix.
        default: return;
    }
}

} // namespace zarvo
