/*
 * Keeps a ring of spectrum columns in a small image, one pixel per band and time slot, and draws
 * it as a scrolling picture. step turns elapsed time into columns written at the ring's write
 * position, and draw unrolls the ring in two pieces, oldest first. A count of columns that differ
 * from silence lets step report when scrolling would change nothing.
 */
#include "ui/visualisation/FrequencyHistoryScene.h"

#include "ui/look/Fonts.h"
#include "ui/visualisation/SceneColours.h"
#include "ui/visualisation/SpectrumAnalysis.h"

namespace zarvo
{
namespace
{
constexpr float secondsPerColumn = 1.0f / 24.0f;
constexpr int numBands = SceneContext::numBands;
const auto silentColour = sceneBackgroundColour;
} // namespace

// Dropping the image is enough: the next step sees it null and restarts the ring, the clock and
// the lit counts.
void FrequencyHistoryScene::reset()
{
    image = {};
    pictureChanged = true;
}

void FrequencyHistoryScene::step (const SceneContext& context, float dt, int)
{
    if (image.isNull())
    {
        image = juce::Image (juce::Image::RGB, historyColumns, numBands, true);
        column = 0;
        timeAccumulator = 0.0f;
        // Black, not the silent colour: every column differs from silence until rewritten.
        columnsLit.fill (true);
        litCount = historyColumns;
    }

    const auto accent = context.accent;
    const auto dark = darkenedChannels (accent, 0.41666666f);
    const auto bright = lightenedChannels (accent, 0.45454544f);
    // Taken before writing, so that the step which overwrites the last lit column still counts as
    // a change.
    const auto litBefore = litCount;
    auto wrote = false;

    // The remainder carries over to the next step. A dt of 0.1 s writes two columns from the same
    // band levels and leaves about 0.017 s.
    timeAccumulator += dt;
    while (timeAccumulator >= secondsPerColumn)
    {
        timeAccumulator -= secondsPerColumn;
        wrote = true;

        auto lit = false;
        juce::Image::BitmapData pixels (image, column, 0, 1, numBands, juce::Image::BitmapData::writeOnly);
        for (int j = 0; j < numBands; ++j)
        {
            const auto b = juce::jlimit (0.0f, 1.0f, context.bandLevels[static_cast<size_t> (j)]);
            // The three ranges meet at their ends, so the colour has no jumps. A level of 0.6 lies
            // (0.6 - 0.45) / 0.35, about 43%, of the way from dark to accent.
            const auto colour = b < 0.45f  ? silentColour.interpolatedWith (dark, b / 0.45f)
                                : b < 0.8f ? dark.interpolatedWith (accent, (b - 0.45f) / 0.35f)
                                           : accent.interpolatedWith (bright, (b - 0.8f) / 0.2f);
            lit = lit || colour != silentColour;
            // Image rows run downwards, so band 0 goes into the bottom row.
            pixels.setPixelColour (0, numBands - 1 - j, colour);
        }

        auto& wasLit = columnsLit[static_cast<size_t> (column)];
        // Adds 1 when a silent column turns lit, takes 1 off for the reverse, and otherwise leaves
        // the count alone.
        litCount += (lit ? 1 : 0) - (wasLit ? 1 : 0);
        wasLit = lit;
        column = (column + 1) % historyColumns;
    }

    // Scrolling an image of nothing but silence shows the same picture.
    pictureChanged = wrote && (litBefore > 0 || litCount > 0);
}

void FrequencyHistoryScene::draw (SceneCanvas& g, const SceneContext& context)
{
    if (image.isNull())
        return;

    const auto area = context.area;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    SceneCanvas::ScopedSaveState state (g);
    g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
    // With 480 pixels and column at 60, each column is 2 wide: columns 60 to 239 fill the first
    // 360 pixels and 0 to 59 the last 120.
    const auto columnWidth = w / static_cast<float> (historyColumns);

    // Oldest columns (column..239) from the left, newest (0..column - 1) at the right edge.
    g.drawImage (image, static_cast<int> (x), static_cast<int> (y), static_cast<int> (static_cast<float> (historyColumns - column) * columnWidth),
                 static_cast<int> (h), column, 0, historyColumns - column, numBands);
    // At column 0 the first draw has already covered the whole image, and this piece would have no
    // width.
    if (column > 0)
        g.drawImage (image, static_cast<int> (x + static_cast<float> (historyColumns - column) * columnWidth), static_cast<int> (y),
                     static_cast<int> (static_cast<float> (column) * columnWidth), static_cast<int> (h), 0, 0, column, numBands);
}

void FrequencyHistoryScene::drawOverlay (juce::Graphics& g, const SceneContext& context)
{
    const auto u = context.uiScale;
    const auto area = context.area;
    const auto x = area.getX(), y = area.getY(), h = area.getHeight();
    g.setColour (context.accent.withAlpha (static_cast<juce::uint8> (0x66)));
    g.setFont (makeFont (11.0f * u));
    // Each label is a box 14 units high centred on its frequency's height, measured up from the
    // bottom edge.
    for (const auto hz : { 100, 1000, 10000 })
        g.drawText (frequencyLabel (hz),
                    juce::Rectangle<float> (x + 4.0f, y + h - spectrumPosition (static_cast<float> (hz)) * h - 7.0f * u, 40.0f, 14.0f * u),
                    juce::Justification::centredLeft, true);
}

} // namespace zarvo
