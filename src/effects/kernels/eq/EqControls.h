#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"

namespace zarvo
{

// The letters A..P of a slot record by index, so the EQ kernels can copy and compare runs of
// them (the designs that only redo their coefficients when a letter moved).
inline constexpr float EffectSlotParameters::* eqLetterMembers[16] = {
    &EffectSlotParameters::a, &EffectSlotParameters::b, &EffectSlotParameters::c, &EffectSlotParameters::d,
    &EffectSlotParameters::e, &EffectSlotParameters::f, &EffectSlotParameters::g, &EffectSlotParameters::h,
    &EffectSlotParameters::i, &EffectSlotParameters::j, &EffectSlotParameters::k, &EffectSlotParameters::l,
    &EffectSlotParameters::m, &EffectSlotParameters::n, &EffectSlotParameters::o, &EffectSlotParameters::p,
};

// Copies the first count letters into out and reports whether any differs from its stored
// value by more than tolerance (a NaN letter never counts as moved).
inline bool eqCopyLettersAndCompare (const EffectSlotParameters& parameters, const float* stored, float* out,
                                     int count, float tolerance) noexcept
{
    bool moved = false;
    for (int i = 0; i < count; ++i)
    {
        out[i] = parameters.*eqLetterMembers[i];
        if (std::abs (out[i] - stored[i]) > tolerance)
            moved = true;
    }
    return moved;
}

// For caches of values derived from letters: stores the first count letters and reports
// whether any was not exactly the stored one (a NaN always counts as changed).
inline bool eqStoreLettersIfChanged (const EffectSlotParameters& parameters, float* stored, int count) noexcept
{
    bool changed = false;
    for (int i = 0; i < count; ++i)
    {
        const float letter = parameters.*eqLetterMembers[i];
        if (! (letter == stored[i]))
            changed = true;
        stored[i] = letter;
    }
    return changed;
}

} // namespace zarvo
