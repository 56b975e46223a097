// The expression keys overlay's drawing and the piano icon of its toggle button.

#include "ui/keyboard/PerformanceKeysOverlay.h"

#include "ui/keyboard/PerformanceKeysOverlayValues.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"
#include "ui/look/PixelAwareGraphics.h"

#include <algorithm>

namespace zarvo
{
namespace
{
using overlayvalues::finiteOrZero;
using overlayvalues::unitValue;

// Draws the overlay from the latest voice snapshot, the pointer notes and the current range, and
// draws the icon of the button that toggles it. Painting changes no state, so input and snapshot
// updates show up through the repaint they request. Positions come from the overlay's geometry
// methods rather than being worked out again here. Later layers cover earlier ones: background,
// strips, header, white keys, black keys, then the dots that mark bend, slide and pressure.
const juce::Colour background { 0xff090b0f };
const juce::Colour barBackground { 0xff1d2329 };
const juce::Colour whiteKey { 0xffd9d9d9 };
const juce::Colour blackKey { 0xff1f1f22 };
const juce::Colour dotLine { 0xb3999999 };

juce::Font makeBoldFont (float height)
{
    return makeFont (height, juce::Font::bold);
}

juce::Colour scaledAlpha (juce::Colour colour, float factor)
{
    // The cast selects JUCE's byte overload of withAlpha; a float argument would mean 0 to 1
    // instead. An opaque colour at factor 0.85 gets alpha 217.
    return colour.withAlpha (static_cast<juce::uint8> (juce::jmin (255, juce::roundToInt (colour.getAlpha() * factor))));
}

juce::String octaveName (int note)
{
    // Note 60 is C4 in this numbering, and the lowest base, 24, is C1.
    return "C" + juce::String (note / 12 - 1);
}

// Square top, rounded bottom corners.
juce::Path keyOutline (juce::Rectangle<float> key)
{
    const auto x = key.getX(), y = key.getY(), w = key.getWidth(), h = key.getHeight();
    const auto r = juce::jmin (0.15f * w, 5.0f);
    // Held to half of each side so that the corners of a very small key can't overlap.
    const auto rx = juce::jmin (w / 2.0f, r);
    const auto ry = juce::jmin (h / 2.0f, r);
    juce::Path path;
    path.startNewSubPath (x, y);
    path.lineTo (x + w, y);
    path.lineTo (x + w, y + h - ry);
    // Control points at 0.45 of the radius from the corner make the curve close to a quarter
    // circle.
    path.cubicTo (x + w, y + h - 0.45f * ry, x + w - 0.45f * rx, y + h, x + w - rx, y + h);
    path.lineTo (x + rx, y + h);
    path.cubicTo (x + 0.45f * rx, y + h, x, y + h - 0.45f * ry, x, y + h - ry);
    path.closeSubPath();
    return path;
}
} // namespace

void PerformanceKeysOverlay::paint (juce::Graphics& g)
{
    // Covers the whole component, as its opaque flag demands.
    g.fillAll (background);
    paintStrips (g);
    paintHeader (g);
    paintKeys (g);
}

void PerformanceKeysOverlay::paintStrips (juce::Graphics& g) const
{
    static const char* const labels[numStrips] { "BEND", "WHL", "EXP", "PRS", "SLD", "LFO", "SWL" };
    // In the order of the Strip enum, which labels must follow too. The bend entry is a constant,
    // so that bar leaves the centre only while it is dragged.
    const float shownBySnapshot[numStrips] { 0.5f, snapshot.wheel, snapshot.expression, snapshot.pressure,
                                             snapshot.slide, snapshot.lfo, snapshot.swell };
    PixelAwareGraphics pg (g, *this);
    const auto cw = stripColumnWidth();
    const auto band = labelBandHeight();
    pg.setFont (makeBoldFont (juce::jlimit (10.0f, 13.0f, 0.42f * cw)));

    for (int i = 0; i < numStrips; ++i)
    {
        const auto index = static_cast<std::size_t> (i);
        pg.setColour (scaledAlpha (accentColour, 0.85f));
        pg.drawFittedText (labels[i],
                           { juce::roundToInt (6.0f + (float) i * cw), 6, juce::roundToInt (cw), juce::roundToInt (band + 2.0f) },
                           juce::Justification::centred, 1, 0.8f);

        const auto bar = stripArea (i);
        pg.setColour (barBackground);
        pg.fillRoundedRectangle (bar, 3.0f);

        // The dragged strip shows its own value and follows the pointer at once; the others show
        // what the snapshot reports. With activeStrip at -1 the snapshot list is used throughout.
        const auto value = unitValue (i == activeStrip ? stripValues[index] : shownBySnapshot[index]);
        const auto level = bar.getBottom() - bar.getHeight() * value;
        pg.setColour (accentColour);
        if (i == bendStrip)
        {
            const auto centre = bar.getCentreY();
            // Grows up or down from the centre. The extra 1.5 pixels keep a line visible at rest,
            // when level and centre coincide.
            g.fillRect (juce::Rectangle<float> (bar.getX(), juce::jmin (level, centre), bar.getWidth(),
                                                std::abs (level - centre) + 1.5f));
        }
        else
        {
            pg.fillRoundedRectangle (bar.withTop (level), 3.0f);
        }
    }
}

void PerformanceKeysOverlay::paintHeader (juce::Graphics& g) const
{
    PixelAwareGraphics pg (g, *this);
    pg.setColour (accentColour);
    pg.setFont (makeBoldFont (16.0f));
    // lastNote is negative until a first note has been played or seen, and a placeholder is drawn
    // until then. Afterwards the plain MIDI number appears, not a note name.
    pg.drawTextWithEllipsis (lastNote < 0 ? juce::String (juce::CharPointer_UTF8 ("\xe2\x80\x94")) : juce::String (lastNote),
                             noteBoxArea(), juce::Justification::centred);

    const auto cells = rangeButtonAreas();
    const auto dimmed = scaledAlpha (accentColour, 0.7f);
    // The arrows are enabled under the same conditions in which pressRangeColumn would move the
    // base, so a dimmed arrow is one whose press does nothing.
    paintArrow (g, cells.up, true, ! fullRange && baseNote < highestBaseNote);
    paintArrow (g, cells.down, false, ! fullRange && baseNote > lowestBaseNote);

    const auto labelFont = makeBoldFont (juce::jlimit (12.0f, 16.0f, 0.5f * cells.octaveLabel.getHeight()));
    pg.setFont (labelFont);
    // In full range the label is faded but still names the stored base, which is the octave that
    // returns when full range is switched off.
    pg.setColour (fullRange ? accentColour.withAlpha (static_cast<juce::uint8> (0x59)) : dimmed);
    pg.drawTextWithEllipsis (octaveName (baseNote), cells.octaveLabel, juce::Justification::centred);

    const auto cell = cells.fullRange;
    const juce::Rectangle<float> outline (cell.getX() + 2.0f, cell.getY() + 0.18f * cell.getHeight(),
                                          juce::jmax (cell.getWidth() - 4.0f, 0.0f),
                                          juce::jmax (0.64f * cell.getHeight(), 0.0f));
    pg.setColour (fullRange ? accentColour : accentColour.withAlpha (static_cast<juce::uint8> (0x99)));
    pg.drawRoundedRectangle (outline, 3.0f, 1.0f);
    pg.drawTextWithEllipsis ("88", outline, juce::Justification::centred);
}

void PerformanceKeysOverlay::paintArrow (juce::Graphics& g, juce::Rectangle<float> cell, bool up, bool enabled) const
{
    const auto size = 0.28f * juce::jmin (cell.getWidth(), cell.getHeight());
    // The sign flips the triangle, as y grows downwards: for up, the flat side lies half a size
    // below the centre and the tip 0.6 of a size above it.
    const auto d = up ? -size : size;
    const auto centre = cell.getCentre();
    juce::Path triangle;
    triangle.addTriangle (centre.x - size, centre.y - d / 2.0f, centre.x + size, centre.y - d / 2.0f,
                          centre.x, centre.y + 0.6f * d);
    PixelAwareGraphics pg (g, *this);
    pg.setColour (enabled ? accentColour : scaledAlpha (accentColour, 0.7f).withAlpha (static_cast<juce::uint8> (0x4c)));
    pg.fillPath (triangle);
}

void PerformanceKeysOverlay::paintDot (juce::Graphics& g, int note, juce::Point<float> centre, float pressure) const
{
    const auto key = keyBounds (note);
    g.setColour (dotLine);
    // Runs from the top of the note's own key to the dot, so it leans when the pitch is bent.
    // Drawn first, so that the dot covers its end.
    g.drawLine (juce::Line<float> (key.getCentreX(), key.getY() + 2.0f, centre.x, centre.y), 1.0f);

    // Expects pressure in 0 to 1, as the callers pass it. The radius goes from 0.18 to 0.5 key
    // widths, so at full pressure the dot is as wide as a white key; at half pressure on keys 24
    // wide it is 8.16.
    const auto radius = whiteKeyWidth() * (0.18f + 0.32f * pressure);
    g.setColour (juce::Colour::fromFloatRGBA (0.65f + 0.35f * pressure, 0.12f, 0.15f, 1.0f));
    g.fillEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre));
}

