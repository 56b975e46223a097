/*
 * Animates and paints a desert at dawn: a starry sky with a rising sun, birds, and layers of dunes
 * whose ridges follow the spectrum's bands and carry walking riders that a fast-rising ridge
 * throws into the air. The step method moves the clock, the ridges and then the riders; drawing
 * and the repaint area both read that state through the same helpers for colours, stars, sun,
 * birds and ridge heights, so what is marked for repainting matches what is painted. Heights and
 * rider positions are fractions of the scene's height and width, with height counted downwards
 * from the top. The sky and the upright riders are kept as images between frames and redrawn when
 * what they depend on changes. Each of these, like the fast ridge drawing, falls back to ordinary
 * drawing when it cannot be used.
 */
#include "ui/visualisation/DunesScene.h"

#include "ui/visualisation/DuneRiderGlyphs.h"

#include <cmath>

namespace zarvo
{
namespace
{
} // namespace

DunesScene::DunesScene (const SceneSetup&)
{
    // The camel paths are built once for all components; here rather than in the scene's first frame.
    getDuneRiderGlyphs();
}

// Flattens the ridges and returns the clock to the start of the dawn. The riders keep their
// places, and flashStart may stay stale because a flashStar of -1 matches no star.
void DunesScene::reset()
{
    for (auto& layer : heights)
        layer.fill (0.0f);
    scroll.fill (0.0f);
    time = 0.0f;
    nextFlash = 6.0f;
    flashStar = -1;
    movingParts.reset();
}

// Restarts the dawn and the flash timing but leaves the ridges, the scroll and the riders as they
// stand, unlike reset.
void DunesScene::resetCapture()
{
    time = 0.0f;
    nextFlash = 6.0f;
    flashStart = 0.0f;
    flashStar = -1;
}

// The ridge's height at `position`, where a smaller result is higher on the screen. Riders ask for
// positions a little outside 0 to 1, so the lookup goes by the fraction of the scrolled position
// and treats the stored heights as a ring.
float DunesScene::heightAt (int layer, float position) const noexcept
{
    const auto k = static_cast<size_t> (juce::jlimit (0, numLayers - 1, layer));
    const auto fk = static_cast<float> (k);
    const auto q = position + scroll[k];
    const auto scaled = fractionOf (q) * static_cast<float> (heightPoints);
    // The clamp keeps the index valid whatever the rounding gives, and the modulo below joins the
    // last point to the first, so the ring has no step where it closes.
    const auto i = juce::jlimit (0, heightPoints - 1, static_cast<int> (scaled));
    const auto f = scaled - static_cast<float> (i);
    const auto& layerHeights = heights[k];
    const auto s = layerHeights[static_cast<size_t> (i)]
                   + (layerHeights[static_cast<size_t> ((i + 1) % heightPoints)] - layerHeights[static_cast<size_t> (i)]) * f;
    const auto a = 0.06f + 0.025f * fk;
    // A base line, less a sine ripple of depth a, less the band height s. For layer 0, a is 0.06:
    // with s at 0 the ridge lies between 0.44 and 0.5, and with s at 1 it rises by a further
    // 0.096, to 0.344 at the highest.
    return (0.5f + 0.095f * fk) - (std::sin ((fk + 3.0f) * q * juce::MathConstants<float>::pi + 1.7f * fk) * 0.5f + 0.5f) * a - s * a * 1.6f;
}

void DunesScene::step (const SceneContext& context, float dt, int)
{
    time += dt;
    // The flashing star is drawn from the same 70 that forEachDuneStar visits. The next flash
    // comes 7 to 23 s later, and a flash lasts at most 1.1 s, so one has ended before another
    // takes over flashStart.
    if (time >= nextFlash)
    {
        flashStart = time;
        flashStar = context.random.nextInt (70);
        nextFlash = time + 7.0f + 16.0f * context.random.nextFloat();
    }

    // The share of the way to its target each height moves in this step: about 0.042 at 60 steps a
    // second. Without the limit of 1, a step longer than 0.4 s would overshoot the target.
    const auto smoothing = juce::jmin (2.5f * dt, 1.0f);
    for (int k = 0; k < numLayers; ++k)
    {
        const auto layer = static_cast<size_t> (k);
        const auto fk = static_cast<float> (k);
        // Later layers scroll faster, which gives depth. The wrap is at 2 and not 1 because the
        // ripple turns (k + 3) half-circles per unit: over 2 that is a whole number of turns for
        // every layer, while at 1 layer 0 would jump by half a turn.
        scroll[layer] = std::fmod (scroll[layer] + (1.0f + 0.75f * fk) * 0.0012f * dt, 2.0f);
        for (int j = 0; j < heightPoints; ++j)
        {
            // Each layer listens to its own stretch of bands, those at the back to the
            // higher-numbered ones: for layer 0, j = 0 gives band 72 and j = 47 gives 93; for
            // layer 1 they are 55 and 76.
            const auto band = juce::jlimit (0, SceneContext::numBands - 1,
                                            static_cast<int> (static_cast<float> (j) / 47.0f * 96.0f * 0.22f + (0.75f - 0.17f * fk) * 96.0f));
            auto& height = heights[layer][static_cast<size_t> (j)];
            const auto target = context.bandLevels[static_cast<size_t> (band)];
            // A height feeds into its own next value, so a single non-finite level let through
            // here would stay in the ridge until a reset.
            if (std::isfinite (target))
                height += (target - height) * smoothing;
        }
    }

    // Comes after the scroll and the heights, so that the riders stand on the ridges this frame
    // draws.
    stepRiders (context.random, dt);
}

// Moves each rider along its ridge and switches it between walking, where it takes the ridge's
// height, and flying, where it moves under its own speed and gravity.
void DunesScene::stepRiders (juce::Random& random, float dt)
{
    for (auto& rider : riders)
    {
        const auto layer = static_cast<int> (rider.layer);
        rider.gaitPhase += 5.0f * dt;
        rider.x += rider.speed * dt;
        // Past the right edge a rider re-enters on the left, keeping its overshoot: 1.061 becomes
        // -0.059. Its previous height is taken afresh there, or the difference between the two
        // edges would count as a steep slope and could throw it.
        if (rider.x > 1.06f)
        {
            rider.airborne = false;
            rider.tilt = 0.0f;
            rider.x -= 1.12f;
            rider.previousHeight = heightAt (layer, rider.x);
        }

        const auto h = heightAt (layer, rider.x);
        if (rider.airborne)
        {
            // Downwards is positive, so gravity adds to the speed: 1.6 scene heights per second,
            // every second.
            rider.verticalSpeed += 1.6f * dt;
            rider.tilt += rider.spinRate * dt;
            rider.y += rider.verticalSpeed * dt;
            // Lands once the ridge is level with or above the rider, but not while the rider is
            // still going up: a ridge rising quickly beneath it would otherwise catch it straight
            // after take-off.
            if (h <= rider.y && rider.verticalSpeed > 0.0f)
            {
                rider.y = h;
                rider.airborne = false;
                rider.tilt = 0.0f;
            }
        }
        else
        {
            rider.y = h;
            // How fast the ground under the rider moves, in scene heights per second, negative
            // when it rises. The lower limit on dt avoids a division by zero.
            const auto slope = (h - rider.previousHeight) / juce::jmax (dt, 0.001f);
            if (slope < -0.25f)
            {
                rider.airborne = true;
                // A slope of -0.3 gives a take-off speed of -0.96; -0.5 would give -1.6 and is
                // held to -1.25. Against the gravity above, that limit allows a rise of about 0.49
                // of the scene's height.
                rider.verticalSpeed = juce::jmax (-1.25f, slope * 3.2f);
                const auto sign = random.nextBool() ? 1.0f : -1.0f;
                // Between 2 and 5 radians a second, either way round.
                rider.spinRate = (3.0f * random.nextFloat() + 2.0f) * sign;
            }
        }
        // Kept up in the air too, so that the first slope after landing spans one step and not the
        // whole flight.
        rider.previousHeight = h;
    }
}

namespace
{
// Maps glyph units to the scene with the feet at `position`. The tilt turns about a point 0.55 of
// the size above the feet, so a flying rider spins about its body; this has to come before the
// shift, while the feet are still at the origin. At size 100 the 40 rows stand 106 units high.
juce::AffineTransform duneRiderTransform (juce::Point<float> position, float sizeInPixels, float tilt) noexcept
{
    return juce::AffineTransform::scale (0.0265f * sizeInPixels).rotated (tilt, 0.0f, -0.55f * sizeInPixels).translated (position);
}

// One turn of the phase runs through the eight frames: a phase of pi gives 0.5 x 8, frame 4. The
// phase itself is never wrapped, so the fraction is taken here.
size_t duneRiderFrame (float gaitPhase) noexcept
{
    return static_cast<size_t> (juce::jlimit (0, duneRiderGlyphFrames - 1, static_cast<int> (fractionOf (gaitPhase / juce::MathConstants<float>::twoPi) * 8.0f)));
}

// Riders further back take more of the accent: half at depth 0, an eighth at depth 0.75.
juce::Colour duneRiderBody (juce::Colour accent, float depth)
{
    return juce::Colour (0xff140b06).interpolatedWith (darkenedChannels (accent, 0.45454544f), (1.0f - depth) * 0.5f);
}

juce::Colour duneRiderOutline (juce::Colour accent, float depth)
{
    return withFractionAlpha (accent, depth * 0.25f + 0.2f);
}

// The outline is made of separate unit lines along cell edges; the square ends carry each line
// half a thickness further, which fills the corners where two of them meet.
juce::PathStrokeType duneRiderStroke (float thickness)
{
    return juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::square);
}

// The frame number from duneRiderFrame indexes the sprite table directly, so each layer needs one
// slot for every glyph frame.
static_assert (std::tuple_size_v<decltype (DunesScene::riderSprites)::value_type> == duneRiderGlyphFrames);

// The walking frame drawn upright with its bottom centre on a whole device pixel, kept.
const DunesScene::RiderSprite& duneRiderSprite (DunesScene& c, juce::Colour accent, int layer, float gaitPhase, float size,
                                                float stroke, float depth)
{
    const auto frame = duneRiderFrame (gaitPhase);
    auto& sprite = c.riderSprites[static_cast<size_t> (layer)][frame];
    const auto body = duneRiderBody (accent, depth).getARGB();
    const auto outline = duneRiderOutline (accent, depth).getARGB();
    // Exact comparison is intended, as any difference in size, stroke or colour means other
    // pixels. Each slot holds one look, and a different one replaces it in place, so the returned
    // reference should be used before the next request.
    if (sprite.image.isValid() && sprite.size == size && sprite.stroke == stroke && sprite.body == body && sprite.outline == outline)
        return sprite;

    const auto scale = 0.0265f * size;
    const auto margin = static_cast<int> (std::ceil (stroke)) + 2;
    // Room for half the 43 columns, the 40 rows and the stroke. At size 40 and stroke 0.8, the
    // scale is 1.06 and the margin 3, so the feet are at (26, 46) in an image of 53 by 50 pixels.
    const auto left = static_cast<int> (std::ceil (21.5f * scale)) + margin;
    const auto top = static_cast<int> (std::ceil (40.0f * scale)) + margin;
    sprite = { juce::Image (juce::Image::ARGB, 2 * left + 1, top + margin + 1, true, juce::SoftwareImageType()), { left, top },
               size, stroke, body, outline };

    const auto& glyph = getDuneRiderGlyphs()[frame];
    const auto transform = juce::AffineTransform::scale (scale).translated (static_cast<float> (left), static_cast<float> (top));
    const juce::Image::BitmapData pixels (sprite.image, juce::Image::BitmapData::readWrite);
    auto& canvas = c.spriteCanvas;
    // No device transform here: the path transform already maps glyph units to the sprite's own
    // pixels.
    canvas.setTarget (pixels, sprite.image.getBounds(), {});
    canvas.setColour (juce::Colour (body));
    canvas.fillPath (glyph.body, transform);
    canvas.setColour (juce::Colour (outline));
    canvas.strokePath (glyph.outline, duneRiderStroke (stroke), transform);
    return sprite;
}

// An upright rider laid from its sprite at the nearest whole device pixel: the paths' cells and
// outline cost far more than their few pixels. False when the device pixels are not a plain
// scale and shift; the caller then draws the paths.
bool layDuneRiderSprite (DunesScene& c, const SceneContext& context, SceneCanvas& g, juce::Point<float> position,
                         float sizeInPixels, float gaitPhase, int layer, float depth)
{
    const auto& t = g.getDeviceTransform();
    // A sprite is upright and has one scale, so a turned, skewed, mirrored or unevenly scaled
    // target cannot use it.
    if (t.mat01 != 0.0f || t.mat10 != 0.0f || t.mat00 <= 0.0f || t.mat00 != t.mat11)
        return false;

    const auto scale = t.mat00;
    // Size and stroke are given in device pixels, so the image is laid at one pixel to one and is
    // not resampled.
    const auto& sprite = duneRiderSprite (c, context.accent, layer, gaitPhase, sizeInPixels * scale, 0.8f * context.uiScale * scale, depth);
    const auto foot = position.transformedBy (t);
    // A shade past the whole pixel, so the shift back through the device transform lands on it.
    constexpr float past = 1.0f / 512.0f;
    const auto x = std::round (foot.x) - static_cast<float> (sprite.origin.x) + past;
    const auto y = std::round (foot.y) - static_cast<float> (sprite.origin.y) + past;
    g.setColour (juce::Colours::black);
    // Undoes the device transform in advance. With a scale of 2, a shift of 10 and x = 100, the
    // image is moved to 45, and 45 x 2 + 10 is 100 again, while its halved size is doubled back.
    g.drawImageTransformed (sprite.image, juce::AffineTransform::scale (1.0f / scale).translated ((x - t.mat02) / scale, (y - t.mat12) / scale));
    return true;
}
} // namespace

