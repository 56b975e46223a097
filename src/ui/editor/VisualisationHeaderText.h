#pragma once

#include "presets/PresetLibrary.h"
#include "presets/CurrentPresetIdentity.h"

#include <vector>

namespace zarvo
{

// The visualisation header's second text: the current preset's category, followed by
// " position/count" among the listed presets of that category when the preset is listed
// ("Pads 3/17"). An empty category gives an empty text; an empty list or a preset missing
// from it gives the category alone.
juce::String categoryPositionText (const std::vector<PresetListEntry>& listed, const PresetIdentity& current);

} // namespace zarvo
