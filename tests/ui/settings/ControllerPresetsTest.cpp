/*
 * Checks the controller presets, the slide mode texts and the settings layout through plain
 * function calls, with no component created. The preset test passes one captured and one stored
 * set of settings through resolveControllerPreset for each row of a table, then compares the live
 * fields with the row and the custom fields with the stored set. The remaining tests compare
 * returned texts and rectangles with fixed expectations. The tests share no state, so their order
 * does not matter.
 */
#include "ui/settings/ControllerPresets.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{

TEST (ControllerPresets, EachSetupChangesOnlyItsRowOfTheBaseAndKeepsTheStoredCustomSet)
{
    // Captured values far from the base, so a field the setup forgets to reset shows.
    ExpressionInputSettings captured;
    captured.expressionMode = 3;
    captured.pitchBendRange = 30;
    captured.mpePitchBendRange = 20;
    captured.mpeLowerMembers = 3;
    captured.mpeUpperMembers = 4;
    captured.slideController = 11;
    captured.slideMode = 3;

    // Each custom value differs from the captured field it matches, so setup 0 cannot pass by
    // leaving the captured value in place. The pitch bend range, for example, is 5 here and 30 in
    // the capture.
    ExpressionInputSettings stored;
    stored.customExpressionMode = 2;
    stored.customPitchBendRange = 5;
    stored.customMpePitchBendRange = 24;
    stored.customMpeLowerMembers = 9;
    stored.customMpeUpperMembers = 10;
    stored.customSlideController = 1;
    stored.customSlideMode = 0;

    struct Case
    {
        int n, mode, pitch, mpe, lower, upper, cc, slide;
    };
    // Setup 0 copies the stored custom values into the live fields. The others start from 2, 48,
    // 15, 15, 74, 1 and change little: setup 5 sets mode 3 and pitch 12, and setup 2 sets mode 1
    // and lower 7. Setups 4 and 6 resolve to the same values and differ only in controllerProfile.
    for (const auto& c : { Case { 0, 2, 5, 24, 9, 10, 1, 0 }, Case { 1, 1, 2, 48, 15, 15, 74, 1 },
                           Case { 2, 1, 2, 48, 7, 15, 74, 1 }, Case { 3, 2, 2, 48, 15, 7, 74, 1 },
                           Case { 4, 4, 2, 48, 7, 7, 74, 1 }, Case { 5, 3, 12, 48, 15, 15, 74, 1 },
                           Case { 6, 4, 2, 48, 7, 7, 74, 1 }, Case { 7, 0, 2, 48, 15, 15, 74, 1 } })
    {
        SCOPED_TRACE (c.n);
        const auto s = resolveControllerPreset (captured, stored, c.n);
        EXPECT_EQ (s.controllerProfile, c.n);
        EXPECT_EQ (s.expressionMode, c.mode);
        EXPECT_EQ (s.pitchBendRange, c.pitch);
        EXPECT_EQ (s.mpePitchBendRange, c.mpe);
        EXPECT_EQ (s.mpeLowerMembers, c.lower);
        EXPECT_EQ (s.mpeUpperMembers, c.upper);
        EXPECT_EQ (s.slideController, c.cc);
        EXPECT_EQ (s.slideMode, c.slide);

        // The custom fields must come from the stored set even when another setup is chosen,
        // otherwise going back to setup 0 would lose the user's values.
        EXPECT_EQ (s.customExpressionMode, 2);
        EXPECT_EQ (s.customPitchBendRange, 5);
        EXPECT_EQ (s.customMpePitchBendRange, 24);
        EXPECT_EQ (s.customMpeLowerMembers, 9);
        EXPECT_EQ (s.customMpeUpperMembers, 10);
        EXPECT_EQ (s.customSlideController, 1);
        EXPECT_EQ (s.customSlideMode, 0);
    }
}

TEST (ControllerPresets, CaptionsAndInfoTexts)
{
    const char* captions[] { "CUSTOM", "MPE LOWER 15", "MPE LOWER 7", "MPE UPPER 7",
                             "MPE BOTH 7 + 7", "MULTI-CHANNEL 12", "AUTO / RPN", "STANDARD MIDI" };
    // The captions are in setup order, so a new preset needs its caption at the same index here,
    // or the loop would read past the array.
    for (int n = 0; n < numControllerPresets; ++n)
    {
        EXPECT_STREQ (getControllerPresets()[static_cast<size_t> (n)].caption, captions[n]);
        EXPECT_TRUE (getControllerPresetInfoText (n).endsWith (". Examples only; no affiliation or endorsement.")) << n;
    }
    EXPECT_EQ (getControllerPresetInfoText (6),
               "For MPE hardware that announces its zone through RPN messages. Starts with lower and upper "
               "seven-member zones. Examples only; no affiliation or endorsement.");
}

