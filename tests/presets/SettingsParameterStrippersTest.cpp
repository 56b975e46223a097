/*
 * Strips two groups of parameters from a small tree and compares the ids left, in order. The
 * stripping functions change the tree passed in and take out the first child with a given id, so a
 * later duplicate stays.
 */
#include "presets/SettingsParameterStrippers.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{
juce::ValueTree stateWithIds (std::initializer_list<const char*> ids)
{
    juce::ValueTree state ("PARAMETERS");

    for (const auto* id : ids)
        state.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", 1 } }), nullptr);

    return state;
}

juce::String idsOf (const juce::ValueTree& state)
{
    juce::StringArray ids;

    for (const auto& child : state)
        ids.add (child.getProperty ("id").toString());

    return ids.joinIntoString (",");
}

TEST (SettingsParameterStrippers, RemoveFirstMatchOnly)
{
    auto state = stateWithIds ({ "filterCutoff", "midiChannel", "expressionMode", "slideMode", "pitchBendRange", "mpePitchBendRange",
                                 "mpeLowerMembers", "mpeUpperMembers", "slideController", "midiChannel", "slideMode", "volumeDb" });

    removeMidiChannelParameter (state);
    EXPECT_EQ (idsOf (state), "filterCutoff,expressionMode,slideMode,pitchBendRange,mpePitchBendRange,mpeLowerMembers,"
                              "mpeUpperMembers,slideController,midiChannel,slideMode,volumeDb");

    // The same tree goes on: seven ids leave in one call, from expressionMode to slideController,
    // while the second midiChannel and the second slideMode stay.
    removeExpressionInputParameters (state);
    EXPECT_EQ (idsOf (state), "filterCutoff,midiChannel,slideMode,volumeDb");

    // With none of the ids present, both calls leave the tree as it was.
    auto without = stateWithIds ({ "filterCutoff" });
    removeMidiChannelParameter (without);
    removeExpressionInputParameters (without);
    EXPECT_EQ (idsOf (without), "filterCutoff");
}

} // namespace
} // namespace zarvo
