/*
 * Grows wobbling rings outward from the centre of the scene and draws them over a filled disc.
 * Stepping ages the live rings, drops those that reach the outer radius and, about every quarter
 * second, adds one shaped by the current voices and bands. Drawing turns each ring into a closed
 * outline that is laid by the band and chain rasterisers or, failing that, stroked as a path. The
 * repaint bounds use the same scale and thickness helpers as the drawing, so the two must change
 * together.
 */
#include "ui/visualisation/AgateScene.h"

#include <cmath>

namespace zarvo
{
namespace
{
// In units of agateScale, where the stone's face has radius 0.92, so a ring is dropped before its
// mean radius reaches the face's edge.
constexpr float agateOuterRadius = 0.75f;

// Stays at 0 when no voice is drawable, which leaves a new ring at its minimum thickness of 0.004.
float maxSoundingLevel (const ScopeVoiceCopy& voices) noexcept
{
    auto level = 0.0f;
    for (const auto& voice : voices)
        if (isDrawableVoice (voice))
            level = juce::jmax (level, voice.level);
    return level;
}

} // namespace

void AgateScene::reset()
{
    ringCount = 0;
    extent.reset();
}

// Ages the rings first, then adds at most one. At 0.05 a second a ring lives 15 seconds, so births
// 0.25 s apart keep about 60 alive, under maxRings.
void AgateScene::step (const SceneContext& context, float dt, int)
{
    time += dt;
    int kept = 0;
    for (int i = 0; i < ringCount; ++i)
    {
        // Compacts in place: kept never passes i, so a survivor only moves towards the front and
        // the order stays oldest first.
        auto ring = rings[static_cast<size_t> (i)];
        ring.radius += 0.05f * dt;
        if (ring.radius >= agateOuterRadius)
            continue;
        rings[static_cast<size_t> (kept++)] = ring;
    }
    ringCount = kept;

    ringAccumulator += dt;
    if (ringAccumulator < 0.25f)
        return;
    // Zeroed, not reduced by 0.25, so a long step yields one ring and no backlog. With steps of
    // 0.1 s a ring is born every 0.3 s.
    ringAccumulator = 0.0f;

    if (ringCount == maxRings)
    {
        // The array is full here, so shifting all of it down one slot drops the oldest ring and
        // frees the last slot.
        std::copy (rings.begin() + 1, rings.end(), rings.begin());
        --ringCount;
    }

    auto weighted = 0.0f, total = 0.0f;
    for (int j = 0; j < SceneContext::numBands; ++j)
    {
        weighted += static_cast<float> (j) * finiteBandLevel (context, j);
        total += finiteBandLevel (context, j);
    }

    Ring ring;
    ring.radius = 0.0f;
    ring.thickness = maxSoundingLevel (context.voices) * 0.02f + 0.004f;
    // The level-weighted mean band index over 96: sound in band 48 alone gives 0.5. The test on
    // total avoids dividing by zero in silence.
    ring.colourPosition = total > 0.0f ? weighted / total / 96.0f : 0.2f;
    for (size_t m = 0; m < 5; ++m)
    {
        const auto fm = static_cast<float> (m);
        // Reads bands 8, 22, 36, 50 and 64, and weakens the higher harmonics: a level of 1 gives
        // 0.09 for the first and 0.018 for the fifth.
        ring.amplitude[m] = (finiteBandLevel (context, 8 + 14 * static_cast<int> (m)) * 0.07f + 0.02f) / (fm + 1.0f);
        // Fixed at birth from a slowly moving clock, so rings born one after the other have
        // similar shapes. The result stays within plus or minus pi.
        ring.phase[m] = std::sin ((0.1f * fm + 0.3f) * time) * juce::MathConstants<float>::pi;
    }
    rings[static_cast<size_t> (ringCount++)] = ring;
}

// The stone's face behind the rings.
void AgateScene::drawUnderlay (juce::Graphics& g, const SceneContext& context)
{
    const auto area = context.area;
    // The same value as agateScale. The 0.92 cancels in the ellipse, whose diameter is the area's
    // shorter side.
    const auto f = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f / 0.92f;
    g.setColour (darkenedChannels (context.accent, 0.3125f));
    g.fillEllipse (juce::Rectangle<float> (2.0f * 0.92f * f, 2.0f * 0.92f * f).withCentre (area.getCentre()));
}

namespace
{
constexpr int agateOutlinePoints = 120;
constexpr int agateHarmonics = 5;

// The angles every ring's outline passes through, with the sines and cosines of their
// multiples 2..6, worked out once: a ring's wobble is then sums of products, not 600 sines.
struct AgateAngles
{
    AgateAngles()
    {
        for (int j = 0; j < agateOutlinePoints; ++j)
        {
            // Steps of 3 degrees. The last point is at 357 degrees, so the first is not repeated
            // and the path fallback has to close the outline itself.
            const auto theta = juce::MathConstants<float>::twoPi * static_cast<float> (j) / static_cast<float> (agateOutlinePoints);
            cosTheta[static_cast<size_t> (j)] = std::cos (theta);
            sinTheta[static_cast<size_t> (j)] = std::sin (theta);
            for (int m = 0; m < agateHarmonics; ++m)
            {
                sinMultiple[static_cast<size_t> (j)][static_cast<size_t> (m)] = std::sin (static_cast<float> (m + 2) * theta);
                cosMultiple[static_cast<size_t> (j)][static_cast<size_t> (m)] = std::cos (static_cast<float> (m + 2) * theta);
            }
        }
    }