void PerformanceKeysOverlay::paintKeys (juce::Graphics& g) const
{
    std::array<float, 128> highlights {};
    for (const auto& voice : snapshot.voices)
        if (overlayvalues::sounds (voice))
        {
            // Indexed by MIDI note, so roundedNote has to stay within 0 to 127. Voices on the same
            // note share an entry and the strongest wins. The floor of 0.35 keeps quiet voices
            // visible, while 0 is left to mean that nothing sounds.
            auto& entry = highlights[static_cast<std::size_t> (overlayvalues::roundedNote (voice.noteNumber))];
            entry = juce::jmax (entry, juce::jmax (finiteOrZero (voice.velocityGain), 0.35f));
        }

    PixelAwareGraphics pg (g, *this);
    const auto ww = whiteKeyWidth();
    const auto labelHeight = juce::jlimit (7.0f, 13.0f, 0.4f * ww);
    // Darkens the accent's colour channels for contrast on the light keys and leaves its alpha
    // alone.
    const auto labelColour = juce::Colour (static_cast<juce::uint8> (accentColour.getRed() * 0.45454544f),
                                           static_cast<juce::uint8> (accentColour.getGreen() * 0.45454544f),
                                           static_cast<juce::uint8> (accentColour.getBlue() * 0.45454544f),
                                           accentColour.getAlpha());
    pg.setFont (makeBoldFont (labelHeight));

    // White keys are drawn in full before any black one, because the black keys overlap them.
    for (const auto blackPass : { false, true })
        for (int note = getFirstNote(); note <= getLastNote(); ++note)
        {
            if (isBlackNote (note) != blackPass)
                continue;

            const auto key = keyBounds (note);
            const auto outline = keyOutline (key);
            pg.setColour (blackPass ? blackKey : whiteKey);
            pg.fillPath (outline);

            const auto highlight = highlights[static_cast<std::size_t> (note)];
            if (highlight > 0.0f)
            {
                // A gain above 1 would wrap around in the byte cast, so it is held at 255. The
                // floor of 0.35 gives 89.
                const auto alpha = highlight >= 1.0f ? 255 : juce::roundToInt (highlight * 255.0f);
                pg.setColour (juce::Colour (0xff73ccff).withAlpha (static_cast<juce::uint8> (alpha)));
                pg.fillPath (outline);
            }

            // Each C is a white note, so the labels belong to the first pass. They are drawn after
            // the highlight and stay readable on a lit key.
            if (! blackPass && note % 12 == 0)
            {
                pg.setColour (labelColour);
                pg.drawText (octaveName (note),
                             { key.getX(), key.getBottom() - labelHeight - 4.0f, key.getWidth(), labelHeight + 4.0f },
                             juce::Justification::centred, false);
            }
        }

    // The pressure of a pointer's note is the highest among the voices sounding it.
    for (const auto& [source, pointer] : pointerNotes)
    {
        float pressure = 0.0f;
        for (const auto& voice : snapshot.voices)
            if (overlayvalues::sounds (voice) && overlayvalues::roundedNote (voice.noteNumber) == pointer.note)
                pressure = juce::jmax (pressure, unitValue (voice.pressure));
        // Drawn at the pointer rather than at the voice's pitch. If no voice sounds the note,
        // pressure stays 0 and the dot has its smallest size.
        paintDot (g, pointer.note, { pointer.currentX, pointer.currentY }, pressure);
    }

    const auto keys = keysArea();
    for (const auto& voice : snapshot.voices)
    {
        // A non-finite bend has no position; xForPitch would place it on the first note.
        if (! overlayvalues::sounds (voice) || ! std::isfinite (voice.pitchBend))
            continue;

        const auto note = overlayvalues::roundedNote (voice.noteNumber);
        const auto onPointer = std::any_of (pointerNotes.begin(), pointerNotes.end(),
                                            [note] (const auto& entry) { return entry.second.note == note; });
        // A note held by a pointer already has its dot from the loop above. Notes outside the
        // range are skipped, since xForPitch would pin them to an end key they don't belong to.
        if (onPointer || note < getFirstNote() || note > getLastNote())
            continue;

        const auto keyHeight = keyBounds (note).getHeight();
        // The bend is in semitones and adds to the note number: note 60 bent by 2 is drawn at the
        // centre of 62.
        const auto x = juce::jlimit (keys.getX(), keys.getRight(), xForPitch (voice.noteNumber + voice.pitchBend));
        // Slide 0 sits at 90 % of the key's height from the top and slide 1 at 5 %, with 0.5 at
        // 47.5 %. Using the note's own key height keeps the dot of a black note on its shorter
        // key.
        const auto y = keys.getY() + 0.9f * keyHeight - 0.85f * keyHeight * unitValue (voice.slide);
        paintDot (g, note, { x, y }, unitValue (voice.pressure));
    }
}

