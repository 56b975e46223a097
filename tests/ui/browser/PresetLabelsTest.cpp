/*
 * Checks what a strip of CPU and output read-outs and a card about one preset show for given
 * values. The strip tests feed one object preset maxima, live values and reset clicks in turn, so
 * a later expectation depends on the calls before it. The card tests hand over a preset's details
 * and then read the child labels and buttons directly, or click them and log which callback ran.
 */
#include "ui/browser/PresetDetailCard.h"
#include "ui/browser/PresetLabels.h"

#include "ui/UiTestSupport.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{
juce::StringArray stripTexts (const PresetMeasurementStrip& strip)
{
    return { strip.cpuLabel.getText(), strip.cpuMaximumLabel.getText(), strip.outputLabel.getText(),
             strip.outputMaximumLabel.getText() };
}

TEST (PresetMeasurementStrip, FormatsPeaks)
{
    // The floor is inclusive: -1000 and below print as -INF, while -999.9 is still a number. Other
    // values are rounded to one decimal.
    const std::pair<float, const char*> cases[] = {
        { -1000.0f, "-INF dB" }, { -2000.0f, "-INF dB" }, { -999.9f, "-999.9 dB" }, { 0.0f, "0.0 dB" }, { -6.04f, "-6.0 dB" },
    };
    for (const auto& [db, text] : cases)
        EXPECT_EQ (formatPeakDb (db), text) << db;
}

TEST (PresetMeasurementStrip, MaximaFollowThePresetAndTheResets)
{
    PresetMeasurementStrip strip;
    EXPECT_EQ (stripTexts (strip).joinIntoString ("|"), "CPU 0.0%|MAX 0.0%|-INF dB|MAX -INF dB");

    strip.showPresetMaxima ("p", "b", 12.5f, -3.0f);
    EXPECT_EQ (stripTexts (strip).joinIntoString ("|"), "CPU 0.0%|MAX 12.5%|-INF dB|MAX -3.0 dB");

    // Live values raise the maxima; the same preset again keeps them.
    strip.showLiveValues (20.25f, 30.0f, 1.0f, 2.0f);
    // The output arguments of showLiveValues are linear gains, unlike the dB that showPresetMaxima
    // takes: 1.0 gives 20 * log10 (1) = 0.0 dB and 2.0 gives 6.02, shown as 6.0. The CPU value
    // 20.25 lies midway between two decimals and comes out as 20.2.
    EXPECT_EQ (stripTexts (strip).joinIntoString ("|"), "CPU 20.2%|MAX 30.0%|0.0 dB|MAX 6.0 dB");
    strip.showPresetMaxima ("p", "b", 12.5f, -3.0f);
    EXPECT_EQ (stripTexts (strip)[1], "MAX 30.0%");
    EXPECT_EQ (stripTexts (strip)[3], "MAX 6.0 dB");

    // Lower read-outs never lower a maximum.
    strip.showLiveValues (1.0f, 2.0f, 0.0f, 0.5f);
    EXPECT_EQ (stripTexts (strip).joinIntoString ("|"), "CPU 1.0%|MAX 30.0%|-INF dB|MAX 6.0 dB");

    // A reset goes to the empty state, 0 % or -INF, and not back to the 12.5 % and -3 dB the
    // preset came with.
    test::click (strip.cpuResetButton, { 2.0f, 2.0f });
    EXPECT_EQ (stripTexts (strip)[1], "MAX 0.0%");
    EXPECT_EQ (stripTexts (strip)[3], "MAX 6.0 dB") << "each button resets its own maximum";
    test::click (strip.outputResetButton, { 2.0f, 2.0f });
    EXPECT_EQ (stripTexts (strip)[3], "MAX -INF dB");

    // An empty presetId always resets, also twice in a row.
    strip.showPresetMaxima ("q", "b", 5.0f, -1.0f);
    // On the second pass the ids equal those of the reset before, so a plain same-preset check
    // would keep the 50 % just measured. The CPU argument of -1 has to end as 0.
    for (int i = 0; i < 2; ++i)
    {
        strip.showLiveValues (0.0f, 50.0f, 0.0f, 1.0f);
        strip.showPresetMaxima ({}, {}, -1.0f, -1000.0f);
        EXPECT_EQ (strip.cpuMaximumPercent, 0.0f);
        EXPECT_EQ (strip.outputMaximumDb, -1000.0f);
    }
}

