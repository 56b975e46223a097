/*
 * Draws the spectrum as a row of bars with caps over a frequency grid. drawUnderlay paints the
 * grid, which stays still, and draw adds the moving parts: bars from the band levels, caps from
 * the band peaks, markers from the voices. Both place frequencies through spectrumPosition, so
 * markers and grid lines agree. hasComeToRest keeps the values it was last given and tells whether
 * the next ones are the same.
 */
#include "ui/visualisation/SpectrumScene.h"

#include "ui/look/Fonts.h"
#include "ui/visualisation/SceneSupport.h"
#include "ui/visualisation/SpectrumAnalysis.h"

#include <cstring>

namespace zarvo
{

void SpectrumScene::drawUnderlay (juce::Graphics& g, const SceneContext& context)
{
    const auto u = context.uiScale;
    const auto accent = context.accent;
    const auto area = context.area;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    g.setFont (makeFont (11.0f * u));
    for (const auto hz : { 50, 100, 200, 500, 1000, 2000, 5000, 10000 })
    {
        const auto xf = x + w * spectrumPosition (static_cast<float> (hz));
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x12)));
        g.fillRect (juce::Rectangle<float> (static_cast<float> (nearestEven (xf)), y, 1.0f, h));
        g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x59)));
        g.drawText (frequencyLabel (hz), juce::Rectangle<float> (xf - 20.0f, y + h - 14.0f * u, 40.0f, 14.0f * u),
                    juce::Justification::centred, true);
    }
}

void SpectrumScene::draw (SceneCanvas& g, const SceneContext& context)
{
    const auto u = context.uiScale;
    const auto accent = context.accent;
    const auto area = context.area;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    constexpr auto numBands = SceneContext::numBands;

    const auto bandWidth = w / static_cast<float> (numBands);
    const auto barWidth = juce::jmax (1.0f, bandWidth - 2.0f);
    bars.clear();
    for (size_t i = 0; i < static_cast<size_t> (numBands); ++i)
    {
        // A level is a fraction of the area's height: 0.25 in an area 400 high gives a bar 100
        // high with its top at y + 300.
        const auto level = context.bandLevels[i];
        bars.addRectangle (x + static_cast<float> (i) * bandWidth + 1.0f, y + h - h * level, barWidth, h * level);
    }
    // The gradient spans the whole area, not each bar, so a colour stands for a height and a low
    // bar shows just the darker end.
    g.setGradientFill (lightenedChannels (accent, 0.625f), { 0.0f, y }, darkenedChannels (accent, 0.45454544f), { 0.0f, y + h }, false);
    g.fillPath (bars);

    g.setColour (lightenedChannels (accent, 0.5555556f));
    for (size_t i = 0; i < static_cast<size_t> (numBands); ++i)
        g.fillRect (juce::Rectangle<float> (x + static_cast<float> (i) * bandWidth + 1.0f,
                                            y + h - h * context.bandPeaks[i] - 2.0f, barWidth, 2.0f));

    const auto markerColour = lightenedChannels (accent, 0.6666667f);
    for (const auto& voice : context.voices)
    {
        if (! isDrawableVoice (voice))
            continue;
        // Equal temperament around note 69 at 440 Hz, with the bend counted in semitones: note 57
        // without bend gives 220 Hz.
        const auto fundamental = 440.0f * std::pow (2.0f, (voice.noteNumber + voice.pitchBend - 69.0f) / 12.0f);
        const auto brightness = voice.level * 0.6f + 0.25f;
        const auto count = harmonicMarkerCount (fundamental);
        for (int k = 1; k <= count; ++k)
        {
            const auto xk = x + w * spectrumPosition (static_cast<float> (k) * fundamental);
            // At level 1 the fundamental has alpha 0.85 and its harmonics about 0.3; at level 0
            // the fundamental still has 0.25.
            g.setColour (withFractionAlpha (markerColour, k == 1 ? brightness : brightness * 0.35f));
            if (k == 1)
                g.drawLine (xk, y, xk, y + h, 1.2f * u);
            g.drawLine (xk, y, xk, y + 10.0f * u, 1.0f);
        }
    }
}

// The bars, their caps and the voice markers are all the picture holds beyond its underlay.
bool SpectrumScene::hasComeToRest (const SceneContext& context)
{
    // Compared before the copies are overwritten below. A second call in the same frame would
    // compare the context with itself, so ask once per frame.
    const auto same = shownLevels == context.bandLevels && shownPeaks == context.bandPeaks
                      && std::memcmp (shownVoices.data(), context.voices.data(), sizeof (shownVoices)) == 0;
    shownLevels = context.bandLevels;
    shownPeaks = context.bandPeaks;
    shownVoices = context.voices;
    return same;
}

} // namespace zarvo
