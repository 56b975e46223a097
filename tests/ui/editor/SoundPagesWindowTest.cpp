// The sound pages in a real window, snapshotted for a person to look at.

#include "ui/editor/EditorWindowFixture.h"

#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{
// Pixels of the snapshot inside the area in the accent's hue (a lit arc), and plainly
// coloured pixels of any hue that are not near black (none on a grey knob).
int countAccentPixels (const juce::Image& image, juce::Rectangle<int> area, juce::Colour accent)
{
    auto count = 0;
    area = area.getIntersection (image.getBounds());
    for (auto y = area.getY(); y < area.getBottom(); ++y)
        for (auto x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (pixel.getSaturation() > 0.5f && pixel.getBrightness() > 0.3f
                && std::abs (pixel.getHue() - accent.getHue()) < 0.05f)
                ++count;
        }
    return count;
}

int countColouredPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    auto count = 0;
    area = area.getIntersection (image.getBounds());
    for (auto y = area.getY(); y < area.getBottom(); ++y)
        for (auto x = area.getX(); x < area.getRight(); ++x)
        {
            const auto pixel = image.getPixelAt (x, y);
            if (pixel.getSaturation() > 0.3f && pixel.getBrightness() > 0.3f)
                ++count;
        }
    return count;
}

// A double click as the system's mouse delivers it: two presses at one spot in quick succession.
void doubleClick (juce::DocumentWindow& window, juce::Point<int> positionInWindow)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto position = positionInWindow.toFloat();
    const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
    auto time = juce::Time::currentTimeMillis();
    for (int press = 0; press < 2; ++press)
    {
        peer->handleMouseEvent (mouse, position, juce::ModifierKeys::leftButtonModifier,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent (mouse, position, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time + 20);
        time += 60;
    }
}
} // namespace

TEST (SoundPagesWindow, EveryPageDrawsAndTheMainBadgeResetsOnDoubleClick)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    EditorWindow window (false);
    ASSERT_TRUE (window.showing);
    auto& editor = window.editor();
    auto& processor = *window.rig.processor;
    const auto& accent = editor.accent;

    // A route switched off greys its knob.
    auto* cutoffOn = processor.findParameter ("filterCutoffModeOn");
    ASSERT_NE (cutoffOn, nullptr);
    cutoffOn->setValueNotifyingHost (0.0f);

    const auto knobArea = [&] (const juce::Component& knob)
    { return window.window->getLocalArea (&knob, knob.getLocalBounds()); };

    const std::pair<int, const char*> pages[] { { EditorPage::main, "main" },         { EditorPage::instrument, "instrument" },
                                                { EditorPage::modulation, "modulation" }, { EditorPage::effects, "effects" },
                                                { EditorPage::keyboard, "keyboard" }, { EditorPage::arp, "arp" },
                                                { EditorPage::sequencer, "sequencer" } };
    // Two effects, so the Effects page shows its groups.
    ASSERT_TRUE (processor.insertEffect (-1, 1));
    ASSERT_TRUE (processor.insertEffect (0, 2));
    editor.rebuildEffectRack();

    for (const auto& [page, name] : pages)
    {
        editor.currentPage = page;
        editor.resized();
        runPostedMessages();
        const auto image = window.snapshot();
        EXPECT_TRUE (EditorWindow::savePng (image, juce::String ("sound-page-") + name).existsAsFile());

        if (page == EditorPage::main)
        {
            // Always-on level knob: its arc is lit.
            EXPECT_GT (countAccentPixels (image, knobArea (*editor.mainCell.knob), accent.accent), 20);
        }
        if (page == EditorPage::instrument)
        {
            // Its route is off: the knob draws in greys only.
            EXPECT_EQ (countColouredPixels (image, knobArea (*editor.cutoffCell.knob)), 0);
            // The Resonance route is on.
            EXPECT_GT (countAccentPixels (image, knobArea (*editor.resonanceCell.knob), accent.accent), 20);
        }
    }

    editor.currentPage = EditorPage::main;
    editor.resized();
    runPostedMessages();

    auto& volume = *processor.getParameterTree().getParameter ("volumeDb");
    volume.setValueNotifyingHost (volume.convertTo0to1 (-12.0f));
    const auto& knob = *editor.mainCell.knob;
    // The knob's face, below the badge's source column and above its value labels.
    const auto face = window.window->getLocalPoint (&knob, juce::Point<int> (knob.getWidth() / 2, knob.getHeight() / 3));
    doubleClick (*window.window, face);
    EXPECT_TRUE (waitFor ([&volume] { return std::abs (volume.convertFrom0to1 (volume.getValue())) < 1.0e-4f; },
                          "the double click set the level back to 0 dB"))
        << volume.convertFrom0to1 (volume.getValue());
}

} // namespace zarvo::test
