/*
 * Checks the toast card twice over: alone, for its painted pixels, preferred height and place in a
 * layer, and then inside an open editor. The card tests build a ToastNotification directly, and
 * the placement tests pass it to placeToastCard with the layer's size and, where needed, the area
 * of the keys. The editor tests open an editor through EditorRig, call showToast and follow
 * activeToast, which owns the card until it is replaced or dismissed. Dismissal runs on the
 * message loop, so those tests must let messages run before they look at the result.
 */
#include "ui/editor/EditorTestSupport.h"

#include "support/MessageLoop.h"
#include "ui/UiTestSupport.h"
#include "ui/look/Palettes.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{
bool anyPixelNear (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance)
{
    // The right and bottom edges are exclusive, so an empty area gives false. One matching pixel
    // is enough, which suits text, where most pixels of the box show background or blended glyph
    // edges.
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (coloursNear (image.getPixelAt (x, y), colour, tolerance))
                return true;
    return false;
}
} // namespace

//==============================================================================
TEST (ToastNotification, PaintsTheCardInTheColourItWasMadeWith)
{
    const juce::Colour colour (0xff44aaff);
    const auto shades = makeShadeSet (colour);
    const auto panel = getSynthPalette().panelBackground;

    ToastNotification toast ("Saved", "Your preset is in the user bank.", colour);
    // 119 is the preferred height for up to three message lines, so the sample points below fit an
    // uncropped card. The message box ends at y = 45 + 59 = 104, which leaves y = 111 as plain
    // panel.
    toast.setSize (520, 119);
    const auto image = paintComponentImage (toast);
    keepSnapshot (image, "toast");

    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "outside the rounded card";
    EXPECT_TRUE (pixelNear (image, 260, 119 - 8, panel)) << "card below the text";
    EXPECT_TRUE (pixelNear (image, 10, 60, panel)) << "card left of the text box";
    // The outline straddles the card's edge one pixel in: darker shade blended over the card.
    EXPECT_TRUE (pixelNear (image, 1, 60, panel.interpolatedWith (shades.dark, 0.65f), 12));

    // Title in the light shade on top (bold, so some pixels are fully covered); the message
    // in the light shade at alpha 217 below it, never as bright as the title.
    EXPECT_TRUE (anyPixelNear (image, { 21, 15, 478, 24 }, shades.light, 3));
    // Alpha 217 of 255 is about 0.85, so even a fully covered message pixel stays mixed with the
    // panel colour. That keeps it more than the tolerance of 3 away from the title's shade.
    const auto messageColour = panel.overlaidWith (shades.light.withAlpha ((juce::uint8) 217));
    EXPECT_TRUE (anyPixelNear (image, { 21, 45, 478, 59 }, messageColour, 3));
    EXPECT_FALSE (anyPixelNear (image, { 21, 45, 478, 59 }, shades.light, 3));
}

TEST (ToastNotification, PreferredHeightCountsTheMessagesLines)
{
    struct Case
    {
        const char* message;
        int width;
        int height;
    };
    // Each line past the third adds 17 pixels: four lines give 119 + 17 = 136 and five give 153.
    // An empty message still gets the room of three lines.
    const Case cases[] = {
        { "", 520, 119 },                          // three lines at the least
        { "One line", 520, 119 },
        { "one\ntwo\nthree", 520, 119 },
        { "one\ntwo\nthree\nfour", 520, 136 },
        { "one\ntwo\nthree\nfour\nfive", 520, 153 },
    };
    for (const auto& c : cases)
    {
        ToastNotification toast ("Title", c.message, juce::Colours::orange);
        EXPECT_EQ (toast.getPreferredHeight (c.width), c.height) << juce::String (c.message).quoted();
    }

    // Wrapping adds lines as the card narrows.
    const auto words = juce::String::repeatedString ("word ", 60);
    ToastNotification toast ("Title", words, juce::Colours::orange);
    EXPECT_GT (toast.getPreferredHeight (200), toast.getPreferredHeight (520));
    // The three-line height is 119 = 7 * 17 and each further line adds 17, so a wrapped message
    // must also end on a multiple of 17. A remainder would mean that part of a line was counted.
    EXPECT_EQ (toast.getPreferredHeight (200) % 17, 0);
}

