/*
 * Fills in the identity that checkPresetIdentity compares with presets and stamps on them.
 */
#include "presets/PresetFormat.h"

namespace zarvo
{

PresetFormat makeInstrumentPresetFormat()
{
    PresetFormat format;
    format.pluginIdentifier = presetPluginIdentifier;
    format.productName = presetProductName;
    // A preset with a higher soundVersion is refused.
    format.formatVersion = presetSoundVersion;
    return format;
}

} // namespace zarvo
