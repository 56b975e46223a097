// The animated scenes' shared helpers, the volcano, the dunes and the filament. The field
// scenes (lava drops, ripples) are in FieldScenes.cpp, the aurora and the agate in SkyScenes.cpp.

#include "ui/visualisation/AnimatedSceneSupport.h"
#include "ui/visualisation/DuneRiderGlyphs.h"
#include "ui/visualisation/SynthOscilloscope.h"

#include <cmath>

namespace zarvo
{
namespace
{
// The scenes' angles are in radians: the star flashes use pi for half a wave, the rider frames and
// wing beats twoPi for a full one.
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float twoPi = juce::MathConstants<float>::twoPi;
// All four are fractions of the scene area, with y growing downwards. The slope in volcanoProfile
// spans 0.025 to 0.025 + 0.305 = 0.33 and drops 0.44 from craterY, so it meets the plain at 0.36 +
// 0.44 = 0.8. Changing one of these without the numbers in volcanoProfile would leave a step in
// the ground.
constexpr float craterX = 0.55f, craterY = 0.36f, plainY = 0.8f, plainDistance = 0.33f;
const juce::Colour emberCream { 0xfffff1c4 };
const juce::Colour emberRed { 0xffa8321a };

// Rounds down, not towards zero, so a negative value wraps too: -0.25 gives 0.75. For a tiny
// negative value the float subtraction can round to exactly 1, which is why users of the result
// clamp their index.
float fraction (float v) noexcept { return v - std::floor (v); }

// Nothing is clamped: fractions outside 0..1 give points outside the area, which riders and birds
// rely on to enter and leave at the sides.
juce::Point<float> scenePoint (juce::Rectangle<float> area, float px, float py) noexcept
{
    return { area.getX() + area.getWidth() * px, area.getY() + area.getHeight() * py };
}

// Pixels to draw ember sprites with; ARGB, so they fade into what lies below.
juce::Image makeEmberSprite (juce::Colour colour)
{
    // The image starts out cleared, so the corners outside the circle stay transparent. Drawing
    // scales the sprite by side / 32, so that divisor has to follow this size.
    juce::Image sprite (juce::Image::ARGB, 32, 32, true);
    juce::Graphics g (sprite);
    // The gradient ends in the same colour with alpha 0, so the rim fades without shifting towards
    // another hue. The stop at a quarter of the radius holds alpha 153, or 0.6, which makes a
    // bright core with a soft edge.
    juce::ColourGradient gradient (colour, 16.0f, 16.0f, colour.withAlpha (static_cast<juce::uint8> (0)), 32.0f, 16.0f, true);
    gradient.addColour (0.25, colour.withAlpha (static_cast<juce::uint8> (153)));
    g.setGradientFill (gradient);
    g.fillEllipse (0.0f, 0.0f, 32.0f, 32.0f);
    return sprite;
}
} // namespace

//==============================================================================
juce::Colour withFractionAlpha (juce::Colour colour, float fraction) noexcept
{
    return colour.withAlpha (alphaByte (fraction));
}

float notePosition (float noteWithBend) noexcept
{
    // The 88 keys from 21 to 108 each get a slot of 1/88, and the half added puts a note in the
    // middle of its slot. Note 60 gives 39.5 / 88, about 0.45. The limits keep the outermost notes
    // a little inside the scene.
    return juce::jlimit (0.02f, 0.98f, (noteWithBend - 21.0f + 0.5f) / 88.0f);
}

float SceneStarSequence::nextFloat() noexcept
{
    // juce::Random's step and float, so a sequence matches a juce::Random with the same seed.
    seed = static_cast<juce::int64> (((static_cast<juce::uint64> (seed) * 0x5deece66dULL) + 11) & 0xffffffffffffULL);
    // The state holds 48 bits and its upper 32 become the value. The way through int and back to
    // unsigned keeps the bit pattern, so values with the top bit set come out large and not
    // negative.
    const auto value = static_cast<int> (seed >> 16);
    // As a float, the largest 32-bit value rounds to 2^32 and the added 1 is lost in rounding, so
    // this divides by 2^32. Values just under 2^32 round up as well and would give exactly 1; the
    // return line lowers those to keep the result below 1.
    const auto result = static_cast<float> (static_cast<juce::uint32> (value))
                        / (static_cast<float> (std::numeric_limits<juce::uint32>::max()) + 1.0f);
    return result == 1.0f ? 1.0f - std::numeric_limits<float>::epsilon() : result;
}

//==============================================================================
void makeAnimatedSceneSprites (SynthOscilloscope& component)
{
    // The order matters: drawing picks the sprite from the ember's age in thirds, so cream is the
    // youngest and red the oldest. The accent is baked into the middle sprite, which means a new
    // accent colour shows there after another call.
    component.emberSprites = { makeEmberSprite (emberCream), makeEmberSprite (component.accentColour),
                               makeEmberSprite (emberRed) };
    // The camel paths are built once for all components; here rather than in the dunes' first frame.
    getDuneRiderGlyphs();
}

// Puts the scenes' running state back to a quiet start. Setting a count to zero is enough to empty
// its array, because the loops here read entries below the count and new ones are written before
// it is raised.
void resetAnimatedScenes (SynthOscilloscope& c)
{
    c.particleCount = 0;
    c.emissionAccumulators.fill (0.0f);
    c.puffCount = 0;
    c.heat = 0.0f;
    c.riverLengths.fill (0.0f);

    // With flat heights the dunes show their sine shape alone and then rise from it as updateDunes
    // eases in the band levels.
    for (auto& layer : c.duneHeights)
        layer.fill (0.0f);
    c.duneScroll.fill (0.0f);
    // The dawn is worked out from this clock, so zero brings back the night. The first star flash
    // then comes after six seconds.
    c.duneTime = 0.0f;
    c.duneNextFlash = 6.0f;
    // No star has index -1, so no flash shows whatever duneFlashStart still holds.
    c.duneFlashStar = -1;

    for (auto& echo : c.echoPaths)
        echo.clear();
    // A time of zero marks an echo as empty for echoAge. It also lets the first filament with
    // enough history be stored as an echo without waiting out the 50 ms.
    c.echoTimes.fill (0.0);

    c.laneIntensity.fill (0.0f);
    c.lanePressure.fill (0.0f);

    c.rippleCount = 0;
    c.ripplePictureChanged = true;
    c.previousLevels.fill (0.0f);
    c.rippleAccumulators.fill (0.0f);

    c.agateRingCount = 0;

    // Makes the next animatedSceneChangedArea return the whole band. The scene's number is not
    // among the values compared there, so after a change of scene this flag is what stops the old
    // scene's bounds from being used.
    c.movingParts.known = false;
}

//==============================================================================
// Scene 5, the volcano.
float volcanoProfile (float d) noexcept
{
    // The bowl is deepest on the axis, at 0.372, and rises to the rim at 0.36 where d is 0.025.
    // The caller passes a distance, so d is expected to be zero or more.
    if (d < 0.025f)
        return craterY + 0.012f * (1.0f - d / 0.025f);
    // The exponent below 1 makes the slope steep near the rim and flatter towards the foot.
    // Halfway, at d = 0.1775, 0.5^0.62 is about 0.65, so the ground is at about 0.646, already
    // well past half of the 0.44 drop.
    if (d < plainDistance)
        return craterY + 0.44f * std::pow ((d - 0.025f) / 0.305f, 0.62f);
    return plainY;
}

namespace
{
// Does not check for room: the caller tests puffCount against maxSmokePuffs first. The lifetime
// must be above zero, since ageing divides by it.
void addPuff (SynthOscilloscope& c, float x, float y, float lifetime, float size, float phase) noexcept
{
    auto& puff = c.puffs[c.puffCount++];
    puff = { x, y, 0.0f, lifetime, size, phase };
}

// Moves each ember by one step and drops the dead ones in the same pass. Survivors are written
// back at `kept`, which is never ahead of the index being read, so no unread ember is overwritten
// and their order stays the same.
void moveParticles (SynthOscilloscope& c, float dt) noexcept
{
    auto& random = c.sceneRandom;
    juce::uint64 kept = 0;
    for (juce::uint64 i = 0; i < c.particleCount; ++i)
    {
        auto p = c.particles[i];
        // Age is a share of the lifetime and not seconds, so 1 is the end for every ember, and
        // drawing can derive size, opacity and colour from it directly.
        p.age += dt / p.lifetime;
        if (p.age >= 1.0f)
            continue;

        if (p.flowing)
        {
            // Flowing lava runs away from the crater on the side it landed on and slows as it
            // ages. Its height comes from the ground profile each step, so it cannot leave the
            // slope.
            p.x += (p.x < craterX ? -1.0f : 1.0f) * dt * 0.05f * (1.0f - p.age);
            const auto d = std::abs (p.x - craterX);
            if (d >= plainDistance)
                continue;
            p.y = volcanoProfile (d);
        }
        else
        {
            p.x += p.vx * dt;
            // Gravity is applied before the height is moved. Upward speed is negative here, so an
            // ember launched at -0.7 climbs for about 0.7 / 0.6 = 1.2 seconds before it turns.
            p.vy += 0.6f * dt;
            p.y += p.vy * dt;
            const auto d = std::abs (p.x - craterX);
            // y grows downwards, so a profile at or above p.y means the ember has reached the
            // ground. Testing for downward speed too lets embers leave the crater and pass close
            // over the slope without being caught on the way up.
            if (p.vy > 0.0f && volcanoProfile (d) <= p.y)
            {
                // An ember that comes down on the plain does not flow. It ends in a puff of 0.4
                // times the usual size and lifetime, living 2 to 3.6 seconds; with no puff slot
                // free it just disappears.
                if (d >= plainDistance)
                {
                    if (c.puffCount < SynthOscilloscope::maxSmokePuffs)
                    {
                        const auto lifetime = (4.0f * random.nextFloat() + 5.0f) * 0.4f;
                        const auto size = (0.02f * random.nextFloat() + 0.025f) * 0.4f;
                        addPuff (c, p.x, plainY, lifetime, size, twoPi * random.nextFloat());
                    }
                    continue;
                }
                // Put back exactly on the surface, because the step may have carried it some way
                // below; from the next step on it flows.
                p.y = volcanoProfile (d);
                p.flowing = true;
            }
        }
        c.particles[kept++] = p;
    }
    c.particleCount = kept;
}

void emitParticles (SynthOscilloscope& c, float dt) noexcept
{
    auto& random = c.sceneRandom;
    for (size_t v = 0; v < c.sceneVoices.size(); ++v)
    {
        const auto& voice = c.sceneVoices[v];
        // The part of an ember still owed is kept per voice from step to step, so slow rates work
        // at any frame rate. The index is shared with sceneVoices, so the accumulators need an
        // entry for each voice.
        auto& owed = c.emissionAccumulators[v];
        if (! isDrawableVoice (voice))
        {
            // Clearing the debt makes a voice that sounds again start from zero and not with an
            // ember left over from its last note.
            owed = 0.0f;
            continue;
        }

        // At full level the rate runs from 1.2 embers a second without pressure to 11.2 at
        // pressure 1. At 60 steps a second the lower rate adds 0.02 per step, so an ember appears
        // about every 50 steps.
        owed += (voice.pressure * 10.0f + 1.2f) * dt * voice.level;
        const auto k = notePosition (voice.noteNumber + voice.pitchBend);
        // When the particle array is full the loop stops with the debt intact, and it is paid out
        // once slots become free.
        while (owed >= 1.0f && c.particleCount < SynthOscilloscope::maxLavaParticles)
        {
            owed -= 1.0f;
            SynthOscilloscope::LavaParticle p;
            p.x = craterX + (random.nextFloat() - 0.5f) * 0.025f;
            p.y = craterY;
            // The note's place steers the throw: position 0.02 gives a sideways speed of about
            // -0.22 and 0.98 about 0.22, each with a random spread of up to 0.03 either way. Low
            // notes therefore land on the left and high ones on the right.
            p.vx = (random.nextFloat() - 0.5f) * 0.06f + (k - 0.5f) * 0.45f;
            // Negative is upwards. The launch speed is 0.3 to 0.42 plus 0.4 times the velocity
            // gain, so harder notes throw higher.
            p.vy = -(random.nextFloat() * 0.12f + voice.velocityGain * 0.4f + 0.3f);
            p.age = 0.0f;
            p.lifetime = 2.5f * random.nextFloat() + 3.0f;
            p.size = 0.6f * random.nextFloat() + 0.5f + voice.pressure * 0.5f;
            p.flowing = false;
            c.particles[c.particleCount++] = p;
        }
    }
}

void smokeAndDrift (SynthOscilloscope& c, float dt) noexcept
{
    auto& random = c.sceneRandom;
    // The crater gives off 1.5 puffs a second when cold and 6.5 at full heat.
    c.smokeAccumulator += (c.heat * 5.0f + 1.5f) * dt;
    while (c.smokeAccumulator >= 1.0f)
    {
        // The debt is paid whether or not a slot is free, so a full puff array does not lead to a
        // burst of smoke later.
        c.smokeAccumulator -= 1.0f;
        const auto x = craterX + (random.nextFloat() - 0.5f) * 0.025f;
        if (c.puffCount < SynthOscilloscope::maxSmokePuffs)
        {
            const auto lifetime = 4.0f * random.nextFloat() + 5.0f;
            const auto size = 0.02f * random.nextFloat() + 0.025f;
            addPuff (c, x, craterY, lifetime, size, twoPi * random.nextFloat());
        }
    }

    juce::uint64 kept = 0;
    for (juce::uint64 i = 0; i < c.puffCount; ++i)
    {
        auto puff = c.puffs[i];
        puff.age += dt / puff.lifetime;
        if (puff.age >= 1.0f)
            continue;
        // Each puff sways with its own phase, so the column does not move as one block. The wind
        // is added to the sway and is the same for all puffs.
        puff.x += (std::sin (c.volcanoTime * 0.7f + puff.phase) * 0.004f + c.wind) * dt;
        puff.y -= 0.035f * dt;
        c.puffs[kept++] = puff;
    }
    c.puffCount = kept;
}
} // namespace

// The order of the steps matters. Heat, wind and rivers come first because the smoke reads them.
// Embers move before new ones are emitted, so a new ember is first drawn in the crater. Smoke goes
// last, which ages and moves the small puffs from landing embers in the same step.
void updateVolcano (SynthOscilloscope& c, float dt)
{
    c.volcanoTime += dt;

    auto maxLevel = 0.0f, maxPressure = 0.0f, slide = 0.5f;
    for (const auto& voice : c.sceneVoices)
    {
        if (! isDrawableVoice (voice))
            continue;
        maxLevel = juce::jmax (maxLevel, voice.level);
        maxPressure = juce::jmax (maxPressure, voice.pressure);
        // The last drawable voice in the array decides the slide; with none it stays at the
        // neutral 0.5.
        slide = voice.slide;
    }

    // Moves heat part of the way to its target, 5 percent per step at 60 steps a second. Capping
    // the share at 1 means a long pause lands on the target and does not overshoot it. As the
    // target lies between 0 and 1, heat stays in that range.
    c.heat += (juce::jmin (maxLevel * 0.7f + maxPressure * 0.6f, 1.0f) - c.heat) * juce::jmin (3.0f * dt, 1.0f);
    // The wind's target is -0.05 at slide 0, 0.01 at the centre and 0.07 at slide 1, so smoke
    // drifts slightly to the right when no slide is played.
    c.wind += ((slide - 0.5f) * 0.12f + 0.01f - c.wind) * juce::jmin (1.5f * dt, 1.0f);
    for (auto& length : c.riverLengths)
    {
        // Rivers lengthen more than twice as fast as they draw back, so lava lingers after the
        // pressure is released.
        const auto rate = maxPressure > length ? 0.6f : 0.25f;
        length += (maxPressure - length) * juce::jmin (rate * dt, 1.0f);
    }

    moveParticles (c, dt);
    emitParticles (c, dt);
    smokeAndDrift (c, dt);
}

namespace
{
// Where the volcano's moving parts lie, for the drawing and for what a step repaints.
float volcanoGlowRadius (const SynthOscilloscope& c, juce::Rectangle<float> area) noexcept
{
    // Used both to draw the glow and as a compared value in volcanoMotion, so the two agree on its
    // size.
    return (c.heat * 0.3f + 0.15f) * area.getHeight();
}

juce::Rectangle<float> puffEllipse (juce::Rectangle<float> area, const SynthOscilloscope::SmokePuff& puff) noexcept
{
    // A puff grows from its own size at birth to four times that at the end of its life. Both
    // half-axes come from the scene's height, so the shape does not stretch with the width.
    const auto s = (3.0f * puff.age + 1.0f) * puff.size * area.getHeight();
    const auto p = scenePoint (area, puff.x, puff.y);
    return { p.x - s, p.y - 0.8f * s, 2.0f * s, 1.6f * s };
}

// An ember's square; empty when it has no size left.
juce::Rectangle<float> emberSquare (const SynthOscilloscope& c, juce::Rectangle<float> area,
                                    const SynthOscilloscope::LavaParticle& p) noexcept
{
    // The side shrinks to half by the end of the ember's life. The size is in interface-scaled
    // pixels and not in fractions of the scene, so embers stay the same size when the area grows.
    const auto side = (1.0f - p.age * 0.5f) * 9.0f * c.uiScale * p.size;
    if (side <= 0.0f)
        return {};
    const auto centre = scenePoint (area, p.x, p.y);
    return { centre.x - 0.5f * side, centre.y - 0.5f * side, side, side };
}

// River j's k-th point of 40 at length `length`.
juce::Point<float> riverPoint (juce::Rectangle<float> area, float length, int j, int k) noexcept
{
    // River 0 runs left and river 1 right. At length 1 it reaches 0.025 + 0.305 * 0.85, about
    // 0.284 from the axis, which is short of the plain at 0.33.
    const auto side = j == 0 ? -1.0f : 1.0f;
    const auto along = static_cast<float> (k) / 40.0f;
    const auto px0 = craterX + side * (along * length * 0.305f * 0.85f + 0.025f);
    // The sideways wobble is added to x alone; the height below is taken at the point without
    // wobble, then lowered by 0.004 so that the line sits just inside the slope.
    const auto px = px0 + std::sin (along * length * 18.0f + 2.0f * static_cast<float> (j)) * 0.006f;
    return scenePoint (area, px, volcanoProfile (std::abs (px0 - craterX)) + 0.004f);
}

float riverThickness (juce::Rectangle<float> area, float length) noexcept
{
    return juce::jmax (1.5f, area.getHeight() * 0.008f * (length + 0.5f));
}

juce::Rectangle<float> volcanoReflection (const SynthOscilloscope& c, juce::Rectangle<float> area, int k) noexcept
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    // The strips are numbered 0 to 15 and p is k / 16. They start at 0.808 of the height, just
    // under the ground line, and end near 0.977, growing wider downwards and with heat. Each has
    // its own phase in the sine, so the reflection ripples.
    const auto p = static_cast<float> (k) * 0.0625f;
    const auto q = (0.05f * p + 0.015f) * (c.heat + 0.4f);
    const auto cx = craterX + std::sin (1.7f * static_cast<float> (k) + 1.3f * c.volcanoTime) * 0.012f;
    const auto left = x + w * (cx - q);
    return { left, y + h * (0.18f * p + 0.808f), x + w * (cx + q) - left, juce::jmax (1.0f, 1.5f * c.uiScale) };
}

void drawVolcanoGlowAndSmoke (SynthOscilloscope& c, SceneCanvas& g, juce::Rectangle<float> area)
{
    const auto accent = c.accentColour;
    const auto centre = scenePoint (area, craterX, craterY);
    const auto radius = volcanoGlowRadius (c, area);
    // With no height the radius is zero and the gradient would start and end at the same point.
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
        // Smoke fades in over the first sixth of its life and out over the rest, with the highest
        // alpha near 0.29 at age 1/6. It takes on the lit colour when young and the crater is hot,
        // and turns to plain grey-brown as it ages.
        g.setColour (withFractionAlpha (juce::Colour (0xff2a2420).interpolatedWith (smokeLit, (1.0f - t) * c.heat),
                                        juce::jmin (6.0f * t, 1.0f) * (1.0f - t) * 0.35f));
        g.fillEllipse (puffEllipse (area, puff));
    }
}

