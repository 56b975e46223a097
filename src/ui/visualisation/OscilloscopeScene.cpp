/*
 * Draws left and right waveforms with an orb per voice, and lets recent frames linger as fading
 * afterimages. step captures a triggered stretch of the sample history and the voices into the
 * next slot of a ring of frames. draw walks the ring from oldest to newest, lays the traces and
 * older rings together, then puts the newest frame's glows, rings and dots on top. How a frame
 * looks follows from its age when drawn, so stored frames are not altered to fade them.
 * contentBounds walks the same frames to find what needs repainting, and has to cover whatever
 * draw paints.
 */
#include "ui/visualisation/OscilloscopeScene.h"

#include "ui/visualisation/SceneColours.h"
#include "ui/visualisation/SceneSupport.h"

#include <cmath>

namespace zarvo
{
namespace
{
constexpr int scopeTraceLength = ScopeFrame::traceLength;
constexpr int minimumScopeHistory = 512;
constexpr float triggerThreshold = 0.002f;
// An older frame's rings last the full 220 ms, but its traces end at 120 ms.
constexpr juce::uint32 persistenceMs = 220;
constexpr juce::uint32 traceLifeMs = 120;
constexpr juce::uint32 textureTurnMs = 5000;
// With the centre at 128, dot centres stay within about 10 to 246, so their 3 x 3 squares fit the
// 256-pixel texture.
constexpr float textureRadius = 118.0f;
constexpr float textureCentre = 128.0f;
constexpr float goldenAngle = 2.3999631f;
constexpr int dotTextureSize = 256;

// Dot j of a texture with n dots: the centre texel of its 3 x 3 square, on the golden-angle
// spiral.
juce::Point<int> dotTextureCentre (int j, int n) noexcept
{
    // The square root spreads the dots evenly by area. With 192 dots, dot 0 lies about 6 texels
    // from the centre and dot 191 about 117.9.
    const auto r = textureRadius * std::sqrt ((static_cast<float> (j) + 0.5f) / static_cast<float> (n));
    const auto angle = static_cast<float> (j) * goldenAngle;
    return { nearestEven (textureCentre + std::cos (angle) * r), nearestEven (textureCentre + std::sin (angle) * r) };
}

// Picks the dot texture from the number of sounding voices and gives each drawable voice a turned,
// stretched unit disc. It reads the frame's timestamp, voices and trace samples, so step has to
// fill those first.
void orientVoiceTextures (ScopeFrame& frame)
{
    int sounding = 0;
    for (const auto& voice : frame.voices)
        if (voice.level > ScopeVoiceValues::soundingThreshold)
            ++sounding;
    if (sounding == 0)
        return;

    frame.textureIndex = scopeTextureIndex (sounding);
    // The remainder is taken in integers, before the conversion to float, so a large timestamp
    // loses no precision. A remainder of 1250 ms is a quarter turn.
    const auto phase = static_cast<float> (frame.timestamp % textureTurnMs) * juce::MathConstants<float>::twoPi
                       / static_cast<float> (textureTurnMs);
    // The texture's centre to the origin and its dot radius to 1.
    const juce::AffineTransform toUnitDisc (1.0f / textureRadius, 0.0f, -textureCentre / textureRadius,
                                            0.0f, 1.0f / textureRadius, -textureCentre / textureRadius);

    for (size_t v = 0; v < frame.voices.size(); ++v)
    {
        const auto& voice = frame.voices[v];
        if (! isDrawableVoice (voice))
            continue;
        // Each voice reads its own place in the trace, so its disc pulses with the waveform.
        // Samples lie in -1..1, which puts sx between 1.1 and 2.1.
        const auto s = frame.traceSamples[(31 * v) % static_cast<size_t> (scopeTraceLength)];
        const auto sx = s * 0.5f + 1.6f;
        const auto sy = (voice.slide * 0.35f + 0.65f) * sx;
        // Scaling comes after rotation, so the flattening stays along the screen's axes while the
        // dots turn within it.
        frame.voiceTransforms[v] = toUnitDisc.followedBy (juce::AffineTransform::rotation (voice.noteNumber * 0.37f + phase))
                                       .followedBy (juce::AffineTransform::scale (sx, sy));
    }
}

// A trace's 0..1 across and -1..1 up to the screen: across the whole component width,
// full-scale samples far outside the scene.
juce::AffineTransform traceTransform (const SceneContext& context) noexcept
{
    // A sample of 0 lands on the middle line, and one of 0.3125 already reaches the top edge,
    // since 0.3125 * 1.6 is half the height. draw clips what goes beyond.
    const auto h = context.area.getHeight();
    return { static_cast<float> (context.bounds.getWidth()), 0.0f, 0.0f, 0.0f, -1.6f * h, context.area.getY() + h * 0.5f };
}

juce::AffineTransform orbTextureTransform (const ScopeFrame& frame, size_t voice, const ScopeOrb& orb) noexcept
{
    // The stored transform makes a disc around the origin, so the orb's size and place can be
    // applied at drawing time, after a resize too.
    return frame.voiceTransforms[voice].scaled (orb.radius).translated (orb.centre);
}

// A voice's share of its frame's look: how strongly its ring, glow and dots show.
float orbStrength (const ScopeVoiceValues& voice, const ScopeFrameLook& look) noexcept
{
    // A voice with no velocity gain still keeps a quarter of the strength.
    return (voice.velocityGain * 0.75f + 0.25f) * look.alpha * voice.level;
}
} // namespace

void ScopeFrame::reset() noexcept
{
    traceLeft.clear();
    traceRight.clear();
    voiceTransforms.fill ({});
    textureIndex = 0;
    traceSamples.fill (0.0f);
    voices.fill ({});
    timestamp = 0;
    valid = false;
}

int oscilloscopeWindow (float sampleRate) noexcept
{
    // 25 ms of samples: 1200 at 48 kHz, while 96 kHz would give 2400 and is held at 2048.
    return juce::jlimit (512, 2048, nearestEven (sampleRate * 0.025f));
}

// Finds where the trace should start so that a steady wave stands still from frame to frame. The
// newest samples are at the end of the array, and the search covers at most the last two windows.
int findScopeTriggerStart (const float* left, int historyCount, int window) noexcept
{
    const auto start = SceneContext::historySize - juce::jmin (historyCount, 2 * window);
    // Starts one past the first sample because j - 1 is read, and stops while a full window still
    // follows. The step up must happen between two neighbouring samples: 0.0 then 0.003 matches,
    // 0.001 then 0.003 does not.
    for (int j = start + 1; j <= SceneContext::historySize - window; ++j)
        if (left[j - 1] <= 0.0f && left[j] > triggerThreshold)
            return j;
    // Without a trigger, or with less history than one window, the trace starts at the oldest
    // sample considered.
    return start;
}

int scopeTextureIndex (int soundingVoices) noexcept
{
    // The index selects 192, 96 or 48 dots: the more voices sound, the fewer dots each one gets.
    return soundingVoices <= 4 ? 0 : (soundingVoices <= 8 ? 1 : 2);
}

ScopeFrameLook scopeFrameLook (const ScopeFrame& frame, bool newest, juce::uint32 now) noexcept
{
    // Unsigned: a wrap of the millisecond counter still gives the right age.
    const juce::uint32 age = now - frame.timestamp;
    if (! frame.valid || age >= persistenceMs)
        return {};
    // The newest frame stays at 0.95 until it expires, while older ones fade from 0.35 to nothing:
    // at 110 ms an older frame has 0.175.
    const auto alpha = newest ? 0.95f : (1.0f - static_cast<float> (age) / static_cast<float> (persistenceMs)) * 0.35f;
    return { true, newest || age < traceLifeMs, alpha };
}

ScopeOrb scopeOrb (const ScopeVoiceValues& voice, juce::Rectangle<float> area, float u) noexcept
{
    const auto pitch = voice.noteNumber + voice.pitchBend;
    // Pitch 36 lands at 10% of the width, 72 in the middle and 108 at 90%. Notes further out
    // continue on the same line until they are held at 2.5% or 97.5%.
    const auto across = juce::jlimit (0.025f, 0.975f, (pitch - 36.0f) / 72.0f * 0.8f + 0.1f);
    // Slide 0 to 1 lifts the orb from 12% to 88% of the height. At full level and u = 1 the radius
    // runs from 32 without pressure to 128 at pressure 1.
    return { { area.getX() + area.getWidth() * across, area.getBottom() - (voice.slide * 0.76f + 0.12f) * area.getHeight() },
             (voice.pressure * 24.0f + 8.0f) * 4.0f * u * (voice.level * 0.4f + 0.6f) };
}

void makeOscilloscopeGrid (juce::Path& grid, juce::Rectangle<float> area)
{
    // The caller's path is reused from one paint to the next, so the old lines have to go first.
    grid.clear();
    if (area.isEmpty())
        return;

    const auto left = area.getX(), top = area.getY(), width = area.getWidth(), height = area.getHeight();
    for (int i = 0; i <= 10; ++i)
    {
        const auto x = left + static_cast<float> (i) * width / 10.0f;
        grid.startNewSubPath (x, top);
        grid.lineTo (x, top + height);
    }
    for (int i = 0; i <= 6; ++i)
    {
        const auto y = top + static_cast<float> (i) * height / 6.0f;
        grid.startNewSubPath (left, y);
        grid.lineTo (left + width, y);
    }
}

//==============================================================================
OscilloscopeScene::OscilloscopeScene (const SceneSetup& setup)
{
    const auto accent = setup.accent;
    const auto dotColour = lightenedChannels (accent, 0.8f);

    for (size_t t = 0; t < dotTextures.size(); ++t)
    {
        auto& texture = dotTextures[t];
        texture = juce::Image (juce::Image::ARGB, dotTextureSize, dotTextureSize, true);
        juce::Graphics g (texture);
        g.setColour (dotColour);
        // The halving has to agree with scopeTextureIndex, which gives the sparser textures to
        // larger numbers of voices.
        const auto n = 192 >> t;
        auto& squares = dotSquares[t];
        for (int j = 0; j < n; ++j)
        {
            const auto c = dotTextureCentre (j, n);
            // The filled squares are kept because drawDotTexture draws those texels alone; a dot
            // missing from the list would not show.
            squares.emplace_back (c.x - 1, c.y - 1, 3, 3);
            g.fillRect (squares.back());
        }
    }

    // A radial gradient of radius 1 around the origin. drawNewestOrbs scales and moves it to each
    // orb, so one gradient serves all sizes.
    juce::ColourGradient glow (accent.withAlpha (static_cast<juce::uint8> (178)), 0.0f, 0.0f,
                               accent.withAlpha (static_cast<juce::uint8> (0)), 1.0f, 0.0f, true);
    glow.addColour (0.2, accent.withAlpha (static_cast<juce::uint8> (89)));
    glow.addColour (0.55, accent.withAlpha (static_cast<juce::uint8> (20)));
    glowFill = glow;
}

void OscilloscopeScene::resetCapture()
{
    for (auto& frame : frames)
        frame.reset();
    frameIndex = 0;
}

void OscilloscopeScene::captureTrace (const SceneContext& context, ScopeFrame& frame)
{
    const auto window = oscilloscopeWindow (static_cast<float> (context.sampleRate));
    const auto start = findScopeTriggerStart (context.historyLeft.data(), context.historyCount, window);
    // When the history is shorter than a window, the trace is made from what there is, stretched
    // over the same width.
    const auto length = juce::jmin (SceneContext::historySize - start, window);

    auto& left = frame.traceLeft.edit();
    auto& right = frame.traceRight.edit();
    // A path stores three floats per point, a marker and two coordinates, so this is room for the
    // whole trace.
    left.preallocateSpace (3 * scopeTraceLength);
    right.preallocateSpace (3 * scopeTraceLength);
    for (int k = 0; k < scopeTraceLength; ++k)
    {
        // Multiplying before dividing spreads the picks over the whole stretch: k = 0 takes the
        // first sample and the last k takes start + length - 1. Samples in between are skipped,
        // not averaged.
        const auto i = static_cast<size_t> (start + ((length - 1) * k) / (scopeTraceLength - 1));
        const auto a = juce::jlimit (-1.0f, 1.0f, context.historyLeft[i]);
        const auto b = juce::jlimit (-1.0f, 1.0f, context.historyRight[i]);
        // Only the left channel is kept as plain samples; orientVoiceTextures takes its stretch
        // from them.
        frame.traceSamples[static_cast<size_t> (k)] = a;
        const auto x = static_cast<float> (k) / static_cast<float> (scopeTraceLength - 1);
        if (k == 0)
        {
            left.startNewSubPath (x, a);
            right.startNewSubPath (x, b);
        }
        else
        {
            left.lineTo (x, a);
            right.lineTo (x, b);
        }
    }
}

// Overwrites the oldest slot of the ring. The slot is emptied and marked invalid first, so a step
// without new samples, or with too little history, leaves a frame that is not drawn.
void OscilloscopeScene::step (const SceneContext& context, float, int newSamples)
{
    auto& frame = frames[static_cast<size_t> (frameIndex)];
    frame.traceLeft.clear();
    frame.traceRight.clear();
    frame.voices.fill ({});
    frame.valid = false;
    frame.timestamp = context.clock.milliseconds();

    if (newSamples > 0 && context.historyCount >= minimumScopeHistory)
    {
        captureTrace (context, frame);
        frame.valid = true;
        if (context.tap != nullptr)
            copyScopeVoiceSnapshots (*context.tap, frame.voices);
        orientVoiceTextures (frame);
    }

    // Moves on even when nothing was captured. The invalid slot then counts as newest, and the
    // frames before it fade as older ones.
    frameIndex = (frameIndex + 1) % numFrames;
}

// The frames drawn at `now`, oldest first.
template <typename Visit>
void OscilloscopeScene::forEachShownFrame (juce::uint32 now, Visit&& visit) const
{
    const auto newest = (frameIndex + numFrames - 1) % numFrames;
    // The slot after the newest is the oldest, as it is the next to be overwritten. The last turn,
    // e = numFrames, comes back to the newest itself.
    for (int e = 1; e <= numFrames; ++e)
    {
        const auto f = (newest + e) % numFrames;
        const auto& frame = frames[static_cast<size_t> (f)];
        const auto look = scopeFrameLook (frame, f == newest, now);
        if (look.drawn)
            visit (frame, look, f == newest);
    }
}

juce::Rectangle<int> OscilloscopeScene::contentBounds (const SceneContext& context, juce::uint32 now) const
{
    const auto area = context.area;
    const auto u = context.uiScale;
    juce::Rectangle<float> bounds;
    forEachShownFrame (now, [&] (const ScopeFrame& frame, const ScopeFrameLook& look, bool newest)
    {
        if (look.traces)
        {
            const auto toScreen = traceTransform (context);
            for (const auto* trace : { &frame.traceLeft, &frame.traceRight })
                if (! trace->isEmpty())
                    bounds = bounds.getUnion (trace->get().getBoundsTransformed (toScreen).expanded (2.0f * u));
        }
        for (size_t v = 0; v < frame.voices.size(); ++v)
        {
            if (! isDrawableVoice (frame.voices[v]))
                continue;
            const auto orb = scopeOrb (frame.voices[v], area, u);
            // 1.6 radii is the reach of the glow in drawNewestOrbs, which is wider than the ring.
            bounds = bounds.getUnion (juce::Rectangle<float> (2.0f, 2.0f).withCentre (orb.centre)
                                          .expanded (1.6f * orb.radius + 2.0f * u));
            // The dots can reach beyond the glow, as orientVoiceTextures stretches their disc to
            // as much as 2.1 radii. Older frames have no dots.
            if (newest)
                bounds = bounds.getUnion (juce::Rectangle<float> (2.0f * textureCentre, 2.0f * textureCentre)
                                              .transformedBy (orbTextureTransform (frame, v, orb)));
        }
    });
    return bounds.getSmallestIntegerContainer().expanded (2);
}

// Where its traces and orbs were and are.
juce::Rectangle<int> OscilloscopeScene::changedArea (const SceneContext& context, juce::Rectangle<int> band)
{
    const auto content = contentBounds (context, context.clock.milliseconds()).getIntersection (band);
    // The previous content is included so that places the traces and orbs have left are repainted
    // too. lastContent is replaced only after this union.
    const auto changed = content.getUnion (lastContent);
    lastContent = content;
    return changed;
}

void OscilloscopeScene::drawUnderlay (juce::Graphics& g, const SceneContext& context)
{
    const auto area = context.area;
    makeOscilloscopeGrid (grid, area);
    g.setColour (context.accent.withAlpha (static_cast<juce::uint8> (0x11)));
    g.strokePath (grid, juce::PathStrokeType (1.0f));

    g.setColour (context.accent.withAlpha (static_cast<juce::uint8> (0x24)));
    // The rounded height makes the one-unit line start on a whole coordinate instead of straddling
    // two rows.
    g.fillRect (juce::Rectangle<float> (area.getX(), static_cast<float> (nearestEven (area.getCentreY())), area.getWidth(), 1.0f));
}

// Draws a dot texture through `toScreen`, its dots' squares alone: the rest of it is clear.
void OscilloscopeScene::drawDotTexture (SceneCanvas& g, int textureIndex, const juce::AffineTransform& toScreen, float opacity)
{
    const auto t = static_cast<size_t> (textureIndex);
    g.setColour (juce::Colours::black);
    g.setOpacity (opacity);
    g.drawImageTexels (dotTextures[t], toScreen, dotSquares[t]);
}

// A frame's traces, and for an older frame its rings, as kept coverages to lay with the other
// frames'; the newest frame's rings lie between its glows and dots (drawNewestOrbs).
void OscilloscopeScene::addFrameCoverages (SceneCanvas& g, const SceneContext& context, const ScopeFrame& frame,
                                           const ScopeFrameLook& look, bool newest, SceneCanvas::KeptFill* fills, size_t& count)
{
    const auto u = context.uiScale;
    const auto accent = context.accent;

    // The coverages are stored in the frame and fills holds pointers to them, so the frame must
    // stay untouched until fillKept has run. An entry is added only when a coverage was made.
    if (look.traces)
    {
        const auto toScreen = traceTransform (context);
        if (g.makeStrokeCoverage (frame.traceLeft, juce::PathStrokeType ((newest ? 1.5f : 1.0f) * u), toScreen, frame.leftCoverage))
            fills[count++] = { &frame.leftCoverage, withFractionAlpha (accent, look.alpha) };
        if (g.makeStrokeCoverage (frame.traceRight, juce::PathStrokeType (u), toScreen, frame.rightCoverage))
            fills[count++] = { &frame.rightCoverage, withFractionAlpha (lightenedChannels (accent, 0.71428573f), look.alpha * 0.55f) };
    }

    if (newest)
        return;
    for (size_t v = 0; v < frame.voices.size(); ++v)
    {
        const auto& voice = frame.voices[v];
        if (! isDrawableVoice (voice))
            continue;
        const auto orb = scopeOrb (voice, context.area, u);
        if (g.makeEllipseCoverage (juce::Rectangle<float> (2.0f * orb.radius, 2.0f * orb.radius).withCentre (orb.centre), 1.3f * u,
                                   frame.olderRingCoverage[v]))
            fills[count++] = { &frame.olderRingCoverage[v], withFractionAlpha (accent, orbStrength (voice, look)) };
    }
}

void OscilloscopeScene::drawNewestOrbs (SceneCanvas& g, const SceneContext& context, const ScopeFrame& frame, const ScopeFrameLook& look)
{
    const auto u = context.uiScale;
    const auto accent = context.accent;

    for (size_t v = 0; v < frame.voices.size(); ++v)
    {
        const auto& voice = frame.voices[v];
        if (! isDrawableVoice (voice))
            continue;

        const auto k = orbStrength (voice, look);
        const auto orb = scopeOrb (voice, context.area, u);
        const auto r = orb.radius;

        // The glow's gradient filled at the orb's size: the same picture as a small sprite
        // stretched, at a fraction of a filtered image draw's cost per pixel.
        const auto glowRadius = 1.6f * r;
        // The gradient has radius 1, so scaling by glowRadius puts its transparent rim exactly on
        // the edge of the ellipse filled below.
        g.setGradientFill (*glowFill.gradient, juce::AffineTransform::scale (glowRadius).translated (orb.centre));
        g.setOpacity (alphaByte (k * 0.5f) / 255.0f);
        g.fillEllipse (juce::Rectangle<float> (2.0f * glowRadius, 2.0f * glowRadius).withCentre (orb.centre), glowCaches[v]);

        g.setColour (withFractionAlpha (accent, k));
        g.drawEllipse (juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (orb.centre), 2.0f * u, frame.newestRingCoverage[v]);

        // Limits the dots' colour and opacity to this voice; the next one starts from the state
        // before them.
        SceneCanvas::ScopedSaveState state (g);
        drawDotTexture (g, juce::jlimit (0, 2, frame.textureIndex), orbTextureTransform (frame, v, orb), alphaByte (k * 0.8f) / 255.0f);
    }
}

void OscilloscopeScene::draw (SceneCanvas& g, const SceneContext& context)
{
    const auto area = context.area;
    SceneCanvas::ScopedSaveState state (g);
    // The full component width, since traceTransform spans it, but just the scene's height, which
    // loud samples overshoot.
    g.reduceClipRegion ({ 0, static_cast<int> (area.getY()), context.bounds.getWidth(), static_cast<int> (area.getHeight()) });

    // Oldest first, as each would be drawn in turn; the traces and rings up to the newest
    // frame's orbs are laid together, a row at a time (they overlap from frame to frame).
    std::array<SceneCanvas::KeptFill, numFrames * (2 + ScopeTap::numVoiceSnapshots)> fills;
    // fills has room for two traces and a ring per voice snapshot for each frame.
    // addFrameCoverages appends without checking against that size.
    size_t count = 0;
    const ScopeFrame* newestFrame = nullptr;
    ScopeFrameLook newestLook;
    forEachShownFrame (context.clock.milliseconds(), [&] (const ScopeFrame& frame, const ScopeFrameLook& look, bool newest)
    {
        addFrameCoverages (g, context, frame, look, newest, fills.data(), count);
        if (newest)
        {
            // The frame lives in the ring, so a pointer to it stays good after the walk; the look
            // is a local of the walk and has to be copied.
            newestFrame = &frame;
            newestLook = look;
        }
    });
    g.fillKept (fills.data(), count);
    // Stays null when the newest slot is invalid or has expired, and then no glows or dots are
    // drawn.
    if (newestFrame != nullptr)
        drawNewestOrbs (g, context, *newestFrame, newestLook);
}

} // namespace zarvo
