/*
 * Styles, lays out, colours and paints the on-screen keyboard. The constructors give labels and
 * buttons their fixed texts and fonts. resized() then runs one of two layouts, which place the
 * child components and store keyboardArea; paint() splits that area into two rows and draws the
 * keys, so a layout has to come before keys can appear. Held and latched keys, playingEnabled and
 * accentColour decide the colours, and applyEnabledColours() passes the enabled state on to the
 * children, which hold their own copies.
 */
#include "ui/keyboard/VirtualKeyboard.h"

#include "ui/keyboard/KeyCharacters.h"

#include "ui/look/DrawingIdioms.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"
#include "ui/look/PixelAwareGraphics.h"

namespace zarvo
{

namespace
{
const juce::Colour whiteKeyColour { 0xffdfe3e7 };
const juce::Colour blackKeyColour { 0xff111419 };
const juce::Colour whiteKeyTextColour { 0xff20242a };
const juce::Colour blackKeyTextColour { 0xffd7d9de };
const juce::Colour stripBackgroundColour { 0xff243238 };
constexpr float keyCorner = 4.0f;
// The panel's own inset (8) and the normal layout's margin inside it (10).
constexpr int fullscreenKeysInset = 18;
constexpr float stepButtonFontHeight = 18.0f;

const char* const lastNoteTooltip = "Last MIDI note played on this virtual-keyboard row";
const char* const holdTooltip = "Hold - latches whatever's currently down so it keeps sounding (and feeding the "
                                "arpeggiator) after you let go; playing a fresh chord releases the previous one.";
const char* const helpText = "Mouse and computer-keyboard playing is for testing this synth; no MIDI notes are sent "
                             "to other apps.\nIn the standalone app, the piano button opens the expression keyboard, "
                             "showing each played note's position, bend, slide and pressure.";

void styleLabel (juce::Label& label, const juce::String& text, float height, int style,
                 juce::Justification justification)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (makeFont (height, style));
    label.setJustificationType (justification);
}

juce::String keyCaption (int keyCode)
{
    // The key code is used directly as a character, so a table entry has to carry a character code
    // for its caption to be right.
    return juce::String::charToString (toUpperKeyCharacter ((juce::juce_wchar) keyCode));
}

void paintKeyFace (PixelAwareGraphics& g, juce::Rectangle<float> key, juce::Colour fill, juce::Colour outline)
{
    g.setColour (fill);
    g.fillRoundedRectangle (key, keyCorner);
    g.setColour (outline);
    g.drawRoundedRectangle (key, keyCorner, 1.0f);
}

// The key's character in upper case, centred in the part of the key below the fraction of
// its height; the area is rounded to whole pixels.
void drawKeyCaption (PixelAwareGraphics& g, int keyCode, juce::Rectangle<float> key, float topFraction,
                     juce::Colour colour, const juce::Font& font)
{
    const auto top = key.getY() + topFraction * key.getHeight();
    const juce::Rectangle<int> area (juce::roundToInt (key.getX()), juce::roundToInt (top),
                                     juce::roundToInt (key.getWidth()), juce::roundToInt (key.getBottom() - top));
    g.setColour (colour);
    g.setFont (font);
    g.drawTextWithEllipsis (keyCaption (keyCode), area.toFloat(), juce::Justification::centred);
}
} // namespace

//==============================================================================
VirtualKeyboard::RowControls::RowControls (juce::Colour accent)
    : octaveUp ("+", accent),
      octaveDown ("-", accent),
      velocityUp ("+", accent),
      velocityDown ("-", accent)
{
    styleLabel (octaveValue, {}, 13.0f, juce::Font::bold, juce::Justification::centred);
    styleLabel (velocityValue, {}, 13.0f, juce::Font::bold, juce::Justification::centred);
    // CharPointer_UTF8 is needed because the bytes are not ASCII, which is what a String built
    // from a plain char pointer expects.
    styleLabel (lastNote, juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")), 12.0f, juce::Font::bold,
                juce::Justification::centred);
    lastNote.setTooltip (lastNoteTooltip);
    lastNote.setInterceptsMouseClicks (false, false);

    // The symbols keep one legible size: at half a button's height (the buttons' own rule) the
    // octave buttons, a third of a short column, drew them a few pixels tall.
    for (auto* button : { &octaveUp, &octaveDown, &velocityUp, &velocityDown })
        button->fontHeight = stepButtonFontHeight;
}

