#include "ui/editor/PresetActions.h"

#include "presets/PresetIdentity.h"

namespace zarvo
{

void giveImportNewIdentity (std::vector<ImportedPreset>& presets)
{
    const auto bankId = makeRandomPresetUuid();
    for (auto& imported : presets)
    {
        auto& element = *imported.preset;
        element.setAttribute ("bankId", bankId);
        element.setAttribute ("presetId", makeRandomPresetUuid());
        element.setAttribute ("bank", element.getStringAttribute ("bank") + " (Copy)");
    }
}

} // namespace zarvo