void drawVolcanoLand (SynthOscilloscope& c, SceneCanvas& g, juce::Rectangle<float> area)
{
    const auto accent = c.accentColour;
    const auto u = c.uiScale;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // The hill and the mountain share one scratch path, which saves building a new path each
    // frame. The hill has to be filled before the mountain clears it.
    auto& hill = c.scratchShape;
    hill.clear();
    hill.startNewSubPath (scenePoint (area, 0.04f, 0.8f));
    hill.quadraticTo (scenePoint (area, 0.14f, 0.69f), scenePoint (area, 0.20f, 0.68f));
    hill.quadraticTo (scenePoint (area, 0.27f, 0.70f), scenePoint (area, 0.34f, 0.80f));
    hill.closeSubPath();
    g.setColour (darkenedChannels (accent, 0.2777778f).interpolatedWith (juce::Colour (0xff0c0805), 0.4f));
    g.fillPath (hill);

    auto& mountain = c.scratchShape;
    mountain.clear();
    mountain.startNewSubPath (scenePoint (area, 0.22f, plainY));
    // The outline runs from 0.22 to 0.88, exactly plainDistance on either side of the crater, so
    // both ends sit on the plain. The points are 0.0055 apart.
    for (int j = 0; j <= 120; ++j)
    {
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
        // A river this short is not drawn. volcanoMotion skips it at the same limit, so the two
        // have to be changed together.
        if (length < 0.01f)
            continue;
        const auto side = j == 0 ? -1.0f : 1.0f;
        auto& river = c.scratchLine;
        river.clear();
        for (int k = 0; k <= 40; ++k)
        {
            const auto point = riverPoint (area, length, j, k);
            if (k == 0)
                river.startNewSubPath (point);
            else
                river.lineTo (point);
        }
        // The gradient runs to the plain's height below the river's last point, so its colours
        // stretch with the river's length.
        const juce::Point<float> end (x + w * (craterX + side * (length * 0.305f * 0.85f + 0.025f)), y + 0.8f * h);
        g.setGradientFill (lightenedChannels (accent, 0.5f).withAlpha (static_cast<juce::uint8> (230)), centre,
                           emberRed.withAlpha (static_cast<juce::uint8> (153)), end, false);
        g.strokePath (river, juce::PathStrokeType (riverThickness (area, length), juce::PathStrokeType::curved,
                                                   juce::PathStrokeType::rounded));
    }

    // The rim goes on after the rivers, so it covers their blunt starts at the crater.
    g.setColour (withFractionAlpha (lightenedChannels (accent, 0.625f), c.heat * 0.65f + 0.35f));
    g.fillEllipse (juce::Rectangle<float> (0.05f * w, 0.014f * h).withCentre (centre));
}

