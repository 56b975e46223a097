#pragma once

#include "effects/catalogue/EffectTypes.h"
#include "effects/presets/EffectFactoryPreset.h"

namespace zarvo
{

// Turns a preset of any table into the values a slot takes: the preset's name, the seventeen
// pairs "Mix", "A" ... "P" in that order, normalised for the type, and a model of 0 or more.
// Keys the preset leaves out take the type's defaults (the mix 50, or 100 for the types that
// only make sense fully wet). The preset passed in is left unchanged. Any 32-bit type value
// is accepted. Message thread (allocates).
EffectFactoryPreset completeFactoryPreset (int type, const EffectFactoryPreset& preset);
EffectFactoryPreset completeFactoryPreset (InstrumentEffectType type, const EffectFactoryPreset& preset);

} // namespace zarvo
