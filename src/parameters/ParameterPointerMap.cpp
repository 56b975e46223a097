#include "parameters/ParameterPointerMap.h"

namespace zarvo
{

ParameterPointerMap::ParameterPointerMap()
    : pointers (8)
{
    pointers.max_load_factor (1.0f);
}

void ParameterPointerMap::addParameterPointers (juce::AudioProcessorValueTreeState& tree)
{
    const auto& parameters = tree.processor.getParameters();
    pointers.reserve (pointers.size() + static_cast<std::size_t> (parameters.size()));

    for (auto* parameter : parameters)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (auto* cell = tree.getRawParameterValue (ranged->paramID))
                pointers.emplace (ranged->paramID, cell);
}

std::atomic<float>* ParameterPointerMap::find (const juce::String& parameterId) const noexcept
{
    const auto found = pointers.find (parameterId);
    return found != pointers.end() ? found->second : nullptr;
}

} // namespace zarvo