// Draws a rider straight from the paths, at any tilt. Colours and stroke come from the same
// helpers and factors as the sprite's, so a rider keeps its look when it takes off and lands.
void drawDuneRider (SceneCanvas& g, juce::Colour accent, float uiScale, juce::Point<float> position, float sizeInPixels,
                    float gaitPhase, float tilt, float depth)
{
    const auto& glyph = getDuneRiderGlyphs()[duneRiderFrame (gaitPhase)];
    const auto transform = duneRiderTransform (position, sizeInPixels, tilt);
    g.setColour (duneRiderBody (accent, depth));
    g.fillPath (glyph.body, transform);
    g.setColour (duneRiderOutline (accent, depth));
    g.strokePath (glyph.outline, duneRiderStroke (0.8f * uiScale), transform);
}

namespace
{
// Dawn: 0 on entering the scene, 1 after 45 s, in 96 steps. A step moves the sky's and the
// dunes' colours by a level or two and the sun by a pixel or two: done in every frame, it would
// repaint the whole band about every other frame for changes no one sees.
float dawnProgress (const DunesScene& c) noexcept
{
    constexpr float steps = 96.0f;
    const auto t = juce::jlimit (0.0f, 1.0f, c.time / 45.0f);
    // An eased curve, slow at both ends, rounded down to a step: 9 s gives 0.104, which becomes
    // 9/96. Frames within a step get exactly the same value, which lets the kept sky be compared
    // by equality.
    return std::floor (t * t * (3.0f - 2.0f * t) * steps) / steps;
}

juce::Colour duneSkyLow (juce::Colour accent, float v)
{
    return darkenedChannels (accent, 0.3846154f).interpolatedWith (juce::Colour (0xff050403), (1.0f - v) * 0.85f);
}

// Calls visit (index, square, alpha byte) for each of the 70 stars.
template <typename Visit>
void forEachDuneStar (const DunesScene& c, float uiScale, juce::Rectangle<float> area, float v, Visit&& visit)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto side = juce::jmax (1, static_cast<int> (std::nearbyint (uiScale)));
    // Restarted from the same seed on every call, so star i gets the same four numbers each time.
    // All four are drawn in every pass; one draw more or fewer would move all the later stars.
    SceneStarSequence stars (11);
    for (int i = 0; i < 70; ++i)
    {
        const auto g1 = stars.nextFloat(), g2 = stars.nextFloat(), g3 = stars.nextFloat(), g4 = stars.nextFloat();
        const auto flashLength = g1 * 0.4f + 0.7f;
        const auto sinceFlash = c.time - c.flashStart;
        // Half a sine wave: the star brightens to its peak midway through the flash and fades
        // back, with no jump at either end.
        const auto flash = i == c.flashStar && sinceFlash >= 0.0f && sinceFlash < flashLength
                               ? std::sin (sinceFlash / flashLength * juce::MathConstants<float>::pi)
                               : 0.0f;
        // Stars keep to the top 45 % of the scene and dim by up to 30 % as the dawn comes. With g2
        // at 0.5 and v at 1 the alpha is 0.19, and 0.84 at the peak of a flash.
        visit (i, juce::Rectangle<int> (static_cast<int> (std::nearbyint (x + g3 * w)), static_cast<int> (std::nearbyint (y + g4 * h * 0.45f)), side, side),
               alphaByte (juce::jmin (1.0f, (g2 * 0.35f + 0.1f) * (1.0f - 0.3f * v) + 0.65f * flash)));
    }
}