void drawVolcanoEmbersAndGround (SynthOscilloscope& c, SceneCanvas& g, juce::Rectangle<float> area)
{
    const auto accent = c.accentColour;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    {
        SceneCanvas::ScopedSaveState saved (g);
        for (juce::uint64 i = 0; i < c.particleCount; ++i)
        {
            const auto& p = c.particles[i];
            // Age times three gives 0, 1 or 2: an ember of age 0.5 gives 1.5 and takes the accent
            // sprite.
            const auto& sprite = c.emberSprites[static_cast<size_t> (juce::jlimit (0, 2, static_cast<int> (3.0f * p.age)))];
            const auto square = emberSquare (c, area, p);
            if (square.isEmpty())
                continue;
            // The ember is at full opacity until a third of its life has passed, then fades evenly
            // to nothing. The saved state around the loop puts the canvas back as it was for the
            // ground.
            g.setOpacity (juce::jlimit (0.0f, 1.0f, (1.0f - p.age) * 1.5f));
            g.drawImageTransformed (sprite, juce::AffineTransform::scale (square.getWidth() / 32.0f).translated (square.getPosition()));
        }
    }

    // The ground is painted after the embers and covers whatever reaches below the plain, so the
    // falling parts need no clipping there.
    g.setColour (juce::Colour (0xff070504));
    g.fillRect (x, y + 0.8f * h, w, juce::jmax (0.0f, 0.2f * h));
    g.setColour (accent.withAlpha (static_cast<juce::uint8> (0x1f)));
    // The line is drawn at a whole pixel row, so the position is rounded first.
    g.drawHorizontalLine (static_cast<int> (std::nearbyint (y + 0.8f * h)), x, x + w);

    for (int k = 0; k < 16; ++k)
    {
        // Each strip is a sixteenth weaker than the one above, so the last has 1/16 of the first
        // one's alpha.
        g.setColour (withFractionAlpha (accent, (c.heat * 0.45f + 0.1f) * (1.0f - static_cast<float> (k) * 0.0625f)));
        g.fillRect (volcanoReflection (c, area, k));
    }
}
} // namespace

// The night sky and its stars never move.
void drawVolcanoUnderlay (SynthOscilloscope& c, juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto accent = c.accentColour;
    const auto u = c.uiScale;
    g.setColour (juce::Colour (0xff0c0805));
    g.fillRect (area);

    // The star places come from the fractional part of large sine values. They depend on the index
    // alone, so each call gives the same sky without storing it.
    for (int i = 0; i < 70; ++i)
    {
        const auto fi = static_cast<float> (i);
        const auto sx = fraction (std::abs (std::sin (12.9898f * fi) * 43758.547f));
        // The factors keep the stars in the upper 0.68 of the scene, above the plain at 0.8.
        const auto sy = fraction (std::abs (std::sin (78.233f * fi) * 12543.123f)) * 0.8f * 0.85f;
        const auto brightness = fraction (0.37f * fi) * 0.25f + 0.15f;
        g.setColour (withFractionAlpha (accent, brightness));
        const auto p = scenePoint (area, sx, sy);
        g.fillRect (p.x, p.y, 1.2f * u, 1.2f * u);
    }
}

void drawVolcanoScene (SynthOscilloscope& c, SceneCanvas& g, juce::Rectangle<float> area)
{
    // The highest smoke and embers rise on above the scene: past its band's top they would land
    // in the margin and the header, which frames do not repaint, and stay there.
    SceneCanvas::ScopedSaveState saved (g);
    const auto bandTop = static_cast<int> (std::floor (area.getY()));
    // The clip reaches from the top of the band to the component's bottom over its full width, so
    // smoke may still drift out at the sides. The saved state lifts it again at the end.
    g.reduceClipRegion ({ 0, bandTop, c.getWidth(), juce::jmax (0, c.getHeight() - bandTop) });
    // Painting goes from back to front: the mountain hides the smoke and glow behind it, and the
    // embers fly in front of the mountain.
    drawVolcanoGlowAndSmoke (c, g, area);
    drawVolcanoLand (c, g, area);
    drawVolcanoEmbersAndGround (c, g, area);
}

//==============================================================================
// Scene 6, the dunes.
float duneHeight (const SynthOscilloscope& c, int layer, float position) noexcept
{
    const auto k = static_cast<size_t> (juce::jlimit (0, SynthOscilloscope::numDuneLayers - 1, layer));
    const auto fk = static_cast<float> (k);
    // The result may be negative, as riders start left of the scene at about -0.06. The table
    // repeats with every 1 of q, so such positions read from its far end.
    const auto q = position + c.duneScroll[k];
    const auto scaled = fraction (q) * static_cast<float> (SynthOscilloscope::duneHeightPoints);
    // If the fraction rounds up to 1, the index would be one past the end. Clamped to the last
    // point it leaves f at 1, and the interpolation then gives point 0, which is the right value
    // at the wrap.
    const auto i = juce::jlimit (0, SynthOscilloscope::duneHeightPoints - 1, static_cast<int> (scaled));
    const auto f = scaled - static_cast<float> (i);
    const auto& heights = c.duneHeights[k];
    const auto s = heights[static_cast<size_t> (i)]
                   + (heights[static_cast<size_t> ((i + 1) % SynthOscilloscope::duneHeightPoints)] - heights[static_cast<size_t> (i)]) * f;
    const auto a = 0.06f + 0.025f * fk;
    // A smaller result is higher on screen. For layer 0 the sine alone moves the ridge between 0.5
    // and 0.44, and a level of 1 lifts it by a further 0.096. Later layers lie lower and swing
    // wider, so they read as nearer.
    return (0.5f + 0.095f * fk) - (std::sin ((fk + 3.0f) * q * pi + 1.7f * fk) * 0.5f + 0.5f) * a - s * a * 1.6f;
}