TEST (PresetMeasurementStrip, LayoutAndResetFace)
{
    PresetMeasurementStrip strip;
    struct Case
    {
        int width;
        std::vector<juce::Rectangle<int>> expected;  // cpu reset, cpu, cpu max, output reset, output, output max
    };
    // Two buttons of 26 and five gaps of 2 take 62, and the labels share the rest: (262 - 62) / 4
    // = 50. At 150 the share would be 22, so the minimum applies and the output label starts at
    // 144 with 6 left.
    const Case cases[] = {
        { 262, { { 0, 1, 26, 18 }, { 28, 0, 50, 20 }, { 80, 0, 50, 20 }, { 132, 1, 26, 18 }, { 160, 0, 50, 20 }, { 212, 0, 50, 20 } } },
        // Labels keep 42 at least; what no longer fits is cut at the right end.
        { 150, { { 0, 1, 26, 18 }, { 28, 0, 42, 20 }, { 72, 0, 42, 20 }, { 116, 1, 26, 18 }, { 144, 0, 6, 20 }, { 150, 0, 0, 20 } } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        strip.setSize (c.width, 20);
        const juce::Component* pieces[] = { &strip.cpuResetButton, &strip.cpuLabel, &strip.cpuMaximumLabel,
                                            &strip.outputResetButton, &strip.outputLabel, &strip.outputMaximumLabel };
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ (pieces[i]->getBounds(), c.expected[i]) << i;
    }

    // The face lightens towards white when pressed, less when hovered: 0x11 becomes 49 and 34.
    strip.cpuResetButton.setSize (26, 18);
    const auto faceAt = [&strip] (bool highlighted, bool down)
    { return test::paintButtonImage (strip.cpuResetButton, highlighted, down).getPixelAt (3, 9); };
    EXPECT_TRUE (test::coloursNear (faceAt (false, false), getSynthPalette().controlBackground, 0));
    EXPECT_TRUE (test::coloursNear (faceAt (false, true), juce::Colour (49, 51, 55), 0)) << faceAt (false, true).toString();
    EXPECT_TRUE (test::coloursNear (faceAt (true, false), juce::Colour (34, 36, 41), 0)) << faceAt (true, false).toString();
}

// One row of the card test: category to listed go into showPreset, the rest is expected. ownPreset
// stands for three checks: edit and delete visible, export enabled.
struct CardCase
{
    const char* name;
    const char* category;
    const char* bank;
    bool factory, favourite, listed;
    const char* detail;
    bool ownPreset, favouriteEnabled;
};

TEST (PresetDetailCard, ShowsWhereThePresetComesFrom)
{
    PresetDetailCard card (0xffff9a2f);
    card.setSize (600, 31);
    // Without a bank title the detail falls back to Factory or User by the factory flag. An
    // unlisted preset shows UNSAVED in place of both category and bank.
    const CardCase cases[] = {
        { "factory pad", "Pads", "", true, false, true, "Pads  /  Factory", false, true },
        { "titled factory bank", "Pads", "Classics", true, true, true, "Pads  /  Classics", false, true },
        { "user preset", "Lead", "", false, true, true, "Lead  /  User", true, true },
        { "unsaved", "Lead", "Mine", false, false, false, "UNSAVED", false, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The card is reused, so a row also proves that the state before it is overwritten: the
        // favourite set by the third row must be off after the fourth.
        card.showPreset ("Name", c.category, c.bank, c.factory, c.favourite, c.listed);
        EXPECT_EQ (card.nameLabel.getText(), "Name");
        EXPECT_EQ (card.detailLabel.getText(), c.detail);
        EXPECT_EQ (card.editButton.isVisible(), c.ownPreset);
        EXPECT_EQ (card.deleteButton.isVisible(), c.ownPreset);
        EXPECT_EQ (card.exportButton.isEnabled(), c.ownPreset);
        EXPECT_EQ (card.favouriteButton.isEnabled(), c.favouriteEnabled);
        EXPECT_EQ (card.favouriteButton.on, c.favourite);
    }
}

TEST (PresetDetailCard, IconRowAndLabelGeometry)
{
    PresetDetailCard card (0xffff9a2f);
    card.setSize (600, 31);
    card.showPreset ("Short", "Lead", "", false, false, true);

    const juce::Button* icons[] = { &card.exportButton, &card.favouriteButton, &card.editButton, &card.deleteButton,
                                    &card.saveAsButton };
    // Icons are 15 wide at a step of 20. The last ends at 583, 17 short of the card's edge, and
    // (31 - 15) / 2 = 8 centres them vertically.
    const int xs[] = { 488, 508, 528, 548, 568 };
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (icons[i]->getBounds(), juce::Rectangle<int> (xs[i], 8, 15, 15)) << i;

    // The name label is its text width plus 12, measured with the label's own font. Both labels
    // share the 476 between x = 12 and the first icon at 488, with a gap of 8.
    const auto shortWidth = juce::roundToInt (measureTextWidth (card.nameLabel.getFont(), "Short")) + 12;
    EXPECT_EQ (card.nameLabel.getBounds(), juce::Rectangle<int> (12, 6, shortWidth, 19));
    EXPECT_EQ (card.detailLabel.getBounds(), juce::Rectangle<int> (12 + shortWidth + 8, 6, 476 - shortWidth - 8, 19));

    card.showPreset (juce::String::repeatedString ("Long name ", 10), "Lead", "", false, false, true);
    // A long name is cut at 476 - 150 = 326. The gap of 8 comes out of the detail's 150, which
    // leaves 142 from x = 346 to 488.
    EXPECT_EQ (card.nameLabel.getWidth(), 326) << "the detail keeps 150 of the 476";
    EXPECT_EQ (card.detailLabel.getBounds(), juce::Rectangle<int> (346, 6, 142, 19));

    // A factory preset hides edit and delete: three icons move up to the label width's end.
    card.showPreset ("Short", "Pads", "", true, false, true);
    EXPECT_EQ (card.exportButton.getX(), 528);
    EXPECT_EQ (card.favouriteButton.getX(), 548);
    EXPECT_EQ (card.saveAsButton.getX(), 568);

    EXPECT_EQ (card.exportButton.getTooltip(), "Export user preset (XML)");
    EXPECT_EQ (card.favouriteButton.getTooltip(), "Favourite");
    EXPECT_EQ (card.saveAsButton.getTooltip(), "Save As...");
    EXPECT_EQ (card.editButton.getTooltip(), "Edit user preset");
    EXPECT_EQ (card.deleteButton.getTooltip(), "Delete preset...");
}

TEST (PresetDetailCard, ButtonsCallTheirCallbacks)
{
    PresetDetailCard card (0xffff9a2f);
    card.setSize (600, 31);
    // A listed user preset, since a factory one would hide edit and delete and disable export.
    card.showPreset ("Mine", "Lead", "", false, false, true);

    juce::StringArray calls;
    card.onExport = [&] { calls.add ("export"); };
    card.onFavourite = [&] { calls.add ("favourite"); };
    card.onSaveAs = [&] { calls.add ("save as"); };
    card.onEdit = [&] { calls.add ("edit"); };
    card.onDelete = [&] { calls.add ("delete"); };

    for (auto* button : std::initializer_list<juce::Button*> { &card.exportButton, &card.favouriteButton, &card.editButton,
                                                               &card.deleteButton, &card.saveAsButton })
        test::click (*button, { 7.0f, 7.0f });
    EXPECT_EQ (calls.joinIntoString (","), "export,favourite,edit,delete,save as");

    card.onExport = nullptr;
    test::click (card.exportButton, { 7.0f, 7.0f });  // unset: nothing happens

    test::keepSnapshot (test::paintComponentImage (card), "preset-detail-card");
}

} // namespace
} // namespace zarvo