VirtualKeyboard::Widgets::Widgets (juce::Colour accent)
    : power (accent),
      hold ("HOLD", accent),
      fullscreen (accent),
      upper (accent),
      lower (accent)
{
    power.showsOn = false;
    hold.setTooltip (holdTooltip);

    styleLabel (title, "VIRTUAL KEY", 13.0f, juce::Font::bold, juce::Justification::centredLeft);
    // In a narrow header the text is squeezed to as little as 56 percent of its width before it is
    // cut short.
    title.setMinimumHorizontalScale (0.56f);

    styleLabel (help, helpText, 11.5f, juce::Font::plain, juce::Justification::centredLeft);
    help.setColour (juce::Label::textColourId, getSynthPalette().secondaryText);
    help.setInterceptsMouseClicks (false, false);

    styleLabel (bendLabel, "BEND", 11.0f, juce::Font::bold, juce::Justification::centred);
    styleLabel (wheelLabel, "WHL", 11.0f, juce::Font::bold, juce::Justification::centred);
    styleLabel (expressionLabel, "EXP", 11.0f, juce::Font::bold, juce::Justification::centred);
}

void VirtualKeyboard::configureStrip (juce::Slider& slider, double minimum, double maximum, double start)
{
    slider.setSliderStyle (juce::Slider::LinearVertical);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The range must be set before the value, since setValue() limits the value to the current
    // range. Values snap to steps of 0.001.
    slider.setRange (minimum, maximum, 0.001);
    slider.setValue (start, juce::dontSendNotification);
    slider.setColour (juce::Slider::thumbColourId, accentColour);
    slider.setColour (juce::Slider::trackColourId, makeShadeSet (accentColour).dark);
    slider.setColour (juce::Slider::backgroundColourId, stripBackgroundColour);
}

// Copies the colours for the current playingEnabled state into the children, so it has to run
// after that flag changes. The power and fullscreen buttons are not touched and keep their own
// colours while the rest turns grey.
void VirtualKeyboard::applyEnabledColours()
{
    const auto& greys = getGreyPalette();
    const auto colour = playingEnabled ? accentColour : greys[1];
    const auto text = playingEnabled ? getSynthPalette().primaryText : greys[1];
    auto& w = *widgets;

    for (auto* button : { &w.hold, &w.upper.octaveUp, &w.upper.octaveDown, &w.upper.velocityUp,
                          &w.upper.velocityDown, &w.lower.octaveUp, &w.lower.octaveDown, &w.lower.velocityUp,
                          &w.lower.velocityDown })
    {
        button->accentColour = colour;
        button->repaint();
    }

    for (auto* label : { &w.upper.octaveValue, &w.upper.velocityValue, &w.lower.octaveValue, &w.lower.velocityValue,
                         &w.upper.lastNote, &w.lower.lastNote, &w.bendLabel, &w.wheelLabel, &w.expressionLabel,
                         &w.title })
        label->setColour (juce::Label::textColourId, text);

    // CenteredWheelLookAndFeel draws from this field and ignores the slider's thumb and track
    // colours, so it has to be kept in step with them.
    wheelLookAndFeel.colour = colour;
    for (auto* strip : { &w.bend, &w.wheel, &w.expression })
    {
        strip->setColour (juce::Slider::thumbColourId, colour);
        strip->setColour (juce::Slider::trackColourId, playingEnabled ? makeShadeSet (accentColour).dark : greys[2]);
        strip->repaint();
    }

    repaint();
}

//==============================================================================
void VirtualKeyboard::resized()
{
    if (fullscreen)
        layoutFullscreen();
    else
        layoutNormal();
}

