/*
 * Simulates and draws a volcano whose embers, smoke and lava rivers follow the playing voices.
 * Each step smooths heat, wind and river lengths towards the voices' values, then moves and emits
 * particles; draw and changedArea read that state afterwards. Positions are fractions of the scene
 * area with y growing downwards, and scenePoint turns them into pixels. The mountain's outline,
 * the landing of embers and the course of the rivers all come from volcanoProfile. Drawing and
 * changedArea share the helpers that place the moving parts, so a part's shape must change there
 * for both.
 */
#include "ui/visualisation/VolcanoScene.h"

#include "ui/visualisation/SceneSupport.h"

#include <cmath>

namespace zarvo
{
namespace
{
// The slopes end plainDistance to either side of the crater, at x 0.22 and 0.88, where the ground
// lies at plainY.
constexpr float craterX = 0.55f, craterY = 0.36f, plainY = 0.8f, plainDistance = 0.33f;
const juce::Colour emberCream { 0xfffff1c4 };
const juce::Colour emberRed { 0xffa8321a };

// Pixels to draw ember sprites with; ARGB, so they fade into what lies below.
juce::Image makeEmberSprite (juce::Colour colour)
{
    juce::Image sprite (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (sprite);
    // A radial fade of radius 16: the colour's own alpha in the centre, 153 at a quarter of the
    // way (4 pixels) and 0 at the rim. The outer stop keeps the same red, green and blue, so the
    // edge does not darken as it fades.
    juce::ColourGradient gradient (colour, 16.0f, 16.0f, colour.withAlpha (static_cast<juce::uint8> (0)), 32.0f, 16.0f, true);
    gradient.addColour (0.25, colour.withAlpha (static_cast<juce::uint8> (153)));
    g.setGradientFill (gradient);
    g.fillEllipse (0.0f, 0.0f, 32.0f, 32.0f);
    return sprite;
}
} // namespace

// Height of the ground at distance d >= 0 from the crater's axis. Inside 0.025 it is a shallow
// bowl, from 0.372 in the middle up to 0.36 at the rim. The slope then falls steeply at first and
// flattens outwards: d = 0.1775 is halfway and already at about 0.65. At 0.33 it reaches 0.36 +
// 0.44 = 0.8 and so joins the plain without a step. The first branch also keeps the base of the
// power from going negative.
float volcanoProfile (float d) noexcept
{
    if (d < 0.025f)
        return craterY + 0.012f * (1.0f - d / 0.025f);
    if (d < plainDistance)
        return craterY + 0.44f * std::pow ((d - 0.025f) / 0.305f, 0.62f);
    return plainY;
}

VolcanoScene::VolcanoScene (const SceneSetup& setup)
    : emberSprites { makeEmberSprite (emberCream), makeEmberSprite (setup.accent), makeEmberSprite (emberRed) }
{
}

void VolcanoScene::reset()
{
    // Zero counts are enough to empty the arrays, since loops read them only up to the count.
    particleCount = 0;
    emissionAccumulators.fill (0.0f);
    puffCount = 0;
    heat = 0.0f;
    riverLengths.fill (0.0f);
    movingParts.reset();
}

namespace
{
// The caller must have checked that puffCount is below maxSmokePuffs. Age starts at 0.
void addPuff (VolcanoScene& c, float x, float y, float lifetime, float size, float phase) noexcept
{
    auto& puff = c.puffs[c.puffCount++];
    puff = { x, y, 0.0f, lifetime, size, phase };
}

// Ages and moves the embers and closes the gaps of the dead ones in place. The write index never
// passes the read index, so no unread ember is overwritten, and the order is kept.
void moveParticles (VolcanoScene& c, juce::Random& random, float dt) noexcept
{
    juce::uint64 kept = 0;
    for (juce::uint64 i = 0; i < c.particleCount; ++i)
    {
        auto p = c.particles[i];
        // Age is a fraction of the lifetime, not seconds: 0.1 s of a 5 s life adds 0.02.
        p.age += dt / p.lifetime;
        if (p.age >= 1.0f)
            continue;

        if (p.flowing)
        {
            // A flowing ember creeps away from the crater and slows as it ages, 0.05 per second
            // when new and 0.025 at half its life. Its height is read off the profile, so it stays
            // on the slope until it dies or reaches the plain.
            p.x += (p.x < craterX ? -1.0f : 1.0f) * dt * 0.05f * (1.0f - p.age);
            const auto d = std::abs (p.x - craterX);
            if (d >= plainDistance)
                continue;
            p.y = volcanoProfile (d);
        }
        else
        {
            p.x += p.vx * dt;
            p.vy += 0.6f * dt;
            p.y += p.vy * dt;
            const auto d = std::abs (p.x - craterX);
            // A positive vy means falling. An ember still on its way up is not caught by the
            // slope, even where it crosses it.
            if (p.vy > 0.0f && volcanoProfile (d) <= p.y)
            {
                // On the plain an ember ends in a puff of smoke; on the slope it turns into
                // flowing lava.
                if (d >= plainDistance)
                {
                    if (c.puffCount < VolcanoScene::maxSmokePuffs)
                    {
                        // 40% of a crater puff in life and size: 2 to 3.6 s, and 0.01 to 0.018.
                        const auto lifetime = (4.0f * random.nextFloat() + 5.0f) * 0.4f;
                        const auto size = (0.02f * random.nextFloat() + 0.025f) * 0.4f;
                        addPuff (c, p.x, plainY, lifetime, size, juce::MathConstants<float>::twoPi * random.nextFloat());
                    }
                    // The ember goes even when there was no room for its puff.
                    continue;
                }
                p.y = volcanoProfile (d);
                p.flowing = true;
            }
        }
        c.particles[kept++] = p;
    }
    c.particleCount = kept;
}

// Each voice builds up a debt of embers in fractions and pays it in whole ones, so the rate does
// not depend on the frame rate.
void emitParticles (VolcanoScene& c, const ScopeVoiceCopy& voices, juce::Random& random, float dt) noexcept
{
    for (size_t v = 0; v < voices.size(); ++v)
    {
        const auto& voice = voices[v];
        auto& owed = c.emissionAccumulators[v];
        if (! isDrawableVoice (voice))
        {
            // A voice that has stopped loses its fraction, so the next note in this slot starts
            // from nothing.
            owed = 0.0f;
            continue;
        }

        // Embers per second at full level: 1.2 without pressure and 11.2 at pressure 1. The latter
        // adds about 0.37 per frame at 30 frames per second, so an ember leaves roughly every
        // third frame.
        owed += (voice.pressure * 10.0f + 1.2f) * dt * voice.level;
        const auto k = notePosition (voice.noteNumber + voice.pitchBend);
        // With the array full the debt stays and is paid once embers have died.
        while (owed >= 1.0f && c.particleCount < VolcanoScene::maxLavaParticles)
        {
            owed -= 1.0f;
            VolcanoScene::LavaParticle p;
            p.x = craterX + (random.nextFloat() - 0.5f) * 0.025f;
            p.y = craterY;
            // A small random spread plus a lean by pitch: k = 0.5 adds nothing, 1 adds 0.225 per
            // second to the right and 0 the same to the left.
            p.vx = (random.nextFloat() - 0.5f) * 0.06f + (k - 0.5f) * 0.45f;
            // Negative is upwards. At the least speed, 0.3, the pull of 0.6 in moveParticles stops
            // the rise after half a second, about 0.075 above the crater.
            p.vy = -(random.nextFloat() * 0.12f + voice.velocityGain * 0.4f + 0.3f);
            p.age = 0.0f;
            p.lifetime = 2.5f * random.nextFloat() + 3.0f;
            p.size = 0.6f * random.nextFloat() + 0.5f + voice.pressure * 0.5f;
            p.flowing = false;
            c.particles[c.particleCount++] = p;
        }
    }
}

// Releases smoke from the crater at 1.5 puffs per second when cold and 6.5 at full heat, then ages
// and drifts all puffs, including those that landing embers left earlier in the same step.
void smokeAndDrift (VolcanoScene& c, juce::Random& random, float dt) noexcept
{
    c.smokeAccumulator += (c.heat * 5.0f + 1.5f) * dt;
    while (c.smokeAccumulator >= 1.0f)
    {
        // Paid before the check for room, so puffs that find the array full are dropped and do not
        // come out later in a burst.
        c.smokeAccumulator -= 1.0f;
        const auto x = craterX + (random.nextFloat() - 0.5f) * 0.025f;
        if (c.puffCount < VolcanoScene::maxSmokePuffs)
        {
            const auto lifetime = 4.0f * random.nextFloat() + 5.0f;
            const auto size = 0.02f * random.nextFloat() + 0.025f;
            addPuff (c, x, craterY, lifetime, size, juce::MathConstants<float>::twoPi * random.nextFloat());
        }
    }

    juce::uint64 kept = 0;
    for (juce::uint64 i = 0; i < c.puffCount; ++i)
    {
        auto puff = c.puffs[i];
        puff.age += dt / puff.lifetime;
        if (puff.age >= 1.0f)
            continue;
        // A slow sway, offset by each puff's phase so that they do not move in unison, on top of
        // the shared wind.
        puff.x += (std::sin (c.time * 0.7f + puff.phase) * 0.004f + c.wind) * dt;
        puff.y -= 0.035f * dt;
        c.puffs[kept++] = puff;
    }
    c.puffCount = kept;
}
} // namespace

void VolcanoScene::step (const SceneContext& context, float dt, int)
{
    time += dt;

    // Without a drawable voice the level and pressure targets are 0 and slide rests at its neutral
    // 0.5.
    auto maxLevel = 0.0f, maxPressure = 0.0f, slide = 0.5f;
    for (const auto& voice : context.voices)
    {
        if (! isDrawableVoice (voice))
            continue;
        maxLevel = juce::jmax (maxLevel, voice.level);
        maxPressure = juce::jmax (maxPressure, voice.pressure);
        // The strongest voice sets level and pressure, but the last drawable one sets the slide.
        slide = voice.slide;
    }

    // Each value covers a share of its remaining distance per step: at dt = 0.1 heat covers 30%.
    // Capping the share at 1 keeps a long step from overshooting the target.
    heat += (juce::jmin (maxLevel * 0.7f + maxPressure * 0.6f, 1.0f) - heat) * juce::jmin (3.0f * dt, 1.0f);
    // The target is a light drift of 0.01 at neutral slide, 0.07 at slide 1 and -0.05 at slide 0.
    wind += ((slide - 0.5f) * 0.12f + 0.01f - wind) * juce::jmin (1.5f * dt, 1.0f);
    for (auto& length : riverLengths)
    {
        // Rivers lengthen more than twice as fast as they draw back.
        const auto rate = maxPressure > length ? 0.6f : 0.25f;
        length += (maxPressure - length) * juce::jmin (rate * dt, 1.0f);
    }

    // Moving comes first: it frees room for new embers, and these are then drawn once at the
    // crater before they move.
    moveParticles (*this, context.random, dt);
    emitParticles (*this, context.voices, context.random, dt);
    smokeAndDrift (*this, context.random, dt);
}

namespace
{
// Where the volcano's moving parts lie, for the drawing and for what a step repaints.
float volcanoGlowRadius (const VolcanoScene& c, juce::Rectangle<float> area) noexcept
{
    // From 15% of the scene's height when cold to 45% at full heat.
    return (c.heat * 0.3f + 0.15f) * area.getHeight();
}

juce::Rectangle<float> puffEllipse (juce::Rectangle<float> area, const VolcanoScene::SmokePuff& puff) noexcept
{
    // A puff grows to four times its first radius over its life. Both radii come from the height,
    // so its shape does not stretch with a wide scene.
    const auto s = (3.0f * puff.age + 1.0f) * puff.size * area.getHeight();
    const auto p = scenePoint (area, puff.x, puff.y);
    return { p.x - s, p.y - 0.8f * s, 2.0f * s, 1.6f * s };
}

// An ember's square; empty when it has no size left.
juce::Rectangle<float> emberSquare (juce::Rectangle<float> area, float uiScale, const VolcanoScene::LavaParticle& p) noexcept
{
    // An ember shrinks to half its side by the end of its life: at size 1 and scale 1, from 9
    // pixels to 4.5.
    const auto side = (1.0f - p.age * 0.5f) * 9.0f * uiScale * p.size;
    if (side <= 0.0f)
        return {};
    const auto centre = scenePoint (area, p.x, p.y);
    return { centre.x - 0.5f * side, centre.y - 0.5f * side, side, side };
}

// River j's k-th point of 40 at length `length`.
juce::Point<float> riverPoint (juce::Rectangle<float> area, float length, int j, int k) noexcept
{
    const auto side = j == 0 ? -1.0f : 1.0f;
    const auto along = static_cast<float> (k) / 40.0f;
    // Starts at the crater's rim and covers at most 85% of the slope: at length 1 the tip is 0.284
    // from the axis, short of the plain at 0.33.
    const auto px0 = craterX + side * (along * length * 0.305f * 0.85f + 0.025f);
    const auto px = px0 + std::sin (along * length * 18.0f + 2.0f * static_cast<float> (j)) * 0.006f;
    // The height is taken before the sideways ripple is added, and lies 0.004 lower so that the
    // river sits on the mountain's face.
    return scenePoint (area, px, volcanoProfile (std::abs (px0 - craterX)) + 0.004f);
}

float riverThickness (juce::Rectangle<float> area, float length) noexcept
{
    // At a scene height of 600 a full river is 7.2 pixels thick.
    return juce::jmax (1.5f, area.getHeight() * 0.008f * (length + 0.5f));
}

juce::Rectangle<float> volcanoReflection (const VolcanoScene& c, juce::Rectangle<float> area, float uiScale, int k) noexcept
{
    // Streak k of 16 on the ground below the plain's edge, from y 0.808 down to about 0.977.
    // Streaks widen downwards and with heat: at full heat the half width grows from 0.021 to about
    // 0.087 of the scene. The sine moves each one sideways with its own offset.
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto p = static_cast<float> (k) * 0.0625f;
    const auto q = (0.05f * p + 0.015f) * (c.heat + 0.4f);
    const auto cx = craterX + std::sin (1.7f * static_cast<float> (k) + 1.3f * c.time) * 0.012f;
    const auto left = x + w * (cx - q);
    return { left, y + h * (0.18f * p + 0.808f), x + w * (cx + q) - left, juce::jmax (1.0f, 1.5f * uiScale) };
}

void drawVolcanoGlowAndSmoke (const VolcanoScene& c, SceneCanvas& g, juce::Rectangle<float> area, juce::Colour accent)
{
    const auto centre = scenePoint (area, craterX, craterY);
    const auto radius = volcanoGlowRadius (c, area);
    if (radius > 0.0f)
    {
        g.setGradientFill (withFractionAlpha (accent, c.heat * 0.35f + 0.08f), centre, accent.withAlpha (static_cast<juce::uint8> (0)),
                           centre.translated (radius, 0.0f), true);
        g.fillEllipse (centre.x - radius, centre.y - radius, 2.0f * radius, 2.0f * radius);
    }

    const auto smokeLit = darkenedChannels (accent, 0.625f);
    for (juce::uint64 i = 0; i < c.puffCount; ++i)
    {
        const auto& puff = c.puffs[i];
        const auto t = puff.age;
        // The glow of the crater lights a puff most when it is young and the heat high. Its alpha
        // rises during the first sixth of its life and then falls evenly: half way through it is
        // 0.175.
        g.setColour (withFractionAlpha (juce::Colour (0xff2a2420).interpolatedWith (smokeLit, (1.0f - t) * c.heat),
                                        juce::jmin (6.0f * t, 1.0f) * (1.0f - t) * 0.35f));
        g.fillEllipse (puffEllipse (area, puff));
    }
}

void drawVolcanoLand (VolcanoScene& c, SceneCanvas& g, juce::Rectangle<float> area, juce::Colour accent, float u)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    auto& hill = c.shape;
    hill.clear();
    hill.startNewSubPath (scenePoint (area, 0.04f, 0.8f));
    hill.quadraticTo (scenePoint (area, 0.14f, 0.69f), scenePoint (area, 0.20f, 0.68f));
    hill.quadraticTo (scenePoint (area, 0.27f, 0.70f), scenePoint (area, 0.34f, 0.80f));
    hill.closeSubPath();
    g.setColour (darkenedChannels (accent, 0.2777778f).interpolatedWith (juce::Colour (0xff0c0805), 0.4f));
    g.fillPath (hill);

