// Scenes 10 and 11: the aurora and the agate, both fed by the spectrum and the voices.

#include "ui/visualisation/AnimatedSceneSupport.h"
#include "ui/visualisation/SynthOscilloscope.h"

#include <cmath>

namespace zarvo
{
namespace
{
// The radius at which a ring is dropped, in units where 0.92 is half the shorter side of the area.
// It also divides the fade in drawAgateScene, so a ring is down to 40% of its colour's alpha when
// it goes.
constexpr float agateOuterRadius = 0.75f;

// How far a stroke of this thickness reaches from its path: a mitred corner is cut off where
// it would reach three thicknesses beyond the stroke's side.
float strokeReach (float thickness) noexcept
{
    // Half a thickness from the path to the stroke's side, plus the three beyond it: a stroke 2
    // wide reaches 7.
    return 3.5f * thickness;
}

// The loudest drawable voice, not a sum, so a chord counts no more than its strongest note. With
// no drawable voice it is 0.
float maxSoundingLevel (const ScopeVoiceCopy& voices) noexcept
{
    auto level = 0.0f;
    for (const auto& voice : voices)
        if (isDrawableVoice (voice))
            level = juce::jmax (level, voice.level);
    return level;
}

float bandLevel (const SynthOscilloscope& c, int band) noexcept
{
    // The clamp keeps the index inside the array. A band that is not finite reads as 0, because
    // one such value would spread through the sums and outlines built from it.
    const auto level = c.bandLevels[static_cast<size_t> (juce::jlimit (0, SynthOscilloscope::numBands - 1, band))];
    return std::isfinite (level) ? level : 0.0f;
}
} // namespace

//==============================================================================
// Scene 10, the aurora.
void updateAurora (SynthOscilloscope& c, float dt)
{
    c.auroraTime += dt;

    std::array<float, 5> target {};
    for (const auto& voice : c.sceneVoices)
    {
        if (! isDrawableVoice (voice))
            continue;
        // Each curtain takes 14 semitones from note 24 up: note 60 gives 36 / 14 = 2.57, so
        // curtain 2. Lower notes fall to curtain 0, and everything from note 80 up goes to curtain
        // 4.
        const auto k = static_cast<size_t> (juce::jlimit (0, 4, static_cast<int> ((voice.noteNumber - 24.0f) / 14.0f)));
        // Pressure doubles a voice's weight, from 0.6 at none to 1.2 at full. Voices in the same
        // curtain do not add up; the strongest sets the target.
        target[k] = juce::jmax (target[k], (voice.pressure * 0.6f + 0.6f) * voice.level);
    }

    for (size_t k = 0; k < target.size(); ++k)
    {
        auto& level = c.curtainLevels[k];
        // Curtains brighten five times faster than they fade: in a step of 0.02 s, 8% of the gap
        // is closed going up and 1.6% going down. The cap at 1 stops a long step from overshooting
        // the target.
        const auto rate = target[k] > level ? 4.0f : 0.8f;
        level += (target[k] - level) * juce::jmin (rate * dt, 1.0f);
    }
}

// The stars do not move.
void drawAuroraUnderlay (SynthOscilloscope& c, juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto accent = c.accentColour;
    const auto u = c.uiScale;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    SceneStarSequence stars (7);
    for (int i = 0; i < 90; ++i)
    {
        // Each star takes exactly three values in this order: brightness, height, place across.
        // One draw more or fewer, or another order, would move the stars that follow.
        const auto g1 = stars.nextFloat(), g2 = stars.nextFloat(), g3 = stars.nextFloat();
        g.setColour (withFractionAlpha (accent, g1 * 0.2f + 0.08f));
        g.fillEllipse (x + g3 * w, y + g2 * h * 0.7f, 1.5f * u, 1.5f * u);
    }
}

namespace
{
// 120 steps need 121 points, so that i / 120 in curtainOutline runs from 0 to exactly 1 and the
// curtain meets both sides of the area.
constexpr int curtainPoints = 121;
using CurtainLine = std::array<juce::Point<float>, curtainPoints>;

// A silent curtain keeps a brightness of 0.18, and a level of 1 gives 1. The outline, the colours
// and auroraChangedArea all take it from here, so the repainted area follows the drawn height.
float curtainBrightness (const SynthOscilloscope& c, int k) noexcept
{
    return c.curtainLevels[static_cast<size_t> (k)] * 0.82f + 0.18f;
}

// Curtain k's upper edge and its foot, left to right.
void curtainOutline (const SynthOscilloscope& c, int k, juce::Rectangle<float> area, CurtainLine& tops, CurtainLine& bases) noexcept
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto time = c.auroraTime;
    const auto fk = static_cast<float> (k);
    const auto lev = curtainBrightness (c, k);
    // Whole-number division: the curtains start at bands 0, 19, 38, 57 and 76.
    const auto firstBand = 96 * k / 5;
    for (int i = 0; i < curtainPoints; ++i)
    {
        const auto e = static_cast<float> (i) / 120.0f;
        // The offset runs from 0 to 19 across the width, so each curtain reads 20 bands and its
        // last is the next one's first. Curtain 4 ends on band 95.
        const auto b = bandLevel (c, juce::jmin (firstBand + static_cast<int> (e * 96.0f / 5.0f), 95));
        // The two sines add up to at most 1.5, which times 0.05 is the sway of 0.075 that
        // auroraChangedArea counts on. Change these factors, or the line at 0.45 + 0.08 k, in both
        // places.
        const auto base = y + h * ((std::sin ((0.7f * fk + 2.2f) * e * juce::MathConstants<float>::twoPi + (0.07f * fk + 0.25f) * time)
                                    + std::sin (9.0f * e + 0.6f * time + fk) * 0.5f) * 0.05f
                                   + 0.08f * fk + 0.45f);
        // The height above the foot grows with both band and brightness: a silent band at
        // brightness 0.18 stands about 0.085 of the area's height, a full band at brightness 1
        // stands 0.564.
        const auto top = base - (b * 0.35f + 0.12f) * h * (0.6f * lev + 0.6f);
        const auto px = x + w * e;
        tops[static_cast<size_t> (i)] = { px, top };
        bases[static_cast<size_t> (i)] = { px, base };
    }
}

float curtainEdgeThickness (const SynthOscilloscope& c) noexcept
{
    return 1.6f * c.uiScale;
}
} // namespace

