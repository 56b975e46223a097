/*
 * Turns a chosen controller setup into input settings, converts slide modes between number and
 * text, and computes where the knobs and tabs go. The settings hold a live set and a custom set of
 * the same values: withLiveValuesAsCustomSet copies live to custom, and resolveControllerPreset
 * copies custom to live for setup 0. A setup's number is its place in the list, its case in the
 * switch and its tab, so these must keep one order.
 */
#include "ui/settings/ControllerPresets.h"

namespace zarvo
{
namespace
{
// These numbers are written to expressionMode, so renumbering changes what existing settings mean.
// mpeBothMode is 4, apart from the other two MPE modes, so a test for 1 to 2 does not cover it.
enum InputMode
{
    standardMode = 0,
    mpeLowerMode = 1,
    mpeUpperMode = 2,
    multiMode = 3,
    mpeBothMode = 4
};

// gridHeight is two rows of gridRowStep, 2 * 109 = 218; change them together.
constexpr int gridRowStep = 109;
constexpr int gridHeight = 218;
// tabRowStep is tabHeight plus tabGap, 28 + 6 = 34, so rows and columns have the same gap.
constexpr int tabHeight = 28;
constexpr int tabRowStep = 34;
constexpr int tabGap = 6;
constexpr int infoButtonSize = 14;
} // namespace

const std::array<ControllerPreset, numControllerPresets>& getControllerPresets()
{
    static const std::array<ControllerPreset, numControllerPresets> presets { {
        { "CUSTOM", "Your last manually edited Input mode, bend ranges, member counts, Slide CC and Slide mode." },
        { "MPE LOWER 15", "15-member lower MPE, 48-semitone per-note bend and Slide CC 74, as used by ROLI Seaboard controllers." },
        { "MPE LOWER 7", "Seven-member lower MPE, 48-semitone per-note bend and Slide CC 74, matching a LinnStrument left split." },
        { "MPE UPPER 7", "Seven-member upper MPE, 48-semitone per-note bend and Slide CC 74, matching a LinnStrument right split." },
        { "MPE BOTH 7 + 7", "Seven-member lower and upper MPE zones, matching a LinnStrument two-split MPE setup." },
        { "MULTI-CHANNEL 12", "For a multi-channel string or guitar-style controller: independent note channels and "
                              "12-semitone pitch bend, without an MPE zone." },
        { "AUTO / RPN", "For MPE hardware that announces its zone through RPN messages. Starts with lower and upper "
                        "seven-member zones." },
        { "STANDARD MIDI", "Standard MIDI and two-semitone bend for polyphonic-aftertouch keyboards such as Native "
                           "Instruments Kontrol S61 MK3." },
    } };
    return presets;
}

juce::String getControllerPresetInfoText (int n)
{
    const auto& preset = getControllerPresets()[static_cast<size_t> (juce::jlimit (0, numControllerPresets - 1, n))];
    return juce::String (preset.description) + " Examples only; no affiliation or endorsement.";
}

ExpressionInputSettings resolveControllerPreset (ExpressionInputSettings s, const ExpressionInputSettings& stored, int n)
{
    n = juce::jlimit (0, numControllerPresets - 1, n);
    s.controllerProfile = n;
    // Taken from the stored record before the switch, because case 0 reads the custom set back out
    // of s.
    s.customExpressionMode = stored.customExpressionMode;
    s.customPitchBendRange = stored.customPitchBendRange;
    s.customMpePitchBendRange = stored.customMpePitchBendRange;
    s.customMpeLowerMembers = stored.customMpeLowerMembers;
    s.customMpeUpperMembers = stored.customMpeUpperMembers;
    s.customSlideController = stored.customSlideController;
    s.customSlideMode = stored.customSlideMode;

    // The base leaves expressionMode alone, so each case has to set it. Setup 5, for instance,
    // changes the bend to 12 and keeps 48, 15, 15, 74 and 1 from here.
    s.pitchBendRange = 2;
    s.mpePitchBendRange = 48;
    s.mpeLowerMembers = 15;
    s.mpeUpperMembers = 15;
    s.slideController = 74;
    s.slideMode = 1;

    switch (n)
    {
        case 0:
            s.expressionMode = s.customExpressionMode;
            s.pitchBendRange = s.customPitchBendRange;
            s.mpePitchBendRange = s.customMpePitchBendRange;
            s.mpeLowerMembers = s.customMpeLowerMembers;
            s.mpeUpperMembers = s.customMpeUpperMembers;
            s.slideController = s.customSlideController;
            s.slideMode = s.customSlideMode;
            break;
        case 1: s.expressionMode = mpeLowerMode; break;
        case 2:
            s.expressionMode = mpeLowerMode;
            s.mpeLowerMembers = 7;
            break;
        case 3:
            s.expressionMode = mpeUpperMode;
            s.mpeUpperMembers = 7;
            break;
        // Setups 4 and 6 give the same live values; only controllerProfile tells them apart.
        case 4:
        case 6:
            s.expressionMode = mpeBothMode;
            s.mpeLowerMembers = 7;
            s.mpeUpperMembers = 7;
            break;
        case 5:
            s.expressionMode = multiMode;
            s.pitchBendRange = 12;
            break;
        // After the clamp only setup 7 arrives here, and it keeps the base's bend of 2.
        default: s.expressionMode = standardMode; break;
    }
    return s;
}

ExpressionInputSettings withLiveValuesAsCustomSet (ExpressionInputSettings s)
{
    // controllerProfile is left as passed in, so this alone does not select CUSTOM.
    s.customExpressionMode = s.expressionMode;
    s.customPitchBendRange = s.pitchBendRange;
    s.customMpePitchBendRange = s.mpePitchBendRange;
    s.customMpeLowerMembers = s.mpeLowerMembers;
    s.customMpeUpperMembers = s.mpeUpperMembers;
    s.customSlideController = s.slideController;
    s.customSlideMode = s.slideMode;
    return s;
}

const juce::StringArray& getSlideModeTexts()
{
    // A text's position is its slide mode number, and both conversions below rely on that.
    static const juce::StringArray texts { "Off", "Device", "App Uni", "App Relative Bi" };
    return texts;
}

juce::String slideModeTextFromValue (double value)
{
    const auto& texts = getSlideModeTexts();
    // 1.4 rounds to 1 and reads "Device"; 7 is clamped to 3 and reads "App Relative Bi".
    return texts[juce::jlimit (0, texts.size() - 1, juce::roundToInt (value))];
}

double slideModeValueFromText (const juce::String& text)
{
    // indexOf gives -1 for an unknown text, which jmax raises to 0, "Off"; " device " is trimmed
    // and gives 1.
    return static_cast<double> (juce::jmax (0, getSlideModeTexts().indexOf (text.trim(), true)));
}

InputGridLayout computeInputGrid (juce::Rectangle<int> area)
{
    InputGridLayout layout;
    // 42 is the three gaps of 14 between four columns. A width of 442 gives c = 100, a step of 114
    // and knobs 92 wide.
    const auto c = (area.getWidth() - 42) / 4;
    const auto step = c + 14;
    const auto width = c - 8;

    for (int i = 0; i < 8; ++i)
    {
        const auto x = area.getX() + step * (i % 4);
        const auto y = area.getY() + gridRowStep * (i / 4);
        layout.knobs[static_cast<size_t> (i)] = { x, y + 18, width, 77 };
        // Centred on the knob but a whole step wide, so neighbouring captions touch without
        // overlapping: with a step of 114 and the area at 0, the first spans -11 to 103 and the
        // second starts at 103. Its bottom, y + 18, is the knob's top.
        layout.captions[static_cast<size_t> (i)] = { x + width / 2 - step / 2, y - 10, step, 28 };
    }

    layout.remaining = { area.getX(), area.getY() + gridHeight, area.getWidth(),
                         juce::jmax (area.getHeight() - gridHeight, 0) };
    return layout;
}

ControllerTabLayout computeControllerTabs (juce::Rectangle<int> area)
{
    ControllerTabLayout layout;
    // A width of 406 gives two tabs of 200, at 0 and 206.
    const auto width = (area.getWidth() - tabGap) / 2;
    const auto top = area.getY() - 4;

    for (int i = 0; i < numControllerPresets; ++i)
    {
        const juce::Rectangle<int> tab (area.getX() + (i % 2) * (width + tabGap), top + tabRowStep * (i / 2), width,
                                        tabHeight);
        layout.tabs[static_cast<size_t> (i)] = tab;
        // The button sticks out 3 to the right and 3 above its tab, which uses half of the gap of
        // 6 to the next column.
        layout.infoButtons[static_cast<size_t> (i)] = { tab.getRight() - 11, tab.getY() - 3, infoButtonSize, infoButtonSize };
        // Overwritten on each pass; the last tab lies in the lowest row, so its value is the one
        // that stays.
        layout.bottom = tab.getBottom();
    }
    return layout;
}

} // namespace zarvo