    // The same path object as the hill, so the hill has to be filled before this clears it.
    auto& mountain = c.shape;
    mountain.clear();
    mountain.startNewSubPath (scenePoint (area, 0.22f, plainY));
    for (int j = 0; j <= 120; ++j)
    {
        // The 121 samples run from 0.22 to 0.88, the two feet of the slopes, so the outline meets
        // the plain at both ends.
        const auto p = 0.22f + 0.66f * static_cast<float> (j) / 120.0f;
        mountain.lineTo (scenePoint (area, p, volcanoProfile (std::abs (p - craterX))));
    }
    mountain.closeSubPath();
    g.setColour (juce::Colour (0xff120c08));
    g.fillPath (mountain);
    g.setColour (withFractionAlpha (accent, c.heat * 0.3f + 0.18f));
    g.strokePath (mountain, juce::PathStrokeType (u));

    const auto centre = scenePoint (area, craterX, craterY);
    for (int j = 0; j < 2; ++j)
    {
        const auto length = c.riverLengths[static_cast<size_t> (j)];
        // changedArea skips rivers by the same threshold; with a higher one there, a short river
        // would be drawn but not repainted.
        if (length < 0.01f)
            continue;
        const auto side = j == 0 ? -1.0f : 1.0f;
        auto& river = c.line;
        river.clear();
        for (int k = 0; k <= 40; ++k)
        {
            const auto point = riverPoint (area, length, j, k);
            if (k == 0)
                river.startNewSubPath (point);
            else
                river.lineTo (point);
        }
        // The gradient ends on the plain straight below the river's unrippled tip, so it cools
        // from bright accent to red over the river's current length.
        const juce::Point<float> end (x + w * (craterX + side * (length * 0.305f * 0.85f + 0.025f)), y + 0.8f * h);
        g.setGradientFill (lightenedChannels (accent, 0.5f).withAlpha (static_cast<juce::uint8> (230)), centre,
                           emberRed.withAlpha (static_cast<juce::uint8> (153)), end, false);
        g.strokePath (river, juce::PathStrokeType (riverThickness (area, length), juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
    }

    // Drawn after the rivers, so the glowing rim covers their upper ends.
    g.setColour (withFractionAlpha (lightenedChannels (accent, 0.625f), c.heat * 0.65f + 0.35f));
    g.fillEllipse (juce::Rectangle<float> (0.05f * w, 0.014f * h).withCentre (centre));
}

void drawVolcanoEmbersAndGround (const VolcanoScene& c, SceneCanvas& g, juce::Rectangle<float> area, juce::Colour accent, float u)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    {
        // Brings the opacity back after the embers, each of which sets its own.
        SceneCanvas::ScopedSaveState saved (g);
        for (juce::uint64 i = 0; i < c.particleCount; ++i)
        {
            const auto& p = c.particles[i];
            // Age 0.4 gives index 1, the accent sprite.
            const auto& sprite = c.emberSprites[static_cast<size_t> (juce::jlimit (0, 2, static_cast<int> (3.0f * p.age)))];
            const auto square = emberSquare (area, u, p);
            if (square.isEmpty())
                continue;
            // Full opacity for the first third of the life, then an even fade to 0.
            g.setOpacity (juce::jlimit (0.0f, 1.0f, (1.0f - p.age) * 1.5f));
            g.drawImageTransformed (sprite, juce::AffineTransform::scale (square.getWidth() / 32.0f).translated (square.getPosition()));
        }
    }

    // The ground goes over the embers and hides whatever lies below the plain; the reflections
    // must therefore come after it.
    g.setColour (juce::Colour (0xff070504));
    g.fillRect (x, y + 0.8f * h, w, juce::jmax (0.0f, 0.2f * h));
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x1f)));
    g.drawHorizontalLine (static_cast<int> (std::nearbyint (y + 0.8f * h)), x, x + w);