struct DuneSun
{
    juce::Point<float> centre;
    float radius, halo;
    juce::uint8 haloAlpha, discAlpha;

    // The halo reaches 3.5 radii, so its square holds the disc as well.
    juce::Rectangle<float> bounds() const noexcept { return juce::Rectangle<float> (2.0f * halo, 2.0f * halo).withCentre (centre); }
};

// The sun climbs from 0.72 to 0.36 of the scene's height while the halo fades in from nothing and
// the disc goes from 0.55 to full opacity. In a scene 400 high it starts at 288, with a radius of
// 40 and a halo of 140.
DuneSun duneSun (juce::Rectangle<float> area, float v) noexcept
{
    const auto radius = 0.1f * area.getHeight();
    return { { area.getX() + 0.68f * area.getWidth(), area.getY() + (0.72f - 0.36f * v) * area.getHeight() },
             radius, 3.5f * radius, alphaByte (0.3f * v), alphaByte (0.45f * v + 0.55f) };
}

// Bird j's wing line (two curves) and the box its control points span.
juce::Rectangle<float> duneBird (const DunesScene& c, juce::Rectangle<float> area, int j, juce::Path* bird)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto fj = static_cast<float> (j);
    // Each bird crosses from right to left at its own pace, bird 0 in 95 s and bird 6 in 173 s,
    // and starts a different part of the way along. It enters and leaves 8 % beyond the edges, so
    // the wrap back to 0 happens out of sight.
    const auto along = std::fmod (c.time / (13.0f * fj + 95.0f) + 0.14f * fj, 1.0f);
    const auto bx = x + (1.08f - 1.16f * along) * w, by = y + (0.018f * fj + 0.33f) * h;
    const auto s = (0.001f * static_cast<float> (j % 3) + 0.005f) * h;
    const auto a = std::sin (c.time * juce::MathConstants<float>::twoPi / (0.17f * fj + 3.2f) + 0.8f * fj) * s * 0.75f;
    // A null path asks for the box alone, which is what the repaint area needs.
    if (bird != nullptr)
    {
        bird->clear();
        bird->startNewSubPath (bx - s, by - a);
        bird->quadraticTo (bx - 0.45f * s, by - 0.3f * a, bx, by + 0.2f * s);
        bird->quadraticTo (bx + 0.45f * s, by - 0.3f * a, bx + s, by - a);
    }
    // A quadratic curve stays within the span of its control points, so their extremes bound the
    // wing line. The stroke's thickness is not included and is left to the caller.
    const auto top = juce::jmin (by - a, by - 0.3f * a, by + 0.2f * s), bottom = juce::jmax (by - a, by - 0.3f * a, by + 0.2f * s);
    return { bx - s, top, 2.0f * s, bottom - top };
}

