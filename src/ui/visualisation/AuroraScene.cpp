/*
 * Paints five swaying curtains of light over a field of fixed stars. The step method turns the
 * sounding voices into one smoothed level per curtain and advances the clock; drawing combines
 * those levels and the clock with the context's band levels to shape and tint each curtain. The
 * changed area is bounded from the same formulas without tracing the outline, so a constant
 * altered in the outline must be altered there too, or parts of a curtain fall outside the
 * reported rectangle.
 */
#include "ui/visualisation/AuroraScene.h"

#include <cmath>

namespace zarvo
{

void AuroraScene::step (const SceneContext& context, float dt, int)
{
    time += dt;

    // Starts at zero, so a curtain with no voice this step fades out.
    std::array<float, 5> target {};
    for (const auto& voice : context.voices)
    {
        if (! isDrawableVoice (voice))
            continue;
        // Each curtain spans 14 notes from note 24, and the clamp sends lower notes to curtain 0
        // and higher ones to 4. Note 60 gives 36 / 14 = 2.57, so curtain 2.
        const auto k = static_cast<size_t> (juce::jlimit (0, 4, static_cast<int> ((voice.noteNumber - 24.0f) / 14.0f)));
        // The strongest voice wins rather than the sum, so a chord within one curtain does not
        // pile up. Full pressure of 1 gives 1.2 times the voice's level, so targets can exceed 1.
        target[k] = juce::jmax (target[k], (voice.pressure * 0.6f + 0.6f) * voice.level);
    }

    for (size_t k = 0; k < target.size(); ++k)
    {
        auto& level = curtainLevels[k];
        // Rises five times faster than it falls. The cap on the step below stops a long frame
        // overshooting: when rising, any dt from 0.25 s lands exactly on the target.
        const auto rate = target[k] > level ? 4.0f : 0.8f;
        level += (target[k] - level) * juce::jmin (rate * dt, 1.0f);
    }
}

// The stars do not move.
void AuroraScene::drawUnderlay (juce::Graphics& g, const SceneContext& context)
{
    const auto accent = context.accent;
    const auto u = context.uiScale;
    const auto area = context.area;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // Built afresh with the same argument on every call, which is what keeps the stars in place.
    SceneStarSequence stars (7);
    for (int i = 0; i < 90; ++i)
    {
        // Three draws per star, in this order; adding or dropping one would move every later star.
        const auto g1 = stars.nextFloat(), g2 = stars.nextFloat(), g3 = stars.nextFloat();
        g.setColour (withFractionAlpha (accent, g1 * 0.2f + 0.08f));
        g.fillEllipse (x + g3 * w, y + g2 * h * 0.7f, 1.5f * u, 1.5f * u);
    }
}

namespace
{
constexpr int curtainPoints = 121;
using CurtainLine = std::array<juce::Point<float>, curtainPoints>;

float curtainBrightness (const AuroraScene& c, int k) noexcept
{
    // A silent curtain keeps 0.18, so it stays faintly visible.
    return c.curtainLevels[static_cast<size_t> (k)] * 0.82f + 0.18f;
}

// Curtain k's upper edge and its foot, left to right.
void curtainOutline (const AuroraScene& c, const SceneContext& context, int k, CurtainLine& tops, CurtainLine& bases) noexcept
{
    const auto area = context.area;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto time = c.time;
    const auto fk = static_cast<float> (k);
    const auto lev = curtainBrightness (c, k);
    // Integer division gives starts of 0, 19, 38, 57 and 76. The offset added below reaches 19 at
    // the right edge, so the last curtain ends on band 95.
    const auto firstBand = 96 * k / 5;
    for (int i = 0; i < curtainPoints; ++i)
    {
        const auto e = static_cast<float> (i) / 120.0f;
        const auto b = finiteBandLevel (context, juce::jmin (firstBand + static_cast<int> (e * 96.0f / 5.0f), 95));
        // The two sines together span ±1.5, times 0.05 of the height.
        const auto base = y + h * ((std::sin ((0.7f * fk + 2.2f) * e * juce::MathConstants<float>::twoPi + (0.07f * fk + 0.25f) * time)
                                    + std::sin (9.0f * e + 0.6f * time + fk) * 0.5f) * 0.05f
                                   + 0.08f * fk + 0.45f);
        const auto top = base - (b * 0.35f + 0.12f) * h * (0.6f * lev + 0.6f);
        const auto px = x + w * e;
        tops[static_cast<size_t> (i)] = { px, top };
        bases[static_cast<size_t> (i)] = { px, base };
    }
}

float curtainEdgeThickness (float uiScale) noexcept
{
    return 1.6f * uiScale;
}
} // namespace

void AuroraScene::draw (SceneCanvas& g, const SceneContext& context)
{
    const auto accent = context.accent;
    const auto area = context.area;
    const auto y = area.getY(), h = area.getHeight();

    CurtainLine tops, bases;
    // Back to front: the lowest curtain is painted first and curtain 0 ends up on top.
    for (int k = 4; k >= 0; --k)
    {
        const auto fk = static_cast<float> (k);
        const auto lev = curtainBrightness (*this, k);
        curtainOutline (*this, context, k, tops, bases);

        // Both paths are members reused for each curtain, so the previous outline has to go first.
        ribbon.clear();
        edge.clear();
        ribbon.startNewSubPath (tops[0]);
        edge.startNewSubPath (tops[0]);
        for (size_t i = 1; i < curtainPoints; ++i)
        {
            ribbon.lineTo (tops[i]);
            edge.lineTo (tops[i]);
        }
        // The feet are walked right to left so the ribbon closes without crossing itself. The
        // index is a signed int, as an unsigned one would never fail the test against zero.
        for (auto i = curtainPoints - 1; i >= 0; --i)
            ribbon.lineTo (bases[static_cast<size_t> (i)]);
        ribbon.closeSubPath();

        // Hue is cyclic: an accent hue of 0.05 gives -0.07 for curtain 4, which wraps to 0.93.
        auto hue = accent.getHue() - 0.03f * fk;
        if (hue < 0.0f)
            hue += 1.0f;
        const auto curtain = lightenedChannels (juce::Colour::fromHSV (hue, accent.getSaturation(), accent.getBrightness(), accent.getFloatAlpha()),
                                              0.8333333f);
        g.setGradientFill (curtain.withAlpha (static_cast<juce::uint8> (0)), { 0.0f, y + 0.1f * h },
                           withFractionAlpha (curtain, 0.55f * lev), { 0.0f, y + (0.08f * fk + 0.5f) * h }, false);
        g.fillPath (ribbon);
        g.setColour (withFractionAlpha (lightenedChannels (curtain, 0.6666667f), 0.6f * lev));
        g.strokePath (edge, juce::PathStrokeType (curtainEdgeThickness (context.uiScale)));
    }
}

// The curtains cover the sky's middle band across its whole width; above and below it the
// stars stay as they are. Each curtain's foot sways at most 0.075 of the height about its
// line, and its top stands above the foot by its tallest (or shortest) band's height.
juce::Rectangle<int> AuroraScene::changedArea (const SceneContext& context, juce::Rectangle<int> band)
{
    const auto area = context.area;
    const auto y = area.getY(), h = area.getHeight();
    // Starts inverted so that the curtains' own extremes replace both values.
    auto highest = area.getBottom(), lowest = area.getY();
    for (int k = 0; k < 5; ++k)
    {
        const auto firstBand = 96 * k / 5;
        auto quietest = finiteBandLevel (context, firstBand), loudest = quietest;
        // Must cover the same bands the outline reads for this curtain.
        for (int b = firstBand + 1; b <= juce::jmin (firstBand + 19, 95); ++b)
        {
            quietest = juce::jmin (quietest, finiteBandLevel (context, b));
            loudest = juce::jmax (loudest, finiteBandLevel (context, b));
        }
        const auto line = y + h * (0.08f * static_cast<float> (k) + 0.45f);
        const auto stretch = h * (0.6f * curtainBrightness (*this, k) + 0.6f);
        const auto footHighest = line - 0.075f * h, footLowest = line + 0.075f * h;
        highest = juce::jmin (highest, footHighest, footHighest - (loudest * 0.35f + 0.12f) * stretch);
        // The quietest band matters because a level below about -0.34 would put the top beneath
        // the foot.
        lowest = juce::jmax (lowest, footLowest, footLowest - (quietest * 0.35f + 0.12f) * stretch);
    }
    // Widens the rectangle for the edge stroke, which spills outside its path; the thickness comes
    // from the helper draw uses.
    const auto reach = strokeReach (curtainEdgeThickness (context.uiScale));
    juce::Rectangle<float> drawn;
    if (highest <= lowest)
        drawn = { area.getX() - reach, highest - reach, area.getWidth() + 2.0f * reach, lowest - highest + 2.0f * reach };
    return extent.repaint (drawn, false, area, band);
}

} // namespace zarvo
