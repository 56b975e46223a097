#pragma once

#include "effects/catalogue/EffectSlotParameters.h"

namespace zarvo
{

// Brings a slot record of any stored layout into the one the kernels read. Pure; a
// normalised record comes back unchanged. Safe on any thread.
EffectSlotParameters normaliseEffectSlotParameters (EffectSlotParameters parameters) noexcept;

// True when a Delay record is already in the current layout (P at least 99, model 0).
bool isCurrentDelayLayout (const EffectSlotParameters& parameters) noexcept;

// The Delay part of the normalisation on its own; the slot engine applies it again
// before the Delay kernel.
EffectSlotParameters applyDelayLayoutRule (EffectSlotParameters parameters) noexcept;

} // namespace zarvo