void drawAuroraScene (SynthOscilloscope& c, SceneCanvas& g, juce::Rectangle<float> area)
{
    const auto accent = c.accentColour;
    const auto y = area.getY(), h = area.getHeight();

    CurtainLine tops, bases;
    auto& ribbon = c.scratchShape;
    auto& edge = c.scratchLine;
    // From the back to the front: curtain 4 has the lowest line and is painted first, so curtain 0
    // ends up over the others.
    for (int k = 4; k >= 0; --k)
    {
        const auto fk = static_cast<float> (k);
        const auto lev = curtainBrightness (c, k);
        curtainOutline (c, k, area, tops, bases);

        // Both paths are borrowed from the shared object and reused for each curtain, so they must
        // be emptied first or the previous outline would be drawn again.
        ribbon.clear();
        edge.clear();
        ribbon.startNewSubPath (tops[0]);
        edge.startNewSubPath (tops[0]);
        for (size_t i = 1; i < curtainPoints; ++i)
        {
            ribbon.lineTo (tops[i]);
            edge.lineTo (tops[i]);
        }
        // The foot is followed from right to left, so the ribbon closes as one band instead of
        // crossing itself. The index has to be signed, as the loop ends below zero.
        for (auto i = curtainPoints - 1; i >= 0; --i)
            ribbon.lineTo (bases[static_cast<size_t> (i)]);
        ribbon.closeSubPath();

        // Each curtain further back shifts the hue by 0.03. An accent hue of 0.05 gives curtain 4
        // a value of -0.07, which wraps to 0.93; the shift is at most 0.12, so one wrap is enough.
        auto hue = accent.getHue() - 0.03f * fk;
        if (hue < 0.0f)
            hue += 1.0f;
        const auto curtain = lightenedChannels (juce::Colour::fromHSV (hue, accent.getSaturation(), accent.getBrightness(), accent.getFloatAlpha()),
                                              0.8333333f);
        // Both points have the same x, so the gradient is purely vertical: clear at 0.1 of the
        // height and strongest 0.05 of it below the curtain's middle foot line.
        g.setGradientFill (curtain.withAlpha (static_cast<juce::uint8> (0)), { 0.0f, y + 0.1f * h },
                           withFractionAlpha (curtain, 0.55f * lev), { 0.0f, y + (0.08f * fk + 0.5f) * h }, false);
        g.fillPath (ribbon);
        g.setColour (withFractionAlpha (lightenedChannels (curtain, 0.6666667f), 0.6f * lev));
        g.strokePath (edge, juce::PathStrokeType (curtainEdgeThickness (c)));
    }
}