float birdThickness (float uiScale) noexcept
{
    return juce::jmax (0.65f, 0.7f * uiScale);
}

// Keeps the drawing to the rows above `rowsAbove` (scene coordinates), all columns.
void keepRowsAbove (SceneCanvas& g, float rowsAbove)
{
    constexpr int far = 1 << 20;
    g.reduceClipRegion ({ -far, -far, 2 * far, far + static_cast<int> (rowsAbove) });
}

// The sky's gradient is laid only above `skyHiddenFrom` (the dunes cover the rows below).
void drawDuneSky (const DunesScene& c, const SceneContext& context, SceneCanvas& g, juce::Rectangle<float> area, float v,
                  float skyHiddenFrom)
{
    const auto accent = context.accent;
    const auto x = area.getX(), y = area.getY(), h = area.getHeight();

    g.setGradientFill (juce::Colour (0xff050403), { x, y }, duneSkyLow (accent, v), { x, y + h }, false);
    {
        SceneCanvas::ScopedSaveState saved (g);
        // The clip changes which rows are filled and not the gradient, which still runs over the
        // full height; the rows that remain keep their colours.
        if (skyHiddenFrom < area.getBottom())
            keepRowsAbove (g, skyHiddenFrom);
        g.fillRect (area);
    }

    const auto starColour = lightenedChannels (accent, 0.5f);
    forEachDuneStar (c, context.uiScale, area, v, [&g, starColour] (int, juce::Rectangle<int> square, juce::uint8 alpha)
    {
        g.setColour (starColour.withAlpha (alpha));
        g.fillRect (square);
    });

    const auto sun = duneSun (area, v);
    if (sun.radius > 0.0f)
    {
        // The halo fades to the accent itself at zero alpha, so its hue holds out to the edge.
        g.setGradientFill (accent.withAlpha (sun.haloAlpha), sun.centre, accent.withAlpha (static_cast<juce::uint8> (0)),
                           sun.centre.translated (sun.halo, 0.0f), true);
        g.fillEllipse (sun.centre.x - sun.halo, sun.centre.y - sun.halo, 2.0f * sun.halo, 2.0f * sun.halo);
        g.setColour (lightenedChannels (accent, 0.5263158f).interpolatedWith (juce::Colours::white, 0.25f).withAlpha (sun.discAlpha));
        g.fillEllipse (sun.centre.x - sun.radius, sun.centre.y - sun.radius, 2.0f * sun.radius, 2.0f * sun.radius);
    }
}

