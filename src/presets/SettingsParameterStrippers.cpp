/*
 * Both removals edit the caller's tree in place, through one helper that looks only at direct
 * children, not deeper ones.
 */
#include "presets/SettingsParameterStrippers.h"

#include "presets/GlobalParameterIds.h"

namespace zarvo
{
namespace
{
void removeFirstChildWithId (juce::ValueTree& tree, const juce::String& id)
{
    const auto child = tree.getChildWithProperty ("id", id);

    // With no undo manager the removal cannot be undone, and every ValueTree sharing this node
    // sees it.
    if (child.isValid())
        tree.removeChild (child, nullptr);
}
} // namespace

void removeMidiChannelParameter (juce::ValueTree& preset)
{
    removeFirstChildWithId (preset, globalParameterIds::midiChannel);
}

void removeExpressionInputParameters (juce::ValueTree& preset)
{
    // Each id gets its own search, so the order of the children does not matter.
    for (const auto* id : globalParameterIds::expressionInput)
        removeFirstChildWithId (preset, id);
}

} // namespace zarvo