// Covers the children that only the normal layout places. The three strips with their labels and
// the fullscreen button are placed by both layouts and so stay out of the list.
void VirtualKeyboard::showNormalModeWidgets (bool shouldShow)
{
    auto& w = *widgets;
    // The element type is spelled out because the pointers have different types, from which a
    // braced list can't deduce a common one.
    for (auto* child : std::initializer_list<juce::Component*> {
             &w.power, &w.hold, &w.title, &w.help,
             &w.upper.octaveUp, &w.upper.octaveValue, &w.upper.octaveDown, &w.upper.lastNote,
             &w.upper.velocityUp, &w.upper.velocityValue, &w.upper.velocityDown,
             &w.lower.octaveUp, &w.lower.octaveValue, &w.lower.octaveDown, &w.lower.lastNote,
             &w.lower.velocityUp, &w.lower.velocityValue, &w.lower.velocityDown })
        child->setVisible (shouldShow);
}

// Hands out the height in order of priority: help text, header, then body, so a low keyboard loses
// its keys first. At 800 by 300 pixels the help text takes 44 of the 272 usable pixels, the header
// 32 and the body 180, with two gaps of 8.
void VirtualKeyboard::layoutNormal()
{
    auto& w = *widgets;
    showNormalModeWidgets (true);

    constexpr int left = 18, top = 14;
    const auto innerWidth = juce::jmax (getWidth() - 36, 0);
    const auto available = juce::jmax (getHeight() - 28, 0);

    const auto helpHeight = juce::jmin (available, 44);
    w.help.setBounds (left, top + available - helpHeight, innerWidth, helpHeight);
    const auto rest = available - helpHeight;

    // Header: the fullscreen button at the right end, then from the left power, HOLD and the
    // title over what remains. Every width is "up to": a narrow keyboard squeezes the later ones.
    const auto headerHeight = juce::jmin (rest, 32);
    auto remaining = innerWidth;
    // Returns at most what is left, so the order of the calls is the order of priority. With
    // innerWidth = 100 the fullscreen and power buttons get 30 each and two gaps 6 each, HOLD gets
    // the last 28 of its 60, and the title gets nothing.
    const auto take = [&remaining] (int wanted)
    {
        const auto width = juce::jmin (remaining, wanted);
        remaining -= width;
        return width;
    };

    const auto fullscreenWidth = take (30);
    w.fullscreen.setBounds (left + innerWidth - fullscreenWidth, top, fullscreenWidth, headerHeight);
    // Only the reduction of the remaining width matters here: it keeps the title 6 pixels away
    // from the fullscreen button.
    take (6);

    auto x = left;
    const auto powerWidth = take (30);
    w.power.setBounds (x, top, powerWidth, headerHeight);
    x += powerWidth + take (6);
    const auto holdWidth = take (60);
    w.hold.setBounds (x, top + 3, holdWidth, juce::jmax (headerHeight - 6, 0));
    x += holdWidth + take (8);
    w.title.setBounds (x, top, take (remaining), headerHeight);

    // Body: strips, keys, and the row controls at the right end, 8 pixels off the keys.
    const auto bodyTop = headerHeight + 22;
    const auto bodyHeight = juce::jmax (rest - headerHeight - 16, 0);
    // The body divides the full width anew, and the keys take what the others leave: of 764
    // pixels, 126 + 10 + 84 + 8 are given away and 536 remain.
    remaining = innerWidth;

    const auto stripsWidth = take (126);
    layoutStrips (left, bodyTop, stripsWidth, bodyHeight);
    const auto keysLeft = left + stripsWidth + take (10);
    const auto controlsWidth = take (84);
    take (8);
    keyboardArea = { keysLeft, bodyTop, remaining, bodyHeight };

    // The controls follow the key rows.
    const auto controlRows = getRowAreas ({ left + innerWidth - controlsWidth, bodyTop, controlsWidth, bodyHeight });
    layoutRowControls (controlRows.upper, w.upper);
    layoutRowControls (controlRows.lower, w.lower);
}

