#pragma once

#include "effects/catalogue/EffectVariantCaptions.h"

namespace zarvo
{

// Captions the rack keeps itself because the catalogue has no list for them. Stored as
// written; a card shows them in capitals.

// Reverb's G and H by model (0..7 in the Reverb model list); both empty outside it.
VariantCaptions<2> getReverbVariantControlNames (int model);

// A Tremolo card's D caption: "SHAPE", empty in the Pattern model (3). The D cell stays
// visible either way.
juce::String getTremoloShapeCaption (int model);

} // namespace zarvo