void updateDunes (SynthOscilloscope& c, float dt)
{
    c.duneTime += dt;
    if (c.duneTime >= c.duneNextFlash)
    {
        // Flashes start 7 to 23 seconds apart. The index is drawn from the same 70 stars that
        // forEachDuneStar visits, so the two counts must match.
        c.duneFlashStart = c.duneTime;
        c.duneFlashStar = c.sceneRandom.nextInt (70);
        c.duneNextFlash = c.duneTime + 7.0f + 16.0f * c.sceneRandom.nextFloat();
    }

    const auto smoothing = juce::jmin (2.5f * dt, 1.0f);
    for (int k = 0; k < SynthOscilloscope::numDuneLayers; ++k)
    {
        const auto layer = static_cast<size_t> (k);
        const auto fk = static_cast<float> (k);
        // Later layers scroll faster, which gives depth. The scroll wraps at 2 and not at 1: the
        // table repeats every 1, but the sine turns (k + 3) half waves in that span, an odd number
        // for some layers. Over 2 both come round, so the wrap causes no jump.
        c.duneScroll[layer] = std::fmod (c.duneScroll[layer] + (1.0f + 0.75f * fk) * 0.0012f * dt, 2.0f);
        for (int j = 0; j < SynthOscilloscope::duneHeightPoints; ++j)
        {
            // Each layer shows a window of about 21 bands, and farther layers take higher ones.
            // Layer 0 runs from band 72 at its first point to 93 at point 47, and layer 1 from 55
            // to 76.
            const auto band = juce::jlimit (0, SynthOscilloscope::numBands - 1,
                                            static_cast<int> (static_cast<float> (j) / 47.0f * 96.0f * 0.22f + (0.75f - 0.17f * fk) * 96.0f));
            auto& height = c.duneHeights[layer][static_cast<size_t> (j)];
            const auto target = c.bandLevels[static_cast<size_t> (band)];
            // The height feeds into its own next value, so a single NaN or infinity would stay in
            // the dune for good. Such a level is left out and the old height is kept.
            if (std::isfinite (target))
                height += (target - height) * smoothing;
        }
    }

    // The riders come last because duneHeight reads the scroll and heights that were just moved;
    // earlier they would walk on the last step's surface.
    updateDuneRiders (c, dt);
}

void updateDuneRiders (SynthOscilloscope& c, float dt)
{
    for (auto& rider : c.duneRiders)
    {
        const auto layer = static_cast<int> (rider.layer);
        rider.gaitPhase += 5.0f * dt;
        rider.x += rider.speed * dt;
        if (rider.x > 1.06f)
        {
            rider.airborne = false;
            rider.tilt = 0.0f;
            // Subtracting the full 1.12 and not setting a fixed start keeps the overshoot: 1.07
            // becomes -0.05. Both ends lie outside the scene, so the jump is not seen.
            rider.x -= 1.12f;
            // The height is taken again at the new place. Otherwise the difference between the two
            // ends would count as a slope and could throw the rider into the air.
            rider.previousHeight = duneHeight (c, layer, rider.x);
        }

        const auto h = duneHeight (c, layer, rider.x);
        if (rider.airborne)
        {
            rider.verticalSpeed += 1.6f * dt;
            rider.tilt += rider.spinRate * dt;
            rider.y += rider.verticalSpeed * dt;
            // The rider lands when it is falling and at or below the surface. Without the speed
            // test it could land again right after take-off, while the dune still rises under it.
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
            // This is how fast the ground under the rider moves, in scene heights per second, from
            // both walking and the dune's own motion. Negative means rising. The floor of one
            // millisecond avoids dividing by zero when no time has passed.
            const auto slope = (h - rider.previousHeight) / juce::jmax (dt, 0.001f);
            if (slope < -0.25f)
            {
                rider.airborne = true;
                // The jump takes 3.2 times the ground's speed, limited to 1.25 upwards: a slope of
                // -0.3 gives -0.96, and -0.5 would give -1.6 but is held at -1.25.
                rider.verticalSpeed = juce::jmax (-1.25f, slope * 3.2f);
                const auto sign = c.sceneRandom.nextBool() ? 1.0f : -1.0f;
                rider.spinRate = (3.0f * c.sceneRandom.nextFloat() + 2.0f) * sign;
            }
        }
        // Also kept up to date in the air, so the first slope after landing covers one step and
        // not the whole flight.
        rider.previousHeight = h;
    }
}

const std::array<DuneRiderGlyph, duneRiderGlyphFrames>& getDuneRiderGlyphs()
{
    // Built at the first call and kept for the life of the program. The initialisation of a local
    // static runs once even if several threads arrive together.
    static const auto glyphs = []
    {
        std::array<DuneRiderGlyph, duneRiderGlyphFrames> built;
        for (int frame = 0; frame < duneRiderGlyphFrames; ++frame)
        {
            const auto& rows = duneRiderGlyphRows[frame];
            auto filled = [&rows] (int r, int col)
            {
                // Cells outside the grid count as empty. This ends the run search at the last
                // column and gives shapes that touch the grid's border a closed outline.
                return r >= 0 && r < duneRiderGlyphRowsPerFrame && col >= 0 && col < duneRiderGlyphColumns && rows[r][col] == '#';
            };
            auto& glyph = built[static_cast<size_t> (frame)];
            for (int r = 0; r < duneRiderGlyphRowsPerFrame; ++r)
            {
                // Rows have negative heights, with the bottom of the last row at 0, so the origin
                // is at the feet and a rider can be placed straight on the dune's surface.
                const auto top = static_cast<float> (r - duneRiderGlyphRowsPerFrame);
                for (int col = 0; col < duneRiderGlyphColumns;)
                {
                    if (! filled (r, col))
                    {
                        ++col;
                        continue;
                    }
                    auto end = col;
                    while (filled (r, end))
                        ++end;
                    // A run of filled cells becomes one rectangle, which keeps the path short. The
                    // shift of 21.5 sets the origin between the sides; duneRiderSprite and
                    // dunesMotion size their boxes from the same 21.5 and a height of 40.
                    glyph.body.addRectangle (static_cast<float> (col) - 21.5f, top, static_cast<float> (end - col), 1.0f);
                    for (auto cell = col; cell < end; ++cell)
                    {
                        const auto left = static_cast<float> (cell) - 21.5f;
                        auto edge = [&glyph] (float x1, float y1, float x2, float y2)
                        {
                            glyph.outline.startNewSubPath (x1, y1);
                            glyph.outline.lineTo (x2, y2);
                        };
                        // A side is drawn just where the neighbour is empty, so lines follow the
                        // silhouette and the holes but not the joints between filled cells.
                        if (! filled (r - 1, cell))
                            edge (left, top, left + 1.0f, top);
                        if (! filled (r + 1, cell))
                            edge (left, top + 1.0f, left + 1.0f, top + 1.0f);
                        if (! filled (r, cell - 1))
                            edge (left, top, left, top + 1.0f);
                        if (! filled (r, cell + 1))
                            edge (left + 1.0f, top, left + 1.0f, top + 1.0f);
                    }
                    col = end;
                }
            }
        }
        return built;
    }();
    return glyphs;
}

namespace
{
juce::AffineTransform duneRiderTransform (juce::Point<float> position, float sizeInPixels, float tilt) noexcept
{
    // The size is scaled first, then the tilt turns the glyph around a point 0.55 of the size
    // above its feet, so a jumping rider spins about its middle. With no tilt this is a plain
    // scale and shift, which is what the kept sprites stand in for.
    return juce::AffineTransform::scale (0.0265f * sizeInPixels).rotated (tilt, 0.0f, -0.55f * sizeInPixels).translated (position);
}

size_t duneRiderFrame (float gaitPhase) noexcept
{
    // One turn of the phase passes through eight equal parts. At the 5 radians a second of
    // updateDuneRiders a full walking cycle takes about 1.26 seconds.
    return static_cast<size_t> (juce::jlimit (0, duneRiderGlyphFrames - 1, static_cast<int> (fraction (gaitPhase / twoPi) * 8.0f)));
}

juce::Colour duneRiderBody (juce::Colour accent, float depth)
{
    // Depth 0 is the farthest layer, where half of a darkened accent is mixed in, like haze; at
    // depth 1 the dark body colour remains.
    return juce::Colour (0xff140b06).interpolatedWith (darkenedChannels (accent, 0.45454544f), (1.0f - depth) * 0.5f);
}

juce::Colour duneRiderOutline (juce::Colour accent, float depth)
{
    return withFractionAlpha (accent, depth * 0.25f + 0.2f);
}

juce::PathStrokeType duneRiderStroke (float thickness)
{
    // The outline is made of separate unit segments. Square caps extend each of them by half the
    // thickness, which fills the corners where two meet.
    return juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::square);
}

