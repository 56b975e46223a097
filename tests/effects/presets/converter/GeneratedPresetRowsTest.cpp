#include "effects/presets/converter/ExpectedFixturePresetRows.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{

// The converter's expected output compiles as it stands and reads back as the Markdown wrote it.
TEST (GeneratedPresetRows, KeepWrittenDecimalsAndLeaveDashedKeysOut)
{
    const auto widget = getModelTaggedPresets (-1, [] { return EffectPresetRows (presetrows::widgetPresetRows); });
    ASSERT_EQ (widget.size(), 7u);

    EXPECT_EQ (widget[0].values, (std::vector<EffectPresetValue> { { "Mix", 42.0f }, { "A", 16.6667f } }));
    EXPECT_EQ (widget[1].name, "-20Hz");
    EXPECT_EQ (widget[2].name, "+6 dB");
    EXPECT_EQ (widget[3].values.front().value, 33.333f);
    EXPECT_NE (widget[3].values.front().value, 100.0f / 3.0f);

    // One table feeding two models gives equal presets under both.
    for (size_t i = 3; i < 5; ++i)
    {
        EXPECT_EQ (widget[i].model, 1);
        EXPECT_EQ (widget[i + 2].model, 2);
        EXPECT_EQ (widget[i + 2].values, widget[i].values);
        EXPECT_EQ (widget[i + 2].name, widget[i].name);
    }

    const auto curated = getPresetsBuiltOnEveryCall (presetrows::curatedWidgetPresetRows);
    ASSERT_EQ (curated.size(), 3u);
    EXPECT_EQ (curated[0].values[1], (EffectPresetValue { "C", 81.818f }));
    EXPECT_TRUE (curated[2].values.empty());
}

} // namespace
} // namespace zarvo
