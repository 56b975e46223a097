/*
 * Small shared helpers for drawing the scenes: they keep non-finite voice and band values out of
 * the geometry, turn notes and levels into positions and colours, and work out how little of the
 * picture needs repainting. The colour ramp is one table built from the level gradient. The two
 * repaint trackers carry state from call to call: each compares the new frame with the one it
 * remembers, returns the area to repaint within the band, then remembers the new frame. They
 * therefore need one call per drawn frame, in order.
 */
#include "ui/visualisation/SceneSupport.h"

#include <limits>

namespace zarvo
{

bool isDrawableVoice (const ScopeVoiceValues& voice) noexcept
{
    // An infinite level would pass the threshold, so finiteness is tested as well; a NaN already
    // fails the comparison.
    return voice.level > ScopeVoiceValues::soundingThreshold && std::isfinite (voice.level)
           && std::isfinite (voice.noteNumber) && std::isfinite (voice.pitchBend) && std::isfinite (voice.slide)
           && std::isfinite (voice.pressure) && std::isfinite (voice.velocityGain);
}

float finiteBandLevel (const SceneContext& context, int band) noexcept
{
    const auto level = context.bandLevels[static_cast<size_t> (juce::jlimit (0, SceneContext::numBands - 1, band))];
    return std::isfinite (level) ? level : 0.0f;
}

juce::Colour withFractionAlpha (juce::Colour colour, float fraction) noexcept
{
    return colour.withAlpha (alphaByte (fraction));
}

float notePosition (float noteWithBend) noexcept
{
    // Each of 88 notes from 21 up gets an equal slot and sits at its middle: note 60 gives 39.5 /
    // 88, about 0.449. The limits hold the outermost notes off the edges, so 21 and 22 both land
    // on 0.02.
    return juce::jlimit (0.02f, 0.98f, (noteWithBend - 21.0f + 0.5f) / 88.0f);
}

float SceneStarSequence::nextFloat() noexcept
{
    // juce::Random's step and float, so a sequence matches a juce::Random with the same seed.
    seed = static_cast<juce::int64> (((static_cast<juce::uint64> (seed) * 0x5deece66dULL) + 11) & 0xffffffffffffULL);
    const auto value = static_cast<int> (seed >> 16);
    const auto result = static_cast<float> (static_cast<juce::uint32> (value))
                        / (static_cast<float> (std::numeric_limits<juce::uint32>::max()) + 1.0f);
    // The largest 32-bit values round up to 2^32 as floats and would divide to exactly 1, so the
    // result is held just below it.
    return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
}

juce::Colour levelColour (juce::Colour accent, float t) noexcept
{
    // The three ramps meet at 0.45 (dark) and 0.8 (accent), so the gradient has no jump; t = 0.625
    // lies halfway between those two.
    const auto dark = darkenedChannels (accent, 0.41666666f);
    if (t < 0.45f)
        return juce::Colour (0xff080604).interpolatedWith (dark, t / 0.45f);
    if (t < 0.8f)
        return dark.interpolatedWith (accent, (t - 0.45f) / 0.35f);
    return accent.interpolatedWith (lightenedChannels (accent, 0.45454544f), (t - 0.8f) / 0.2f);
}

void makeLevelColourRamp (juce::Colour accent, std::array<juce::uint32, 256>& ramp) noexcept
{
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = levelColour (accent, static_cast<float> (i) / 255.0f).getARGB();
}

bool makeFieldImage (juce::Image& image, int width, int height)
{
    // An existing image is kept whatever its size. True means a new one whose pixels are not
    // cleared, so the caller has to fill them all.
    if (! image.isNull())
        return false;
    image = juce::Image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    return true;
}

float sceneAspect (juce::Rectangle<float> area) noexcept
{
    return area.getWidth() / juce::jmax (area.getHeight(), 1.0f);
}

void drawStretched (SceneCanvas& g, const juce::Image& image, juce::Rectangle<float> area)
{
    SceneCanvas::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.drawImage (image, area);
}

juce::Rectangle<int> MovingExtent::repaint (juce::Rectangle<float> drawn, bool sinceLast, juce::Rectangle<float> area,
                                            juce::Rectangle<int> band) noexcept
{
    // Antialiased edges, the frame drawn at a reduced height and its filtered copy at full
    // size each reach a pixel or two beyond the shapes themselves.
    constexpr float spill = 4.0f;
    // An empty rectangle stays empty here; expanding it would give a small square to repaint.
    const auto now = drawn.isEmpty() ? juce::Rectangle<int>() : drawn.expanded (spill).getSmallestIntegerContainer();
    const auto same = known && sceneArea == area;
    // The previous extent is joined in so that shapes which moved away are erased, unless the
    // caller says `drawn` already covers the change since the last frame.
    const auto changed = ! same ? band : (sinceLast ? now : now.getUnion (lastDrawn));
    known = true;
    sceneArea = area;
    lastDrawn = now;
    return changed.getIntersection (band);
}

MovingParts::Still MovingParts::stillOf (const SceneContext& context) noexcept
{
    Still values {};
    values[0] = context.area.getX();
    values[1] = context.area.getY();
    values[2] = context.area.getWidth();
    values[3] = context.area.getHeight();
    values[4] = context.uiScale;
    values[5] = context.accent.getARGB();
    return values;
}

juce::Rectangle<int> MovingParts::repaint (juce::Rectangle<float> moving, const Still& stillNow, juce::Rectangle<int> band) noexcept
{
    auto changed = band;
    if (known && still == stillNow)
    {
        // Antialiased edges reach a pixel beyond a shape's bounds, and the reduced frame's
        // filter one more beyond that.
        changed = bounds.getUnion (moving).expanded (4.0f).getSmallestIntegerContainer().getIntersection (band);
    }
    // Stored only after the comparison and union above, which need the previous step's values.
    bounds = moving;
    still = stillNow;
    known = true;
    return changed;
}

} // namespace zarvo