TEST (ToastNotification, PlacementTable)
{
    struct Case
    {
        const char* name;
        const char* message;
        int layerWidth;
        int layerHeight;
        juce::Rectangle<int> card;
    };
    // The width is the smaller of 520 and the layer's width less 32; the height is the preferred
    // one, capped at the layer's height less 32 but not below 104. Eight lines want 119 + 5 * 17 =
    // 204 and get 200 - 32 = 168. In the layer 100 high the cap of 68 gives way to 104, so y =
    // (100 - 104) / 2 = -2.
    const Case cases[] = {
        { "the editor's layer", "", 726, 513, { 103, 197, 520, 119 } },
        { "520 wide from a 552 layer", "", 552, 400, { 16, 140, 520, 119 } },
        { "narrower layer: 16 each side", "", 500, 400, { 16, 140, 468, 119 } },
        { "low layer keeps 104 and sticks out", "", 726, 100, { 103, -2, 520, 104 } },
        { "long message capped at the layer height - 32", "1\n2\n3\n4\n5\n6\n7\n8", 726, 200, { 103, 16, 520, 168 } },
        { "odd sizes centre with integer division", "", 553, 401, { 16, 141, 520, 119 } },
    };
    for (const auto& c : cases)
    {
        ToastNotification toast ("Title", c.message, juce::Colours::orange);
        EXPECT_EQ (placeToastCard (toast, c.layerWidth, c.layerHeight), c.card) << c.name;
    }
}

// A card that would cover the keys to keep clear goes into the taller band above or below them.
TEST (ToastNotification, TheCardKeepsOffTheKeys)
{
    struct Case
    {
        const char* name;
        juce::Rectangle<int> keys;
        juce::Rectangle<int> card;
    };
    // The layer is 726 by 513. Keys from y = 160 to 300 leave 213 below, so the card's top is 300
    // + (213 - 119) / 2 = 347. Keys from 125 to 425 leave 125 above, where the card shrinks to 125
    // - 16 = 109 and starts at 8. Keys from 60 to 460 leave 60 and 53, both too low, so the card
    // is centred over them.
    const Case cases[] = {
        { "keys off the centre: centred", { 0, 0, 726, 150 }, { 103, 197, 520, 119 } },
        { "keys across the middle: the band below", { 14, 160, 698, 140 }, { 103, 347, 520, 119 } },
        { "keys low: the band above", { 14, 250, 698, 200 }, { 103, 65, 520, 119 } },
        { "a band too low for the whole card: lowered to it", { 14, 125, 698, 300 }, { 103, 8, 520, 109 } },
        { "no band of 104: centred", { 0, 60, 726, 400 }, { 103, 197, 520, 119 } },
    };
    for (const auto& c : cases)
    {
        ToastNotification toast ("Title", "", juce::Colours::orange);
        const auto card = placeToastCard (toast, 726, 513, c.keys);
        EXPECT_EQ (card, c.card) << c.name;
    }
}

//==============================================================================
TEST (EditorToasts, OneToastAtATimeInTheMainLayer)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.showToast ("First", "The first message");

    auto* first = editor.activeToast.get();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first->getParentComponent(), &editor.mainLayer);
    EXPECT_EQ (editor.mainLayer.getChildren().getLast(), first) << "front-most";
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (first->getBounds(), juce::Rectangle<int> (103, 197, 520, 119));
    EXPECT_TRUE (first->isWaiting());
    EXPECT_EQ (first->getWaitMs(), 10000);
    EXPECT_EQ (first->getColour(), editor.accent.accent);

    // Replacing: the first goes at once and its dismissal never runs.
    auto firstDismissals = 0;
    first->onDismiss = [&firstDismissals] { ++firstDismissals; };
    // The raw pointer dangles once the toast is deleted, whereas a SafePointer turns null, so it
    // can show that the replacement destroyed the first card within the call.
    const juce::Component::SafePointer<juce::Component> firstAlive (first);
    editor.showToast ("Second", "The second message");
    EXPECT_EQ (firstAlive.getComponent(), nullptr);
    ASSERT_NE (editor.activeToast, nullptr);
    EXPECT_EQ (editor.activeToast->getTitle(), "Second");
    // A dismissal that the first toast had posted would run here, so the count is checked after
    // the queue has been worked off.
    runPostedMessages();
    EXPECT_EQ (firstDismissals, 0);

    // The card keeps the accent it was shown with.
    const auto shownWith = editor.activeToast->getColour();
    // Changing the accent and laying the editor out again would expose a card that looked its
    // colour up afresh instead of keeping its own.
    editor.accent.accent = juce::Colours::red;
    editor.resized();
    EXPECT_EQ (editor.activeToast->getColour(), shownWith);
}