// The sky, its stars and the sun change only with the dawn's steps and a star's flash: kept
// drawn on a copy of the still layer, which is laid instead, except in the scene's rows from
// `skyHiddenFrom` down (the dunes cover them). False when the frame is not the one the still
// layer was made for; the caller then draws the sky itself.
bool layDuneSky (DunesScene& c, const SceneContext& context, SceneCanvas& g, juce::Rectangle<float> area, float v, float skyHiddenFrom)
{
    const auto& device = g.getDeviceTransform();
    if (context.underlay == nullptr || ! context.underlay->isValid() || context.underlayTransform != device
        || context.underlay->getFormat() != juce::Image::RGB)
        return false;

    const auto& under = *context.underlay;
    // Holds what the kept sky depends on apart from the stars' alphas. Those are compared one by
    // one below, so a flash redraws a few rows and not the whole layer.
    const DunesScene::SkyKey key { v, context.uiScale, context.accent.getARGB(), area, under.getBounds(), device };
    juce::Rectangle<int> redraw;
    if (! (key == c.skyKey) || c.skyLayer.getBounds() != under.getBounds())
    {
        // The new image is left uncleared because the whole of it is redrawn just below.
        if (c.skyLayer.getBounds() != under.getBounds())
            c.skyLayer = juce::Image (juce::Image::RGB, under.getWidth(), under.getHeight(), false, juce::SoftwareImageType());
        c.skyKey = key;
        redraw = under.getBounds();
        forEachDuneStar (c, context.uiScale, area, v, [&c] (int i, juce::Rectangle<int>, juce::uint8 alpha) { c.skyStarAlphas[static_cast<size_t> (i)] = alpha; });
    }
    else
    {
        // Whole rows: the gradients' colours along a row depend on where its span starts.
        const auto width = under.getWidth();
        forEachDuneStar (c, context.uiScale, area, v, [&c, &redraw, &device, width] (int i, juce::Rectangle<int> square, juce::uint8 alpha)
        {
            auto& shown = c.skyStarAlphas[static_cast<size_t> (i)];
            if (shown != alpha)
            {
                const auto rows = square.toFloat().transformedBy (device).getSmallestIntegerContainer().expanded (1);
                redraw = redraw.getUnion ({ 0, rows.getY(), width, rows.getHeight() });
            }
            // Records what the layer will show after this call; the next frame's comparison relies
            // on it.
            shown = alpha;
        });
    }

    redraw = redraw.getIntersection (under.getBounds());
    if (! redraw.isEmpty())
    {
        const juce::Image::BitmapData pixels (c.skyLayer, juce::Image::BitmapData::readWrite);
        // The canvas the rider sprites are drawn with. Drawing the sky asks for no sprite, so
        // neither use changes the target under the other.
        auto& canvas = c.spriteCanvas;
        canvas.setTarget (pixels, redraw, device);
        // The still layer goes down first to wipe the old sky from these rows: stars and halo are
        // translucent and would build up if drawn over themselves.
        canvas.drawLayer (under, redraw);
        // The full sky is kept, down to the scene's bottom, because the ridges move in every frame
        // and may uncover rows that are hidden now.
        drawDuneSky (c, context, canvas, area, v, area.getBottom());
    }

    // Round the covered rows: above, below and on either side of them.
    const auto layer = c.skyLayer.getBounds();
    const auto covered = juce::Rectangle<float> (area.getX(), skyHiddenFrom, area.getWidth(), area.getBottom() - skyHiddenFrom)
                             .transformedBy (device);
    // Rounded inwards, so a device pixel that is only partly covered still gets its sky.
    const auto left = static_cast<int> (std::ceil (covered.getX())), right = static_cast<int> (std::floor (covered.getRight()));
    const auto top = static_cast<int> (std::ceil (covered.getY())), bottom = static_cast<int> (std::floor (covered.getBottom()));
    if (left >= right || top >= bottom)
    {
        g.drawLayer (c.skyLayer, layer);
        return true;
    }
    // Four strips that do not overlap. For a layer of 800 by 600 with 100 to 700 across and 400 to
    // 600 down covered, these are 800 by 400 above, nothing below, and 100 by 200 on each side.
    g.drawLayer (c.skyLayer, layer.withBottom (top));
    g.drawLayer (c.skyLayer, layer.withTop (bottom));
    g.drawLayer (c.skyLayer, { layer.getX(), top, left - layer.getX(), bottom - top });
    g.drawLayer (c.skyLayer, { right, top, layer.getRight() - right, bottom - top });
    return true;
}

