#pragma once

#include "effects/catalogue/EffectTypes.h"
#include "effects/presets/EffectFactoryPreset.h"

#include <vector>

namespace zarvo
{

// Every factory preset of an effect type, with no model in view: the whole table, one model's
// list, or the family algorithms joined in order (family entries carry their algorithm as
// model). None, Tuner, Metering and every value outside the enumeration give an empty list.
// The rack asks this for slots whose type has no model-specific list (None, Panner, unknown
// values). A fresh list on every call; message thread only (it allocates and may build tables).
std::vector<EffectFactoryPreset> getFactoryPresetsForType (int type);
std::vector<EffectFactoryPreset> getFactoryPresetsForType (InstrumentEffectType type);

// The effect picker's quick list of a type, every entry already completed for the type (all
// seventeen pairs, model 0 or more). Delay, Reverb, Phaser, Flanger, Chorus, Tremolo and
// Compressor have curated lists of their own; every other type completes the list of
// getFactoryPresetsForType. Answers every value, though the rack shows it only for the types
// that hasCuratedEffectPresets names. A fresh list on every call; message thread only.
std::vector<EffectFactoryPreset> getCuratedFactoryPresets (int type);
std::vector<EffectFactoryPreset> getCuratedFactoryPresets (InstrumentEffectType type);

} // namespace zarvo
