/*
 * Checks the buttons around the visualisation: their names and ids, their pictures and their
 * reaction to the mouse. The pictures are made by calling paintButton with chosen states and are
 * compared with stored references, which needs no window. Clicks are sent through a real window
 * peer instead, so they take the same way as those of a user, and that test is skipped where there
 * is no display.
 */
#include "ui/visualisation/VisualisationButtons.h"

#include "support/DisplayCheck.h"
#include "ui/SnapshotComparison.h"
#include "ui/UiTestSupport.h"
#include "ui/assets/EditorAssets.h"

namespace zarvo
{
namespace
{
const juce::Colour accent { 0xffff9a2f };

TEST (VisualisationButtons, NamesIdsAndTooltips)
{
    ScopeFullscreenButton fullscreen (accent);
    EXPECT_EQ (fullscreen.getName(), "Sound visualization");
    EXPECT_EQ (fullscreen.getComponentID(), "scopeFullscreen");
    EXPECT_EQ (fullscreen.getTooltip(), "Open / close sound visualization");

    ScopeSettingsButton settings (accent);
    EXPECT_EQ (settings.getName(), "Visualization settings");
    EXPECT_TRUE (settings.getComponentID().isEmpty());

    // Only a negative direction means previous. 0 is treated like 1.
    const std::pair<int, const char*> chevrons[] { { -1, "Previous preset" }, { 1, "Next preset" }, { 0, "Next preset" } };
    for (const auto& [direction, name] : chevrons)
        EXPECT_EQ (ScopeChevronButton (accent, direction).getName(), name);

    const std::pair<int, const char*> scenes[] { { 1, "Display 1" }, { 10, "Display 10" }, { 11, "Display 11" },
                                                 { 0, "Random display" } };
    for (const auto& [number, name] : scenes)
    {
        VisualSceneButton button (number, accent);
        EXPECT_EQ (button.getName(), name);
        EXPECT_FALSE (button.getWantsKeyboardFocus());
        EXPECT_FALSE (button.getMouseClickGrabsKeyboardFocus());
        // The dice belongs to each scene button as a member, but it is added as a child only for
        // number 0, the random display. It is not visible in either case.
        EXPECT_EQ (button.diceButton.getParentComponent() == &button, number == 0);
        EXPECT_EQ (button.diceButton.stacked, number == 0);
        EXPECT_FALSE (button.diceButton.isVisible());
    }
}

// Four states side by side: off, on, highlighted, down.
template <typename ButtonType>
juce::Image stateStrip (ButtonType& button)
{
    const auto w = button.getWidth(), h = button.getHeight();
    auto strip = test::makeCanvas (4 * w, h);
    juce::Graphics g (strip);
    // On, highlighted and down are each tried alone, so a difference in the strip points to one
    // state.
    const std::tuple<bool, bool, bool> states[] { { false, false, false }, { true, false, false },
                                                  { false, true, false }, { false, false, true } };
    int x = 0;
    for (const auto& [on, highlighted, down] : states)
    {
        // No notification is sent, so changing the state for a picture cannot set off a click
        // handler.
        button.setToggleState (on, juce::dontSendNotification);
        // Puts origin and clip back after each state. Without it the offsets would add up and the
        // clips would shrink to nothing.
        juce::Graphics::ScopedSaveState saved (g);
        g.setOrigin (x, 0);
        // Keeps a button that draws past its edge out of the picture next to it.
        g.reduceClipRegion (0, 0, w, h);
        button.paintButton (g, highlighted, down);
        x += w;
    }
    // Leaves the button off, as a fresh one is, in case the caller goes on using it.
    button.setToggleState (false, juce::dontSendNotification);
    return strip;
}

// The default look and feel is shared by all tests, so the typeface is removed again when the test
// ends, even if it ends early.
struct TypefaceRig
{
    TypefaceRig() { installEditorTypeface(); }
    ~TypefaceRig() { juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr); }
};

TEST (VisualisationButtons, Looks)
{
    TypefaceRig typeface;

    ScopeFullscreenButton fullscreen (accent);
    fullscreen.setSize (31, 31);
    EXPECT_TRUE (test::matchesReference (stateStrip (fullscreen), "ui/visualisation/reference/fullscreen-button"));

    ScopeSettingsButton settings (accent);
    settings.setSize (28, 28);
    EXPECT_TRUE (test::matchesReference (stateStrip (settings), "ui/visualisation/reference/settings-button"));

    for (const auto direction : { -1, 1 })
    {
        ScopeChevronButton chevron (accent, direction);
        chevron.setSize (30, 30);
        EXPECT_TRUE (test::matchesReference (stateStrip (chevron), "ui/visualisation/reference/chevron-"
                                                                       + juce::String (direction < 0 ? "previous" : "next")));
    }

    // One digit, two digits and the dice, the three kinds of face a scene button can have.
    for (const auto number : { 7, 10, 0 })
    {
        VisualSceneButton scene (number, accent);
        scene.setSize (28, 28);
        EXPECT_TRUE (test::matchesReference (stateStrip (scene), "ui/visualisation/reference/scene-button-"
                                                                     + juce::String (number)));
    }

    // Through the component's own snapshot: a lit "10" shows two digits, the dice no digit.
    VisualSceneButton ten (10, accent), dice (0, accent);
    for (auto* button : { &ten, &dice })
    {
        button->setSize (28, 28);
        button->setToggleState (true, juce::dontSendNotification);
    }
    const auto tenImage = ten.createComponentSnapshot (ten.getLocalBounds(), true, 1.0f);
    const auto diceImage = dice.createComponentSnapshot (dice.getLocalBounds(), true, 1.0f);
    EXPECT_TRUE (test::matchesReference (tenImage, "ui/visualisation/reference/scene-button-10-lit"));
    EXPECT_TRUE (test::matchesReference (diceImage, "ui/visualisation/reference/scene-button-0-lit"));
}

// The buttons in a window, clicked through the main mouse source.
TEST (VisualisationButtons, ClickedThroughTheWindow)
{
    ZARVO_SKIP_WITHOUT_DISPLAY();

    juce::Component window;
    window.setBounds (40, 40, 300, 60);
    ScopeFullscreenButton fullscreen (accent);
    ScopeSettingsButton settings (accent);
    ScopeChevronButton chevron (accent, -1);
    VisualSceneButton scene (4, accent);
    juce::Button* buttons[] { &fullscreen, &settings, &chevron, &scene };
    // One counter for each button, so a click that reaches the wrong one is noticed as well.
    int clicks[4] {};
    for (int i = 0; i < 4; ++i)
    {
        buttons[i]->setBounds (10 + 60 * i, 10, 30, 30);
        buttons[i]->onClick = [&clicks, i] { ++clicks[i]; };
        window.addAndMakeVisible (buttons[i]);
    }
    // Mouse events are handed in through a peer, and a component has one only once it is on the
    // desktop.
    window.addToDesktop (juce::ComponentPeer::windowIsTemporary);
    window.setVisible (true);
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);

    auto time = juce::Time::currentTimeMillis();
    for (int i = 0; i < 4; ++i)
    {
        // The buttons start at 10 + 60 * i and are 30 wide, so their centres are at 25, 85, 145
        // and 205, and at 25 from the top.
        const juce::Point<float> centre (25.0f + 60.0f * static_cast<float> (i), 25.0f);
        // No button, left button, no button again: the mouse moves over the target, presses and
        // lets go. JUCE reports the click on the release.
        for (const auto buttonsDown : { juce::ModifierKeys(), juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                        juce::ModifierKeys() })
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, centre, buttonsDown,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    time += 50);
        EXPECT_EQ (clicks[i], 1) << buttons[i]->getName();
    }
    EXPECT_FALSE (scene.getToggleState()) << "a scene button does not light itself";
    // Clicking a scene must not take the keyboard focus away from where it was.
    EXPECT_FALSE (scene.hasKeyboardFocus (false));
    EXPECT_FALSE (fullscreen.getToggleState());
    window.removeFromDesktop();
}

} // namespace
} // namespace zarvo