TEST (EditorToasts, AClickDismissesOnTheNextTickAndGoesNoFurther)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.showToast ("Title", "Message");
    auto& toast = *editor.activeToast;

    // Nothing beneath the card sees a click on it.
    const auto centre = toast.getBounds().getCentre();
    EXPECT_EQ (editor.mainLayer.getComponentAt (centre), &toast);
    // Both flags start opposite to the expected answer, so the checks can't pass on values that
    // were not filled in.
    bool clicks = false, childClicks = true;
    toast.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_TRUE (clicks);
    EXPECT_FALSE (childClicks);

    // The click shortens the wait to 1 ms rather than deleting the card, because a component
    // destroyed inside its own mouse handler would leave that handler running on freed memory.
    toast.mouseDown (makeMouseEvent (toast, toast.getLocalBounds().getCentre().toFloat()));
    ASSERT_NE (editor.activeToast, nullptr) << "not inside the mouse handler";
    EXPECT_EQ (editor.activeToast->getWaitMs(), 1);

    EXPECT_TRUE (waitFor ([&editor] { return editor.activeToast == nullptr; }, "the clicked toast went"));
}

// On the Keyboard page the card stands below the on-screen keyboard's keys, which it would
// cover for ten seconds and whose clicks it would take; elsewhere it stays centred.
TEST (EditorToasts, TheCardKeepsOffTheOnScreenKeyboardsKeys)
{
    EditorRig rig (true);
    auto& editor = rig.open();
    editor.showPage (EditorPage::keyboard);
    editor.showToast ("Preset deleted", "My Pad - Pads");
    ASSERT_NE (editor.activeToast, nullptr);

    auto& keyboard = *editor.virtualKeyboard;
    // The keys are given in the keyboard's own coordinates and the card's bounds in the main
    // layer's, so they must be converted before they can be compared. The check for an empty area
    // matters because an empty rectangle intersects nothing and would let the test pass.
    const auto keys = editor.mainLayer.getLocalArea (&keyboard, keyboard.getKeyboardArea());
    ASSERT_FALSE (keys.isEmpty());
    EXPECT_FALSE (editor.activeToast->getBounds().intersects (keys)) << editor.activeToast->getBounds().toString();
    EXPECT_GE (editor.activeToast->getY(), keys.getBottom());
    EXPECT_TRUE (editor.mainLayer.getLocalBounds().contains (editor.activeToast->getBounds()));

    editor.showPage (EditorPage::main);
    const auto layer = editor.mainLayer.getLocalBounds();
    // Changing the page places a toast that is already showing anew. The tolerance of 1 covers the
    // integer division used in centring.
    EXPECT_NEAR (editor.activeToast->getBounds().getCentre().y, layer.getCentreY(), 1);
}

// The expression keys strip reaches the editor's bottom right corner, where the resize grip
// stands: its last key (C7 at the default range) ends left of the grip.
TEST (EditorToasts, TheKeysStripLeavesTheResizeGripsCornerFree)
{
    EditorRig rig (true);
    auto& editor = rig.open();
    ASSERT_NE (editor.keysToggleButton, nullptr);
    ASSERT_NE (editor.resizableCorner, nullptr);
    // triggerClick delivers the click through the message loop, so the strip isn't visible until
    // messages have run.
    editor.keysToggleButton->triggerClick();
    ASSERT_TRUE (waitFor ([&editor] { return editor.performanceKeys->isVisible(); }, "the keys strip showed"));
    editor.resized();

    auto& strip = *editor.performanceKeys;
    const auto grip = editor.resizableCorner->getBounds();
    const auto lastKey = editor.getLocalArea (&strip, strip.keyBounds (strip.getLastNote()).toNearestInt());
    EXPECT_EQ (strip.getLastNote(), 96);
    // The strip reaches down to the grip's bottom edge, so the two share rows and only the
    // horizontal gap keeps the last key off the grip.
    EXPECT_GE (strip.getBottom(), grip.getBottom());
    EXPECT_LE (lastKey.getRight(), grip.getX());
}

TEST (EditorToasts, DismissalAfterTheEditorHasGoneDoesNothing)
{
    EditorRig rig;
    auto& editor = rig.open();
    editor.showToast ("Title", "Message");
    // A copy of the callback is needed because the toast that holds the original goes with the
    // editor. The test passes if calling the copy after the close does not touch the destroyed
    // editor.
    const auto dismiss = editor.activeToast->onDismiss;
    ASSERT_TRUE (dismiss);

    rig.close();
    dismiss();
    SUCCEED();
}

} // namespace zarvo::test