// The sprite cache is indexed by walking frame, so it needs exactly one slot for each.
static_assert (std::tuple_size_v<decltype (AnimatedSceneState::duneRiderSprites)::value_type> == duneRiderGlyphFrames);

// The walking frame drawn upright with its bottom centre on a whole device pixel, kept.
const AnimatedSceneState::DuneRiderSprite& duneRiderSprite (SynthOscilloscope& c, int layer, float gaitPhase, float size,
                                                            float stroke, float depth)
{
    const auto frame = duneRiderFrame (gaitPhase);
    auto& sprite = c.duneRiderSprites[static_cast<size_t> (layer)][frame];
    const auto body = duneRiderBody (c.accentColour, depth).getARGB();
    const auto outline = duneRiderOutline (c.accentColour, depth).getARGB();
    // The sizes are compared exactly: any change in scale, interface size, accent or depth has the
    // slot drawn again, while an unchanged rider costs only the comparison.
    if (sprite.image.isValid() && sprite.size == size && sprite.stroke == stroke && sprite.body == body && sprite.outline == outline)
        return sprite;

    const auto scale = 0.0265f * size;
    const auto margin = static_cast<int> (std::ceil (stroke)) + 2;
    // The margin leaves room for the stroke and its soft edge. With a size of 40 and a stroke of
    // 0.8, the scale is 1.06 and the margin 3, so left is 26, top is 46 and the image is 53 by 50.
    // The feet are at (left, top), which is stored as the origin.
    const auto left = static_cast<int> (std::ceil (21.5f * scale)) + margin;
    const auto top = static_cast<int> (std::ceil (40.0f * scale)) + margin;
    sprite = { juce::Image (juce::Image::ARGB, 2 * left + 1, top + margin + 1, true, juce::SoftwareImageType()), { left, top },
               size, stroke, body, outline };

    const auto& glyph = getDuneRiderGlyphs()[frame];
    const auto transform = juce::AffineTransform::scale (scale).translated (static_cast<float> (left), static_cast<float> (top));
    const juce::Image::BitmapData pixels (sprite.image, juce::Image::BitmapData::readWrite);
    auto& canvas = c.duneCanvas;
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
bool layDuneRiderSprite (SynthOscilloscope& c, SceneCanvas& g, juce::Point<float> position, float sizeInPixels,
                         float gaitPhase, int layer, float depth)
{
    const auto& t = g.getDeviceTransform();
    // Rotation, shear, mirroring or unequal scales would need the sprite resampled, so those cases
    // are left to the paths.
    if (t.mat01 != 0.0f || t.mat10 != 0.0f || t.mat00 <= 0.0f || t.mat00 != t.mat11)
        return false;

    const auto scale = t.mat00;
    // The size and stroke are given in device pixels, so the sprite is drawn at the resolution at
    // which it is shown.
    const auto& sprite = duneRiderSprite (c, layer, gaitPhase, sizeInPixels * scale, 0.8f * c.uiScale * scale, depth);
    const auto foot = position.transformedBy (t);
    // A shade past the whole pixel, so the shift back through the device transform lands on it.
    constexpr float past = 1.0f / 512.0f;
    const auto x = std::round (foot.x) - static_cast<float> (sprite.origin.x) + past;
    const auto y = std::round (foot.y) - static_cast<float> (sprite.origin.y) + past;
    // Replaces the translucent colour that the ridge's stroke left set, so that the sprite goes on
    // at full strength.
    g.setColour (juce::Colours::black);
    // The scale and shift undo the device transform in advance, which makes one sprite pixel fall
    // on one device pixel.
    g.drawImageTransformed (sprite.image, juce::AffineTransform::scale (1.0f / scale).translated ((x - t.mat02) / scale, (y - t.mat12) / scale));
    return true;
}
} // namespace

void drawDuneRider (const SynthOscilloscope& c, SceneCanvas& g, juce::Point<float> position, float sizeInPixels,
                    float gaitPhase, float tilt, float depth)
{
    const auto& glyph = getDuneRiderGlyphs()[duneRiderFrame (gaitPhase)];
    const auto transform = duneRiderTransform (position, sizeInPixels, tilt);
    // The same colour and stroke helpers as for the sprite are used, so a rider does not change
    // its look when it takes off and switches from sprite to paths.
    g.setColour (duneRiderBody (c.accentColour, depth));
    g.fillPath (glyph.body, transform);
    g.setColour (duneRiderOutline (c.accentColour, depth));
    g.strokePath (glyph.outline, duneRiderStroke (0.8f * c.uiScale), transform);
}

namespace
{
// Dawn: 0 on entering the scene, 1 after 45 s, in 96 steps. A step moves the sky's and the
// dunes' colours by a level or two and the sun by a pixel or two: done in every frame, it would
// repaint the whole band about every other frame for changes no one sees.
float dawnProgress (const SynthOscilloscope& c) noexcept
{
    constexpr float steps = 96.0f;
    const auto t = juce::jlimit (0.0f, 1.0f, c.duneTime / 45.0f);
    // A smooth curve that starts and ends slowly, rounded down to a step. After 10 of the 45
    // seconds the curve is at about 0.126, or 12.1 steps, and 12 / 96 = 0.125 is returned. The
    // result reaches exactly 1 at the end.
    return std::floor (t * t * (3.0f - 2.0f * t) * steps) / steps;
}

juce::Colour duneSkyLow (juce::Colour accent, float v)
{
    return darkenedChannels (accent, 0.3846154f).interpolatedWith (juce::Colour (0xff050403), (1.0f - v) * 0.85f);
}

// Calls visit (index, square, alpha byte) for each of the 70 stars.
template <typename Visit>
void forEachDuneStar (const SynthOscilloscope& c, juce::Rectangle<float> area, float v, Visit&& visit)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto side = juce::jmax (1, static_cast<int> (std::nearbyint (c.uiScale)));
    // Starting from the same seed on each call gives the same stars again, so drawing and change
    // tracking see identical squares.
    SceneStarSequence stars (11);
    for (int i = 0; i < 70; ++i)
    {
        // All four values are drawn for each star, used or not. One draw more or less would shift
        // the sequence and move all the stars after it.
        const auto g1 = stars.nextFloat(), g2 = stars.nextFloat(), g3 = stars.nextFloat(), g4 = stars.nextFloat();
        const auto flashLength = g1 * 0.4f + 0.7f;
        const auto sinceFlash = c.duneTime - c.duneFlashStart;
        // The flash follows half a sine wave from 0 up to 1 and back, and lasts 0.7 to 1.1 seconds
        // depending on the star.
        const auto flash = i == c.duneFlashStar && sinceFlash >= 0.0f && sinceFlash < flashLength
                               ? std::sin (sinceFlash / flashLength * pi)
                               : 0.0f;
        // Stars lie in the upper 45 percent of the scene on whole pixels. Dawn dims them by up to
        // 30 percent, and a flash adds up to 0.65, capped at full alpha.
        visit (i, juce::Rectangle<int> (static_cast<int> (std::nearbyint (x + g3 * w)), static_cast<int> (std::nearbyint (y + g4 * h * 0.45f)), side, side),
               alphaByte (juce::jmin (1.0f, (g2 * 0.35f + 0.1f) * (1.0f - 0.3f * v) + 0.65f * flash)));
    }
}

// Worked out in one place so that drawing and repainting use the same sun. The bounds enclose the
// halo, which is 3.5 times as wide as the disc.
struct DuneSun
{
    juce::Point<float> centre;
    float radius, halo;
    juce::uint8 haloAlpha, discAlpha;

    juce::Rectangle<float> bounds() const noexcept { return juce::Rectangle<float> (2.0f * halo, 2.0f * halo).withCentre (centre); }
};

DuneSun duneSun (juce::Rectangle<float> area, float v) noexcept
{
    const auto radius = 0.1f * area.getHeight();
    // The sun climbs from 0.72 to 0.36 of the height as the dawn goes from 0 to 1. Its halo starts
    // invisible, while the disc begins at 0.55 alpha and ends opaque.
    return { { area.getX() + 0.68f * area.getWidth(), area.getY() + (0.72f - 0.36f * v) * area.getHeight() },
             radius, 3.5f * radius, alphaByte (0.3f * v), alphaByte (0.45f * v + 0.55f) };
}

// Bird j's wing line (two curves) and the box its control points span.
juce::Rectangle<float> duneBird (const SynthOscilloscope& c, juce::Rectangle<float> area, int j, juce::Path* bird)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto fj = static_cast<float> (j);
    // Each bird crosses from right to left at its own pace, 95 seconds for bird 0 and 13 more for
    // each next one. The path runs from 1.08 to -0.08 of the width, so the jump back happens
    // outside the scene.
    const auto along = std::fmod (c.duneTime / (13.0f * fj + 95.0f) + 0.14f * fj, 1.0f);
    const auto bx = x + (1.08f - 1.16f * along) * w, by = y + (0.018f * fj + 0.33f) * h;
    const auto s = (0.001f * static_cast<float> (j % 3) + 0.005f) * h;
    const auto a = std::sin (c.duneTime * twoPi / (0.17f * fj + 3.2f) + 0.8f * fj) * s * 0.75f;
    // Passing no path gives the box alone, for the repaint area.
    if (bird != nullptr)
    {
        bird->clear();
        bird->startNewSubPath (bx - s, by - a);
        bird->quadraticTo (bx - 0.45f * s, by - 0.3f * a, bx, by + 0.2f * s);
        bird->quadraticTo (bx + 0.45f * s, by - 0.3f * a, bx + s, by - a);
    }
    // A quadratic curve stays within the hull of its end and control points, so their extremes
    // bound the wings without measuring the curve.
    const auto top = juce::jmin (by - a, by - 0.3f * a, by + 0.2f * s), bottom = juce::jmax (by - a, by - 0.3f * a, by + 0.2f * s);
    return { bx - s, top, 2.0f * s, bottom - top };
}