    std::array<float, agateOutlinePoints> cosTheta {}, sinTheta {};
    std::array<std::array<float, agateHarmonics>, agateOutlinePoints> sinMultiple {}, cosMultiple {};
};

const AgateAngles& agateAngles()
{
    static const AgateAngles angles;
    return angles;
}

// Pixels per unit of ring radius. An area 460 pixels on its shorter side gives 250, so a ring ends
// near 187 pixels before its wobble.
float agateScale (juce::Rectangle<float> area) noexcept
{
    return juce::jmin (area.getWidth(), area.getHeight()) * 0.5f / 0.92f;
}

float agateRingThickness (const AgateScene::Ring& ring, float f) noexcept
{
    // Never thinner than a pixel: at a scale of 250 the minimum thickness of 0.004 comes to
    // exactly 1.
    return juce::jmax (1.0f, f * ring.thickness);
}
} // namespace

void AgateScene::draw (SceneCanvas& g, const SceneContext& context)
{
    const auto area = context.area;
    const auto centre = area.getCentre();
    const auto f = agateScale (area);
    const auto& angles = agateAngles();

    for (int i = 0; i < ringCount; ++i)
    {
        const auto& ring = rings[static_cast<size_t> (i)];
        std::array<float, agateHarmonics> sinPhase {}, cosPhase {};
        for (size_t m = 0; m < agateHarmonics; ++m)
        {
            // The amplitude is folded into the phase terms once per ring, leaving two products per
            // harmonic at each point.
            sinPhase[m] = ring.amplitude[m] * std::sin (ring.phase[m]);
            cosPhase[m] = ring.amplitude[m] * std::cos (ring.phase[m]);
        }

        std::array<juce::Point<float>, agateOutlinePoints> points;
        for (size_t j = 0; j < points.size(); ++j)
        {
            // sin ((m + 2) theta + phase) = sin ((m + 2) theta) cos phase + cos ((m + 2) theta) sin phase
            auto wobble = 1.0f;
            for (size_t m = 0; m < agateHarmonics; ++m)
                wobble += angles.sinMultiple[j][m] * cosPhase[m] + angles.cosMultiple[j][m] * sinPhase[m];
            const auto r = ring.radius * wobble * f;
            points[j] = { centre.x + angles.cosTheta[j] * r, centre.y + angles.sinTheta[j] * r };
        }

        const auto colour = levelColour (context.accent, juce::jlimit (0.0f, 1.0f, ring.colourPosition * 0.65f + 0.35f));
        // Fades with growth, from the full alpha at the centre to 0.4 of it at the outer radius.
        const auto alpha = std::nearbyint (static_cast<float> (colour.getAlpha()) * (1.0f - 0.6f * ring.radius / agateOuterRadius));
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (juce::jlimit (0.0f, 255.0f, alpha))));
        const auto thickness = agateRingThickness (ring, f);

        // The ring's band is laid straight on the pixels; a ring too small or bent too
        // tightly for that (the newest, around the centre) is stroked as a path.
        if (band.setOutline (points.data(), agateOutlinePoints, thickness) && chains.fill (band, centre, g))
            continue;

        outline.clear();
        outline.startNewSubPath (points.front());
        for (size_t j = 1; j < points.size(); ++j)
            outline.lineTo (points[j]);
        outline.lineTo (points.front());
        outline.closeSubPath();
        g.strokePath (outline, juce::PathStrokeType (thickness));
    }
}

// The rings grow in every frame, each within a circle of its radius stretched by the most its
// wobble can add; the stone's face around them stays as it is.
juce::Rectangle<int> AgateScene::changedArea (const SceneContext& context, juce::Rectangle<int> repaintBand)
{
    const auto area = context.area;
    const auto f = agateScale (area);
    auto reach = 0.0f;
    for (int i = 0; i < ringCount; ++i)
    {
        const auto& ring = rings[static_cast<size_t> (i)];
        auto wobble = 1.0f;
        // A sine never exceeds 1, so the sum of the absolute amplitudes bounds the wobble at every
        // angle without walking the outline.
        for (const auto amplitude : ring.amplitude)
            wobble += std::abs (amplitude);
        const auto ringReach = std::abs (ring.radius) * wobble * f + strokeReach (agateRingThickness (ring, f));
        // A reach that is not finite is replaced by width plus height, which taken from the centre
        // covers the whole area.
        if (std::isfinite (ringReach))
            reach = juce::jmax (reach, ringReach);
        else
            reach = area.getWidth() + area.getHeight();
    }
    const auto drawn = ringCount > 0 ? juce::Rectangle<float> (2.0f * reach, 2.0f * reach).withCentre (area.getCentre())
                                            : juce::Rectangle<float>();
    return extent.repaint (drawn, false, area, repaintBand);
}

} // namespace zarvo