    for (int k = 0; k < 16; ++k)
    {
        // The streaks fade downwards, the last to a sixteenth of the first.
        g.setColour (withFractionAlpha (accent, (c.heat * 0.45f + 0.1f) * (1.0f - static_cast<float> (k) * 0.0625f)));
        g.fillRect (volcanoReflection (c, area, u, k));
    }
}
} // namespace

// The night sky and its stars never move.
void VolcanoScene::drawUnderlay (juce::Graphics& g, const SceneContext& context)
{
    const auto accent = context.accent;
    const auto u = context.uiScale;
    const auto area = context.area;
    g.setColour (juce::Colour (0xff0c0805));
    g.fillRect (area);

    for (int i = 0; i < 70; ++i)
    {
        const auto fi = static_cast<float> (i);
        // The stars are scattered by a fixed function of their index, not by a random generator,
        // so a layer redrawn at another size shows the same sky. The factors in sy keep them in
        // the upper 68% of the scene.
        const auto sx = fractionOf (std::abs (std::sin (12.9898f * fi) * 43758.547f));
        const auto sy = fractionOf (std::abs (std::sin (78.233f * fi) * 12543.123f)) * 0.8f * 0.85f;
        const auto brightness = fractionOf (0.37f * fi) * 0.25f + 0.15f;
        g.setColour (withFractionAlpha (accent, brightness));
        const auto p = scenePoint (area, sx, sy);
        g.fillRect (p.x, p.y, 1.2f * u, 1.2f * u);
    }
}