float birdThickness (const SynthOscilloscope& c) noexcept
{
    return juce::jmax (0.65f, 0.7f * c.uiScale);
}

// Keeps the drawing to the rows above `rowsAbove` (scene coordinates), all columns.
void keepRowsAbove (SceneCanvas& g, float rowsAbove)
{
    constexpr int far = 1 << 20;
    // The rectangle starts far above and to the left, so just its lower edge matters. That edge is
    // rowsAbove with its fraction cut off.
    g.reduceClipRegion ({ -far, -far, 2 * far, far + static_cast<int> (rowsAbove) });
}

// The sky's gradient is laid only above `skyHiddenFrom` (the dunes cover the rows below).
void drawDuneSky (SynthOscilloscope& c, SceneCanvas& g, juce::Rectangle<float> area, float v, float skyHiddenFrom)
{
    const auto accent = c.accentColour;
    const auto x = area.getX(), y = area.getY(), h = area.getHeight();

    // The gradient spans the full scene height even when fewer rows are painted, so the colours of
    // the visible rows do not depend on the clip.
    g.setGradientFill (juce::Colour (0xff050403), { x, y }, duneSkyLow (accent, v), { x, y + h }, false);
    {
        SceneCanvas::ScopedSaveState saved (g);
        // The limit applies to the gradient fill alone; the stars and sun are drawn after it is
        // lifted.
        if (skyHiddenFrom < area.getBottom())
            keepRowsAbove (g, skyHiddenFrom);
        g.fillRect (area);
    }

    const auto starColour = lightenedChannels (accent, 0.5f);
    forEachDuneStar (c, area, v, [&g, starColour] (int, juce::Rectangle<int> square, juce::uint8 alpha)
    {
        g.setColour (starColour.withAlpha (alpha));
        g.fillRect (square);
    });

    const auto sun = duneSun (area, v);
    if (sun.radius > 0.0f)
    {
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
bool layDuneSky (SynthOscilloscope& c, SceneCanvas& g, juce::Rectangle<float> area, float v, float skyHiddenFrom)
{
    const auto& under = c.layers.under;
    const auto& device = g.getDeviceTransform();
    // The copy starts from the still layer's pixels, so that layer has to belong to this scene and
    // to the same device transform, in plain RGB.
    if (! under.isValid() || c.layers.scene != c.scene || c.layers.transform != device || under.getFormat() != juce::Image::RGB)
        return false;

    // Holds what the kept sky depends on apart from the flashes. The dawn value changes in steps,
    // so the key stays equal for many frames.
    const AnimatedSceneState::DuneSkyKey key { v, c.uiScale, c.accentColour.getARGB(), area, under.getBounds(), device };
    juce::Rectangle<int> redraw;
    if (! (key == c.duneSkyKey) || c.duneSkyLayer.getBounds() != under.getBounds())
    {
        if (c.duneSkyLayer.getBounds() != under.getBounds())
            c.duneSkyLayer = juce::Image (juce::Image::RGB, under.getWidth(), under.getHeight(), false, juce::SoftwareImageType());
        c.duneSkyKey = key;
        redraw = under.getBounds();
        // A full redraw also notes each star's alpha, so the next frame compares with what the
        // layer now shows.
        forEachDuneStar (c, area, v, [&c] (int i, juce::Rectangle<int>, juce::uint8 alpha) { c.duneSkyStarAlphas[static_cast<size_t> (i)] = alpha; });
    }
    else
    {
        // Whole rows: the gradients' colours along a row depend on where its span starts.
        const auto width = under.getWidth();
        forEachDuneStar (c, area, v, [&c, &redraw, &device, width] (int i, juce::Rectangle<int> square, juce::uint8 alpha)
        {
            auto& shown = c.duneSkyStarAlphas[static_cast<size_t> (i)];
            if (shown != alpha)
            {
                // The square is taken to device pixels and widened by one, to include the soft
                // edge that a scaled square may have.
                const auto rows = square.toFloat().transformedBy (device).getSmallestIntegerContainer().expanded (1);
                redraw = redraw.getUnion ({ 0, rows.getY(), width, rows.getHeight() });
            }
            shown = alpha;
        });
    }

    redraw = redraw.getIntersection (under.getBounds());
    if (! redraw.isEmpty())
    {
        const juce::Image::BitmapData pixels (c.duneSkyLayer, juce::Image::BitmapData::readWrite);
        auto& canvas = c.duneCanvas;
        canvas.setTarget (pixels, redraw, device);
        // The still layer is copied first because the stars and sun are translucent: drawing them
        // over their old pixels would add up. The target's clip limits both to the rows being
        // redrawn.
        canvas.drawLayer (under, redraw);
        // The sky is kept complete down to the scene's bottom, since the rows hidden by the dunes
        // change from frame to frame.
        drawDuneSky (c, canvas, area, v, area.getBottom());
    }

    // Round the covered rows: above, below and on either side of them.
    const auto layer = c.duneSkyLayer.getBounds();
    const auto covered = juce::Rectangle<float> (area.getX(), skyHiddenFrom, area.getWidth(), area.getBottom() - skyHiddenFrom)
                             .transformedBy (device);
    // The covered area is rounded inwards, so a pixel the dunes cover only partly still gets its
    // sky.
    const auto left = static_cast<int> (std::ceil (covered.getX())), right = static_cast<int> (std::floor (covered.getRight()));
    const auto top = static_cast<int> (std::ceil (covered.getY())), bottom = static_cast<int> (std::floor (covered.getBottom()));
    if (left >= right || top >= bottom)
    {
        g.drawLayer (c.duneSkyLayer, layer);
        return true;
    }
    // Four parts that do not overlap: all rows above, all rows below, and the strips left and
    // right of the covered rows.
    g.drawLayer (c.duneSkyLayer, layer.withBottom (top));
    g.drawLayer (c.duneSkyLayer, layer.withTop (bottom));
    g.drawLayer (c.duneSkyLayer, { layer.getX(), top, left - layer.getX(), bottom - top });
    g.drawLayer (c.duneSkyLayer, { right, top, layer.getRight() - right, bottom - top });
    return true;
}

void drawDuneBirds (SynthOscilloscope& c, SceneCanvas& g, juce::Rectangle<float> area)
{
    g.setColour (juce::Colour (0xff211409));
    const juce::PathStrokeType birdStroke (birdThickness (c), juce::PathStrokeType::curved, juce::PathStrokeType::rounded);
    for (int j = 0; j < 7; ++j)
    {
        // Each call clears and refills the shared scratch line, so a bird has to be stroked before
        // the next one is built.
        duneBird (c, area, j, &c.scratchLine);
        g.strokePath (c.scratchLine, birdStroke);
    }
}

juce::Colour duneFillColour (juce::Colour accent, float d, float v)
{
    // Nearer dunes are darker and closer to a fixed near-black. Before dawn all have 45 percent of
    // their brightness, and at the end of it the full amount.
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
                         const std::array<float, SynthOscilloscope::numDuneLayers>& lowestRidge,
                         std::array<float, SynthOscilloscope::numDuneLayers + 1>& hiddenFrom) noexcept
{
    const auto& t = g.getDeviceTransform();
    const auto bottomLeft = juce::Point<float> (area.getX(), area.getBottom()).transformedBy (t);
    const auto right = juce::Point<float> (area.getRight(), area.getBottom()).transformedBy (t).x;
    auto whole = [] (float v) { return v == std::floor (v); };
    // A dune edge inside a device pixel covers it only in part and lets what lies beneath show
    // through. Nothing can be left out then, so whole edges are required.
    if (t.mat01 != 0.0f || t.mat10 != 0.0f || t.mat00 <= 0.0f || t.mat11 < 0.5f || ! whole (bottomLeft.x) || ! whole (right)
        || ! whole (bottomLeft.y))
        return false;

    // Two scene pixels below the lowest point is at least one device pixel at half scale or
    // more, whichever way the clip's edge is rounded.
    auto hidden = area.getBottom();
    // Runs from the nearest dune to the farthest and keeps the highest covered row so far. With
    // two layers whose lowest points are 260.5 and 300, the sky is hidden from 263 and layer 0
    // from 302, while layer 1 is drawn down to the bottom.
    for (int k = SynthOscilloscope::numDuneLayers - 1; k >= 0; --k)
    {
        hiddenFrom[static_cast<size_t> (k + 1)] = hidden;  // what the dunes after layer k hide
        hidden = juce::jmin (hidden, std::ceil (lowestRidge[static_cast<size_t> (k)]) + 2.0f);
    }
    hiddenFrom[0] = hidden;  // the sky
    return true;
}

} // namespace

void drawDunesScene (SynthOscilloscope& c, SceneCanvas& g, juce::Rectangle<float> area)
{
    const auto v = dawnProgress (c);
    const auto accent = c.accentColour;
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    // The ridge points are worked out once per frame and used for the hidden rows, the fill and
    // the stroke, so the three agree.
    std::array<std::array<juce::Point<float>, 97>, SynthOscilloscope::numDuneLayers> ridges;
    std::array<float, SynthOscilloscope::numDuneLayers> lowestRidge {};
    for (int k = 0; k < SynthOscilloscope::numDuneLayers; ++k)
    {
        auto& points = ridges[static_cast<size_t> (k)];
        auto lowest = y;
        for (int l = 0; l <= 96; ++l)
        {
            const auto p = static_cast<float> (l) / 96.0f;
            points[static_cast<size_t> (l)] = scenePoint (area, p, duneHeight (c, k, p));
            // y grows downwards, so the lowest point of the ridge is the largest y.
            lowest = juce::jmax (lowest, points[static_cast<size_t> (l)].y);
        }
        lowestRidge[static_cast<size_t> (k)] = lowest;
    }
    std::array<float, SynthOscilloscope::numDuneLayers + 1> hiddenFrom {};
    const auto skipHidden = duneRowsHiddenFrom (g, area, lowestRidge, hiddenFrom);

    const auto skyHiddenFrom = skipHidden ? hiddenFrom[0] : area.getBottom();
    // The kept sky is tried first; when it does not fit this frame, the sky is drawn directly with
    // the same limit.
    if (! layDuneSky (c, g, area, v, skyHiddenFrom))
        drawDuneSky (c, g, area, v, skyHiddenFrom);
    drawDuneBirds (c, g, area);

    auto& dune = c.scratchShape;
    auto& ridge = c.scratchLine;
    for (int k = 0; k < SynthOscilloscope::numDuneLayers; ++k)
    {
        const auto d = 0.25f * static_cast<float> (k);
        const auto& points = ridges[static_cast<size_t> (k)];
        const auto thickness = 1.2f * c.uiScale;
        // When the line cannot be handled as a ridge, or one of its two drawing calls declines,
        // the path versions below produce the dune.
        const auto laidAsRidge = c.duneRidge.setLine (points.data(), static_cast<int> (points.size()), thickness);
        {
            // The ridge's stroke lies well above the rows kept out: only the fill loses rows.
            SceneCanvas::ScopedSaveState saved (g);
            if (skipHidden)
                keepRowsAbove (g, juce::jmax (hiddenFrom[static_cast<size_t> (k + 1)],
                                              std::ceil (lowestRidge[static_cast<size_t> (k)] + 1.2f * c.uiScale) + 2.0f));
            g.setColour (duneFillColour (accent, d, v));
            if (! (laidAsRidge && c.duneRidge.fillBelow (g, y + h)))
            {
                dune.clear();
                dune.startNewSubPath (x, y + h);
                for (const auto point : points)
                    dune.lineTo (point);
                dune.lineTo (x + w, y + h);
                dune.closeSubPath();
                g.fillPath (dune);
            }
        }
        g.setColour (accent.withAlpha (duneRidgeAlpha (d, v)));
        if (! (laidAsRidge && c.duneRidge.stroke (g)))
        {
            ridge.clear();
            ridge.startNewSubPath (points.front());
            for (size_t l = 1; l < points.size(); ++l)
                ridge.lineTo (points[l]);
            g.strokePath (ridge, juce::PathStrokeType (thickness));
        }

        // Riders are drawn right after their own dune, so the nearer dunes painted later can hide
        // them.
        for (const auto& rider : c.duneRiders)
        {
            if (rider.layer != k)
                continue;
            const auto foot = scenePoint (area, rider.x, rider.y);
            // Comparing with exactly zero works because landing and wrapping set the tilt to 0.
            // Tilted riders go to the paths, as does an upright one when the device transform does
            // not suit the sprite.
            if (rider.tilt != 0.0f || ! layDuneRiderSprite (c, g, foot, h * rider.size, rider.gaitPhase, k, d))
                drawDuneRider (c, g, foot, h * rider.size, rider.gaitPhase, rider.tilt, d);
        }
    }
}

//==============================================================================
// Scene 7, the filament.
namespace
{
// The path is stored with x from 0 to 1 and heights around 0. The scene's size comes in through
// filamentTransform when drawing, so resizing does not need new paths.
void fillFilamentPath (juce::Path& path, const std::array<float, SynthOscilloscope::filamentPoints>& heights)
{
    path.clear();
    for (int i = 0; i < SynthOscilloscope::filamentPoints; ++i)
    {
        const auto e = static_cast<float> (i) / static_cast<float> (SynthOscilloscope::filamentPoints - 1);
        if (i == 0)
            path.startNewSubPath (e, heights[0]);
        else
            path.lineTo (e, heights[static_cast<size_t> (i)]);
    }
}
} // namespace

void updateFilament (SynthOscilloscope& c, float dt)
{
    constexpr int span = 2 * SynthOscilloscope::filamentPoints;
    c.filamentPhase += 3.0f * dt;
    // The wave needs two history samples for each point. Until that many have arrived the old path
    // stays and only the phase moves on.
    if (c.historyCount < span)
        return;

    auto maxLevel = 0.0f, maxPressure = 0.0f;
    for (const auto& voice : c.sceneVoices)
    {
        if (! isDrawableVoice (voice))
            continue;
        maxLevel = juce::jmax (maxLevel, voice.level);
        maxPressure = juce::jmax (maxPressure, voice.pressure);
    }
    const auto k = juce::jmin (6.0f * dt, 1.0f);
    c.filamentLevel += (maxLevel - c.filamentLevel) * k;
    c.filamentPressure += (maxPressure - c.filamentPressure) * k;

    std::array<float, SynthOscilloscope::filamentPoints> heights;
    // The newest samples are at the end of the history, so the wave reads its last `span` entries,
    // taking every second one.
    const auto first = SynthOscilloscope::historySize - span;
    for (int i = 0; i < SynthOscilloscope::filamentPoints; ++i)
    {
        const auto e = static_cast<float> (i) / static_cast<float> (SynthOscilloscope::filamentPoints - 1);
        auto s = c.historyLeft[static_cast<size_t> (first + 2 * i)];
        // A sample that is not finite counts as silence, so no broken point gets into the path.
        if (! std::isfinite (s))
            s = 0.0f;
        // A travelling sine carries the sound. Pressure raises it from 24 to 64 radians across the
        // scene and from 0.04 to 0.16 in height. The sample part is limited to 0.4 either way,
        // which is reached at a sample of 0.625.
        heights[static_cast<size_t> (i)] = std::sin ((c.filamentPressure * 40.0f + 24.0f) * e + c.filamentPhase) * (c.filamentPressure * 0.12f + 0.04f)
                                           + juce::jlimit (-1.0f, 1.0f, 1.6f * s) * 0.4f;
    }
    fillFilamentPath (c.filamentPath, heights);

    const auto now = c.clock.highResolutionMs();
    // echoIndex is the slot to write next, so the newest echo is one before it. Adding numEchoes
    // first keeps the value from going negative when the index is 0.
    const auto previous = static_cast<size_t> ((c.echoIndex + SynthOscilloscope::numEchoes - 1) % SynthOscilloscope::numEchoes);
    if (now - c.echoTimes[previous] >= 50.0)
    {
        // The ring's next slot holds the oldest echo, which is replaced.
        const auto index = static_cast<size_t> (c.echoIndex);
        fillFilamentPath (c.echoPaths[index].edit(), heights);
        c.echoTimes[index] = now;
        c.echoIndex = (c.echoIndex + 1) % SynthOscilloscope::numEchoes;
    }
}

namespace
{
juce::AffineTransform filamentTransform (juce::Rectangle<float> area) noexcept
{
    // The filament's zero line is at mid-height, and a height of 0.5 reaches the edge of the area.
    return juce::AffineTransform::scale (area.getWidth(), area.getHeight()).translated (area.getX(), area.getY() + area.getHeight() * 0.5f);
}

// Echo i's age at `now`, 0..1 while it shows; 1 or more when it is gone or empty.
float echoAge (const SynthOscilloscope& c, size_t i, double now) noexcept
{
    if (c.echoTimes[i] <= 0.0 || c.echoPaths[i].isEmpty())
        return 1.0f;
    // An echo fades over 400 ms. With at least 50 ms between two of them, about eight show at a
    // time if the ring has room.
    return static_cast<float> ((now - c.echoTimes[i]) / 400.0);
}
} // namespace

void drawFilamentScene (SynthOscilloscope& c, SceneCanvas& g, juce::Rectangle<float> area)
{
    const auto u = c.uiScale;
    const auto transform = filamentTransform (area);
    const auto now = c.clock.highResolutionMs();
    const auto echoColour = darkenedChannels (c.accentColour, 0.6666667f);
    // The echoes go first so that the live filament lies on top of them.
    for (size_t i = 0; i < c.echoPaths.size(); ++i)
    {
        const auto age = echoAge (c, i, now);
        if (age >= 1.0f)
            continue;
        g.setColour (withFractionAlpha (echoColour, (1.0f - age) * 0.25f));
        g.strokePath (c.echoPaths[i], juce::PathStrokeType (2.0f * u), transform, c.echoCoverage[i]);
    }

    if (c.filamentPath.isEmpty())
        return;
    const auto glow = c.filamentLevel * 0.7f + 0.3f;
    // Three strokes of the same path, from a wide faint one to a thin bright core, build up the
    // glow, so their order matters. All are weakened together down to 0.3 when the level is zero.
    const struct
    {
        juce::Colour colour;
        float alpha, thickness;
    } strokes[] = { { c.accentColour, 0.08f, 18.0f }, { c.accentColour, 0.25f, 6.0f }, { juce::Colour (0xfffff1c4), 0.9f, 1.6f } };
    for (const auto& stroke : strokes)
    {
        g.setColour (withFractionAlpha (stroke.colour, stroke.alpha * glow));
        g.strokePath (c.filamentPath, juce::PathStrokeType (stroke.thickness * u, juce::PathStrokeType::curved), transform);
    }
}

//==============================================================================
// What a step of scenes 5 to 7 changed: their moving parts now and at the last step, or the
// whole band when what the still parts are drawn with changed.
namespace
{
// Fills slots 0 to 5; a scene puts its own values from slot 6 on. Unused slots stay zero and so
// compare equal. A 32-bit colour fits exactly in a double.
void addStillCommon (const SynthOscilloscope& c, juce::Rectangle<float> area, std::array<double, 12>& still) noexcept
{
    still[0] = area.getX();
    still[1] = area.getY();
    still[2] = area.getWidth();
    still[3] = area.getHeight();
    still[4] = c.uiScale;
    still[5] = c.accentColour.getARGB();
}

juce::Rectangle<float> volcanoMotion (const SynthOscilloscope& c, juce::Rectangle<float> area, std::array<double, 12>& still)
{
    // These parts follow the heat but are not in the moving bounds, so a change in one of them
    // repaints the whole band. The alphas are compared as bytes, the radius at its full precision.
    still[6] = volcanoGlowRadius (c, area);
    still[7] = alphaByte (c.heat * 0.35f + 0.08f);   // the glow
    still[8] = alphaByte (c.heat * 0.3f + 0.18f);    // the mountain's edge
    still[9] = alphaByte (c.heat * 0.65f + 0.35f);   // the crater's rim

    juce::Rectangle<float> moving;
    for (juce::uint64 i = 0; i < c.puffCount; ++i)
        moving = moving.getUnion (puffEllipse (area, c.puffs[i]));
    for (juce::uint64 i = 0; i < c.particleCount; ++i)
        moving = moving.getUnion (emberSquare (c, area, c.particles[i]));
    for (int j = 0; j < 2; ++j)
    {
        const auto length = c.riverLengths[static_cast<size_t> (j)];
        if (length < 0.01f)
            continue;
        // The points are the ones the drawing uses. Widening by the full thickness leaves twice
        // the half that the stroke needs, which also takes in its rounded ends.
        std::array<juce::Point<float>, 41> points;
        for (int k = 0; k <= 40; ++k)
            points[static_cast<size_t> (k)] = riverPoint (area, length, j, k);
        const auto river = juce::Rectangle<float>::findAreaContainingPoints (points.data(), static_cast<int> (points.size()));
        moving = moving.getUnion (river.expanded (riverThickness (area, length)));
    }
    for (int k = 0; k < 16; ++k)
        moving = moving.getUnion (volcanoReflection (c, area, k));
    return moving;
}

juce::Rectangle<float> dunesMotion (SynthOscilloscope& c, juce::Rectangle<float> area, std::array<double, 12>& still)
{
    const auto v = dawnProgress (c);
    const auto accent = c.accentColour;
    // The low sky colour stands for the dawn step and the accent together.
    still[6] = duneSkyLow (accent, v).getARGB();
    for (int k = 0; k < SynthOscilloscope::numDuneLayers; ++k)
    {
        // Each layer's fill and ridge colour, packed into one exact value per layer.
        const auto d = 0.25f * static_cast<float> (k);
        // The colour takes 32 bits and the alpha 8. The 40 bits together are below the 53 a double
        // holds exactly, so different pairs never compare equal.
        still[static_cast<size_t> (7 + k)] = static_cast<double> (duneFillColour (accent, d, v).getARGB()) * 256.0 + duneRidgeAlpha (d, v);
    }

    juce::Rectangle<float> moving;
    forEachDuneStar (c, area, v, [&c, &moving] (int i, juce::Rectangle<int> square, juce::uint8 alpha)
    {
        // These alphas track what is on screen, apart from those kept for the sky layer. They are
        // updated while being compared, so a second call in the same frame would find no changed
        // stars.
        auto& shown = c.duneStarAlphas[static_cast<size_t> (i)];
        if (shown != alpha)
            moving = moving.getUnion (square.toFloat());
        shown = alpha;
    });

    const auto sun = duneSun (area, v);
    const auto sunBounds = sun.bounds();
    const auto sunKey = juce::Rectangle<float> (sun.centre.x, sun.centre.y, sun.haloAlpha, sun.discAlpha);
    // Both the old and the new place are added, the old one so that the sun is cleared there.
    if (sunBounds != c.duneSunBounds || sunKey != c.duneSunKey)
        moving = moving.getUnion (sunBounds).getUnion (c.duneSunBounds);
    c.duneSunBounds = sunBounds;
    c.duneSunKey = sunKey;

    const auto birdMargin = birdThickness (c);
    for (int j = 0; j < 7; ++j)
        moving = moving.getUnion (duneBird (c, area, j, nullptr).expanded (birdMargin));

    const auto ridgeMargin = 1.2f * c.uiScale;
    for (int k = 0; k < SynthOscilloscope::numDuneLayers; ++k)
    {
        // Only the strip between the highest and lowest ridge point is added. Below it the dune is
        // a flat colour, whose changes are caught by the still values.
        auto top = area.getBottom(), bottom = area.getY();
        for (int l = 0; l <= 96; ++l)
        {
            const auto py = area.getY() + area.getHeight() * duneHeight (c, k, static_cast<float> (l) / 96.0f);
            top = juce::jmin (top, py);
            bottom = juce::jmax (bottom, py);
        }
        moving = moving.getUnion ({ area.getX(), top - ridgeMargin, area.getWidth(), bottom - top + 2.0f * ridgeMargin });
    }

    const auto riderMargin = c.uiScale;
    for (const auto& rider : c.duneRiders)
    {
        const auto size = area.getHeight() * rider.size;
        // The box encloses the whole glyph and goes through the drawing's own transform, so it
        // holds for tilted riders too.
        const auto glyph = juce::Rectangle<float> (-21.5f, -40.0f, 43.0f, 40.0f)
                               .transformedBy (duneRiderTransform (scenePoint (area, rider.x, rider.y), size, rider.tilt));
        moving = moving.getUnion (glyph.expanded (riderMargin));
    }
    return moving;
}

juce::Rectangle<float> filamentMotion (const SynthOscilloscope& c, juce::Rectangle<float> area)
{
    const auto transform = filamentTransform (area);
    juce::Rectangle<float> moving;
    // The margin is half of the widest stroke, 18 units; the echoes below get half of their 2.
    if (! c.filamentPath.isEmpty())
        moving = c.filamentPath.getBoundsTransformed (transform).expanded (9.0f * c.uiScale);
    const auto now = c.clock.highResolutionMs();
    // An echo that has just run out is left out here. The bounds stored from the last step still
    // contain it, so it is cleared.
    for (size_t i = 0; i < c.echoPaths.size(); ++i)
        if (echoAge (c, i, now) < 1.0f)
            moving = moving.getUnion (c.echoPaths[i].get().getBoundsTransformed (transform).expanded (c.uiScale));
    return moving;
}
} // namespace

// Meant to be called once for each drawn step: it compares with what the last call stored and then
// replaces it, and an extra call would lose the area that still has to be cleared.
juce::Rectangle<int> animatedSceneChangedArea (SynthOscilloscope& c, juce::Rectangle<int> band)
{
    const auto area = c.sceneArea();
    std::array<double, 12> still {};
    addStillCommon (c, area, still);
    juce::Rectangle<float> moving;
    switch (c.scene)
    {
        case 5: moving = volcanoMotion (c, area, still); break;
        case 6: moving = dunesMotion (c, area, still); break;
        case 7: moving = filamentMotion (c, area); break;
        // Other scenes get the whole band and leave the stored state as it was.
        default: return band;
    }

    auto& last = c.movingParts;
    // The whole band is the answer unless the last step is known and its still values are all the
    // same.
    auto changed = band;
    if (last.known && last.still == still)
    {
        // Antialiased edges reach a pixel beyond a shape's bounds, and the reduced frame's
        // filter one more beyond that.
        changed = last.bounds.getUnion (moving).expanded (4.0f).getSmallestIntegerContainer().getIntersection (band);
        if (c.scene == 7 && ! changed.isEmpty())
        {
            // The echoes keep their strokes' coverage only while the frame's clip stays within
            // the one they were made in: whole rows of 32 lines keep that clip the same from
            // frame to frame while the wave's height stays about the same.
            const auto top = band.getY() + (changed.getY() - band.getY()) / 32 * 32;
            // The top is rounded down and the bottom up to steps of 32 rows from the band's top.
            // In a band starting at 0, a change from row 70 to 130 becomes 64 to 160; the
            // intersection then cuts off what passes the band's end.
            const auto bottom = band.getY() + (changed.getBottom() - band.getY() + 31) / 32 * 32;
            changed = juce::Rectangle<int> (band.getX(), top, band.getWidth(), bottom - top).getIntersection (band);
        }
    }
    // Stores this step's bounds alone and not the union, so the area does not keep growing from
    // step to step.
    last = { moving, still, true };
    return changed;
}

} // namespace zarvo