void VirtualKeyboard::layoutFullscreen()
{
    auto& w = *widgets;
    showNormalModeWidgets (false);

    const auto width = getWidth(), height = getHeight();
    // A tenth of the width, but at least 156 pixels and no more than there are: 1920 gives 192,
    // 1000 gives 156 and 100 gives 100.
    const auto columnWidth = juce::jmin (width, juce::jmax (156, width / 10));
    const auto stripsHeight = juce::jmax (height - 16, 0);
    // Room for the fullscreen button, which spans y = 12 to 44; on a tall enough window the strips
    // start below it at 8 + 44 = 52.
    const auto labelSpace = juce::jmin (stripsHeight, 44);

    layoutStrips (8, 8 + labelSpace, juce::jmax (columnWidth - 16, 0), stripsHeight - labelSpace);
    // The keys stay inside the panel, as far from its top, right and bottom edges as in the
    // normal layout.
    keyboardArea = { columnWidth, fullscreenKeysInset, juce::jmax (width - columnWidth - fullscreenKeysInset, 0),
                     juce::jmax (height - 2 * fullscreenKeysInset, 0) };
    w.fullscreen.setBounds (columnWidth / 2 - 16, 12, 32, 32);
    // The argument false raises the button without giving it the keyboard focus.
    w.fullscreen.toFront (false);
}

void VirtualKeyboard::layoutStrips (int x, int y, int w, int h)
{
    auto& widgetSet = *widgets;
    // Three equal columns, with the rounding remainder in the last: w = 176 gives 58, 58 and 60.
    // Each strip is 4 pixels narrower than its column and starts 2 pixels in.
    const auto firstWidth = w / 3;
    const auto secondWidth = juce::jmin (w - firstWidth, w / 3);
    const auto labelHeight = juce::jmin (juce::jmax (h, 0), 16);

    const auto place = [&] (juce::Label& label, juce::Slider& slider, int columnX, int width)
    {
        width = juce::jmax (width, 0);
        label.setBounds (columnX + 2, y, width, labelHeight);
        slider.setBounds (columnX + 2, y + labelHeight, width, h - labelHeight);
    };

    place (widgetSet.bendLabel, widgetSet.bend, x, firstWidth - 4);
    place (widgetSet.wheelLabel, widgetSet.wheel, x + firstWidth, secondWidth - 4);
    place (widgetSet.expressionLabel, widgetSet.expression, x + firstWidth + secondWidth,
           w - firstWidth - secondWidth - 4);
}

// Splits a row's controls into an octave column, with the last note above its buttons, and a
// velocity column. The octave column is served first: of a width of 60 it takes 42 and leaves 18,
// so the velocity buttons shrink before it does.
void VirtualKeyboard::layoutRowControls (juce::Rectangle<int> area, RowControls& controls)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto octaveColumn = juce::jmin (w, 42);
    const auto octaveWidth = juce::jmax (octaveColumn - 8, 0);
    const auto lastNoteHeight = juce::jmin (juce::jmax (h, 0), 18);

    controls.lastNote.setBounds (x + 4, y, octaveWidth, lastNoteHeight);
    // The octave stack is capped at 66 pixels, 22 for each cell, so that a tall row doesn't
    // stretch it. The velocity stack below uses the full height.
    layoutControlStack ({ x + 4, y + lastNoteHeight, octaveWidth, juce::jmin (h - lastNoteHeight, 66) },
                        controls.octaveUp, controls.octaveValue, controls.octaveDown);

    const auto velocityWidth = juce::jmax (juce::jmin (w - octaveColumn, 42) - 8, 0);
    layoutControlStack ({ x + 4 + octaveColumn, y, velocityWidth, h }, controls.velocityUp, controls.velocityValue,
                        controls.velocityDown);
}