// The curtains cover the sky's middle band across its whole width; above and below it the
// stars stay as they are. Each curtain's foot sways at most 0.075 of the height about its
// line, and its top stands above the foot by its tallest (or shortest) band's height.
juce::Rectangle<int> auroraChangedArea (SynthOscilloscope& c, juce::Rectangle<int> band)
{
    const auto area = c.sceneArea();
    const auto y = area.getY(), h = area.getHeight();
    // The limits start the wrong way round, at the opposite edges, so that the first curtain
    // replaces them.
    auto highest = area.getBottom(), lowest = area.getY();
    for (int k = 0; k < 5; ++k)
    {
        const auto firstBand = 96 * k / 5;
        auto quietest = bandLevel (c, firstBand), loudest = quietest;
        // The same 20 bands that curtainOutline reads for this curtain; a narrower range could
        // miss the band that makes its tallest point.
        for (int b = firstBand + 1; b <= juce::jmin (firstBand + 19, 95); ++b)
        {
            quietest = juce::jmin (quietest, bandLevel (c, b));
            loudest = juce::jmax (loudest, bandLevel (c, b));
        }
        const auto line = y + h * (0.08f * static_cast<float> (k) + 0.45f);
        const auto stretch = h * (0.6f * curtainBrightness (c, k) + 0.6f);
        const auto footHighest = line - 0.075f * h, footLowest = line + 0.075f * h;
        // The highest foot is paired with the loudest band, even if they fall at different points,
        // so the limit can only be too generous. For curtain 0 at brightness 0.18 with a full
        // band: 0.375 - 0.47 * 0.708 = 0.042 of the height.
        highest = juce::jmin (highest, footHighest, footHighest - (loudest * 0.35f + 0.12f) * stretch);
        lowest = juce::jmax (lowest, footLowest, footLowest - (quietest * 0.35f + 0.12f) * stretch);
    }
    // The edge stroke spreads beyond its path, so the box is widened on all four sides.
    const auto reach = strokeReach (curtainEdgeThickness (c));
    juce::Rectangle<float> drawn;
    if (highest <= lowest)
        drawn = { area.getX() - reach, highest - reach, area.getWidth() + 2.0f * reach, lowest - highest + 2.0f * reach };
    return movingSceneRepaint (c, drawn, false, band);
}

//==============================================================================
// Scene 11, the agate.
void updateAgate (SynthOscilloscope& c, float dt)
{
    c.agateTime += dt;
    // Surviving rings are packed towards the front in place. The write index never passes the read
    // index, and the order stays oldest first, which the removal below and the drawing order rely
    // on.
    int kept = 0;
    for (int i = 0; i < c.agateRingCount; ++i)
    {
        auto ring = c.agateRings[static_cast<size_t> (i)];
        ring.radius += 0.05f * dt;
        if (ring.radius >= agateOuterRadius)
            continue;
        c.agateRings[static_cast<size_t> (kept++)] = ring;
    }
    c.agateRingCount = kept;

    c.ringAccumulator += dt;
    if (c.ringAccumulator < 0.25f)
        return;
    // Set to zero rather than lowered by 0.25, so a long step yields a single ring and no burst of
    // them in the steps after it.
    c.ringAccumulator = 0.0f;

    if (c.agateRingCount == SynthOscilloscope::maxAgateRings)
    {
        // A full array loses its oldest ring, at the front, to make room; without this the write
        // at the end would go past the array.
        std::copy (c.agateRings.begin() + 1, c.agateRings.end(), c.agateRings.begin());
        --c.agateRingCount;
    }

    auto weighted = 0.0f, total = 0.0f;
    for (int j = 0; j < SynthOscilloscope::numBands; ++j)
    {
        weighted += static_cast<float> (j) * bandLevel (c, j);
        total += bandLevel (c, j);
    }

    SynthOscilloscope::AgateRing ring;
    ring.radius = 0.0f;
    ring.thickness = maxSoundingLevel (c.sceneVoices) * 0.02f + 0.004f;
    // The spectrum's centre of gravity as a share of the 96 bands: sound in band 48 alone gives
    // 0.5. Silence has no centre and would divide by zero, so it takes 0.2.
    ring.colourPosition = total > 0.0f ? weighted / total / 96.0f : 0.2f;
    for (size_t m = 0; m < 5; ++m)
    {
        const auto fm = static_cast<float> (m);
        // Bands 8, 22, 36, 50 and 64 shape the five harmonics, and higher ones count for less: at
        // full level the first gets 0.09 and the fifth 0.018. Shape and colour are fixed here at
        // birth; later only the radius changes.
        ring.amplitude[m] = (bandLevel (c, 8 + 14 * static_cast<int> (m)) * 0.07f + 0.02f) / (fm + 1.0f);
        // Each harmonic drifts at its own slow rate within half a turn either way, so neighbouring
        // rings have similar but not equal shapes.
        ring.phase[m] = std::sin ((0.1f * fm + 0.3f) * c.agateTime) * juce::MathConstants<float>::pi;
    }
    c.agateRings[static_cast<size_t> (c.agateRingCount++)] = ring;
}

