/*
 * Checks the writer that sets parameters by plain value across the host-visible and the internal
 * tree, together with the helpers that work through it. The fixture pairs a new processor with a
 * writer on both of its trees. Values go in through the writer and are read back from the
 * normalised parameter, so range limits and snapping are part of what is tested.
 */
#include "parameters/PatchParameterWriter.h"
#include "processor/SubtractiveProcessor.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{

struct WriterFixture
{
    SubtractiveProcessor processor;
    // Declared after the processor because it is built from the processor's trees; members are
    // destroyed in reverse order, so the writer goes first.
    PatchParameterWriter writer { processor.getParameterTree(), &processor.getInternalParameterTree() };

    // Converts the normalised value back through the parameter's own range. The id must exist,
    // since the result of find is used directly.
    float plain (const juce::String& id) const
    {
        auto* parameter = writer.find (id);
        return parameter->getNormalisableRange().convertFrom0to1 (parameter->getValue());
    }
};

// Ms, Db, Sec, Level and Percent are dropped before Mode is added, but Hz stays: vibratoRateHz
// gives vibratoRateHzMode.
TEST (PatchParameterWriter, ModeIdsDropTheUnitWord)
{
    struct Case { const char* id; const char* modeId; };
    const Case cases[] = { { "attackMs", "attackMode" }, { "volumeDb", "volumeMode" }, { "releaseSec", "releaseMode" },
                           { "sustainLevel", "sustainMode" }, { "lfoRatePercent", "lfoRateMode" },
                           { "filterCutoff", "filterCutoffMode" }, { "vibratoRateHz", "vibratoRateHzMode" } };
    for (const auto& c : cases)
        EXPECT_EQ (modeIdFor (c.id), juce::String (c.modeId));
}

TEST (PatchParameterWriter, RoundPercentParametersRoundsValuesAndFloorsMinimums)
{
    WriterFixture f;
    f.writer.setValue ("filterCutoff", 33.5f);
    f.writer.setValue ("filterCutoffModeMin", 33.9f);
    f.writer.setValue ("filterResonance", -40.0f);
    f.writer.setValue ("attackMs", 33.5f);
    // An unknown id must be ignored without a crash.
    f.writer.setValue ("noSuchParameter", 3.0f);
    EXPECT_FLOAT_EQ (f.plain ("filterResonance"), 0.0f) << "snapped into range";

    // Each call covers one tree, so both are needed. Values round to the nearest whole number,
    // 33.5 to 34, while minimums round down, 33.9 to 33.
    roundPercentParameters (f.writer, f.processor);
    roundPercentParameters (f.writer, f.processor.getInternalParameterProcessor());
    EXPECT_FLOAT_EQ (f.plain ("filterCutoff"), 34.0f);
    EXPECT_FLOAT_EQ (f.plain ("filterCutoffModeMin"), 33.0f);
    EXPECT_NEAR (f.plain ("attackMs"), 33.5f, 0.01f) << "not a 0 to 100 range";
}

TEST (PatchParameterWriter, ExpressionRangeKeepsTheValueAndOpensTheRoute)
{
    struct Case { float startMin; float expectedMin; };
    for (const auto& c : { Case { 90.0f, 50.0f }, Case { 20.0f, 20.0f } })
    {
        WriterFixture f;
        // Places the attack at 0.8 of its range from 1 to 1000, which is 800.2. A span of 0.3
        // below that starts at 0.5, so a minimum of 90 comes down to 50, while 20 is already lower
        // and stays.
        f.writer.setValue ("attackMs", 1.0f + 0.8f * 999.0f);
        f.writer.setValue ("attackModeMin", c.startMin);
        f.writer.setValue ("attackModeOn", 0.0f);
        f.writer.setWithExpressionRange ("attackMs", 0.3f);

        EXPECT_NEAR (f.plain ("attackMs"), 800.2f, 0.02f);
        EXPECT_NEAR (f.plain ("attackModeMin"), c.expectedMin, 1.0e-3f);
        for (const auto* id : { "attackModeOn", "attackModeAt", "attackModeSlide" })
            EXPECT_EQ (f.plain (id), 1.0f) << id;
        EXPECT_EQ (f.plain ("attackModeWheel"), 0.0f);
    }

    WriterFixture f;
    f.writer.setValue ("filterCutoff", 10.0f);
    // A value of 10 leaves no room for a span of 30 below it, so it is raised to 30 and the
    // minimum ends at 0.
    f.writer.setWithExpressionRange ("filterCutoff", 0.3f);
    EXPECT_NEAR (f.plain ("filterCutoff"), 30.0f, 1.0e-3f) << "raised to the fraction";
    EXPECT_EQ (f.plain ("filterCutoffModeMin"), 0.0f);
    f.writer.setWithExpressionRange ("noSuchParameter", 0.3f);
}

} // namespace
} // namespace zarvo
