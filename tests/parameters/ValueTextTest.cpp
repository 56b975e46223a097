/*
 * Checks how parameter values become text and text becomes values, first on the bare formatters
 * and the percent parser, then through the parameters of the full list, where the same text rules
 * have to show up. The last tests pin the size and ends of the name lists and the rule that turns
 * a percentage into an index in the LFO rate list. Each test walks a table of inputs and expected
 * results.
 */
#include "effects/catalogue/EffectTypes.h"
#include "parameters/ArpeggiatorParameters.h"
#include "parameters/ParameterLayout.h"
#include "parameters/ParameterTestSupport.h"
#include "parameters/SequencerParameters.h"
#include "parameters/TempoAndLfoParameters.h"
#include "parameters/ValueText.h"
#include "processor/SubtractiveSynthTraits.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{
using Formatter = juce::String (*) (float, int);

struct FormatCase
{
    const char* function;
    Formatter format;
    float value;
    const char* text;
};

TEST (ValueText, FormattersRoundAsDocumented)
{
    // Halves go to the even neighbour: 59.5 and 60.5 both give 60, and 0.125 gives 12%. A value
    // that rounds to zero from below loses its sign. The low cut rows fit 20 Hz times 200 to the
    // power of value / 100, so 50 gives 283 Hz. The unit follows the unrounded frequency: 73.83
    // lies just under 1000 Hz and prints as "1000 Hz", 73.84 just above it and prints as "1.00
    // kHz".
    const FormatCase cases[] = {
        { "oneDecimal", formatOneDecimal, 2.0f, "2.0" },
        { "oneDecimal", formatOneDecimal, -23.5f, "-23.5" },
        { "oneDecimal", formatOneDecimal, -0.04f, "0.0" },
        { "oneDecimal", formatOneDecimal, 0.04f, "0.0" },
        { "oneDecimal", formatOneDecimal, -0.06f, "-0.1" },
        { "twoDecimals", formatTwoDecimals, -0.004f, "0.00" },
        { "twoDecimals", formatTwoDecimals, 0.25f, "0.25" },
        { "twoDecimals", formatTwoDecimals, 2.5f, "2.50" },
        { "wholeNumber", formatWholeNumber, 59.5f, "60" },
        { "wholeNumber", formatWholeNumber, 60.5f, "60" },
        { "wholeNumber", formatWholeNumber, 500.0f, "500" },
        { "wholeNumber", formatWholeNumber, 60.6f, "61" },
        { "offOrPercent", formatOffOrPercent, 0.0f, "Off" },
        { "offOrPercent", formatOffOrPercent, -0.5f, "Off" },
        { "offOrPercent", formatOffOrPercent, 0.01f, "1%" },
        { "offOrPercent", formatOffOrPercent, 0.125f, "12%" },
        { "offOrPercent", formatOffOrPercent, 0.135f, "14%" },
        { "offOrPercent", formatOffOrPercent, 1.0f, "100%" },
        { "lowCut", formatLowCutFrequency, 0.0f, "Off" },
        { "lowCut", formatLowCutFrequency, -3.0f, "Off" },
        { "lowCut", formatLowCutFrequency, 0.01f, "20 Hz" },
        { "lowCut", formatLowCutFrequency, 50.0f, "283 Hz" },
        { "lowCut", formatLowCutFrequency, 73.83f, "1000 Hz" },
        { "lowCut", formatLowCutFrequency, 73.84f, "1.00 kHz" },
        { "lowCut", formatLowCutFrequency, 100.0f, "4.00 kHz" },
        { "lowCut", formatLowCutFrequency, 150.0f, "4.00 kHz" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (c.format (c.value, 100), c.text) << c.function << " of " << c.value;
}

struct ParseCase
{
    const char* text;
    float value;
};

TEST (ValueText, ParseOffOrPercentKeepsOnlyDigitsAndPoints)
{
    // Other characters are dropped before the number is read, so "-20" loses its sign and gives
    // 0.2. The result is divided by 100 and held at 1 at most, and text without digits gives 0.
    const ParseCase cases[] = {
        { "off", 0.0f },
        { " OFF ", 0.0f },
        { "Off", 0.0f },
        { "85 %", 0.85f },
        { "150", 1.0f },
        { "-20", 0.2f },
        { "12.5%", 0.125f },
        { "", 0.0f },
        { "abc", 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (parseOffOrPercent (c.text), c.value) << '"' << c.text << '"';
}

struct ParameterTextCase
{
    const char* id;
    float value; // plain value
    const char* text;
    // Holds the unit where the text does not: volumeDb shows "0.0" with "dB" beside it, while
    // highPass puts Hz in the text and has an empty label.
    const char* label;
};

// What a host shows: the texts as the parameters themselves produce them.
TEST (ValueText, ParametersShowTheirOwnTexts)
{
    const auto list = buildFullParameterList (&SubtractiveSynthTraits::addEngineParameters);
    const auto find = [&list] (const juce::String& id) { return test::findInList (list, id); };

    const ParameterTextCase cases[] = {
        { "volumeDb", -0.04f, "0.0", "dB" },
        { "reverbDecay", 2.5f, "2.50", "s" },
        { "flangerRate", 0.25f, "0.25", "Hz" },
        { "glideMs", 60.0f, "60", "ms" },
        { "velocitySensitivity", 0.0f, "Off", "" },
        { "velocitySensitivity", 0.01f, "1%", "" },
        { "velocitySensitivity", 1.0f, "100%", "" },
        { "highPass", 50.0f, "283 Hz", "" },
        { "subtractiveUnisonDetune", 12.34f, "12.3", " ct" },
        { "standaloneTempoBpm", 120.0f, "120.0", "BPM" },
        { "lfoRatePercent", 100.0f, "1 bar", "" },
        { "lfoRatePercent", 0.0f, "1/16T", "" },
        { "arpRatePercent", 40.0f, "40.0", "%" },
        { "effectSlot3C", 50.0f, "50.0", "%" },
    };
    for (const auto& c : cases)
    {
        auto* parameter = find (c.id);
        ASSERT_NE (parameter, nullptr) << c.id;
        // getText expects a normalised value, so the plain one goes through the parameter's range
        // first.
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (c.value), 100), c.text) << c.id;
        EXPECT_EQ (parameter->getLabel(), c.label) << c.id;
    }

    auto* velocity = find ("velocitySensitivity");
    EXPECT_FLOAT_EQ (velocity->convertFrom0to1 (velocity->getValueForText ("85 %")), 0.85f);
    EXPECT_FLOAT_EQ (velocity->convertFrom0to1 (velocity->getValueForText ("off")), 0.0f);
}

TEST (NameLists, SizesAndEnds)
{
    struct ListCase
    {
        const char* list;
        const juce::StringArray& names;
        int size;
        const char* first;
        const char* last;
    };
    const ListCase cases[] = {
        { "effect types", getEffectTypeNames(), 47, "None", "Creative" },
        { "LFO rates", getLfoRateNames(), 14, "1/16T", "4 bars" },
        { "arp modes", getArpModeNames(), 9, "Up", "Pattern" },
        { "sequencer rates", getSequencerRateNames(), 12, "1/32", "1 bar" },
        { "response curves", getResponseCurveNames(), 4, "Linear", "Ease In-Out" },
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (c.names.size(), c.size) << c.list;
        // StringArray gives an empty string for an index out of range, so an empty list fails
        // these checks instead of ending the run.
        EXPECT_EQ (c.names[0], c.first) << c.list;
        EXPECT_EQ (c.names[c.names.size() - 1], c.last) << c.list;
    }
}

TEST (LfoRateIndexForPercent, ClampsAndRoundsHalvesToEven)
{
    // One step for every 10 percent: 15 gives 1.5 and goes to 2, 25 gives 2.5 and also goes to 2.
    // The result is held to 0..13, the indices of the 14 LFO rate names.
    const std::pair<float, int> cases[] = { { 0.0f, 0 }, { 100.0f, 10 }, { 130.0f, 13 }, { 15.0f, 2 }, { 25.0f, 2 },
                                            { 35.0f, 4 }, { 14.9f, 1 }, { -20.0f, 0 }, { 500.0f, 13 } };
    for (const auto& [percent, index] : cases)
        EXPECT_EQ (lfoRateIndexForPercent (percent), index) << percent;
}

} // namespace
} // namespace zarvo
