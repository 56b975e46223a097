// Draws the product's own pictures: the square logo and the picture of the notices view.
// Run through scripts/draw_pictures, which writes them into assets/; both are original
// drawings made from the paths below and the editor's embedded typeface.

#include "ui/assets/EditorAssets.h"

#include <cmath>
#include <iostream>

namespace zarvo
{
namespace
{

constexpr int logoSide = 512;
// The notices layout uses fixed positions chosen for this size; a wider picture stretches the text
// column and the wave, but a taller one only adds empty space at the bottom.
constexpr int noticesWidth = 481, noticesHeight = 309;

const juce::Colour accent { 0xffff9a2f };
const juce::Colour accentLight { 0xffffb96f };
const juce::Colour accentDim { 0xff8a4b16 };
const juce::Colour tileTop { 0xff2a2e36 };
const juce::Colour tileBottom { 0xff111318 };
const juce::Colour captionGrey { 0xffa7abb2 };

// The angle is in radians, clockwise from twelve o'clock, the same convention addCentredArc uses,
// so angles for the ring and the arm can be compared directly.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angleFromTop)
{
    return centre.getPointOnCircumference (radius, angleFromTop);
}

// The mark: a "K" whose upper arm breaks out of a ring through a gap, drawn on a dark
// rounded tile. Everything scales with the tile, so the same drawing serves the 47-unit
// header button and the large notices picture.
void drawLogo (juce::Graphics& g, juce::Rectangle<float> area)
{
    // The shorter side sets the scale, and `at` turns fractions of the tile into drawing
    // coordinates: for the 132-unit tile at (26, 30), at (0.5, 0.5) gives (92, 96).
    const auto s = juce::jmin (area.getWidth(), area.getHeight());
    const auto tile = area.withSizeKeepingCentre (s, s);
    const auto at = [&] (float x, float y) { return tile.getPosition() + juce::Point<float> (x * s, y * s); };

    g.setGradientFill (juce::ColourGradient (tileTop, tile.getTopLeft(), tileBottom, tile.getBottomLeft(), false));
    g.fillRoundedRectangle (tile, 0.2f * s);
    g.setColour (accent.withAlpha (0.35f));
    // The inset of 0.006 exceeds half the line width (0.004), so the outline stays inside the
    // tile; the corner radius shrinks by the same inset, 0.2 to 0.194, to stay parallel to the
    // edge.
    g.drawRoundedRectangle (tile.reduced (0.006f * s), 0.194f * s, 0.008f * s);

    const auto centre = at (0.5f, 0.5f);
    const auto radius = 0.33f * s;
    const auto ringWidth = 0.065f * s;
    const juce::PathStrokeType ring (ringWidth, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // The ring leaves a gap between one and two o'clock for the rising arm.
    juce::Path arc;
    // The arc runs clockwise from 62 to 382 degrees, 320 in all. The added 360 matters: ending at
    // plain 22 would sweep backwards and draw just the gap. The rounded ends take about 6 degrees
    // each from the 40 left open.
    arc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f,
                       juce::degreesToRadians (62.0f), juce::degreesToRadians (360.0f + 22.0f), true);
    // The ring goes down before the letter, whose leg just touches it: the leg's round end reaches
    // about 0.304 s from the centre, the ring's inner edge lies at 0.2975 s.
    g.setColour (accent.darker (0.45f));
    g.strokePath (arc, ring);

    const auto stroke = 0.105f * s;
    const juce::PathStrokeType letter (stroke, juce::PathStrokeType::mitered, juce::PathStrokeType::rounded);
    const auto stemTop = at (0.385f, 0.31f), stemBottom = at (0.385f, 0.69f);
    const auto joint = at (0.41f, 0.535f);
    // 42 degrees is the middle of the gap (22 to 62), so a change to the arc's ends must move this
    // angle too. The end lies 0.40 s out, past the ring's outer edge at 0.3625 s.
    const auto armEnd = onCircle (centre, radius + 0.07f * s, juce::degreesToRadians (42.0f));
    // The leg starts on the arm's centre line, so moving the joint or the arm's end means
    // recomputing this point.
    const auto legStart = at (0.495f, 0.455f), legEnd = at (0.665f, 0.69f);

    juce::Path k;
    k.startNewSubPath (stemTop);
    k.lineTo (stemBottom);
    k.startNewSubPath (joint);
    k.lineTo (armEnd);
    k.startNewSubPath (legStart);
    k.lineTo (legEnd);

    g.setGradientFill (juce::ColourGradient (accentLight, at (0.3f, 0.2f), accent, at (0.7f, 0.8f), false));
    g.strokePath (k, letter);
}

juce::Font editorFont (float height)
{
    return juce::Font (getEditorTypeface()).withHeight (height);
}

// One period of a wave that turns from a sawtooth into a sine from left to right: the
// subtractive idea of a bright wave filtered down.
juce::Path makeMorphingWave (juce::Rectangle<float> area, int periods)
{
    juce::Path wave;
    const int steps = 600;

    for (int i = 0; i <= steps; ++i)
    {
        const auto t = (float) i / (float) steps;
        // The phase restarts at 0 for each of the `periods` cycles; with 5 cycles, each gets 120
        // of the 600 steps.
        const auto phase = std::fmod (t * (float) periods, 1.0f);
        const auto saw = 1.0f - 2.0f * phase;
        // The quarter-turn shift makes the sine start at its crest, where the sawtooth also starts
        // at +1, so the blend keeps the peaks aligned.
        const auto sine = std::sin (juce::MathConstants<float>::twoPi * phase + juce::MathConstants<float>::halfPi);
        // The blend is held at pure sawtooth up to about t = 0.115 and at pure sine from about t =
        // 0.885.
        const auto mix = juce::jlimit (0.0f, 1.0f, t * 1.3f - 0.15f);
        // Subtracted because y grows downwards: +1 lands on the area's top edge and -1 on its
        // bottom edge.
        const auto y = area.getCentreY() - 0.5f * area.getHeight() * (saw + mix * (sine - saw));
        const auto x = area.getX() + t * area.getWidth();

        // The first point must open the sub-path, since lineTo on an empty path would begin at the
        // origin.
        if (i == 0)
            wave.startNewSubPath (x, y);
        else
            wave.lineTo (x, y);
    }

    return wave;
}

// Paints from back to front. The contents sit at absolute positions, so bounds is expected to
// start at (0, 0).
void drawNoticesPicture (juce::Graphics& g, juce::Rectangle<float> bounds)
{
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff1d2026), bounds.getTopLeft(),
                                             tileBottom, bounds.getBottomRight(), false));
    g.fillRoundedRectangle (bounds, 14.0f);
    g.setColour (accent.withAlpha (0.25f));
    g.drawRoundedRectangle (bounds.reduced (1.0f), 13.0f, 1.5f);

    drawLogo (g, { 26.0f, 30.0f, 132.0f, 132.0f });

    const auto textX = 178.0f, textWidth = bounds.getRight() - textX - 20.0f;
    g.setColour (accentLight);
    g.setFont (editorFont (34.0f));
    g.drawText ("ZARVO KESTAN", juce::Rectangle<float> (textX, 48.0f, textWidth, 40.0f), juce::Justification::centredLeft);
    g.setColour (captionGrey);
    g.setFont (editorFont (15.0f));
    g.drawText ("by Zarvo Audio", juce::Rectangle<float> (textX + 2.0f, 88.0f, textWidth, 20.0f), juce::Justification::centredLeft);

    g.setColour (accentDim);
    g.fillRect (juce::Rectangle<float> (textX + 2.0f, 118.0f, textWidth - 2.0f, 1.5f));

    const char* lines[] = { "VST3 plug-in and standalone program", "Made with JUCE, set in Inter",
                            "Free software under the GNU GPL v3" };
    // The three rows start at 128, 150 and 172, so the last ends at 191, clear of the wave area at
    // 210.
    auto y = 128.0f;
    g.setFont (editorFont (14.0f));

    for (auto* line : lines)
    {
        g.setColour (accent);
        g.fillEllipse (textX + 3.0f, y + 7.0f, 5.0f, 5.0f);
        g.setColour (juce::Colours::white.withAlpha (0.88f));
        g.drawText (line, juce::Rectangle<float> (textX + 16.0f, y, textWidth - 16.0f, 19.0f), juce::Justification::centredLeft);
        y += 22.0f;
    }

    const auto waveArea = juce::Rectangle<float> (26.0f, 210.0f, bounds.getWidth() - 52.0f, 62.0f);
    const auto wave = makeMorphingWave (waveArea, 5);
    g.setColour (accent.withAlpha (0.18f));
    // The wide, faint stroke comes first and shows as a glow around the narrow one drawn over it.
    g.strokePath (wave, juce::PathStrokeType (7.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setGradientFill (juce::ColourGradient (accentLight, waveArea.getTopLeft(), accentDim.brighter (0.3f),
                                             waveArea.getTopRight(), false));
    g.strokePath (wave, juce::PathStrokeType (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    // FileOutputStream appends to an existing file, so the old picture has to go first or the new
    // PNG would follow its bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

} // namespace
} // namespace zarvo

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: ZarvoPicturePainter <output folder>\n";
        return 2;
    }

    // Declared before the images and fonts are used, so JUCE is set up first and shut down last.
    juce::ScopedJuceInitialiser_GUI juce;
    // A relative argument resolves against the working directory; an absolute path is taken as it
    // is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    // The image starts cleared, which leaves the corners outside the rounded tile transparent.
    juce::Image logo (juce::Image::ARGB, zarvo::logoSide, zarvo::logoSide, true);
    {
        // The block ends the graphics context, and with it any pending drawing, before the image
        // is encoded.
        juce::Graphics g (logo);
        zarvo::drawLogo (g, logo.getBounds().toFloat());
    }

    juce::Image notices (juce::Image::ARGB, zarvo::noticesWidth, zarvo::noticesHeight, true);
    {
        juce::Graphics g (notices);
        zarvo::drawNoticesPicture (g, notices.getBounds().toFloat());
    }

    // A failed logo skips the notices picture; if only the second write fails, the new logo stays
    // on disk. Either way the exit code is 1, against 2 for wrong usage.
    if (! zarvo::writePng (logo, folder.getChildFile ("Logo.png"))
        || ! zarvo::writePng (notices, folder.getChildFile ("NoticesPicture.png")))
    {
        std::cerr << "ZarvoPicturePainter: cannot write into " << folder.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