//==============================================================================
KeysToggleButton::KeysToggleButton (juce::Colour accent) : juce::Button ("Performance keyboard"), accentColour (accent)
{
    setTooltip ("Show / hide expression keyboard: each played note's position, bend, slide and pressure");
    setWantsKeyboardFocus (false);
}

void KeysToggleButton::paintButton (juce::Graphics& g, bool isHighlighted, bool isDown)
{
    PixelAwareGraphics pg (g, *this);
    pg.fillButtonFace (getLocalBounds().toFloat(), accentColour, getToggleState(), isHighlighted, isDown);

    const auto& palette = getSynthPalette();
    g.setColour (getToggleState() ? palette.buttonFace : palette.controlBackground);

    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());
    // The inset is a fifth of the width on all four sides, so a button 30 by 30 gets an 18 by 18
    // icon at 6, 6. A button much wider than high would give a negative height, which is held at
    // 0.
    const auto o = 0.2f * width;
    const auto iw = juce::jmax (0.6f * width, 0.0f);
    const auto ih = juce::jmax (height - 0.4f * width, 0.0f);
    const auto t = juce::jmax (0.09f * iw, 1.0f);

    g.drawRect (juce::Rectangle<float> (o, o, iw, ih), t);
    // Three dividers at the quarter points make four white keys. Each divider runs through the
    // lower half, and the upper half above it is filled with a wider bar as the black key.
    for (int k = 1; k <= 3; ++k)
    {
        const auto x = o + iw * (float) k / 4.0f;
        g.drawLine (x, o + ih / 2.0f, x, o + ih, 0.8f * t);
        g.fillRect (juce::Rectangle<float> (x - 0.06f * iw, o, 0.12f * iw, ih / 2.0f));
    }
}

} // namespace zarvo