void drawDuneBirds (DunesScene& c, float uiScale, SceneCanvas& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colour (0xff211409));
    const juce::PathStrokeType birdStroke (birdThickness (uiScale), juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    for (int j = 0; j < 7; ++j)
    {
        duneBird (c, area, j, &c.line);
        g.strokePath (c.line, birdStroke);
    }
}

// Dunes darken towards the front, the accent being cut to a half at d = 0 and to about 0.3 at d =
// 0.75, and brighten with the dawn from 45 % to full.
juce::Colour duneFillColour (juce::Colour accent, float d, float v)
{
    return darkenedChannels (accent, 1.0f / (1.8f * d + 2.0f))
        .interpolatedWith (juce::Colour (0xff080604), 0.6f * d)
        .withMultipliedBrightness (0.55f * v + 0.45f);
}

juce::uint8 duneRidgeAlpha (float d, float v) noexcept
{
    return alphaByte (((1.0f - d) * 0.35f + 0.25f) * (0.65f * v + 0.35f));
}
} // namespace

namespace
{
// The opaque dunes hide, within the scene's columns, every row wholly below a ridge's lowest
// point. When the scene's sides and bottom fall on whole device pixels, what lies in such rows
// beneath a later dune (the sky, the fills of the dunes behind) need not be drawn: the pixels
// come out the same. Returns false when the device pixels do not allow it.
bool duneRowsHiddenFrom (const SceneCanvas& g, juce::Rectangle<float> area,
                         const std::array<float, DunesScene::numLayers>& lowestRidge,
                         std::array<float, DunesScene::numLayers + 1>& hiddenFrom) noexcept
{
    const auto& t = g.getDeviceTransform();
    const auto bottomLeft = juce::Point<float> (area.getX(), area.getBottom()).transformedBy (t);
    const auto right = juce::Point<float> (area.getRight(), area.getBottom()).transformedBy (t).x;
    auto whole = [] (float v) { return v == std::floor (v); };
    if (t.mat01 != 0.0f || t.mat10 != 0.0f || t.mat00 <= 0.0f || t.mat11 < 0.5f || ! whole (bottomLeft.x) || ! whole (right)
        || ! whole (bottomLeft.y))
        return false;

    // Two scene pixels below the lowest point is at least one device pixel at half scale or
    // more, whichever way the clip's edge is rounded.
    auto hidden = area.getBottom();
    // Runs from the front dune to the back, gathering the highest row hidden so far. With three
    // layers whose lowest points are 200.3, 240 and 290.5 in a scene ending at 400, the entries
    // from the sky on are 203, 242, 293 and 400.
    for (int k = DunesScene::numLayers - 1; k >= 0; --k)
    {
        hiddenFrom[static_cast<size_t> (k + 1)] = hidden;  // what the dunes after layer k hide
        hidden = juce::jmin (hidden, std::ceil (lowestRidge[static_cast<size_t> (k)]) + 2.0f);
    }
    hiddenFrom[0] = hidden;  // the sky
    return true;
}

} // namespace

