/*
 * Checks which parameter ids are classed as internal, and what the helpers that create such
 * parameters produce. The classification looks at the text of an id alone, so the table can
 * include ids that no layout creates. The other tests build the ten modulation companions of a
 * mode id and the ids of sequencer lanes, then check their order, names and defaults, and that
 * lane ids fall under the internal rule.
 */
#include "parameters/ParameterIds.h"
#include "parameters/SequencerParameters.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{
struct SplitCase
{
    const char* id;
    // True when the id belongs to the internal tree, false when it is visible to the host or
    // matches no rule.
    bool internal;
};

TEST (IsInternalParameterId, FollowsItsRulesAndEdges)
{
    const SplitCase cases[] = {
        // Slot type and mix are host-visible; the model and letter controls are not.
        { "effectSlot1Type", false },
        { "effectSlot1Mix", false },
        { "effectSlot8Mix", false },
        { "effectSlot1Device", true },
        { "effectSlot8Device", true },
        { "effectSlot1A", true },
        { "effectSlot8P", true },
        { "effectSlot1MixModeOn", true },
        { "effectSlot1PModeMin", true },
        // The slot rule matches whole identifiers only: slot 1..8, letter A..P, exact case.
        { "effectSlot9A", false },
        { "effectSlot0A", false },
        { "effectSlot9Device", false },
        { "effectSlot1Q", false },
        { "effectSlot1a", false },
        { "effectslot1A", false },
        { "effectSlot1AB", false },
        { "effectSlot1Ax", false },
        { "effectSlot1DeviceX", false },
        { "effectSlot", false },
        { "effectSlot1", false },
        { "effectSlot10A", false },
        // Prefixes: the steps, and lanes that the layout never creates.
        { "arpStep0Note", true },
        { "seqStep31Enabled", true },
        { "seqLane", true },
        { "seqLane7Anything", true },
        { "arpstep0Note", false },
        // Companion suffixes, whatever comes before them.
        { "volumeModeOn", true },
        { "anythingModeLfo", true },
        { "reverbDecayModeAt", true },
        { "xModeSlide", true },
        { "xModeWheel", true },
        { "xModeExpression", true },
        { "xModeVelocity", true },
        { "xModeSwell", true },
        { "xModeInvert", true },
        { "xModeMin", true },
        { "xModeon", false },
        { "xModeOnX", false },
        { "volumeMode", false },
        { "panSpreadPitchMode", false },
        { "panSpreadKeyboardMode", false },
        { "playMode", false },
        { "On", false },
        { "", false },
        { "arpOn", false },
        { "seqOn", false },
        { "volumeDb", false },
    };
    // The id is printed in quotes so that a failure of the empty id can still be recognised.
    for (const auto& c : cases)
        EXPECT_EQ (isInternalParameterId (c.id), c.internal) << '"' << c.id << '"';
}

TEST (ModulationCompanions, TenInOrderWithTheOnDefaultOnlyOnTheSwitch)
{
    // Both defaults are tried, since the argument may affect the first parameter only.
    for (const bool on : { false, true })
    {
        ParameterList list;
        addModulationParameters (list, "filterCutoffMode", on);
        // Stops the test on a wrong size, because the lines below index into the list and use its
        // ends.
        ASSERT_EQ (list.size(), 10u);
        EXPECT_EQ (list.front()->getParameterID(), "filterCutoffModeOn");
        // The argument is the longest name length accepted, and 100 is ample, so the name comes
        // back uncut.
        EXPECT_EQ (list.front()->getName (100), "filterCutoffMode On");
        EXPECT_EQ (list.front()->getDefaultValue(), on ? 1.0f : 0.0f);
        // The position matters as well as the name: the effect slot cells also count the LFO
        // switch as companion 7.
        EXPECT_EQ (list[7]->getName (100), "filterCutoffMode LFO");
        EXPECT_EQ (list.back()->getParameterID(), "filterCutoffModeMin");
        for (size_t i = 1; i < list.size(); ++i)
            EXPECT_EQ (list[i]->getDefaultValue(), 0.0f) << list[i]->getParameterID();
    }
}

TEST (SeqLaneIds, AreInternalByRule)
{
    EXPECT_EQ (makeSeqLaneId (0), "seqLane0");
    EXPECT_EQ (makeSeqLaneId (12), "seqLane12");
    // Ties the id builder to the prefix rule: if one of them changed its spelling alone, lanes
    // would turn host-visible.
    EXPECT_TRUE (isInternalParameterId (makeSeqLaneId (3)));
}

} // namespace
} // namespace zarvo