void VirtualKeyboard::layoutControlStack (juce::Rectangle<int> area, juce::Component& top, juce::Component& middle,
                                          juce::Component& bottom)
{
    const auto h = area.getHeight();
    // Integer thirds can leave up to two pixels unused at the bottom: h = 86 gives three cells of
    // 28. place() then takes 2 off every side, which leaves components 24 high.
    const auto third = h / 3;
    const auto secondHeight = juce::jmin (h - third, third);
    const auto thirdHeight = juce::jmin (h - third - secondHeight, third);

    const auto place = [&area] (juce::Component& component, int cellY, int cellHeight)
    {
        component.setBounds (area.getX() + 2, cellY + 2, juce::jmax (area.getWidth() - 4, 0),
                             juce::jmax (cellHeight - 4, 0));
    };

    place (top, area.getY(), third);
    place (middle, area.getY() + third, secondHeight);
    place (bottom, area.getY() + third + secondHeight, thirdHeight);
}

//==============================================================================
void VirtualKeyboard::paint (juce::Graphics& g)
{
    // A window shown again paints first; the key poll paused while it was hidden.
    keyPoll.wake();
    // Full screen the keyboard covers the editor: the margin around its panel hides it too.
    if (fullscreen)
        g.fillAll (getSynthPalette().windowBackground);
    drawAccentPanel (g, getLocalBounds(), playingEnabled ? accentColour : getGreyPalette()[1]);

    // Too small a keyboard leaves no room for keys, and then the panel alone is drawn.
    if (keyboardArea.isEmpty())
        return;

    const auto rows = getRowAreas (keyboardArea);
    paintRow (g, upperRowKeys, rows.upper);
    paintRow (g, lowerRowKeys, rows.lower);
}

// Draws the row in two passes, first the white keys and then the black ones, because the black
// keys overlap the white. Held and latched keys look the same, and with playing disabled greys
// stand in for the accent shades.
void VirtualKeyboard::paintRow (juce::Graphics& graphics, const RowTable& table, juce::Rectangle<int> row) const
{
    PixelAwareGraphics g (graphics, *this);
    const auto& greys = getGreyPalette();
    const auto shades = makeShadeSet (accentColour);
    const auto on = playingEnabled;
    const auto isDown = [this] (int keyCode) { return heldKeys.count (keyCode) != 0 || latchedKeys.count (keyCode) != 0; };
    const auto captionFont = makeFont (13.0f, juce::Font::bold);

    for (const auto& key : table)
    {
        const auto r = getKeyRectangle (key, row);
        // A key without area draws nothing (an outline would still leave a hairline).
        if (key.black || r.isEmpty())
            continue;

        const auto down = isDown (key.keyCode);
        paintKeyFace (g, r, down ? (on ? shades.dark : greys[2]) : (on ? whiteKeyColour : greys[0]),
                      on ? shades.darker : greys[3]);

        const auto note = noteForKey (key.keyCode);
        // Only a C inside the MIDI range is labelled. The range test is needed beside the modulo,
        // since -12 % 12 is 0 as well. Note 60 gives 60 / 12 - 1 = 4, so "C4", and note 0 gives
        // "C-1".
        if (note >= 0 && note <= 127 && note % 12 == 0)
        {
            const auto labelWidth = juce::jmax (juce::jmax (0.65f * r.getWidth(), 0.0f) - 4.0f, 0.0f);
            // The smallest limit wins. A key 45 wide and 84 high has a labelWidth of 25.25, so the
            // width allows 15.15, the height 20 and the cap 13, which is used. A key 20 wide
            // allows only 5.4 and gets no label.
            const auto fontHeight = juce::jmin (0.6f * labelWidth, 0.25f * juce::jmax (r.getHeight() - 4.0f, 0.0f), 13.0f);
            if (fontHeight >= 6.0f)
            {
                g.setColour (on ? whiteKeyTextColour : greys[3]);
                g.setFont (makeFont (fontHeight, juce::Font::bold));
                g.drawTextWithEllipsis ("C" + juce::String (note / 12 - 1),
                                        { r.getX() + 2.0f, r.getY() + 2.0f, labelWidth, juce::jmax (fontHeight + 4.0f, 0.0f) },
                                        juce::Justification::centred);
            }
        }

        // The caption is centred at 77.5 percent of the key's height, which keeps it below the
        // black keys: they end at about 62 percent of the row.
        drawKeyCaption (g, key.keyCode, r, 0.55f, whiteKeyTextColour, captionFont);
    }

    const auto blackCaptionFont = makeFont (12.0f, juce::Font::bold);
    for (const auto& key : table)
    {
        const auto r = getKeyRectangle (key, row);
        if (! key.black || r.isEmpty())
            continue;

        const auto down = isDown (key.keyCode);
        // A black key that is up keeps its fill when playing is disabled; only its outline turns
        // grey.
        paintKeyFace (g, r, down ? (on ? accentColour : greys[2]) : blackKeyColour, on ? shades.dark : greys[3]);
        drawKeyCaption (g, key.keyCode, r, 0.45f, blackKeyTextColour, blackCaptionFont);
    }
}