// Paints from back to front: sky, birds, then each dune with its ridge line and its riders before
// the next dune, so that nearer dunes cover riders further back.
void DunesScene::draw (SceneCanvas& g, const SceneContext& context)
{
    const auto area = context.area;
    const auto v = dawnProgress (*this);
    const auto accent = context.accent;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // The ridge points are worked out once, 96 segments and the closing point, and serve the
    // hidden rows, the fills and the strokes, so these agree exactly.
    std::array<std::array<juce::Point<float>, 97>, numLayers> ridges;
    std::array<float, numLayers> lowestRidge {};
    for (int k = 0; k < numLayers; ++k)
    {
        auto& points = ridges[static_cast<size_t> (k)];
        auto lowest = y;
        for (int l = 0; l <= 96; ++l)
        {
            const auto p = static_cast<float> (l) / 96.0f;
            points[static_cast<size_t> (l)] = scenePoint (area, p, heightAt (k, p));
            lowest = juce::jmax (lowest, points[static_cast<size_t> (l)].y);
        }
        lowestRidge[static_cast<size_t> (k)] = lowest;
    }
    std::array<float, numLayers + 1> hiddenFrom {};
    const auto skipHidden = duneRowsHiddenFrom (g, area, lowestRidge, hiddenFrom);

    const auto skyHiddenFrom = skipHidden ? hiddenFrom[0] : area.getBottom();
    if (! layDuneSky (*this, context, g, area, v, skyHiddenFrom))
        drawDuneSky (*this, context, g, area, v, skyHiddenFrom);
    drawDuneBirds (*this, context.uiScale, g, area);

    auto& dune = shape;
    auto& ridgePath = line;
    for (int k = 0; k < numLayers; ++k)
    {
        const auto d = 0.25f * static_cast<float> (k);
        const auto& points = ridges[static_cast<size_t> (k)];
        const auto thickness = 1.2f * context.uiScale;
        const auto laidAsRidge = ridge.setLine (points.data(), static_cast<int> (points.size()), thickness);
        {
            // The ridge's stroke lies well above the rows kept out: only the fill loses rows.
            SceneCanvas::ScopedSaveState saved (g);
            // A later dune may reach higher than this ridge's lowest point, so the fill is kept at
            // least to just below its own stroke: with a lowest point of 240 and a uiScale of 1,
            // down to 244 even if the later dunes hide from 230.
            if (skipHidden)
                keepRowsAbove (g, juce::jmax (hiddenFrom[static_cast<size_t> (k + 1)],
                                              std::ceil (lowestRidge[static_cast<size_t> (k)] + 1.2f * context.uiScale) + 2.0f));
            g.setColour (duneFillColour (accent, d, v));
            if (! (laidAsRidge && ridge.fillBelow (g, y + h)))
            {
                dune.clear();
                // The ridge closed along the scene's bottom edge, for when the faster fill is not
                // available.
                dune.startNewSubPath (x, y + h);
                for (const auto point : points)
                    dune.lineTo (point);
                dune.lineTo (x + w, y + h);
                dune.closeSubPath();
                g.fillPath (dune);
            }
        }
        g.setColour (accent.withAlpha (duneRidgeAlpha (d, v)));
        if (! (laidAsRidge && ridge.stroke (g)))
        {
            ridgePath.clear();
            ridgePath.startNewSubPath (points.front());
            for (size_t l = 1; l < points.size(); ++l)
                ridgePath.lineTo (points[l]);
            g.strokePath (ridgePath, juce::PathStrokeType (thickness));
        }

        for (const auto& rider : riders)
        {
            if (rider.layer != k)
                continue;
            const auto foot = scenePoint (area, rider.x, rider.y);
            // Tilt is set to exactly 0 on landing and on re-entry, so the exact test picks out the
            // spinning riders, which the upright sprites cannot show.
            if (rider.tilt != 0.0f || ! layDuneRiderSprite (*this, context, g, foot, h * rider.size, rider.gaitPhase, k, d))
                drawDuneRider (g, accent, context.uiScale, foot, h * rider.size, rider.gaitPhase, rider.tilt, d);
        }
    }
}

