/*
 * Indexes parameters by id, so a caller gets a value cell or the parameter object from one hash
 * look-up. Both maps only borrow their pointers, so the trees and their processor must outlive
 * them.
 */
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
    const auto& treeParameters = tree.processor.getParameters();
    // The processor's parameter count is an upper bound, so neither map rehashes inside the loop.
    pointers.reserve (pointers.size() + static_cast<std::size_t> (treeParameters.size()));
    parameters.reserve (parameters.size() + static_cast<std::size_t> (treeParameters.size()));

    // Parameters of the processor that this tree does not hold have no cell and are skipped.
    for (auto* parameter : treeParameters)
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (auto* cell = tree.getRawParameterValue (ranged->paramID))
            {
                pointers.emplace (ranged->paramID, cell);
                parameters.emplace (ranged->paramID, ranged);
            }
}

std::atomic<float>* ParameterPointerMap::find (const juce::String& parameterId) const noexcept
{
    const auto found = pointers.find (parameterId);
    return found != pointers.end() ? found->second : nullptr;
}

juce::RangedAudioParameter* ParameterPointerMap::findParameter (const juce::String& parameterId) const noexcept
{
    const auto found = parameters.find (parameterId);
    return found != parameters.end() ? found->second : nullptr;
}

} // namespace zarvo
