/*
 * Turns the newest audio and the voices' pressure into one wave across the scene, trailed by
 * fading copies of its earlier shapes. Each step eases the level and pressure towards the loudest
 * and hardest-pressed voices, rebuilds the wave, and at intervals stores a copy in a ring of
 * echoes. Paths are kept in unit coordinates and only placed in the scene area by a transform,
 * which drawing and the repaint bounds share. An echo's age comes from the clock rather than from
 * counted steps, so it goes on fading even when a step returns early.
 */
#include "ui/visualisation/FilamentScene.h"

#include <cmath>

namespace zarvo
{
namespace
{

void fillFilamentPath (juce::Path& path, const std::array<float, FilamentScene::numPoints>& heights)
{
    path.clear();
    for (int i = 0; i < FilamentScene::numPoints; ++i)
    {
        const auto e = static_cast<float> (i) / static_cast<float> (FilamentScene::numPoints - 1);
        if (i == 0)
            path.startNewSubPath (e, heights[0]);
        else
            path.lineTo (e, heights[static_cast<size_t> (i)]);
    }
}

// Height 0 lands on the area's middle and positive heights go down: 0.4 in an area 500 high lies
// 200 below the centre.
juce::AffineTransform filamentTransform (juce::Rectangle<float> area) noexcept
{
    return juce::AffineTransform::scale (area.getWidth(), area.getHeight()).translated (area.getX(), area.getY() + area.getHeight() * 0.5f);
}
} // namespace

// The current wave, its phase and the eased levels carry on; only the echoes and the repaint
// record start afresh.
void FilamentScene::reset()
{
    for (auto& echo : echoes)
        echo.clear();
    echoTimes.fill (0.0);
    movingParts.reset();
}

void FilamentScene::step (const SceneContext& context, float dt, int)
{
    constexpr int span = 2 * numPoints;
    phase += 3.0f * dt;
    // Until 800 samples exist the phase still advances, but the wave and eased levels stay as they
    // were.
    if (context.historyCount < span)
        return;

    auto maxLevel = 0.0f, maxPressure = 0.0f;
    for (const auto& voice : context.voices)
    {
        if (! isDrawableVoice (voice))
            continue;
        maxLevel = juce::jmax (maxLevel, voice.level);
        maxPressure = juce::jmax (maxPressure, voice.pressure);
    }
    // The cap makes a long step land on the target instead of overshooting it; at dt = 1/60 a
    // tenth of the gap closes.
    const auto k = juce::jmin (6.0f * dt, 1.0f);
    level += (maxLevel - level) * k;
    pressure += (maxPressure - pressure) * k;

    std::array<float, numPoints> heights;
    const auto first = SceneContext::historySize - span;
    for (int i = 0; i < numPoints; ++i)
    {
        const auto e = static_cast<float> (i) / static_cast<float> (numPoints - 1);
        auto s = context.historyLeft[static_cast<size_t> (first + 2 * i)];
        if (! std::isfinite (s))
            s = 0.0f;
        // The sine swings by 0.04 to 0.16 as pressure goes from 0 to 1, and the clamp holds the
        // audio's share within 0.4 either way.
        heights[static_cast<size_t> (i)] = std::sin ((pressure * 40.0f + 24.0f) * e + phase) * (pressure * 0.12f + 0.04f)
                                           + juce::jlimit (-1.0f, 1.0f, 1.6f * s) * 0.4f;
    }
    fillFilamentPath (path, heights);

    const auto now = context.clock.highResolutionMs();
    // Adding numEchoes - 1 keeps the index from going negative: slot 0 looks back to slot 7.
    const auto previous = static_cast<size_t> ((echoIndex + numEchoes - 1) % numEchoes);
    // Eight slots at least 50 ms apart span the 400 ms fade, so the slot overwritten has already
    // faded out.
    if (now - echoTimes[previous] >= 50.0)
    {
        const auto index = static_cast<size_t> (echoIndex);
        fillFilamentPath (echoes[index].edit(), heights);
        echoTimes[index] = now;
        echoIndex = (echoIndex + 1) % numEchoes;
    }
}

float FilamentScene::echoAge (size_t i, double now) const noexcept
{
    if (echoTimes[i] <= 0.0 || echoes[i].isEmpty())
        return 1.0f;
    return static_cast<float> ((now - echoTimes[i]) / 400.0);
}

void FilamentScene::draw (SceneCanvas& g, const SceneContext& context)
{
    const auto u = context.uiScale;
    const auto accent = context.accent;
    const auto transform = filamentTransform (context.area);
    const auto now = context.clock.highResolutionMs();
    const auto echoColour = darkenedChannels (accent, 0.6666667f);
    for (size_t i = 0; i < echoes.size(); ++i)
    {
        const auto age = echoAge (i, now);
        if (age >= 1.0f)
            continue;
        g.setColour (withFractionAlpha (echoColour, (1.0f - age) * 0.25f));
        g.strokePath (echoes[i], juce::PathStrokeType (2.0f * u), transform, echoCoverage[i]);
    }

    if (path.isEmpty())
        return;
    const auto glow = level * 0.7f + 0.3f;
    const struct
    {
        juce::Colour colour;
        float alpha, thickness;
    } strokes[] = { { accent, 0.08f, 18.0f }, { accent, 0.25f, 6.0f }, { juce::Colour (0xfffff1c4), 0.9f, 1.6f } };
    // Widest and faintest first, so the thin bright core ends on top.
    for (const auto& stroke : strokes)
    {
        g.setColour (withFractionAlpha (stroke.colour, stroke.alpha * glow));
        g.strokePath (path, juce::PathStrokeType (stroke.thickness * u, juce::PathStrokeType::curved), transform);
    }
}

// The wave and the echoes still fading, where they were and are; whole rows of 32 lines.
juce::Rectangle<int> FilamentScene::changedArea (const SceneContext& context, juce::Rectangle<int> band)
{
    const auto transform = filamentTransform (context.area);
    juce::Rectangle<float> moving;
    // Half the widest stroke, 18 units; the echoes' strokes, 2 wide, need 1 below.
    if (! path.isEmpty())
        moving = path.getBoundsTransformed (transform).expanded (9.0f * context.uiScale);
    const auto now = context.clock.highResolutionMs();
    for (size_t i = 0; i < echoes.size(); ++i)
        if (echoAge (i, now) < 1.0f)
            moving = moving.getUnion (echoes[i].get().getBoundsTransformed (transform).expanded (context.uiScale));

    auto changed = movingParts.repaint (moving, MovingParts::stillOf (context), band);
    if (changed.isEmpty())
        return changed;
    // The echoes keep their strokes' coverage only while the frame's clip stays within the one
    // they were made in: whole rows of 32 lines keep that clip the same from frame to frame
    // while the wave's height stays about the same.
    const auto top = band.getY() + (changed.getY() - band.getY()) / 32 * 32;
    // Adding 31 rounds up: a change from 40 to 70 below the band's top becomes 32 to 96.
    const auto bottom = band.getY() + (changed.getBottom() - band.getY() + 31) / 32 * 32;
    return juce::Rectangle<int> (band.getX(), top, band.getWidth(), bottom - top).getIntersection (band);
}

} // namespace zarvo
