/*
 * Pins the sync division names, their lengths in beats, and the conversion between a division
 * index and a percentage. Names and beats share one index order, with index 0 as the free setting
 * outside the percentage scale.
 */
#include "effects/catalogue/SyncDivisions.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{

TEST (SyncDivisions, NamesAndBeatsInIndexOrder)
{
    const juce::StringArray expectedNames { "Free", "1/16T", "1/16", "1/16.", "1/8T", "1/8",
                                            "1/8.", "1/4T", "1/4", "1/4.", "1/2", "1 bar" };
    EXPECT_EQ (getSyncDivisionNames(), expectedNames);

    const float expectedBeats[] { 0.0f, 1.0f / 6.0f, 0.25f, 0.375f, 1.0f / 3.0f, 0.5f,
                                  0.75f, 2.0f / 3.0f, 1.0f, 1.5f, 2.0f, 4.0f };
    for (int i = 0; i < numSyncDivisions; ++i)
        EXPECT_FLOAT_EQ (syncDivisionBeats[static_cast<std::size_t> (i)], expectedBeats[i]) << i;
}

TEST (SyncDivisions, PercentToIndexClampsAndRoundsHalvesToEven)
{
    struct Case { float percent; int index; };
    // Ten percent is one step above index 1. A half goes to the even step: 25 is 2.5 steps, giving
    // 2 and index 3, while 75 is 7.5, giving 8 and index 9.
    const Case cases[] {
        { -20.0f, 1 }, { 0.0f, 1 }, { 25.0f, 3 }, { 40.0f, 5 }, { 44.0f, 5 }, { 46.0f, 6 },
        { 75.0f, 9 }, { 100.0f, 11 }, { 250.0f, 11 }, { std::numeric_limits<float>::quiet_NaN(), 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (percentToSyncDivisionIndex (c.percent), c.index) << c.percent;
}

TEST (SyncDivisions, IndexToPercentAndRoundTrip)
{
    struct Case { int index; float percent; };
    const Case cases[] { { -3, 0.0f }, { 0, 0.0f }, { 1, 0.0f }, { 5, 40.0f }, { 11, 100.0f }, { 12, 100.0f } };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (syncDivisionIndexToPercent (c.index), c.percent) << c.index;

    // Starts at 1 because indices 0 and 1 both map to 0 percent, which converts back to 1.
    for (int index = 1; index < numSyncDivisions; ++index)
        EXPECT_EQ (percentToSyncDivisionIndex (syncDivisionIndexToPercent (index)), index);
}

} // namespace
} // namespace zarvo
