/*
 * Checks how the keyboard appears: its texts and default colours, the pixels of painted keys,
 * buttons and strips, and whole-component reference images. A rig brings the keyboard into a state
 * through pointer presses, computer keys or setters; the component is then painted into an image
 * and compared at chosen points. Key probes are computed from getKeyRectangle, so they follow the
 * layout at any size. Tests whose result depends on glyph shapes use SnapshotRig, which installs
 * the editor's typeface and look-and-feel and takes both away again.
 */
#include "ui/keyboard/KeyboardTestSupport.h"

#include "ui/SnapshotComparison.h"
#include "ui/assets/EditorAssets.h"
#include "ui/UiTestSupport.h"
#include "ui/look/Palettes.h"
#include "ui/look/RoundedTextBoxLookAndFeel.h"

namespace zarvo
{
namespace
{

using test::KeyboardRig;

const juce::Colour accent { 0xffff9a2f };

juce::Image snapshot (VirtualKeyboard& keyboard)
{
    // Scale 1.0 gives one image pixel per component pixel, so the image size does not depend on
    // the display's scale.
    return keyboard.createComponentSnapshot (keyboard.getLocalBounds(), true, 1.0f);
}

// A pixel on the horizontal centre of a white key, which lies between its black neighbours and so
// shows the white key even at the height they cover. For z in a 1000 x 320 keyboard the key starts
// at (155, 159) and is 68.6 x 94, which gives the pixel (189, 187), below the area labelPixels
// scans.
juce::Point<int> whiteKeyProbe (const KeyboardRig& rig, int keyCode)
{
    const auto r = VirtualKeyboard::getKeyRectangle (KeyboardRig::rowKey (keyCode), rig.rowOf (keyCode));
    return { juce::roundToInt (r.getCentreX()), juce::roundToInt (r.getY() + 0.3f * r.getHeight()) };
}

// The same for a black key, measured on its own shorter rectangle: s is 57.5 high at 1000 x 320,
// so the pixel lies about 11 below its top.
juce::Point<int> blackKeyProbe (const KeyboardRig& rig, int keyCode)
{
    const auto r = VirtualKeyboard::getKeyRectangle (KeyboardRig::rowKey (keyCode), rig.rowOf (keyCode));
    return { juce::roundToInt (r.getCentreX()), juce::roundToInt (r.getY() + 0.2f * r.getHeight()) };
}

// Pixels of the text colour where a white key's C label goes: its upper left, clear of the
// black keys and of the key's own letter.
int labelPixels (const juce::Image& image, const KeyboardRig& rig, int keyCode, juce::Colour textColour)
{
    const auto r = VirtualKeyboard::getKeyRectangle (KeyboardRig::rowKey (keyCode), rig.rowOf (keyCode));
    // At 1000 x 320 this scans x from 157 to 197 on z, while the black key s begins at about 207.
    // It suits keys without a black neighbour on their left, such as C and F; on other white keys
    // that neighbour would cover part of the scanned area.
    const auto right = juce::roundToInt (r.getX() + 0.65f * r.getWidth() - 2.0f);
    const auto bottom = juce::roundToInt (r.getY() + juce::jmin (17.0f, 0.4f * r.getHeight()));
    int count = 0;
    // Starting two pixels inside the key keeps its edge out of the count.
    for (int y = juce::roundToInt (r.getY()) + 2; y < bottom; ++y)
        for (int x = juce::roundToInt (r.getX()) + 2; x < right; ++x)
            if (test::coloursNear (image.getPixelAt (x, y), textColour, 12))
                ++count;
    return count;
}

TEST (VirtualKeyboardLook, TextsTooltipsAndNames)
{
    VirtualKeyboard keyboard (accent);
    auto& w = keyboard.getWidgets();

    EXPECT_EQ (w.title.getText(), "VIRTUAL KEY");
    EXPECT_EQ (w.title.getMinimumHorizontalScale(), 0.56f);
    EXPECT_EQ (w.help.getText(),
               "Mouse and computer-keyboard playing is for testing this synth; no MIDI notes are sent to other apps.\n"
               "In the standalone app, the piano button opens the expression keyboard, showing each played note's "
               "position, bend, slide and pressure.");
    EXPECT_EQ (w.help.findColour (juce::Label::textColourId), getSynthPalette().secondaryText);
    EXPECT_EQ (w.hold.getButtonText(), "HOLD");
    EXPECT_EQ (w.hold.getTooltip(),
               "Hold - latches whatever's currently down so it keeps sounding (and feeding the arpeggiator) after you "
               "let go; playing a fresh chord releases the previous one.");
    EXPECT_EQ (w.fullscreen.getName(), "Keyboard fullscreen");
    EXPECT_EQ (w.bendLabel.getText(), "BEND");
    EXPECT_EQ (w.wheelLabel.getText(), "WHL");
    EXPECT_EQ (w.expressionLabel.getText(), "EXP");

    for (auto* row : { &w.upper, &w.lower })
    {
        // The text is a single character of three UTF-8 bytes. It goes through CharPointer_UTF8
        // because juce::String takes a plain char pointer as ASCII.
        EXPECT_EQ (row->lastNote.getText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")));
        EXPECT_EQ (row->lastNote.getTooltip(), "Last MIDI note played on this virtual-keyboard row");
        for (auto* label : { &row->lastNote, &w.help })
        {
            // Both flags start true, so the check passes only if the label has cleared both.
            // Clicks on these labels then reach the component behind them.
            bool self = true, children = true;
            label->getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self || children);
        }
        EXPECT_EQ (row->octaveUp.getButtonText(), "+");
        EXPECT_EQ (row->velocityDown.getButtonText(), "-");
    }
    EXPECT_EQ (w.upper.octaveValue.getText(), "5");
    EXPECT_EQ (w.lower.octaveValue.getText(), "4");
    EXPECT_EQ (w.upper.velocityValue.getText(), "96");

    // The last-note label of the played row shows the note.
    KeyboardRig rig;
    // q is the first key of the upper row, whose octave is 5 here: 12 * (5 + 1) = 72. The lower
    // row's label must stay untouched.
    rig.keyDown ('q');
    EXPECT_EQ (rig.keyboard.getWidgets().upper.lastNote.getText(), "72");
    EXPECT_EQ (rig.keyboard.getWidgets().lower.lastNote.getText(), juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")));
}

TEST (VirtualKeyboardLook, GreyAtConstructionAccentWhenSwitchedOn)
{
    VirtualKeyboard keyboard (accent);
    auto& w = keyboard.getWidgets();
    const auto& greys = getGreyPalette();
    const auto dark = makeShadeSet (accent).dark;

    // One check for both states. The strip background and the fullscreen button's accent are
    // compared with fixed colours, since neither changes with the power switch.
    const auto check = [&] (juce::Colour colour, juce::Colour text, juce::Colour track, bool powerShownOn)
    {
        for (auto* button : { &w.hold, &w.upper.octaveUp, &w.lower.velocityDown })
            EXPECT_EQ (button->accentColour, colour);
        for (auto* label : { &w.title, &w.upper.octaveValue, &w.lower.lastNote, &w.wheelLabel })
            EXPECT_EQ (label->findColour (juce::Label::textColourId), text);
        for (auto* strip : { &w.bend, &w.wheel, &w.expression })
        {
            EXPECT_EQ (strip->findColour (juce::Slider::thumbColourId), colour);
            EXPECT_EQ (strip->findColour (juce::Slider::trackColourId), track);
            EXPECT_EQ (strip->findColour (juce::Slider::backgroundColourId), juce::Colour (0xff243238));
        }
        EXPECT_EQ (w.power.isShownOn(), powerShownOn);
        EXPECT_EQ (w.fullscreen.accentColour, accent);
    };

    check (greys[1], greys[1], greys[2], false);

    bool reported = false;
    keyboard.onEnabledChanged = [&] (bool on) { reported = on; };
    // Calling onClick directly runs the button's handler at once, without a mouse event.
    w.power.onClick();
    EXPECT_TRUE (reported);
    check (accent, getSynthPalette().primaryText, dark, true);

    w.power.onClick();
    EXPECT_FALSE (reported);
    check (greys[1], greys[1], greys[2], false);
}

TEST (VirtualKeyboardLook, KeysPaintUpAndDownInBothStates)
{
    KeyboardRig rig;
    auto& keyboard = rig.keyboard;
    const auto& greys = getGreyPalette();
    const auto shades = makeShadeSet (accent);

    // The order matters. HOLD is on before the first press, and x stays down while c is released
    // and s is pressed, so s joins the chord and c stays latched. With no key down, s would start
    // a fresh chord and end c.
    keyboard.setHoldEnabled (true);
    rig.press (0, 'x');      // held
    rig.press (1, 'c');
    rig.release (1, 'c');    // latched
    rig.press (2, 's');      // black, held

    auto image = test::paintComponentImage (keyboard);
    // Captures the image variable by reference, so after the repaint below the same lambda reads
    // the new picture.
    const auto at = [&image] (juce::Point<int> p) { return image.getPixelAt (p.x, p.y); };
    EXPECT_TRUE (test::coloursNear (at (whiteKeyProbe (rig, 'z')), juce::Colour (0xffdfe3e7)));
    EXPECT_TRUE (test::coloursNear (at (whiteKeyProbe (rig, 'x')), shades.dark));
    EXPECT_TRUE (test::coloursNear (at (whiteKeyProbe (rig, 'c')), shades.dark)) << "latched keys stay lit";
    EXPECT_TRUE (test::coloursNear (at (blackKeyProbe (rig, 'd')), juce::Colour (0xff111419)));
    EXPECT_TRUE (test::coloursNear (at (blackKeyProbe (rig, 's')), accent));

    // C labels only where the note is a multiple of 12.
    const juce::Colour labelText (0xff20242a);
    EXPECT_GT (labelPixels (image, rig, 'z', labelText), 10) << "C4";
    EXPECT_GT (labelPixels (image, rig, ',', labelText), 10) << "C5";
    EXPECT_GT (labelPixels (image, rig, 'q', labelText), 10) << "C5";
    // v plays 65, an F. Like the C keys it has no black key on its left, so the scanned area is
    // clear and a count of 0 means that no label was drawn.
    EXPECT_EQ (labelPixels (image, rig, 'v', labelText), 0);

    keyboard.setPlayingEnabled (false);
    image = test::paintComponentImage (keyboard);
    EXPECT_TRUE (test::coloursNear (at (whiteKeyProbe (rig, 'x')), greys[0])) << "off releases everything";
    EXPECT_TRUE (test::coloursNear (at (blackKeyProbe (rig, 's')), juce::Colour (0xff111419)));
    EXPECT_GT (labelPixels (image, rig, 'z', greys[3]), 10);
}

TEST (VirtualKeyboardLook, NoCLabelWhenItsFontWouldBeSmallerThanSix)
{
    // Fullscreen leaves 18 pixels above and below the keys: 60 - 36 = 24, less the gap of 8
    // between the rows, makes two rows of 8.
    KeyboardRig rig (1000, 60);
    rig.keyboard.setFullscreen (true);   // rows 8 high: font 0.25 x (6 - 4) = 0.5
    const auto image = test::paintComponentImage (rig.keyboard);
    EXPECT_EQ (labelPixels (image, rig, 'z', juce::Colour (0xff20242a)), 0);
}

TEST (VirtualKeyboardLook, FullscreenButtonDrawsFourCornerBracketsOnItsFace)
{
    VirtualKeyboard::FullscreenButton button (accent);
    button.setSize (32, 32);
    const auto face = getSynthPalette().buttonFace;

    for (const bool active : { false, true })
    {
        button.active = active;
        const auto image = test::paintButtonImage (button);
        // o = 8, right = bottom = 24: the corners of the brackets.
        for (const auto corner : { juce::Point<int> (8, 8), { 23, 8 }, { 8, 23 }, { 23, 23 } })
            EXPECT_TRUE (test::pixelNear (image, corner.x, corner.y, face, 40));
        EXPECT_FALSE (test::coloursNear (image.getPixelAt (16, 16), face, 40)) << "the middle shows the face";
    }

    button.active = false;
    const auto idle = test::paintButtonImage (button).getPixelAt (16, 16);
    button.active = true;
    const auto lit = test::paintButtonImage (button).getPixelAt (16, 16);
    EXPECT_GT (lit.getBrightness(), idle.getBrightness());
}

TEST (VirtualKeyboardLook, BendStripFillsFromItsCentreToTheThumb)
{
    KeyboardRig rig;
    auto& bend = rig.keyboard.getWidgets().bend;
    // Set without notification: the strip moves but sends no pitch bend.
    bend.setValue (0.5, juce::dontSendNotification);

    const auto image = test::paintComponentImage (bend);
    const auto x = bend.getWidth() / 2;
    const auto centre = (int) bend.getPositionOfValue (0.0);
    const auto thumb = (int) bend.getPositionOfValue (0.5);

    EXPECT_TRUE (test::pixelNear (image, x, (centre + thumb) / 2, makeShadeSet (accent).dark, 3)) << "fill";
    // A point below the centre must still show the bare track. A strip that filled from its bottom
    // end would be coloured there.
    EXPECT_TRUE (test::pixelNear (image, x, centre + 20, juce::Colour (0xff243238), 3)) << "track below the centre";
    EXPECT_TRUE (test::pixelNear (image, x, thumb, accent, 3)) << "thumb";
}

//==============================================================================
// Snapshots as the editor shows the keyboard: its typeface and look-and-feel, a common page size.
struct SnapshotRig : KeyboardRig
{
    SnapshotRig (int width, int height) : KeyboardRig (width, height)
    {
        installEditorTypeface();
        keyboard.setLookAndFeel (&lookAndFeel);
    }

    // lookAndFeel is a member of this derived struct and is destroyed before the keyboard in the
    // base, so the keyboard has to let go of it first. The default look-and-feel is shared by the
    // whole process; resetting its typeface keeps it from reaching tests that run later.
    ~SnapshotRig()
    {
        keyboard.setLookAndFeel (nullptr);
        juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr);
    }

    RoundedTextBoxLookAndFeel lookAndFeel;
};

// The octave buttons, a third of a short column, draw their "+" as tall as the velocity
// buttons do, in the editor's typeface (at half their own height it was some 4 pixels).
TEST (VirtualKeyboardLook, OctaveAndVelocitySymbolsAreOneLegibleSize)
{
    SnapshotRig rig (1000, 320);
    auto& row = rig.keyboard.getWidgets().upper;
    // Rows of the symbol's dark ink down the middle of the face (its stroke crosses there).
    const auto inkHeight = [] (juce::Button& button)
    {
        const auto image = test::paintComponentImage (button);
        const auto centre = image.getWidth() / 2;
        int rows = 0;
        for (int y = 2; y < image.getHeight() - 2; ++y)
            for (int x = centre - 2; x <= centre + 2; ++x)
                if (image.getPixelAt (x, y).getBrightness() < 0.3f)
                {
                    ++rows;
                    // One dark pixel among the five middle columns is enough, and the break counts
                    // each row once.
                    break;
                }
        return rows;
    };

    // The size comparison means something only while the octave button is the shorter one; at 1000
    // x 320 it is 18 high.
    ASSERT_LT (row.octaveUp.getHeight(), row.velocityUp.getHeight());
    EXPECT_GE (inkHeight (row.octaveUp), 7);
    EXPECT_NEAR (inkHeight (row.octaveUp), inkHeight (row.velocityUp), 1);
}

TEST (VirtualKeyboardSnapshots, MatchTheReferenceImages)
{
    {
        // Each rig lives in its own block, so its typeface and look-and-feel are gone before the
        // next one installs them.
        SnapshotRig rig (1000, 320);
        rig.keyboard.setPlayingEnabled (false);
        EXPECT_TRUE (test::matchesReference (snapshot (rig.keyboard), "ui/keyboard/reference/keyboard-off"));
    }
    {
        SnapshotRig rig (1000, 320);
        rig.keyboard.setHoldEnabled (true);
        rig.press (0, 'z');
        rig.press (1, 'h');
        rig.press (2, 'e');
        // z and h are still down, so e is latched rather than ended and the picture shows held and
        // latched keys together.
        rig.release (2, 'e');
        rig.keyDown ('7');
        rig.keyboard.getWidgets().wheel.setValue (0.6, juce::dontSendNotification);
        EXPECT_TRUE (test::matchesReference (snapshot (rig.keyboard), "ui/keyboard/reference/keyboard-on-held-latched"));
    }
    {
        SnapshotRig rig (1280, 800);
        rig.keyboard.setFullscreen (true);
        rig.press (0, 'c');
        rig.press (1, 'y');
        rig.keyboard.getWidgets().bend.setValue (-0.4, juce::dontSendNotification);
        EXPECT_TRUE (test::matchesReference (snapshot (rig.keyboard), "ui/keyboard/reference/keyboard-fullscreen"));
    }
}

} // namespace
} // namespace zarvo
