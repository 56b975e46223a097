#include "parameters/GlobalSettings.h"

namespace zarvo
{
namespace
{
constexpr const char* exactGlobalIds[] = {
    "midiChannel",
    "expressionMode",
    "pitchBendRange",
    "mpePitchBendRange",
    "mpeLowerMembers",
    "mpeUpperMembers",
    "slideController",
    "slideMode",
    "volumeDb",
    "masterLimiterEnabled",
};
} // namespace

bool isGlobalParameterId (const juce::String& parameterId)
{
    for (auto* id : exactGlobalIds)
        if (parameterId == id)
            return true;
    return parameterId.startsWith ("volumeMode");
}

void resetSoundToDefaults (juce::AudioProcessorValueTreeState& tree)
{
    for (auto* parameter : tree.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || isGlobalParameterId (ranged->paramID) || tree.getParameter (ranged->paramID) != ranged)
            continue;
        ranged->setValueNotifyingHost (ranged->getDefaultValue());
    }
}

} // namespace zarvo
