#include "ui/keyboard/KeyboardTestSupport.h"

namespace zarvo
{
namespace
{
namespace virtualKeyboardGeometryTest
{

using RowKey = VirtualKeyboard::RowKey;

const RowKey& keyOf (int keyCode) { return test::KeyboardRig::rowKey (keyCode); }

// A row 300 wide: white keys 30 apart, black keys 17.4 wide.
const juce::Rectangle<int> row { 10, 20, 300, 100 };

TEST (VirtualKeyboardGeometry, KeyRectangles)
{
    struct Case
    {
        int key;
        juce::Rectangle<float> expected;
    };
    const Case cases[] {
        { 'z', { 11.0f, 21.0f, 25.0f, 98.0f } },
        { 's', { 32.3f, 21.0f, 15.4f, 60.0f } },
        { 'c', { 71.0f, 21.0f, 25.0f, 98.0f } },
        { 'v', { 101.0f, 21.0f, 25.0f, 98.0f } },
        { 'g', { 122.3f, 21.0f, 15.4f, 60.0f } },
        { ',', { 221.0f, 21.0f, 25.0f, 98.0f } },   // the second C
        { 0xf6, { 272.3f, 21.0f, 15.4f, 60.0f } },
        { '-', { 281.0f, 21.0f, 25.0f, 98.0f } },
        { 'q', { 11.0f, 21.0f, 25.0f, 98.0f } },    // the upper row counts from its own first key
        { '0', { 272.3f, 21.0f, 15.4f, 60.0f } },
    };
    for (const auto& c : cases)
    {
        const auto r = VirtualKeyboard::getKeyRectangle (keyOf (c.key), row);
        EXPECT_NEAR (r.getX(), c.expected.getX(), 1.0e-3f) << (char) c.key;
        EXPECT_NEAR (r.getY(), c.expected.getY(), 1.0e-3f) << (char) c.key;
        EXPECT_NEAR (r.getWidth(), c.expected.getWidth(), 1.0e-3f) << (char) c.key;
        EXPECT_NEAR (r.getHeight(), c.expected.getHeight(), 1.0e-3f) << (char) c.key;
    }

    // A row too small for keys gives keys without area, never negative sizes.
    const auto tiny = VirtualKeyboard::getKeyRectangle (keyOf ('s'), { 0, 0, 20, 2 });
    EXPECT_EQ (tiny.getWidth(), 0.0f);
    EXPECT_EQ (tiny.getHeight(), 0.0f);
}

TEST (VirtualKeyboardGeometry, HitTestPrefersBlackKeysAndLeavesTheGapsEmpty)
{
    struct Case
    {
        juce::Point<float> point;
        int expected;
    };
    const Case cases[] {
        { { 20.0f, 100.0f }, 'z' },
        { { 35.9f, 100.0f }, 'z' },
        { { 36.0f, 100.0f }, 0 },      // gap between the white keys z and x
        { { 40.9f, 100.0f }, 0 },
        { { 41.0f, 100.0f }, 'x' },
        { { 34.0f, 50.0f }, 's' },     // over z's upper part: black first
        { { 47.0f, 50.0f }, 's' },     // over x's upper part
        { { 48.5f, 50.0f }, 'x' },
        { { 40.0f, 80.9f }, 's' },
        { { 40.0f, 81.0f }, 0 },       // below s, in the white gap
        { { 20.0f, 20.5f }, 0 },       // the top pixel row belongs to no key
        { { 305.9f, 100.0f }, '-' },
        { { 306.0f, 100.0f }, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (VirtualKeyboard::hitTestKey (VirtualKeyboard::lowerRowKeys, row, c.point), c.expected)
            << c.point.toString();
}

TEST (VirtualKeyboardGeometry, PositionAlongTheRowIsContinuousAndExtrapolatedPastBothEnds)
{
    struct Case
    {
        int key;
        float x, expected;
    };
    const Case cases[] {
        { 'z', 25.0f, 0.0f },       // z's centre
        { 'z', 40.0f, 1.0f },       // s's centre
        { 'z', 32.5f, 0.5f },       // a semitone spans half a white key next to a black one
        { 'z', 100.0f, 4.5f },      // half-way from E to F: a semitone spans a whole white key
        { 'z', -5.0f, -2.0f },      // left of the first centre the line through z and s goes on
        { 'z', 325.0f, 18.0f },     // right of the last centre the line through o-umlaut and - goes on
        { 'q', 25.0f, 12.0f },      // the upper row's semitones start at 12
        { 'q', 295.0f, 28.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (VirtualKeyboard::keyPositionAt (c.key, row, c.x), c.expected, 1.0e-4f)
            << (char) c.key << " at " << c.x;
}

TEST (VirtualKeyboardGeometry, RowsSplitTheKeyAreaWithAnEightPixelGap)
{
    struct Case
    {
        juce::Rectangle<int> area, upper, lower;
    };
    const Case cases[] {
        { { 154, 54, 736, 200 }, { 154, 54, 736, 96 }, { 154, 158, 736, 96 } },
        { { 0, 0, 500, 101 }, { 0, 0, 500, 46 }, { 0, 54, 500, 46 } },
        { { 0, 0, 50, 10 }, { 0, 0, 50, 1 }, { 0, 9, 50, 1 } },
        { { 0, 0, 50, 6 }, { 0, 0, 50, 0 }, { 0, 6, 50, 0 } },
    };
    for (const auto& c : cases)
    {
        const auto rows = VirtualKeyboard::getRowAreas (c.area);
        EXPECT_EQ (rows.upper, c.upper) << c.area.toString();
        EXPECT_EQ (rows.lower, c.lower) << c.area.toString();
    }
}

//==============================================================================
struct LayoutCase
{
    int width, height;
    bool fullscreen;
    juce::Rectangle<int> keys, bendSlider, expressionSlider, fullscreenButton;
    // Normal mode only.
    juce::Rectangle<int> power {}, hold {}, title {}, help {}, upperLastNote {}, upperOctaveUp {}, lowerVelocityDown {};
};

void PrintTo (const LayoutCase& c, std::ostream* os)
{
    *os << c.width << " x " << c.height << (c.fullscreen ? " fullscreen" : "");
}

const LayoutCase layoutCases[] {
    { 1000, 220, false,
      { 154, 54, 736, 100 }, { 20, 70, 38, 84 }, { 104, 70, 38, 84 }, { 952, 14, 30, 32 }, { 18, 14, 30, 32 },
      { 54, 17, 60, 26 }, { 122, 14, 824, 32 }, { 18, 162, 964, 44 },
      { 902, 54, 34, 18 }, { 904, 74, 30, 5 }, { 946, 140, 30, 11 } },
    { 1000, 320, false,
      { 154, 54, 736, 200 }, { 20, 70, 38, 184 }, { 104, 70, 38, 184 }, { 952, 14, 30, 32 }, { 18, 14, 30, 32 },
      { 54, 17, 60, 26 }, { 122, 14, 824, 32 }, { 18, 262, 964, 44 },
      { 902, 54, 34, 18 }, { 904, 74, 30, 18 }, { 946, 224, 30, 28 } },
    // Narrow: the later header widths and the keys get what is left.
    { 200, 120, false,
      { 154, 54, 0, 0 }, { 20, 54, 38, 0 }, { 104, 54, 38, 0 }, { 152, 14, 30, 32 }, { 18, 14, 30, 32 },
      { 54, 17, 60, 26 }, { 122, 14, 24, 32 }, { 18, 62, 164, 44 },
      { 158, 54, 20, 0 }, { 160, 56, 16, 0 }, { 188, 56, 0, 0 } },
    // The keys inside the panel, 18 from its top, right and bottom edges.
    { 1280, 800, true,
      { 156, 18, 1106, 764 }, { 10, 68, 42, 724 }, { 102, 68, 44, 724 }, { 62, 12, 32, 32 } },
    { 1000, 600, true,
      { 156, 18, 826, 564 }, { 10, 68, 42, 524 }, { 102, 68, 44, 524 }, { 62, 12, 32, 32 } },
    { 2400, 900, true,
      { 240, 18, 2142, 864 }, { 10, 68, 70, 824 }, { 158, 68, 72, 824 }, { 104, 12, 32, 32 } },
    // Below 36 x 28: no key area in either mode.
    { 30, 20, false,
      { 18, 22, 0, 0 }, { 20, 22, 0, 0 }, { 20, 22, 0, 0 }, { 18, 14, 0, 0 }, { 18, 14, 0, 0 },
      { 18, 17, 0, 0 }, { 18, 14, 0, 0 }, { 18, 14, 0, 0 },
      { 22, 22, 0, 0 }, { 24, 24, 0, 0 }, { 24, 24, 0, 0 } },
    { 30, 20, true,
      { 30, 18, 0, 0 }, { 10, 12, 0, 0 }, { 18, 12, 2, 0 }, { -1, 12, 32, 32 } },
};

class VirtualKeyboardLayout : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (VirtualKeyboardLayout, PlacesKeysStripsAndControls)
{
    const auto& c = GetParam();
    VirtualKeyboard keyboard (juce::Colours::orange);
    keyboard.setSize (c.width, c.height);
    keyboard.setFullscreen (c.fullscreen);
    auto& w = keyboard.getWidgets();

    EXPECT_EQ (keyboard.getKeyboardArea(), c.keys);
    EXPECT_EQ (w.bend.getBounds(), c.bendSlider);
    EXPECT_EQ (w.expression.getBounds(), c.expressionSlider);
    EXPECT_EQ (w.fullscreen.getBounds(), c.fullscreenButton);

    // The strip labels sit above their strips in both modes.
    for (auto* label : { &w.bendLabel, &w.wheelLabel, &w.expressionLabel })
        EXPECT_TRUE (label->isVisible());
    EXPECT_EQ (w.bendLabel.getBottom(), w.bend.getY());

    const std::pair<juce::Component*, juce::Rectangle<int>> normalOnly[] {
        { &w.power, c.power }, { &w.hold, c.hold }, { &w.title, c.title }, { &w.help, c.help },
        { &w.upper.lastNote, c.upperLastNote }, { &w.upper.octaveUp, c.upperOctaveUp },
        { &w.lower.velocityDown, c.lowerVelocityDown },
    };
    for (const auto& [component, expected] : normalOnly)
    {
        EXPECT_EQ (component->isVisible(), ! c.fullscreen);
        if (! c.fullscreen)
        {
            EXPECT_EQ (component->getBounds(), expected);
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Sizes, VirtualKeyboardLayout, ::testing::ValuesIn (layoutCases),
                          [] (const auto& param) { return "case" + std::to_string (param.index); });

TEST (VirtualKeyboardLayout, RowControlsFollowTheKeyRowsAndSwitchingModesBack)
{
    test::KeyboardRig rig (1000, 320);
    auto& w = rig.keyboard.getWidgets();
    const auto rows = VirtualKeyboard::getRowAreas (rig.keyboard.getKeyboardArea());

    // Each row's controls stay within that row's height band.
    for (auto* control : std::initializer_list<juce::Component*> { &w.upper.lastNote, &w.upper.octaveUp, &w.upper.octaveDown, &w.upper.velocityUp,
                           &w.upper.velocityDown })
    {
        EXPECT_GE (control->getY(), rows.upper.getY());
        EXPECT_LE (control->getBottom(), rows.upper.getBottom());
    }
    for (auto* control : std::initializer_list<juce::Component*> { &w.lower.lastNote, &w.lower.octaveUp, &w.lower.octaveDown, &w.lower.velocityUp,
                           &w.lower.velocityDown })
    {
        EXPECT_GE (control->getY(), rows.lower.getY());
        EXPECT_LE (control->getBottom(), rows.lower.getBottom());
    }

    bool reported = false;
    rig.keyboard.onFullscreenChanged = [&] (bool on) { reported = on; };
    w.fullscreen.onClick();
    EXPECT_TRUE (reported);
    EXPECT_TRUE (w.fullscreen.active);
    EXPECT_EQ (rig.keyboard.getKeyboardArea(), juce::Rectangle<int> (156, 18, 826, 284));

    w.fullscreen.onClick();
    EXPECT_FALSE (reported);
    EXPECT_EQ (rig.keyboard.getKeyboardArea(), juce::Rectangle<int> (154, 54, 736, 200));
    EXPECT_TRUE (w.hold.isVisible());
}

} // namespace virtualKeyboardGeometryTest
} // namespace
} // namespace zarvo