void VolcanoScene::draw (SceneCanvas& g, const SceneContext& context)
{
    const auto area = context.area;
    // The highest smoke and embers rise on above the scene: past its band's top they would land
    // in the margin and the header, which frames do not repaint, and stay there.
    SceneCanvas::ScopedSaveState saved (g);
    const auto bandTop = static_cast<int> (std::floor (area.getY()));
    g.reduceClipRegion ({ 0, bandTop, context.bounds.getWidth(), juce::jmax (0, context.bounds.getHeight() - bandTop) });
    // Back to front: the mountain hides the lower part of the glow, and the embers fly before it.
    drawVolcanoGlowAndSmoke (*this, g, area, context.accent);
    drawVolcanoLand (*this, g, area, context.accent, context.uiScale);
    drawVolcanoEmbersAndGround (*this, g, area, context.accent, context.uiScale);
}

// Its moving parts now and at the last step, or the whole band when what the still parts
// are drawn with changed.
juce::Rectangle<int> VolcanoScene::changedArea (const SceneContext& context, juce::Rectangle<int> band)
{
    const auto area = context.area;
    auto still = MovingParts::stillOf (context);
    // Slots 6 to 9 hold what the still parts take from heat. The expressions repeat those of the
    // drawing and must be changed together with them. Alphas are compared as bytes, so a change of
    // heat too small to alter the painted alpha does not count in those slots.
    still[6] = volcanoGlowRadius (*this, area);
    still[7] = alphaByte (heat * 0.35f + 0.08f);   // the glow
    still[8] = alphaByte (heat * 0.3f + 0.18f);    // the mountain's edge
    still[9] = alphaByte (heat * 0.65f + 0.35f);   // the crater's rim

    // A union with an empty rectangle changes nothing, so embers without a size do not stretch the
    // area.
    juce::Rectangle<float> moving;
    for (juce::uint64 i = 0; i < puffCount; ++i)
        moving = moving.getUnion (puffEllipse (area, puffs[i]));
    for (juce::uint64 i = 0; i < particleCount; ++i)
        moving = moving.getUnion (emberSquare (area, context.uiScale, particles[i]));
    for (int j = 0; j < 2; ++j)
    {
        const auto length = riverLengths[static_cast<size_t> (j)];
        if (length < 0.01f)
            continue;
        std::array<juce::Point<float>, 41> points;
        for (int k = 0; k <= 40; ++k)
            points[static_cast<size_t> (k)] = riverPoint (area, length, j, k);
        const auto river = juce::Rectangle<float>::findAreaContainingPoints (points.data(), static_cast<int> (points.size()));
        // Widened by the full thickness, though the line reaches only half of it to each side,
        // which leaves room for the round ends and soft edges.
        moving = moving.getUnion (river.expanded (riverThickness (area, length)));
    }
    for (int k = 0; k < 16; ++k)
        moving = moving.getUnion (volcanoReflection (*this, area, context.uiScale, k));
    return movingParts.repaint (moving, still, band);
}

} // namespace zarvo
