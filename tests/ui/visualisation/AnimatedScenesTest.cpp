#include "ui/visualisation/VisualisationTestSupport.h"

#include "ui/SnapshotComparison.h"

#include "ui/visualisation/AgateScene.h"
#include "ui/visualisation/AuroraScene.h"
#include "ui/visualisation/DuneRiderGlyphs.h"
#include "ui/visualisation/DunesScene.h"
#include "ui/visualisation/FilamentScene.h"
#include "ui/visualisation/LavaDropsScene.h"
#include "ui/visualisation/RipplesScene.h"
#include "ui/visualisation/SceneSupport.h"
#include "ui/visualisation/VolcanoScene.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace zarvo
{
namespace
{
constexpr float frame30 = 1.0f / 30.0f;

// A component with no tap: the tests write its voices, bands and histories themselves.
struct SceneRig
{
    SceneRig()
    {
        o.clock = clock.make();
        o.sceneRandom.setSeed (1234);
    }

    ScopeVoiceValues& voice (size_t v, float note, float pressure = 1.0f, float level = 1.0f, float velocity = 1.0f)
    {
        auto& record = o.sceneVoices[v];
        record.noteNumber = note;
        record.pressure = pressure;
        record.level = level;
        record.velocityGain = velocity;
        return record;
    }

    // One step of scene n as the frame pipeline runs it, after the voices and the spectrum.
    void step (int n, float dt) { o.sceneObject (n).step (o.sceneContext(), dt, 0); }

    VolcanoScene& volcano() { return test::sceneOf<VolcanoScene> (o, 5); }
    DunesScene& dunes() { return test::sceneOf<DunesScene> (o, 6); }
    FilamentScene& filament() { return test::sceneOf<FilamentScene> (o, 7); }
    LavaDropsScene& lava() { return test::sceneOf<LavaDropsScene> (o, 8); }
    RipplesScene& ripples() { return test::sceneOf<RipplesScene> (o, 9); }
    AuroraScene& aurora() { return test::sceneOf<AuroraScene> (o, 10); }
    AgateScene& agate() { return test::sceneOf<AgateScene> (o, 11); }

    test::FakeClock clock;
    SynthOscilloscope o { nullptr, test::visualisationAccent, "Zarvo Kestan" };
};

//==============================================================================
TEST (AnimatedSceneHelpers, ColourRulesAndTheStarSequence)
{
    // Halves go to even, the ends are limited.
    const std::pair<float, int> alphas[] { { 0.5f / 255.0f, 0 }, { 1.5f / 255.0f, 2 }, { 0.25f, 64 }, { 2.0f, 255 },
                                           { -1.0f, 0 }, { std::numeric_limits<float>::quiet_NaN(), 0 } };
    for (const auto& [fraction, alpha] : alphas)
        EXPECT_EQ (alphaByte (fraction), alpha) << fraction;

    const juce::Colour c (0x80ff9a2f);
    EXPECT_EQ (lightenedChannels (c, 0.5f), juce::Colour (0x80ffcc97));
    EXPECT_EQ (darkenedChannels (c, 0.41666666f), juce::Colour (0x806a4013));

    for (const juce::int64 seed : { 7, 11, 123456789 })
    {
        juce::Random reference (seed);
        SceneStarSequence stars (seed);
        for (int i = 0; i < 400; ++i)
            ASSERT_EQ (stars.nextFloat(), reference.nextFloat()) << seed << " value " << i;
    }

    // Non-finite fields silence a voice whatever its level.
    ScopeVoiceValues voice;
    voice.level = 0.5f;
    EXPECT_TRUE (isDrawableVoice (voice));
    voice.slide = std::numeric_limits<float>::infinity();
    EXPECT_FALSE (isDrawableVoice (voice));
    voice.slide = 0.5f;
    voice.level = 0.001f;
    EXPECT_FALSE (isDrawableVoice (voice));
}

//==============================================================================
TEST (VolcanoScene, ProfileAndThrowDirection)
{
    const std::pair<float, float> profile[] { { 0.0f, 0.372f }, { 0.0125f, 0.366f }, { 0.025f, 0.36f },
                                              { 0.1775f, 0.36f + 0.44f * std::pow (0.5f, 0.62f) }, { 0.3299f, 0.8f },
                                              { 0.33f, 0.8f }, { 0.6f, 0.8f } };
    for (const auto& [d, height] : profile)
        EXPECT_NEAR (volcanoProfile (d), height, 1.0e-4f) << d;

    const std::pair<float, float> directions[] { { 20.0f, 0.02f }, { 20.5f, 0.02f }, { 60.0f, 39.5f / 88.0f },
                                                 { 108.5f, 0.98f }, { 109.0f, 0.98f } };
    for (const auto& [note, k] : directions)
        EXPECT_FLOAT_EQ (notePosition (note), k) << note;

    // The first particle of a voice: the draws in order x, vx, vy, lifetime, size; the bend
    // counts with the note (59 + 1 throws like 60).
    SceneRig rig;
    rig.voice (3, 59.0f, 0.5f, 1.0f, 0.75f).pitchBend = 1.0f;
    juce::Random expected (1234);
    rig.step (5, 0.2f);  // (0.5 * 10 + 1.2) * 0.2 = 1.24 owed
    ASSERT_EQ (rig.volcano().particleCount, 1u);
    const auto& p = rig.volcano().particles[0];
    const auto k = notePosition (60.0f);
    EXPECT_FLOAT_EQ (p.x, 0.55f + (expected.nextFloat() - 0.5f) * 0.025f);
    EXPECT_FLOAT_EQ (p.vx, (expected.nextFloat() - 0.5f) * 0.06f + (k - 0.5f) * 0.45f);
    EXPECT_FLOAT_EQ (p.vy, -(expected.nextFloat() * 0.12f + 0.75f * 0.4f + 0.3f));
    EXPECT_FLOAT_EQ (p.lifetime, 2.5f * expected.nextFloat() + 3.0f);
    EXPECT_FLOAT_EQ (p.size, 0.6f * expected.nextFloat() + 0.5f + 0.25f);
    EXPECT_FALSE (p.flowing);
    EXPECT_NEAR (rig.volcano().emissionAccumulators[3], 0.24f, 1.0e-5f);
}

TEST (VolcanoScene, EmissionRateCapacityAndSilence)
{
    struct Case
    {
        float pressure, level;
        juce::uint64 afterOneSecond;
    };
    // Full pressure and level: 11.2 per second; a voice at half level owes half as many.
    for (const auto& [pressure, level, count] : { Case { 1.0f, 1.0f, 11 }, Case { 1.0f, 0.5f, 5 }, Case { 0.0f, 1.0f, 1 } })
    {
        SceneRig rig;
        rig.voice (0, 60.0f, pressure, level);
        for (int i = 0; i < 30; ++i)
            rig.step (5, frame30);
        EXPECT_EQ (rig.volcano().particleCount, count) << pressure << " " << level;
    }

    // Sixteen loud voices fill the 240 slots; the accumulators keep what they owe.
    SceneRig rig;
    for (size_t v = 0; v < 16; ++v)
        rig.voice (v, 30.0f + 4.0f * static_cast<float> (v));
    for (int i = 0; i < 60; ++i)
        rig.step (5, frame30);
    EXPECT_EQ (rig.volcano().particleCount, VolcanoScene::maxLavaParticles);
    EXPECT_GT (*std::max_element (rig.volcano().emissionAccumulators.begin(), rig.volcano().emissionAccumulators.end()), 1.0f);
    EXPECT_LE (rig.volcano().puffCount, VolcanoScene::maxSmokePuffs);

    // A voice record with a non-finite field emits nothing and its debt is dropped.
    rig.volcano().particleCount = 0;
    for (size_t v = 0; v < 16; ++v)
        rig.o.sceneVoices[v].pressure = std::numeric_limits<float>::quiet_NaN();
    rig.step (5, frame30);
    EXPECT_EQ (rig.volcano().particleCount, 0u);
    EXPECT_EQ (rig.volcano().emissionAccumulators[5], 0.0f);
}

TEST (VolcanoScene, LandingFlowingAndPuffsAtThePlain)
{
    SceneRig rig;
    auto& o = rig.o;
    auto& v = rig.volcano();
    v.smokeAccumulator = -100.0f;  // no crater smoke in this test
    v.particleCount = 3;
    // 0: falls onto the plain; 1: falls onto the slope; 2: flows beyond the foot.
    v.particles[0] = { 0.95f, 0.79f, 0.0f, 0.5f, 0.0f, 5.0f, 1.0f, false };
    v.particles[1] = { 0.70f, 0.60f, 0.0f, 0.5f, 0.0f, 5.0f, 1.0f, false };
    v.particles[2] = { 0.8799f, 0.79f, 0.0f, 0.0f, 0.0f, 5.0f, 1.0f, true };

    juce::Random expected (1234);
    rig.step (5, 0.1f);
    ASSERT_EQ (v.particleCount, 1u);
    EXPECT_TRUE (v.particles[0].flowing);
    EXPECT_FLOAT_EQ (v.particles[0].y, volcanoProfile (std::abs (v.particles[0].x - 0.55f)));

    ASSERT_EQ (v.puffCount, 1u);
    const auto& puff = v.puffs[0];
    EXPECT_FLOAT_EQ (puff.y, 0.8f - 0.035f * 0.1f);  // drifted up for one step
    const auto lifetime = (4.0f * expected.nextFloat() + 5.0f) * 0.4f;
    EXPECT_FLOAT_EQ (puff.lifetime, lifetime);
    EXPECT_FLOAT_EQ (puff.size, (0.02f * expected.nextFloat() + 0.025f) * 0.4f);
    EXPECT_NEAR (puff.age, 0.1f / lifetime, 1.0e-6f);

    // With the puffs full a landing drops its puff and draws nothing; the crater smoke still
    // draws its x.
    v.puffCount = VolcanoScene::maxSmokePuffs;
    for (auto& p : v.puffs)
        p = { 0.5f, 0.5f, 0.0f, 100.0f, 0.02f, 0.0f };
    v.particleCount = 1;
    v.particles[0] = { 0.95f, 0.79f, 0.0f, 0.5f, 0.0f, 5.0f, 1.0f, false };
    v.smokeAccumulator = 0.999f;
    auto before = o.sceneRandom;
    rig.step (5, 0.1f);
    EXPECT_EQ (v.particleCount, 0u);
    EXPECT_EQ (v.puffCount, VolcanoScene::maxSmokePuffs);
    before.nextFloat();
    EXPECT_EQ (o.sceneRandom.nextInt(), before.nextInt());
}

TEST (VolcanoScene, DecayWithoutVoicesAndWhatASceneChangeResets)
{
    SceneRig rig;
    auto& o = rig.o;
    auto& v = rig.volcano();
    v.heat = 1.0f;
    v.riverLengths = { 1.0f, 0.5f };
    v.wind = 0.3f;
    for (int i = 0; i < 300; ++i)
        rig.step (5, frame30);
    EXPECT_LT (v.heat, 1.0e-6f);
    EXPECT_LT (v.riverLengths[0], 0.1f);
    EXPECT_NEAR (v.wind, 0.01f, 1.0e-4f);
    EXPECT_EQ (v.particleCount, 0u);
    EXPECT_GT (v.puffCount, 0u);  // the crater smokes on
    EXPECT_NEAR (v.time, 10.0f, 1.0e-3f);

    // A time step of 0 changes nothing.
    const auto heat = v.heat, wind = v.wind, smoke = v.smokeAccumulator;
    rig.step (5, 0.0f);
    EXPECT_EQ (v.heat, heat);
    EXPECT_EQ (v.wind, wind);
    EXPECT_EQ (v.smokeAccumulator, smoke);

    rig.voice (0, 60.0f);
    for (int i = 0; i < 10; ++i)
        rig.step (5, frame30);
    ASSERT_GT (v.particleCount, 0u);
    const auto windBefore = v.wind, timeBefore = v.time, smokeBefore = v.smokeAccumulator;
    o.setScene (5);
    o.setScene (6);
    EXPECT_EQ (v.particleCount, 0u);
    EXPECT_EQ (v.puffCount, 0u);
    EXPECT_EQ (v.heat, 0.0f);
    EXPECT_EQ (v.riverLengths[1], 0.0f);
    EXPECT_EQ (v.emissionAccumulators[0], 0.0f);
    EXPECT_EQ (v.wind, windBefore);
    EXPECT_EQ (v.time, timeBefore);
    EXPECT_EQ (v.smokeAccumulator, smokeBefore);
}

//==============================================================================
TEST (DunesScene, GlyphDataAndPaths)
{
    const auto& glyphs = getDuneRiderGlyphs();
    for (int frame = 0; frame < duneRiderGlyphFrames; ++frame)
    {
        SCOPED_TRACE (frame);
        int filled = 0;
        for (int row = 0; row < duneRiderGlyphRowsPerFrame; ++row)
        {
            const auto* text = duneRiderGlyphRows[frame][row];
            ASSERT_EQ (std::strlen (text), static_cast<size_t> (duneRiderGlyphColumns)) << row;
            for (int column = 0; column < duneRiderGlyphColumns; ++column)
            {
                ASSERT_TRUE (text[column] == '#' || text[column] == '.') << row << " " << column;
                filled += text[column] == '#' ? 1 : 0;
            }
        }
        EXPECT_GT (filled, 0);

        // Every filled cell lies in the body; the outline hugs it.
        const auto& glyph = glyphs[static_cast<size_t> (frame)];
        const auto bounds = glyph.body.getBounds();
        EXPECT_GE (bounds.getX(), -21.5f);
        EXPECT_LE (bounds.getRight(), 21.5f);
        EXPECT_GE (bounds.getY(), -40.0f);
        EXPECT_LE (bounds.getBottom(), 0.0f);
        EXPECT_EQ (glyph.outline.getBounds(), bounds);
        for (int row = 0; row < duneRiderGlyphRowsPerFrame; ++row)
            for (int column = 0; column < duneRiderGlyphColumns; ++column)
                ASSERT_EQ (glyph.body.contains (static_cast<float> (column) - 21.0f, static_cast<float> (row) - 39.5f),
                           duneRiderGlyphRows[frame][row][column] == '#');
    }
    // The feet stand on the origin line.
    EXPECT_EQ (glyphs[0].body.getBounds().getBottom(), 0.0f);
}

TEST (DunesScene, HeightsFollowTheirBands)
{
    SceneRig rig;
    auto& o = rig.o;
    auto& d = rig.dunes();
    // Flat bands: each layer is its sine base.
    EXPECT_FLOAT_EQ (d.heightAt (0, 0.0f), 0.5f - 0.5f * 0.06f);
    EXPECT_NEAR (d.heightAt (4, 0.25f), 0.88f - (std::sin (7.0f * 0.25f * juce::MathConstants<float>::pi + 6.8f) * 0.5f + 0.5f) * 0.16f,
                 1.0e-6f);

    for (int b = 0; b < SynthOscilloscope::numBands; ++b)
        o.bandLevels[static_cast<size_t> (b)] = static_cast<float> (b) / 95.0f;
    rig.step (6, 0.1f);  // one step of min(2.5 dt, 1) = 0.25
    EXPECT_NEAR (d.heights[0][0], 0.25f * 72.0f / 95.0f, 1.0e-6f);
    for (int i = 0; i < 100; ++i)
        rig.step (6, 0.1f);
    // Layer 0 reads the treble from 75 %, layer 4 the bass from 7 %, each over 22 %.
    const std::tuple<int, int, int> bands[] { { 0, 0, 72 }, { 0, 47, 93 }, { 2, 0, 39 }, { 4, 0, 6 }, { 4, 47, 27 } };
    for (const auto& [layer, point, band] : bands)
        EXPECT_NEAR (d.heights[static_cast<size_t> (layer)][static_cast<size_t> (point)], static_cast<float> (band) / 95.0f, 1.0e-5f)
            << layer << " " << point;

    o.setScene (6);
    o.setScene (7);
    EXPECT_EQ (d.heights[4][10], 0.0f);
    EXPECT_EQ (d.scroll[2], 0.0f);
}

TEST (DunesScene, RidersWrapWithoutLeapingAndLeapOnlyOnSteepRises)
{
    {
        // 1.07 wraps to -0.05; a stale previous height would make a steep rise and a leap.
        SceneRig rig;
        auto& rider = rig.dunes().riders[0];
        rider.x = 1.07f - rider.speed * frame30;
        rider.previousHeight = 5.0f;
        rider.airborne = true;
        rider.tilt = 1.0f;
        rig.dunes().stepRiders (rig.o.sceneRandom, frame30);
        EXPECT_NEAR (rider.x, -0.05f, 1.0e-5f);
        EXPECT_FALSE (rider.airborne);
        EXPECT_EQ (rider.tilt, 0.0f);
        EXPECT_FLOAT_EQ (rider.y, rig.dunes().heightAt (4, rider.x));
    }

    struct Case
    {
        float rise;  // heights per second
        bool leaps;
        float launch;
    };
    for (const auto& [rise, leaps, launch] : { Case { 0.24f, false, 0.0f }, Case { 0.26f, true, -0.832f }, Case { 0.5f, true, -1.25f },
                                               Case { 3.0f, true, -1.25f } })
    {
        SCOPED_TRACE (rise);
        SceneRig rig;
        auto& rider = rig.dunes().riders[3];
        rider.speed = 0.0f;
        const auto h = rig.dunes().heightAt (2, rider.x);
        rider.previousHeight = h + rise * frame30;
        juce::Random expected (1234);
        rig.dunes().stepRiders (rig.o.sceneRandom, frame30);
        EXPECT_EQ (rider.airborne, leaps);
        EXPECT_FLOAT_EQ (rider.y, h);
        EXPECT_FLOAT_EQ (rider.previousHeight, h);
        if (leaps)
        {
            EXPECT_NEAR (rider.verticalSpeed, launch, 1.0e-4f);
            const auto sign = expected.nextBool() ? 1.0f : -1.0f;
            EXPECT_FLOAT_EQ (rider.spinRate, (3.0f * expected.nextFloat() + 2.0f) * sign);
        }
    }

    // Airborne riders fall at 1.6 heights per second squared and land where the ridge is.
    SceneRig rig;
    auto& rider = rig.dunes().riders[6];
    rider.speed = 0.0f;
    rider.airborne = true;
    rider.y = rig.dunes().heightAt (1, rider.x) - 0.05f;
    rider.verticalSpeed = -0.5f;
    rider.spinRate = 3.0f;
    int frames = 0;
    while (rider.airborne && frames < 100)
    {
        rig.dunes().stepRiders (rig.o.sceneRandom, frame30);
        ++frames;
    }
    EXPECT_FALSE (rider.airborne);
    EXPECT_EQ (rider.tilt, 0.0f);
    EXPECT_FLOAT_EQ (rider.y, rig.dunes().heightAt (1, rider.x));
    EXPECT_NEAR (frames, 21, 1);  // up 0.078 and down 0.128: about 0.68 s
}

TEST (DunesScene, StarFlashTiming)
{
    SceneRig rig;
    auto& o = rig.o;
    auto& d = rig.dunes();
    // Riders standing still where they are: no leap draws from the shared generator.
    for (auto& rider : d.riders)
    {
        rider.speed = 0.0f;
        rider.previousHeight = d.heightAt (static_cast<int> (rider.layer), rider.x);
    }
    juce::Random expected (1234);
    int frames = 0;
    while (d.flashStar < 0)
    {
        rig.step (6, frame30);
        ++frames;
    }
    EXPECT_NEAR (frames, 180, 1);  // 6 s at 30 frames per second
    EXPECT_FLOAT_EQ (d.flashStart, d.time);
    EXPECT_GE (d.time, 6.0f);
    EXPECT_EQ (d.flashStar, expected.nextInt (70));
    EXPECT_FLOAT_EQ (d.nextFlash, d.time + 7.0f + 16.0f * expected.nextFloat());

    // A scene change restarts dawn and forgets the flash; the caravan walks on.
    const auto riderX = d.riders[2].x;
    o.setScene (6);
    o.setScene (5);
    EXPECT_EQ (d.time, 0.0f);
    EXPECT_EQ (d.nextFlash, 6.0f);
    EXPECT_EQ (d.flashStar, -1);
    EXPECT_EQ (d.riders[2].x, riderX);
}

// The dunes keep their sky, stars and sun drawn on a layer (redrawn whole at a dawn step, in
// part for a flashing star) and their walking riders as sprites: after frames through dawn
// steps and a flash, each picture must be the one a new component in the same state paints.
TEST (DunesScene, KeptSkyAndRidersPaintWhatANewComponentPaints)
{
    auto paintWhole = [] (SynthOscilloscope& o)
    {
        juce::Image image (juce::Image::RGB, 1280, 800, true, juce::SoftwareImageType());
        juce::Graphics g (image);
        o.paint (g);
        return image;
    };
    auto prepare = [] (SynthOscilloscope& o)
    {
        o.setSize (1280, 800);
        o.setScene (6);
    };

    SceneRig rig;
    auto& o = rig.o;
    auto& d = rig.dunes();
    prepare (o);
    d.time = 5.0f;  // the first flash comes at 6 s
    for (int frame = 1; frame <= 66; ++frame)
    {
        rig.step (6, frame30);
        const auto kept = paintWhole (o);
        if (frame != 36 && frame != 66)  // during the flash and after it
            continue;

        SCOPED_TRACE (frame);
        ASSERT_EQ (frame == 36, d.flashStar >= 0 && d.time - d.flashStart < 0.7f);
        SynthOscilloscope fresh (nullptr, test::visualisationAccent, "Zarvo Kestan");
        prepare (fresh);
        auto& freshDunes = test::sceneOf<DunesScene> (fresh, 6);
        freshDunes.time = d.time;
        freshDunes.nextFlash = d.nextFlash;
        freshDunes.flashStart = d.flashStart;
        freshDunes.flashStar = d.flashStar;
        freshDunes.heights = d.heights;
        freshDunes.scroll = d.scroll;
        freshDunes.riders = d.riders;
        const auto difference = test::compareImages (kept, paintWhole (fresh), 0);
        EXPECT_EQ (difference.pixelsOutside, 0) << "largest channel difference " << difference.largestChannelDifference;
    }
}

//==============================================================================
// Sign changes of a filament path's heights around its mean: how many half waves it holds.
int countCrossings (const juce::Path& path)
{
    int crossings = 0;
    float previous = 0.0f;
    bool first = true;
    for (juce::Path::Iterator it (path); it.next();)
    {
        if (! first && (previous < 0.0f) != (it.y1 < 0.0f))
            ++crossings;
        previous = it.y1;
        first = false;
    }
    return crossings;
}

TEST (FilamentScene, ShapeEchoesAndShortHistory)
{
    SceneRig rig;
    auto& o = rig.o;
    auto& f = rig.filament();
    rig.voice (0, 60.0f, 0.0f, 1.0f);
    o.historyCount = 799;
    rig.step (7, 0.5f);
    EXPECT_TRUE (f.path.isEmpty());
    EXPECT_FLOAT_EQ (f.phase, 1.5f);
    EXPECT_EQ (f.echoTimes[0], 0.0);

    // Silent history: only the sine. Pressure 0: 24 radians and 0.04; pressure 1: 64 and 0.16.
    o.historyCount = SynthOscilloscope::historySize;
    struct Case
    {
        float pressure, amplitude;
        int halfWaves;
    };
    for (const auto& [pressure, amplitude, halfWaves] : { Case { 0.0f, 0.04f, 8 }, Case { 1.0f, 0.16f, 20 } })
    {
        o.sceneVoices[0].pressure = pressure;
        f.pressure = pressure;
        f.phase = -juce::MathConstants<float>::halfPi;
        rig.step (7, 0.0f);
        const auto bounds = f.path.getBounds();
        EXPECT_NEAR (bounds.getY(), -amplitude, 2.0e-3f) << pressure;
        EXPECT_NEAR (bounds.getBottom(), amplitude, 2.0e-3f) << pressure;
        EXPECT_FLOAT_EQ (bounds.getWidth(), 1.0f);
        EXPECT_NEAR (countCrossings (f.path), halfWaves, 1) << pressure;
    }

    // The audio joins in, clipped at 1 / 1.6.
    o.historyLeft.fill (5.0f);
    f.pressure = 0.0f;
    o.sceneVoices[0].pressure = 0.0f;
    rig.step (7, 0.0f);
    EXPECT_NEAR (f.path.getBounds().getCentreY(), 0.4f, 1.0e-3f);

    // One echo per 50 ms at most, eight in the ring.
    SceneRig echoes;
    echoes.o.historyCount = SynthOscilloscope::historySize;
    std::vector<double> taken;
    for (int i = 0; i < 40; ++i)
    {
        echoes.clock.nowMs = 1000.0 + 1000.0 / 30.0 * i;
        const auto index = echoes.filament().echoIndex;
        echoes.step (7, frame30);
        if (echoes.filament().echoIndex != index)
            taken.push_back (echoes.clock.nowMs);
    }
    ASSERT_EQ (taken.size(), 20u);
    for (size_t i = 1; i < taken.size(); ++i)
        EXPECT_GE (taken[i] - taken[i - 1], 50.0);
    EXPECT_EQ (echoes.filament().echoIndex, 20 % 8);

    echoes.o.setScene (7);
    echoes.o.setScene (8);
    for (size_t i = 0; i < 8; ++i)
    {
        EXPECT_EQ (echoes.filament().echoTimes[i], 0.0);
        EXPECT_TRUE (echoes.filament().echoes[i].isEmpty());
    }
    EXPECT_FALSE (echoes.filament().path.isEmpty());
}

//==============================================================================
TEST (LavaDropsScene, LanesHoldFallAndShare)
{
    SceneRig rig;
    auto& o = rig.o;
    auto& l = rig.lava();
    rig.voice (0, 60.0f, 0.3f, 0.5f, 0.5f);
    for (int i = 0; i < 30; ++i)
        rig.step (8, frame30);
    EXPECT_FLOAT_EQ (l.laneIntensity[60], (0.5f * 0.4f + 0.6f) * 0.5f);
    EXPECT_FLOAT_EQ (l.lanePressure[60], 0.3f);

    // Released: 0.33 per second down to 0.
    o.sceneVoices[0].level = 0.0f;
    for (int i = 0; i < 30; ++i)
        rig.step (8, frame30);
    EXPECT_NEAR (l.laneIntensity[60], 0.4f - 0.33f, 1.0e-5f);
    rig.step (8, 1.0f);
    EXPECT_EQ (l.laneIntensity[60], 0.0f);

    // Two voices on one lane: the larger intensity, the later voice's pressure. Notes round
    // to the nearest lane, halves to even.
    rig.voice (4, 64.4f, 0.9f, 0.2f);
    rig.voice (9, 63.6f, 0.1f, 0.1f);
    rig.voice (10, 60.5f, 0.5f, 0.5f);
    rig.voice (11, 61.5f, 0.5f, 0.5f);
    rig.step (8, frame30);
    EXPECT_FLOAT_EQ (l.laneIntensity[64], 0.2f);
    EXPECT_FLOAT_EQ (l.lanePressure[64], 0.1f);
    EXPECT_GT (l.laneIntensity[60], 0.0f);
    EXPECT_GT (l.laneIntensity[62], 0.0f);
    EXPECT_EQ (l.laneIntensity[61], 0.0f);

    o.setScene (8);
    o.setScene (9);
    EXPECT_EQ (l.laneIntensity[64], 0.0f);
    EXPECT_EQ (l.lanePressure[64], 0.0f);
}

TEST (LavaDropsScene, FieldAndRamp)
{
    SceneRig rig;
    auto& o = rig.o;
    auto& l = rig.lava();
    o.setSize (1280, 800);
    juce::Image target (juce::Image::RGB, 1280, 800, true);
    {
        const juce::Image::BitmapData pixels (target, juce::Image::BitmapData::readWrite);
        SceneCanvas g;
        g.setTarget (pixels, target.getBounds(), {});
        auto context = o.sceneContext();
        context.area = { 0.0f, 0.0f, 1280.0f, 800.0f };
        l.draw (g, context);
    }
    ASSERT_TRUE (l.image.isValid());
    EXPECT_EQ (l.image.getFormat(), juce::Image::RGB);
    EXPECT_EQ (l.image.getWidth(), 160);
    EXPECT_EQ (l.image.getHeight(), 90);
    EXPECT_EQ (l.colourRamp[0], 0xff080604u);
    EXPECT_EQ (l.colourRamp[255], levelColour (o.accentColour, 1.0f).getARGB());
    EXPECT_EQ (levelColour (o.accentColour, 0.8f), o.accentColour);

    // Only the drifting drops: the first sits at x = 0.25 aspect at time 0, and the field is
    // brightest there.
    const auto aspect = 1.6f;
    EXPECT_GT (l.image.getPixelAt (40, 45).getRed(), 200);
    EXPECT_EQ (l.image.getPixelAt (159, 0), juce::Colour (0xff080604));

    // A loud low note makes a larger drop than a loud high one.
    l.laneIntensity[21] = 1.0f;
    l.laneIntensity[108] = 1.0f;
    l.computeField (aspect);
    auto litColumns = [&l] (int from, int to)
    {
        int lit = 0;
        for (int x = from; x < to; ++x)
            lit += l.image.getPixelAt (x, 45).getRed() > 100 ? 1 : 0;
        return lit;
    };
    EXPECT_GT (litColumns (0, 40), litColumns (120, 160));
}

//==============================================================================
TEST (RipplesScene, OnsetsDripsAgeAndCapacity)
{
    SceneRig rig;
    auto& o = rig.o;
    auto& r = rig.ripples();
    auto& voice = rig.voice (2, 64.5f, 1.0f, 0.5f, 0.6f);
    voice.slide = 0.25f;
    rig.step (9, frame30);
    ASSERT_EQ (r.rippleCount, 1);
    EXPECT_FLOAT_EQ (r.ripples[0].x, 44.0f / 88.0f);
    EXPECT_FLOAT_EQ (r.ripples[0].y, 0.78f - 0.25f * 0.56f);
    EXPECT_FLOAT_EQ (r.ripples[0].amplitude, 0.8f);

    // Full pressure drips 3.8 times per second, at most once per frame.
    for (int i = 1; i < 30; ++i)
        rig.step (9, frame30);
    EXPECT_EQ (r.rippleCount, 1 + 3);
    EXPECT_FLOAT_EQ (r.ripples[1].amplitude, (1.0f * 0.5f + 0.15f) * 0.5f);

    // A retrigger (level up by more than 1.8 times) rings again without a release.
    voice.level = 0.91f;
    rig.step (9, 0.0f);
    EXPECT_EQ (r.rippleCount, 5);
    voice.level = 1.0f;
    rig.step (9, 0.0f);
    EXPECT_EQ (r.rippleCount, 5);

    // Four seconds after its birth a ring is gone.
    voice.level = 0.0f;
    rig.step (9, r.ripples[0].birthTime + 3.99f - r.time);
    EXPECT_EQ (r.rippleCount, 5);
    rig.step (9, 0.02f);
    EXPECT_EQ (r.rippleCount, 4);

    // Sixteen onsets a frame: never more than 24, the oldest dropped first.
    for (size_t v = 0; v < 16; ++v)
        rig.voice (v, 40.0f + static_cast<float> (v));
    for (int frame = 0; frame < 3; ++frame)
    {
        for (auto& each : o.sceneVoices)
            each.level = frame % 2 == 0 ? 0.5f : 0.0f;
        rig.step (9, 0.01f);
    }
    EXPECT_EQ (r.rippleCount, RipplesScene::maxRipples);
    // The last frame's sixteen and the newest eight of the frame before.
    EXPECT_FLOAT_EQ (r.ripples[8].birthTime, r.ripples[23].birthTime);
    EXPECT_LT (r.ripples[7].birthTime, r.ripples[8].birthTime);
    EXPECT_FLOAT_EQ (r.ripples[0].x, notePosition (48.0f));
    EXPECT_FLOAT_EQ (r.ripples[23].x, notePosition (55.0f));

    o.setScene (9);
    o.setScene (10);
    EXPECT_EQ (r.rippleCount, 0);
    EXPECT_EQ (r.previousLevels[3], 0.0f);
    EXPECT_EQ (r.accumulators[3], 0.0f);
}

TEST (RipplesScene, FieldShowsTheBaseAndTheRings)
{
    SceneRig rig;
    auto& o = rig.o;
    auto& r = rig.ripples();
    juce::Image target (juce::Image::RGB, 640, 360, true);
    {
        const juce::Image::BitmapData pixels (target, juce::Image::BitmapData::readWrite);
        SceneCanvas g;
        g.setTarget (pixels, target.getBounds(), {});
        auto context = o.sceneContext();
        context.area = { 0.0f, 0.0f, 640.0f, 360.0f };
        r.draw (g, context);
    }
    ASSERT_TRUE (r.image.isValid());
    EXPECT_EQ (r.image.getWidth(), 128);
    EXPECT_EQ (r.image.getHeight(), 72);
    // Without rings, a gradient lighter toward the top.
    const auto top = r.image.getPixelAt (64, 0), bottom = r.image.getPixelAt (64, 71);
    EXPECT_GT (top.getRed(), bottom.getRed());
    EXPECT_EQ (r.image.getPixelAt (3, 0), top);

    r.ripples[0] = { 0.5f, 0.5f, 1.0f, 0.0f };
    r.rippleCount = 1;
    r.time = 1.0f;
    r.computeField (640.0f / 360.0f);
    EXPECT_NE (r.image.getPixelAt (64, 40), juce::Colour (bottom));
    EXPECT_EQ (r.image.getPixelAt (3, 0), top);  // beyond the front
}

//==============================================================================
TEST (AuroraScene, CurtainsByNoteRangeRiseAndFall)
{
    const std::pair<float, int> curtains[] { { 23.0f, 0 }, { 37.0f, 0 }, { 38.0f, 1 }, { 51.0f, 1 }, { 52.0f, 2 },
                                             { 66.0f, 3 }, { 80.0f, 4 }, { 127.0f, 4 } };
    for (const auto& [note, curtain] : curtains)
    {
        SceneRig rig;
        rig.voice (0, note, 0.5f, 1.0f);
        rig.step (10, 1.0f);
        for (int k = 0; k < 5; ++k)
            EXPECT_FLOAT_EQ (rig.aurora().curtainLevels[static_cast<size_t> (k)], k == curtain ? 0.9f : 0.0f) << note << " " << k;
    }

    SceneRig rig;
    auto& o = rig.o;
    auto& a = rig.aurora();
    rig.voice (0, 60.0f, 1.0f, 1.0f);
    for (int i = 0; i < 33; ++i)  // about 1.1 s
        rig.step (10, frame30);
    EXPECT_GT (a.curtainLevels[2], 0.99f * 1.2f);
    EXPECT_LT (a.curtainLevels[2], 1.2f);

    o.setScene (10);
    o.setScene (11);
    EXPECT_GT (a.curtainLevels[2], 0.99f * 1.2f);

    const auto top = a.curtainLevels[2];
    o.sceneVoices[0].level = 0.0f;
    for (int i = 0; i < 171; ++i)  // about 5.7 s
        rig.step (10, frame30);
    EXPECT_LT (a.curtainLevels[2], 0.01f * top);
    EXPECT_GT (a.curtainLevels[2], 0.0f);
    EXPECT_NEAR (a.time, 204.0f / 30.0f, 1.0e-4f);
}

TEST (AgateScene, RingsLaidDownGrowAndAreCapped)
{
    SceneRig rig;
    auto& o = rig.o;
    auto& a = rig.agate();
    rig.voice (0, 60.0f, 0.5f, 0.5f);
    o.bandLevels[48] = 1.0f;
    rig.step (11, 0.2f);
    EXPECT_EQ (a.ringCount, 0);
    rig.step (11, 0.05f);
    ASSERT_EQ (a.ringCount, 1);
    const auto& ring = a.rings[0];
    EXPECT_EQ (ring.radius, 0.0f);
    EXPECT_FLOAT_EQ (ring.thickness, 0.5f * 0.02f + 0.004f);
    EXPECT_FLOAT_EQ (ring.colourPosition, 0.5f);
    EXPECT_FLOAT_EQ (ring.amplitude[0], 0.02f);
    EXPECT_FLOAT_EQ (ring.amplitude[1], 0.02f / 2.0f);
    EXPECT_FLOAT_EQ (ring.phase[2], std::sin (0.5f * 0.25f) * juce::MathConstants<float>::pi);

    // Silence: thin rings at position 0.2. A ring every 0.25 s lives 15 s: at most 60.
    o.sceneVoices[0].level = 0.0f;
    o.bandLevels.fill (0.0f);
    for (int i = 0; i < 200; ++i)
        rig.step (11, 0.25f);
    EXPECT_NEAR (a.ringCount, 60, 1);
    const auto newest = static_cast<size_t> (a.ringCount - 1);
    EXPECT_FLOAT_EQ (a.rings[newest].thickness, 0.004f);
    EXPECT_FLOAT_EQ (a.rings[newest].colourPosition, 0.2f);
    EXPECT_LT (a.rings[0].radius, 0.75f);
    EXPECT_GT (a.rings[0].radius, 0.7f);

    // The 97th ring drops the oldest.
    a.ringCount = AgateScene::maxRings;
    for (int i = 0; i < AgateScene::maxRings; ++i)
        a.rings[static_cast<size_t> (i)].radius = 0.001f * static_cast<float> (AgateScene::maxRings - i);
    rig.step (11, 0.25f);
    EXPECT_EQ (a.ringCount, AgateScene::maxRings);
    EXPECT_NEAR (a.rings[0].radius, 0.095f + 0.0125f, 1.0e-6f);
    EXPECT_EQ (a.rings[95].radius, 0.0f);

    // A scene change empties the rings and keeps the clocks.
    const auto time = a.time;
    o.setScene (11);
    o.setScene (1);
    EXPECT_EQ (a.ringCount, 0);
    EXPECT_EQ (a.time, time);
}

} // namespace
} // namespace zarvo
