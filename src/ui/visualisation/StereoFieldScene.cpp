/*
 * Plots the newest stereo samples as a goniometer trace with older traces fading behind it. Each
 * step with enough history writes one path, in units of the field's radius, into a ring of four
 * slots and moves the ring on; draw strokes the slots from oldest to newest, scaled to the current
 * area. step also counts how often the path has repeated, which is what hasComeToRest goes by, so
 * it has to run first in a frame.
 */
#include "ui/visualisation/StereoFieldScene.h"

#include "ui/look/Fonts.h"
#include "ui/visualisation/SceneSupport.h"

namespace zarvo
{
namespace
{
constexpr int stereoSamples = 1024;
// The floor keeps silence from dividing by zero and quiet sound from filling the field: a peak of
// 0.01 is divided by 0.05 and reaches 0.2.
constexpr float minimumPeak = 0.05f;
constexpr float diagonal = 0.7071f;

float fieldRadius (juce::Rectangle<float> area) noexcept
{
    return juce::jmin (area.getWidth(), area.getHeight()) * 0.46f;
}
} // namespace

void StereoFieldScene::reset()
{
    for (auto& path : paths)
        path.clear();
    sameSteps = 0;
}

void StereoFieldScene::step (const SceneContext& context, float, int)
{
    auto& written = paths[static_cast<size_t> (pathIndex)];
    // Asked before the clear below, which would make the answer true every time.
    const auto wasEmpty = written.isEmpty();
    auto& path = written.edit();
    path.clear();
    if (context.historyCount < stereoSamples)
    {
        // The index stays: the picture changed only if this path had something in it.
        sameSteps = wasEmpty ? numPaths : 0;
        return;
    }

    const auto& left = context.historyLeft;
    const auto& right = context.historyRight;
    const auto first = static_cast<size_t> (SceneContext::historySize - stereoSamples);
    // One peak for both channels, so scaling keeps the balance between them.
    auto peak = minimumPeak;
    for (auto i = first; i < static_cast<size_t> (SceneContext::historySize); ++i)
        peak = juce::jmax (peak, std::abs (left[i]), std::abs (right[i]));

    path.preallocateSpace (3 * stereoSamples);
    for (auto i = first; i < static_cast<size_t> (SceneContext::historySize); ++i)
    {
        const auto l = left[i] / peak;
        const auto r = right[i] / peak;
        // A turn by 45 degrees, with y negated because the screen's y grows downwards: equal
        // channels at 1 give (0, -1.414), straight up.
        const juce::Point<float> point ((l - r) * diagonal, -(l + r) * diagonal);
        if (i == first)
            path.startNewSubPath (point);
        else
            path.lineTo (point);
    }

    // Four paths alike in a row (silence, or no new audio) draw the same picture each frame.
    const auto& previous = paths[static_cast<size_t> ((pathIndex + numPaths - 1) % numPaths)];
    // At a count of 3 all four slots match for the first time, but the picture still differs from
    // the last one; from 4 on it does not.
    sameSteps = written == previous ? sameSteps + 1 : 0;
    pathIndex = (pathIndex + 1) % numPaths;
}

void StereoFieldScene::drawUnderlay (juce::Graphics& g, const SceneContext& context)
{
    const auto u = context.uiScale;
    const auto accent = context.accent;
    const auto centre = context.area.getCentre();
    const auto radius = fieldRadius (context.area);
    const auto m = radius * diagonal;

    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x1a)));
    g.drawEllipse (juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (centre), 1.0f);
    g.drawLine (centre.x - m, centre.y - m, centre.x + m, centre.y + m, 1.0f);
    g.drawLine (centre.x + m, centre.y - m, centre.x - m, centre.y + m, 1.0f);

    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x59)));
    g.setFont (makeFont (11.0f * u));
    const auto labelOffset = 0.75f * radius;
    g.drawText ("L", juce::Rectangle<float> (20.0f, 20.0f).withCentre (centre.translated (-labelOffset, -labelOffset)),
                juce::Justification::centred, false);
    g.drawText ("R", juce::Rectangle<float> (20.0f, 20.0f).withCentre (centre.translated (labelOffset, -labelOffset)),
                juce::Justification::centred, false);
}

void StereoFieldScene::draw (SceneCanvas& g, const SceneContext& context)
{
    const auto u = context.uiScale;
    const auto accent = context.accent;
    const auto area = context.area;
    const auto centre = area.getCentre();
    const auto radius = fieldRadius (area);

    // In-phase peaks reach 1.41 of the radius: keep the paths inside the band a frame repaints,
    // or their ends would linger over the header and the caption.
    SceneCanvas::ScopedSaveState state (g);
    g.reduceClipRegion ({ 0, static_cast<int> (area.getY()), context.bounds.getWidth(), static_cast<int> (area.getHeight()) });
    // The paths hold no pixel sizes, so a resize needs no new path, just another transform.
    const auto toScreen = juce::AffineTransform::scale (radius).translated (centre);
    for (int i = 1; i <= numPaths; ++i)
    {
        // The slot to be written next is the oldest: with pathIndex 1 the order is 1, 2, 3, 0, and
        // the newest lands on top.
        const auto index = static_cast<size_t> ((pathIndex + i - 1) % numPaths);
        const auto& path = paths[index];
        if (path.isEmpty())
            continue;

        if (i == numPaths)
        {
            g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x1f)));
            g.strokePath (path.get(), juce::PathStrokeType (5.0f * u), toScreen);
            g.setColour (withFractionAlpha (lightenedChannels (accent, 0.6666667f), 0.85f));
            g.strokePath (path.get(), juce::PathStrokeType (1.3f * u), toScreen);
        }
        else
        {
            // Alpha 0.075, 0.1 and 0.15 from oldest to youngest. The 5 is numPaths + 1 and has to
            // change with it. The coverage goes by slot, not age, so it stays with its path while
            // the colour fades.
            g.setColour (withFractionAlpha (accent, 0.3f / static_cast<float> (5 - i)));
            g.strokePath (path, juce::PathStrokeType (u), toScreen, coverage[index]);
        }
    }
}

} // namespace zarvo