TEST (SlideModeKnobTexts, AllFourModesShowAndTypedTextIsFoundIgnoringCase)
{
    struct ToText
    {
        double value;
        const char* text;
    };
    // Values between modes round to the nearest one, so 2.6 reads as mode 3. Values outside 0 to 3
    // are held at the ends: -1 gives mode 0 and 7 gives mode 3.
    for (const auto& c : { ToText { 0.0, "Off" }, ToText { 1.0, "Device" }, ToText { 2.0, "App Uni" },
                           ToText { 3.0, "App Relative Bi" }, ToText { 2.6, "App Relative Bi" }, ToText { -1.0, "Off" },
                           ToText { 7.0, "App Relative Bi" } })
        EXPECT_EQ (slideModeTextFromValue (c.value), c.text) << c.value;

    struct FromText
    {
        const char* text;
        double value;
    };
    // Spaces around the text are ignored as well as case, and text that matches no mode, including
    // empty text, gives 0.
    for (const auto& c : { FromText { "device", 1.0 }, FromText { "App Relative Bi", 3.0 }, FromText { "APP UNI", 2.0 },
                           FromText { " off ", 0.0 }, FromText { "x", 0.0 }, FromText { "", 0.0 } })
        EXPECT_EQ (slideModeValueFromText (c.text), c.value) << c.text;
}

TEST (SettingsGridLayout, KnobsCaptionsTabsAndWhatIsLeft)
{
    struct Case
    {
        juce::Rectangle<int> area;
        int knob;
        // Columns are c + 14 apart and rows 109. For width 320, knob 5 is in column 1 of row 1: x
        // = 14 + 83 = 97 and y = 32 + 109 = 141. Its caption is 11 wider on both sides and ends at
        // the knob's top. The grid uses 218 of the height, and a shorter area leaves a remaining
        // height of 0, not a negative one.
        juce::Rectangle<int> knobBounds, captionBounds, remaining;
    };
    // c = (w - 42) / 4: 69 for 320, 72 for 333 (towards zero), 119 for 520.
    for (const auto& c : { Case { { 14, 14, 320, 500 }, 0, { 14, 32, 61, 77 }, { 3, 4, 83, 28 }, { 14, 232, 320, 282 } },
                           Case { { 14, 14, 320, 500 }, 5, { 97, 141, 61, 77 }, { 86, 113, 83, 28 }, { 14, 232, 320, 282 } },
                           Case { { 14, 14, 333, 100 }, 3, { 272, 32, 64, 77 }, { 261, 4, 86, 28 }, { 14, 232, 333, 0 } },
                           Case { { 0, 0, 520, 300 }, 7, { 399, 127, 111, 77 }, { 388, 99, 133, 28 }, { 0, 218, 520, 82 } } })
    {
        SCOPED_TRACE (c.area.toString() + " knob " + juce::String (c.knob));
        const auto grid = computeInputGrid (c.area);
        EXPECT_EQ (grid.knobs[static_cast<size_t> (c.knob)], c.knobBounds);
        EXPECT_EQ (grid.captions[static_cast<size_t> (c.knob)], c.captionBounds);
        EXPECT_EQ (grid.remaining, c.remaining);
    }

    // Two columns with a gap of 6 give (320 - 6) / 2 = 157 per tab, and rows are 34 apart. Tab 3
    // is therefore at x = 14 + 163 and y = 228 + 34. Its info button sticks out 3 pixels past the
    // tab's top right corner.
    const auto tabs = computeControllerTabs ({ 14, 232, 320, 282 });
    EXPECT_EQ (tabs.tabs[0], juce::Rectangle<int> (14, 228, 157, 28));
    EXPECT_EQ (tabs.tabs[3], juce::Rectangle<int> (177, 262, 157, 28));
    EXPECT_EQ (tabs.tabs[6], juce::Rectangle<int> (14, 330, 157, 28));
    EXPECT_EQ (tabs.infoButtons[3], juce::Rectangle<int> (323, 259, 14, 14));
    EXPECT_EQ (tabs.bottom, 358);
}

} // namespace
} // namespace zarvo