// The stone's face behind the rings.
void drawAgateUnderlay (SynthOscilloscope& c, juce::Graphics& g, juce::Rectangle<float> area)
{
    // The same scale as agateScale; the two must stay equal for the rings to fit the stone. The
    // disc is as wide as the shorter side: 200 in an area of 300 by 200.
    const auto f = juce::jmin (area.getWidth(), area.getHeight()) * 0.5f / 0.92f;
    g.setColour (darkenedChannels (c.accentColour, 0.3125f));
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
            const auto theta = juce::MathConstants<float>::twoPi * static_cast<float> (j) / static_cast<float> (agateOutlinePoints);
            cosTheta[static_cast<size_t> (j)] = std::cos (theta);
            sinTheta[static_cast<size_t> (j)] = std::sin (theta);
            for (int m = 0; m < agateHarmonics; ++m)
            {
                // Entry m belongs to multiple m + 2, and a ring's amplitude and phase use the same
                // index.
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
    // Built on the first call and shared by all later ones; it depends on no scene or size, so it
    // never needs refreshing.
    static const AgateAngles angles;
    return angles;
}

float agateScale (juce::Rectangle<float> area) noexcept
{
    return juce::jmin (area.getWidth(), area.getHeight()) * 0.5f / 0.92f;
}

float agateRingThickness (const SynthOscilloscope::AgateRing& ring, float f) noexcept
{
    return juce::jmax (1.0f, f * ring.thickness);
}
} // namespace

void drawAgateScene (SynthOscilloscope& c, SceneCanvas& g, juce::Rectangle<float> area)
{
    const auto centre = area.getCentre();
    const auto f = agateScale (area);
    const auto& angles = agateAngles();

    auto& outline = c.scratchLine;
    for (int i = 0; i < c.agateRingCount; ++i)
    {
        const auto& ring = c.agateRings[static_cast<size_t> (i)];
        std::array<float, agateHarmonics> sinPhase {}, cosPhase {};
        for (size_t m = 0; m < agateHarmonics; ++m)
        {
            // Folding the amplitude into the phase terms once per ring leaves only two products
            // per harmonic at each point.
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

        // The position is squeezed into 0.35 to 1, which keeps rings off the ramp's dark end; the
        // silent 0.2 becomes 0.48.
        const auto colour = levelColour (c.accentColour, juce::jlimit (0.0f, 1.0f, ring.colourPosition * 0.65f + 0.35f));
        const auto alpha = std::nearbyint (static_cast<float> (colour.getAlpha()) * (1.0f - 0.6f * ring.radius / agateOuterRadius));
        g.setColour (colour.withAlpha (static_cast<juce::uint8> (juce::jlimit (0.0f, 255.0f, alpha))));
        const auto thickness = agateRingThickness (ring, f);

        // The ring's band is laid straight on the pixels; a ring too small or bent too
        // tightly for that (the newest, around the centre) is stroked as a path.
        if (c.agateBand.setOutline (points.data(), agateOutlinePoints, thickness) && c.agateChains.fill (c.agateBand, centre, g))
            continue;

        // Reached when either call above returned false.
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
juce::Rectangle<int> agateChangedArea (SynthOscilloscope& c, juce::Rectangle<int> band)
{
    const auto area = c.sceneArea();
    const auto f = agateScale (area);
    auto reach = 0.0f;
    for (int i = 0; i < c.agateRingCount; ++i)
    {
        const auto& ring = c.agateRings[static_cast<size_t> (i)];
        auto wobble = 1.0f;
        // No sine exceeds 1, so the amplitudes added up bound the wobble whatever the phases. Five
        // full bands give at most about 1.21 times the radius.
        for (const auto amplitude : ring.amplitude)
            wobble += std::abs (amplitude);
        const auto ringReach = std::abs (ring.radius) * wobble * f + strokeReach (agateRingThickness (ring, f));
        if (std::isfinite (ringReach))
            reach = juce::jmax (reach, ringReach);
        else
            reach = area.getWidth() + area.getHeight();
    }
    const auto drawn = c.agateRingCount > 0 ? juce::Rectangle<float> (2.0f * reach, 2.0f * reach).withCentre (area.getCentre())
                                            : juce::Rectangle<float>();
    return movingSceneRepaint (c, drawn, false, band);
}

} // namespace zarvo
