/*
 * Separates setup parameters from sound parameters by id, and uses that split to reset only the
 * sound.
 */
#include "parameters/GlobalSettings.h"

#include "presets/GlobalParameterIds.h"

namespace zarvo
{

bool isGlobalParameterId (const juce::String& parameterId)
{
    for (const auto* id : globalParameterIds::exact)
        if (parameterId == id)
            return true;
    // A prefix match, so each id that begins this way counts as global.
    return parameterId.startsWith (globalParameterIds::volumeRoutePrefix);
}

void resetSoundToDefaults (juce::AudioProcessorValueTreeState& tree)
{
    for (auto* parameter : tree.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        // The processor's list may hold parameters of another tree; comparing pointers skips
        // those, even under a shared id.
        if (ranged == nullptr || isGlobalParameterId (ranged->paramID) || tree.getParameter (ranged->paramID) != ranged)
            continue;
        ranged->setValueNotifyingHost (ranged->getDefaultValue());
    }
}

} // namespace zarvo
