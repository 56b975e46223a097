/*
 * Takes player-setup parameters out of a preset tree: each remover looks among the direct children
 * for an "id" property and drops the first match.
 */
#include "parameters/SettingsParameterStrippers.h"

namespace zarvo
{
namespace
{
constexpr const char* expressionInputParameterIds[] = {
    "expressionMode",
    "pitchBendRange",
    "mpePitchBendRange",
    "mpeLowerMembers",
    "mpeUpperMembers",
    "slideController",
    "slideMode",
};

void removeFirstChildWithId (juce::ValueTree& tree, const juce::String& id)
{
    const auto child = tree.getChildWithProperty ("id", id);

    // A preset without the parameter stays unchanged; the null undo manager means the removal
    // cannot be undone.
    if (child.isValid())
        tree.removeChild (child, nullptr);
}
} // namespace

void removeMidiChannelParameter (juce::ValueTree& preset)
{
    removeFirstChildWithId (preset, "midiChannel");
}

void removeExpressionInputParameters (juce::ValueTree& preset)
{
    for (const auto* id : expressionInputParameterIds)
        removeFirstChildWithId (preset, id);
}

} // namespace zarvo