//==============================================================================
VirtualKeyboard::FullscreenButton::FullscreenButton (juce::Colour accent)
    : juce::Button ("Keyboard fullscreen"),
      accentColour (accent)
{
}

// Draws four corner brackets over the button face. The inset is a quarter of the width on all four
// sides, even when height and width differ: a 30 by 32 button has o = 7.5, right = 22.5 and bottom
// = 24.5.
void VirtualKeyboard::FullscreenButton::paintButton (juce::Graphics& graphics, bool isHighlighted, bool isDown)
{
    PixelAwareGraphics g (graphics, *this);
    g.fillButtonFace (getLocalBounds().toFloat(), accentColour, active, isHighlighted, isDown);

    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto o = w / 4.0f;
    const auto side = juce::jmax (w - w / 2.0f, 0.0f);
    const auto right = o + side;
    const auto bottom = o + juce::jmax (h - w / 2.0f, 0.0f);
    // An arm is about a third of the side but at least 3 pixels, a floor that takes over on
    // buttons less than about 19 pixels wide.
    const auto arm = juce::jmax (0.32f * side, 3.0f);

    juce::Path brackets;
    brackets.addPath (makePolyline ({ { o + arm, o }, { o, o }, { o, o + arm } }));
    brackets.addPath (makePolyline ({ { right - arm, o }, { right, o }, { right, o + arm } }));
    brackets.addPath (makePolyline ({ { o, bottom - arm }, { o, bottom }, { o + arm, bottom } }));
    brackets.addPath (makePolyline ({ { right, bottom - arm }, { right, bottom }, { right - arm, bottom } }));

    g.setColour (getSynthPalette().buttonFace);
    g.strokePath (brackets, juce::PathStrokeType (2.0f));
}

// Draws a strip whose fill grows from the middle of the track towards the thumb, up or down,
// instead of from one end.
void VirtualKeyboard::CenteredWheelLookAndFeel::drawLinearSlider (juce::Graphics& graphics, int x, int y, int width,
                                                                  int height, float sliderPos, float, float,
                                                                  juce::Slider::SliderStyle, juce::Slider& slider)
{
    PixelAwareGraphics g (graphics, slider);
    // Despite its name this is the horizontal middle of the slider; the 6 pixel track begins 3
    // pixels to its left.
    const auto left = (float) x + (float) width / 2.0f;
    const auto trackTop = (float) y + 4.0f;
    const auto trackHeight = (float) height - 8.0f;

    g.setColour (stripBackgroundColour);
    g.fillRoundedRectangle ({ left - 3.0f, trackTop, 6.0f, trackHeight }, 3.0f);

    const auto centre = trackTop + trackHeight / 2.0f;
    g.setColour (makeShadeSet (colour).dark);
    // jmin() picks the upper end and the absolute distance is the length. With the centre at 50, a
    // thumb at 20 fills 20 to 50 and one at 70 fills 50 to 70.
    g.fillRoundedRectangle ({ left - 3.0f, juce::jmin (sliderPos, centre), 6.0f, std::abs (sliderPos - centre) }, 3.0f);

    g.setColour (colour);
    g.fillEllipse ({ left - 7.0f, sliderPos - 7.0f, 14.0f, 14.0f });
}

} // namespace zarvo