//==============================================================================

juce::Rectangle<int> DunesScene::changedArea (const SceneContext& context, juce::Rectangle<int> band)
{
    const auto area = context.area;
    auto still = MovingParts::stillOf (context);
    const auto v = dawnProgress (*this);
    const auto accent = context.accent;
    // The sky and dune colours spread over the scene, so they go in as still values and not as
    // boxes in `moving`.
    still[6] = duneSkyLow (accent, v).getARGB();
    for (int k = 0; k < numLayers; ++k)
    {
        // Each layer's fill and ridge colour, packed into one exact value per layer.
        const auto d = 0.25f * static_cast<float> (k);
        // The colour takes 32 bits and the alpha the 8 below them, 40 in all, which a double holds
        // exactly; two different pairs cannot give the same value.
        still[static_cast<size_t> (7 + k)] = static_cast<double> (duneFillColour (accent, d, v).getARGB()) * 256.0 + duneRidgeAlpha (d, v);
    }

    juce::Rectangle<float> moving;
    forEachDuneStar (*this, context.uiScale, area, v, [this, &moving] (int i, juce::Rectangle<int> square, juce::uint8 alpha)
    {
        auto& shown = starAlphas[static_cast<size_t> (i)];
        if (shown != alpha)
            moving = moving.getUnion (square.toFloat());
        shown = alpha;
    });

    const auto sun = duneSun (area, v);
    const auto sunNow = sun.bounds();
    // A rectangle used merely as a holder for four numbers, so that position and both alphas are
    // compared at once.
    const auto sunKeyNow = juce::Rectangle<float> (sun.centre.x, sun.centre.y, sun.haloAlpha, sun.discAlpha);
    // Both the new place and the old one, so that the sun is also wiped from where it stood.
    if (sunNow != sunBounds || sunKeyNow != sunKey)
        moving = moving.getUnion (sunNow).getUnion (sunBounds);
    sunBounds = sunNow;
    sunKey = sunKeyNow;

    const auto birdMargin = birdThickness (context.uiScale);
    for (int j = 0; j < 7; ++j)
        moving = moving.getUnion (duneBird (*this, area, j, nullptr).expanded (birdMargin));

    // The full stroke thickness, twice what reaches beyond the ridge's centre line.
    const auto ridgeMargin = 1.2f * context.uiScale;
    for (int k = 0; k < numLayers; ++k)
    {
        auto top = area.getBottom(), bottom = area.getY();
        for (int l = 0; l <= 96; ++l)
        {
            // Sampled at the same 97 positions as the drawing; a coarser pass here could miss a
            // peak and leave part of a ridge unpainted.
            const auto py = area.getY() + area.getHeight() * heightAt (k, static_cast<float> (l) / 96.0f);
            top = juce::jmin (top, py);
            bottom = juce::jmax (bottom, py);
        }
        moving = moving.getUnion ({ area.getX(), top - ridgeMargin, area.getWidth(), bottom - top + 2.0f * ridgeMargin });
    }

    const auto riderMargin = context.uiScale;
    for (const auto& rider : riders)
    {
        const auto size = area.getHeight() * rider.size;
        // The glyph's whole cell grid put through the transform the rider is drawn with, so a
        // spinning rider's box grows to hold its corners.
        const auto glyph = juce::Rectangle<float> (-21.5f, -40.0f, 43.0f, 40.0f)
                               .transformedBy (duneRiderTransform (scenePoint (area, rider.x, rider.y), size, rider.tilt));
        moving = moving.getUnion (glyph.expanded (riderMargin));
    }
    return movingParts.repaint (moving, still, band);
}

} // namespace zarvo
