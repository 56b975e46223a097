/*
 * Drives a SynthOscilloscope by hand and compares its stored state, its repaint requests and its
 * pixels with expected values. Most tests push samples or voices into a ScopeTap, run frames at
 * chosen times and then look at the histories, the scene objects or the recorded repaint areas.
 * Time comes from the test, so pacing and animation give the same result on each run. A repaint
 * recorder is attached after the setup calls, so that it holds only what the step under test asks
 * for. The last tests paint into software images and compare pixels or stored reference pictures.
 */
#include "ui/visualisation/VisualisationTestSupport.h"

#include "ui/SnapshotComparison.h"
#include "ui/UiTestSupport.h"
#include "ui/assets/EditorAssets.h"
#include "ui/visualisation/DunesScene.h"
#include "ui/visualisation/OscilloscopeScene.h"

#include <cmath>
#include <limits>

namespace zarvo
{
namespace
{
namespace synthOscilloscopeTest
{
using test::OscilloscopeRig;
using test::RepaintRecorder;

// Counts the separate lines of a path. A grid line is expected to open its own sub-path, so 11
// vertical and 7 horizontal lines count as 18.
int countSubPaths (const juce::Path& path)
{
    int count = 0;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath)
            ++count;
    return count;
}

// Scene numbers start at 1, and the number given here must belong to the type asked for. Scene 1
// is the one that keeps the ring of frames and the dot textures.
OscilloscopeScene& scopeOf (SynthOscilloscope& o)
{
    return test::sceneOf<OscilloscopeScene> (o, 1);
}

DunesScene& dunesOf (SynthOscilloscope& o)
{
    return test::sceneOf<DunesScene> (o, 6);
}

// Marks what a scene change, a capture reset or a frame may or may not touch.
void dirtyEverything (SynthOscilloscope& o)
{
    // Left and right get opposite signs, and no value written here equals the one a reset leaves
    // behind. A field that was cleared can therefore be told from one that was left alone.
    o.historyLeft.fill (0.25f);
    o.historyRight.fill (-0.25f);
    o.historyCount = 4096;
    // Every frame of the ring is marked, because a reset must empty all of them and a scene change
    // must leave all of them, not just the current one.
    for (auto& frame : scopeOf (o).frames)
    {
        frame.valid = true;
        frame.timestamp = 77;
        frame.traceLeft.edit().addRectangle (0.0f, 0.0f, 1.0f, 1.0f);
        frame.traceSamples.fill (0.5f);
        frame.voices[3].level = 0.9f;
    }
    scopeOf (o).frameIndex = 3;
    o.bandLevels.fill (0.7f);
    o.bandPeaks.fill (0.8f);
    // These differ from the start values that resetCapture has to restore: time 0, next flash at 6
    // and no star, written as -1.
    dunesOf (o).time = 12.0f;
    dunesOf (o).nextFlash = 20.0f;
    dunesOf (o).flashStar = 4;
}

TEST (SynthOscilloscope, ConstructionMakesTexturesAndLeavesTheTapAlone)
{
    // Both values are tried because a constructor that set or cleared the flag would still pass
    // with one of them.
    for (const auto capture : { false, true })
    {
        ScopeTap tap;
        tap.captureEnabled = capture;
        SynthOscilloscope o (&tap, test::visualisationAccent, "Zarvo Kestan");
        EXPECT_EQ (tap.captureEnabled.load(), capture);
        EXPECT_EQ (o.getComponentID(), "synthOscilloscope");
        EXPECT_TRUE (o.isOpaque());
        EXPECT_EQ (o.getNumScenes(), 11);
        EXPECT_EQ (o.scene, 1);
        EXPECT_EQ (o.maxRenderHeight, 720);
        EXPECT_EQ (o.frameRate, 30);
        EXPECT_FLOAT_EQ (o.uiScale, 1.0f);
        EXPECT_TRUE (o.cachedFrame.isNull());
        for (const auto& texture : scopeOf (o).dotTextures)
            EXPECT_EQ (texture.getBounds(), juce::Rectangle<int> (256, 256));
        // The glow fades 178, 89, 20, 0 from the centre to its radius.
        const std::pair<double, juce::uint8> glowStops[] { { 0.0, 178 }, { 0.2, 89 }, { 0.55, 20 }, { 1.0, 0 } };
        ASSERT_TRUE (scopeOf (o).glowFill.isGradient());
        const auto& glow = *scopeOf (o).glowFill.gradient;
        ASSERT_EQ (glow.getNumColours(), 4);
        EXPECT_TRUE (glow.isRadial);
        // In a radial JUCE gradient the distance between the two points is the radius, so the glow
        // is held at radius 1 and its stops are fractions of whatever size it is scaled to.
        EXPECT_EQ (glow.point1.getDistanceFrom (glow.point2), 1.0f);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_DOUBLE_EQ (glow.getColourPosition (i), glowStops[i].first);
            EXPECT_EQ (glow.getColour (i), test::visualisationAccent.withAlpha (glowStops[i].second));
        }
        // The voices start with slide in the middle, not at 0, so a scene that reads them before
        // any copy sees a neutral value.
        EXPECT_FLOAT_EQ (o.sceneVoices[15].slide, 0.5f);
        for (const auto& frame : scopeOf (o).frames)
            EXPECT_FALSE (frame.valid);
    }
}

// The orbs' dots are drawn square by square, so the squares hold every texel of a texture
// that is not clear, and no two share one.
TEST (SynthOscilloscope, DotSquaresHoldEachTexturesDots)
{
    // The textures and squares are ready after construction alone, so this needs no tap, size or
    // frame.
    SynthOscilloscope o (nullptr, test::visualisationAccent, "Zarvo Kestan");
    const auto& scope = scopeOf (o);
    for (size_t t = 0; t < scope.dotTextures.size(); ++t)
    {
        SCOPED_TRACE (static_cast<int> (t));
        const auto& texture = scope.dotTextures[t];
        // The number of squares halves from one texture to the next: 192, 96, 48 and so on.
        EXPECT_EQ (scope.dotSquares[t].size(), static_cast<size_t> (192 >> t));
        // One counter for each texel, row by row, holding how many squares cover it. Counting
        // rather than marking is what lets an overlap show up.
        std::vector<int> owners (static_cast<size_t> (texture.getWidth() * texture.getHeight()));
        for (const auto& square : scope.dotSquares[t])
            for (int y = square.getY(); y < square.getBottom(); ++y)
                for (int x = square.getX(); x < square.getRight(); ++x)
                    ++owners[static_cast<size_t> (y * texture.getWidth() + x)];
        // A texel with more than one owner would be drawn twice and one with none would not be
        // drawn. A clear texel without an owner is fine, since leaving it out changes nothing.
        int shared = 0, outside = 0;
        for (int y = 0; y < texture.getHeight(); ++y)
            for (int x = 0; x < texture.getWidth(); ++x)
            {
                const auto owner = owners[static_cast<size_t> (y * texture.getWidth() + x)];
                shared += owner > 1 ? 1 : 0;
                outside += owner == 0 && texture.getPixelAt (x, y).getAlpha() != 0 ? 1 : 0;
            }
        EXPECT_EQ (shared, 0);
        EXPECT_EQ (outside, 0);
    }
}

TEST (SynthOscilloscope, SetSceneClampsAndResetsOnlyOnAChange)
{
    // Requests below 1 show scene 1 and requests above 11 show scene 11. No case ends at 7, the
    // scene set first, so the first call below is a real change each time.
    const std::pair<int, int> cases[] { { 0, 1 }, { -3, 1 }, { 12, 11 }, { 99, 11 }, { 5, 5 }, { 2, 2 } };
    for (const auto& [requested, shown] : cases)
    {
        SCOPED_TRACE (requested);
        OscilloscopeRig rig (400, 300);
        auto& o = rig.oscilloscope;
        o.setScene (7);
        dirtyEverything (o);
        rig.tap->captureEnabled = true;
        // Attached only now, so the repaint caused by the move to scene 7 is not in the list.
        auto& recorder = RepaintRecorder::attachTo (o);

        o.setScene (requested);
        EXPECT_EQ (o.scene, shown);
        EXPECT_EQ (o.bandLevels[40], 0.0f);
        EXPECT_EQ (o.bandPeaks[95], 0.0f);
        // A change asks for exactly one repaint, of the whole component, because the header area
        // is outside the scene band but must be redrawn too.
        EXPECT_EQ (recorder.areas, std::vector<juce::Rectangle<int>> { o.getLocalBounds() });
        // Never touched by a scene change.
        EXPECT_EQ (o.historyLeft[100], 0.25f);
        EXPECT_EQ (o.historyCount, 4096);
        EXPECT_TRUE (scopeOf (o).frames[2].valid);
        EXPECT_EQ (scopeOf (o).frameIndex, 3);
        EXPECT_TRUE (rig.tap->captureEnabled.load());

        // The scene already shown resets nothing and repaints nothing.
        o.bandLevels.fill (0.6f);
        recorder.areas.clear();
        // The raw request is repeated, not the clamped one. Asking for 99 while 11 is shown must
        // count as no change, so the comparison has to come after the clamping.
        o.setScene (requested);
        EXPECT_EQ (o.bandLevels[40], 0.6f);
        EXPECT_TRUE (recorder.areas.empty());
    }
}

TEST (SynthOscilloscope, UiScaleAndGrid)
{
    struct Case
    {
        float requested, stored;
    };
    // Scales are held between 0.2 and 4. A step of 0.0005 away from 1 is dropped, while one of
    // 0.01 is stored.
    for (const auto& c : { Case { 0.1f, 0.2f }, Case { 5.0f, 4.0f }, Case { 1.0005f, 1.0f }, Case { 1.5f, 1.5f },
                           Case { 0.99f, 0.99f } })
    {
        OscilloscopeRig rig;
        rig.oscilloscope.setUiScale (c.requested);
        EXPECT_FLOAT_EQ (rig.oscilloscope.uiScale, c.stored) << c.requested;
    }

    // 11 vertical and 7 horizontal lines over the scene area; the margin rounds halves to even.
    struct GridCase
    {
        int width, height;
        float scale;
        juce::Rectangle<float> area;  // empty: no grid
    };
    // The area is what is left below the header and inside one margin on each side. For 1280 x 800
    // at scale 1 the margin is 20, so the width is 1280 - 40 = 1240, the top is 110 + 20 = 130 and
    // the height is 800 - 130 - 20 = 650.
    const GridCase grids[] {
        { 1280, 800, 1.0f, { 20.0f, 130.0f, 1240.0f, 650.0f } },       // header 110
        { 700, 700, 1.125f, { 22.0f, 122.0f, 656.0f, 556.0f } },        // header 100, margin 22.5 -> 22
        { 300, 300, 0.5f, { 10.0f, 53.0f, 280.0f, 237.0f } },           // header 43
        { 30, 300, 1.0f, {} },                                          // narrower than the margins
        { 400, 100, 1.0f, {} },                                         // nothing below the header
    };
    for (const auto& g : grids)
    {
        SCOPED_TRACE (juce::String (g.width) + " x " + juce::String (g.height));
        OscilloscopeRig rig (g.width, g.height);
        rig.oscilloscope.setUiScale (g.scale);
        juce::Path path;
        makeOscilloscopeGrid (path, rig.oscilloscope.sceneArea());
        // Where no room is left the grid must add nothing to the path, rather than lines of
        // negative length.
        if (g.area.isEmpty())
        {
            EXPECT_TRUE (path.isEmpty());
            continue;
        }
        EXPECT_EQ (rig.oscilloscope.sceneArea(), g.area);
        EXPECT_EQ (countSubPaths (path), 18);
        EXPECT_EQ (path.getBounds(), g.area);
        EXPECT_TRUE (path.getBounds().contains (g.area.getCentre()));
    }

    // Resizing makes room for it.
    OscilloscopeRig rig (30, 300);
    // 30 wide left no room for a grid. The area has to follow the current size, not the one the
    // component was first given.
    rig.oscilloscope.setSize (700, 700);
    juce::Path grid;
    makeOscilloscopeGrid (grid, rig.oscilloscope.sceneArea());
    EXPECT_EQ (countSubPaths (grid), 18);
}

TEST (SynthOscilloscope, ResetCaptureDrainsTheTapAndEmptiesEverything)
{
    OscilloscopeRig rig;
    auto& o = rig.oscilloscope;
    // Start value 1 and step 0 give a constant signal, which is easy to recognise if it leaks into
    // a later frame. 9000 samples are more than the ring takes, so 8192 are waiting.
    rig.feed (9000, 1.0f, 0.0f);  // the ring is full of old audio
    ASSERT_EQ (rig.tap->fifo.getNumReady(), 8192);
    dirtyEverything (o);

    o.resetCapture();
    EXPECT_TRUE (rig.tap->captureEnabled.load());
    // The waiting samples must be thrown away and not just the histories cleared. Otherwise the
    // next frame would read them straight back in.
    EXPECT_EQ (rig.tap->fifo.getNumReady(), 0);
    EXPECT_EQ (o.historyCount, 0);
    EXPECT_EQ (scopeOf (o).frameIndex, 0);
    for (const auto& frame : scopeOf (o).frames)
    {
        EXPECT_FALSE (frame.valid);
        EXPECT_TRUE (frame.traceLeft.isEmpty());
        EXPECT_EQ (frame.timestamp, 0u);
        EXPECT_EQ (frame.voices[3].level, 0.0f);
    }
    // Counting the zeros checks every sample, where a look at single positions could miss a part
    // that was not cleared.
    EXPECT_EQ (std::count (o.historyLeft.begin(), o.historyLeft.end(), 0.0f), 4096);
    EXPECT_EQ (std::count (o.historyRight.begin(), o.historyRight.end(), 0.0f), 4096);
    EXPECT_EQ (dunesOf (o).time, 0.0f);
    EXPECT_EQ (dunesOf (o).nextFlash, 6.0f);
    EXPECT_EQ (dunesOf (o).flashStar, -1);
    EXPECT_EQ (o.bandLevels[0], 0.7f) << "not a scene change";

    // The first frame after it holds only what came after it.
    rig.feed (100, 0.5f, 0.0f);
    rig.frameAt (2000.0);
    // 100 new samples fill the positions 3996 to 4095, so 3995 is the nearest one that must still
    // be silent.
    EXPECT_EQ (o.historyCount, 100);
    EXPECT_EQ (o.historyLeft[4095], 0.5f);
    EXPECT_EQ (o.historyLeft[3995], 0.0f);
    EXPECT_EQ (std::count (o.historyLeft.begin(), o.historyLeft.end(), 1.0f), 0);
}

TEST (SynthOscilloscope, PacingTable)
{
    struct Case
    {
        const char* name;
        double interval;  // ms between ticks
        int fps;
        int ticks;
        int frames;
    };
    // Over a long run the frames follow the requested rate, not the timer. 25 ticks of 16 ms last
    // 400 ms, which is 24 frames at 60 fps, and 100 ticks of 33 ms last 3300 ms, which is 99
    // frames at 30 fps. At 15 fps two ticks give 66 ms, just short of 66.7, and must still count
    // as due.
    const Case cases[] {
        { "ideal 16 ms timer at 60 fps: 24 of 25", 16.0, 60, 250, 240 },
        { "ideal 33 ms timer at 30 fps: one in 100 skipped", 33.0, 30, 1000, 990 },
        { "33 ms timer at 15 fps: every second tick", 33.0, 15, 100, 50 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OscilloscopeRig rig;
        auto& o = rig.oscilloscope;
        VisualizationSettings settings;
        settings.frameRate = c.fps;
        o.applySettings (settings);

        int frames = 0;
        for (int k = 0; k < c.ticks; ++k)
        {
            // A tick that came too early leaves lastUpdateMs alone, so a change in it tells a
            // drawn frame from a skipped one.
            const auto before = o.lastUpdateMs;
            rig.frameAt (1000.0 + c.interval * k);
            if (o.lastUpdateMs != before)
            {
                ++frames;
                // The first frame has no earlier one to measure from and takes a thirtieth of a
                // second, whatever frame rate is set. Later steps are the real time since the last
                // drawn frame, in seconds.
                const auto expectedStep = frames == 1 ? 1.0f / 30.0f : static_cast<float> ((o.lastUpdateMs - before) / 1000.0);
                EXPECT_FLOAT_EQ (o.lastFrameStep, expectedStep);
            }
        }
        EXPECT_EQ (frames, c.frames);
    }
}

TEST (SynthOscilloscope, AStallGivesOneFrameAndThenTheNormalPace)
{
    OscilloscopeRig rig;
    auto& o = rig.oscilloscope;
    auto t = 1000.0;
    for (int k = 0; k < 10; ++k, t += 33.0)
        rig.frameAt (t);

    // The last frame was at 1297 and this tick comes at 2330, so 1033 ms have passed. The step is
    // limited to 0.1 s, which keeps the animations from jumping.
    t += 1000.0;
    const auto stalled = o.lastUpdateMs;
    rig.frameAt (t);
    EXPECT_GT (o.lastUpdateMs, stalled);
    EXPECT_FLOAT_EQ (o.lastFrameStep, 0.1f);
    EXPECT_DOUBLE_EQ (o.nextFrameMs, t) << "no catch-up frames owed";

    // The next tick of the timer, a period later, draws the next frame.
    rig.frameAt (t + 33.0);
    EXPECT_DOUBLE_EQ (o.lastUpdateMs, t + 33.0);
    EXPECT_FLOAT_EQ (o.lastFrameStep, 0.033f);

    // A clock going backwards counts as no time at all.
    o.nextFrameMs = 0.0;
    rig.frameAt (t);
    EXPECT_FLOAT_EQ (o.lastFrameStep, 0.0f);
}

TEST (SynthOscilloscope, NotShowingDoesNothing)
{
    OscilloscopeRig rig;
    rig.feed (100);
    // A JUCE component counts as showing only when it sits in a window, so the visible flag alone
    // is not enough.
    rig.oscilloscope.setVisible (true);  // visible, but on no screen
    rig.oscilloscope.updateFrame ("Init", "Pads");
    EXPECT_EQ (rig.oscilloscope.lastUpdateMs, 0.0);
    EXPECT_EQ (rig.oscilloscope.nextFrameMs, 0.0);
    EXPECT_EQ (rig.oscilloscope.historyCount, 0);
    // The samples stay in the ring and the texts are not stored, so the check must come before
    // anything is read or written.
    EXPECT_EQ (rig.tap->fifo.getNumReady(), 100);
    EXPECT_TRUE (rig.oscilloscope.presetName.isEmpty());
}

TEST (SynthOscilloscope, SampleIntakeShiftsTheHistories)
{
    OscilloscopeRig rig;
    auto& o = rig.oscilloscope;
    auto t = 1000.0;

    // The left channel counts 1, 2, 3 and so on and the right one is its negative, so each value
    // tells which sample landed where.
    rig.feed (1000, 1.0f);
    // Steps of 40 ms are longer than a frame at 30 fps, so none of these calls is skipped by the
    // pacing.
    rig.frameAt (t += 40.0);
    EXPECT_EQ (o.historyCount, 1000);
    // The newest sample is always at the end. 1000 samples start at 4096 - 1000 = 3096, and the
    // position before that is still empty.
    EXPECT_EQ (o.historyLeft[3096], 1.0f);
    EXPECT_EQ (o.historyLeft[4095], 1000.0f);
    EXPECT_EQ (o.historyRight[4095], -1000.0f);
    EXPECT_EQ (o.historyLeft[3095], 0.0f);

    rig.frameAt (t += 40.0);
    EXPECT_EQ (o.historyCount, 1000) << "no audio: nothing moves";
    EXPECT_EQ (o.historyLeft[4095], 1000.0f);

    rig.feed (6000, 2001.0f);  // more than a frame takes: the newest 4096 arrive
    rig.frameAt (t += 40.0);
    EXPECT_EQ (o.historyCount, 4096);
    // The feed runs from 2001 to 8000. Keeping the last 4096 of it makes 3905 the oldest value, at
    // position 0.
    EXPECT_EQ (o.historyLeft[0], 2001.0f + 6000.0f - 4096.0f);
    EXPECT_EQ (o.historyLeft[4095], 8000.0f);

    rig.feed (10, 9001.0f);
    rig.frameAt (t += 40.0);
    EXPECT_EQ (o.historyCount, 4096);
    // Ten new samples move the old ones ten places down, so 8000 goes from 4095 to 4085 and 9001
    // follows it directly.
    EXPECT_EQ (o.historyLeft[4085], 8000.0f);
    EXPECT_EQ (o.historyLeft[4086], 9001.0f);
    EXPECT_EQ (o.historyRight[4095], -9010.0f);
    EXPECT_EQ (rig.tap->fifo.getNumReady(), 0);
}

TEST (SynthOscilloscope, NullTapReadsNothingAndTheSampleRateFallsBack)
{
    SynthOscilloscope o (nullptr, test::visualisationAccent, "Zarvo Kestan");
    test::FakeClock clock;
    // With a clock of its own the paced frame does not depend on the real time of the run.
    o.clock = clock.make();
    o.setSize (400, 300);
    o.historyLeft.fill (0.5f);
    o.setScene (3);
    // The frame and the reset must both get by without a tap. The history was filled beforehand,
    // but its count has to stay at 0.
    o.runPacedFrame ("Init", "Pads");
    o.resetCapture();
    EXPECT_EQ (o.historyCount, 0);
    EXPECT_DOUBLE_EQ (o.getScopeSampleRate(), 48000.0);

    // Only a finite rate above zero is used. A bare comparison with zero would turn away NaN and
    // the negative rate but let infinity through, so that needs its own check.
    const std::pair<double, double> rates[] {
        { 44100.0, 44100.0 },
        { 96000.0, 96000.0 },
        { 0.0, 48000.0 },
        { -44100.0, 48000.0 },
        { std::numeric_limits<double>::quiet_NaN(), 48000.0 },
        { std::numeric_limits<double>::infinity(), 48000.0 },
    };
    OscilloscopeRig rig;
    for (const auto& [stored, used] : rates)
    {
        rig.tap->sampleRate = stored;
        EXPECT_DOUBLE_EQ (rig.oscilloscope.getScopeSampleRate(), used) << stored;
    }
}

TEST (SynthOscilloscope, ScenesAfterTheFirstCopyTheVoices)
{
    // Scene 1 keeps voices in its own ring of frames, so the shared copy stays at its start values
    // there. The other scenes fill the shared copy and leave the ring where it was.
    for (const auto scene : { 1, 2, 4, 11 })
    {
        OscilloscopeRig rig;
        // As the checks below show, the first value is the note, the fourth the slide and the last
        // the level. They all differ, so a mix-up between them would be seen.
        rig.tap->voices[9].store (64.0f, 0.5f, 0.25f, 0.75f, 0.8f, 0.3f);
        rig.oscilloscope.setScene (scene);
        rig.frameAt (1000.0);
        const auto& voice = rig.oscilloscope.sceneVoices[9];
        if (scene == 1)
        {
            EXPECT_EQ (voice.noteNumber, 0.0f);
            EXPECT_EQ (scopeOf (rig.oscilloscope).frameIndex, 1) << "the frame ring moves on each frame";
        }
        else
        {
            EXPECT_EQ (voice.noteNumber, 64.0f) << scene;
            EXPECT_EQ (voice.slide, 0.75f);
            EXPECT_EQ (voice.level, 0.3f);
            EXPECT_EQ (scopeOf (rig.oscilloscope).frameIndex, 0);
        }
    }
}

TEST (SynthOscilloscope, RepaintsTheSceneBandAndTheHeaderOnlyWhenItsTextChanged)
{
    OscilloscopeRig rig;  // 1280 x 800: header 110, margin 20, scene 650 high
    auto& o = rig.oscilloscope;
    o.setScene (8);       // the lava drifts in every frame, so every frame repaints some of the band
    auto& recorder = RepaintRecorder::attachTo (o);
    const juce::Rectangle<int> band (0, 130, 1280, 650), header (0, 0, 1280, 110);
    auto t = 1000.0;

    struct Step
    {
        const char* name;
        const char* category;
        bool headerRepainted;
    };
    // The header text is name, line break and category joined together, and it is compared as one
    // string. That is why the last two steps differ in their parts but not in the result.
    const Step steps[] {
        { "Init", "Pads", true },
        { "Init", "Pads", false },
        { "Init", "Bass", true },
        { "Warm", "Bass", true },
        { "Warm", "", true },
        { "Warm", "", false },   // "Warm\n" both times
        { "Warm\n", "", true },  // "Warm\n\n"
        { "Warm", "\n", false }, // the same text, split elsewhere
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE (juce::String (step.name) + "|" + step.category);
        recorder.areas.clear();
        rig.frameAt (t += 34.0, step.name, step.category);
        // The scene asks first and the header second, so the front of the list is the scene area
        // and the back is the header.
        ASSERT_EQ (recorder.areas.size(), step.headerRepainted ? 2u : 1u);
        const auto moved = recorder.areas.front();
        EXPECT_TRUE (band.contains (moved) && ! moved.isEmpty()) << moved.toString();
        if (step.headerRepainted)
        {
            EXPECT_EQ (recorder.areas.back(), header);
        }
        // The texts are stored even when the joined string is unchanged and the header is not
        // repainted.
        EXPECT_EQ (o.presetName, step.name);
    }

    // An early tick repaints nothing and keeps the texts.
    recorder.areas.clear();
    // 1 ms after a frame is far too early for the next one. The texts passed with a skipped tick
    // are dropped, so the category is still the one from the last step.
    rig.frameAt (t + 1.0, "Other", "Other");
    EXPECT_TRUE (recorder.areas.empty());
    EXPECT_EQ (o.presetCategory, "\n");
}

// A sounding chord and a tone for a second, then silence: the audio thread still hands over
// blocks of zeros, or nothing at all (no audio device). A scene whose picture has come to
// rest repaints nothing; one that moves by itself keeps repainting its band, or only the
// part of it where it moves once the rest has settled (the volcano's smoke and reflections,
// the dunes' ridges, camels and birds after dawn, the filament's wave, the lava drops' rows,
// the aurora's curtains, the agate's rings).
TEST (SynthOscilloscope, AStillSceneRepaintsNothing)
{
    enum Expect
    {
        nothing,
        centreLine,  // the flat traces of silence
        wholeBand,
        partOfBand,  // where it moves by itself, within the band
        movingParts  // one area inside the band, smaller than three quarters of it
    };
    struct Case
    {
        int scene;
        bool zerosArrive;
        int silentFrames;
        Expect expect;
    };
    // The same scene can expect different things. Scene 1 has nothing to move when no samples
    // arrive, but zeros push the history on and its flat lines are drawn again. Scene 5 repaints
    // all of the band after one second of silence and only a part of it after ten. Scene 6 gets
    // 1500 silent frames, 50 seconds, so that dawn is over.
    const Case cases[] {
        { 1, false, 10, nothing },    { 1, true, 10, centreLine }, { 2, true, 150, nothing },
        { 3, true, 320, nothing },    { 4, true, 10, nothing },    { 4, false, 10, nothing },  { 9, true, 150, nothing },
        { 5, true, 30, wholeBand },   { 5, true, 300, movingParts }, { 6, false, 1500, movingParts },
        { 7, true, 30, movingParts }, { 8, true, 30, partOfBand },    { 10, true, 30, partOfBand }, { 11, true, 30, partOfBand },
    };
    const juce::Rectangle<int> band (0, 130, 1280, 650);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.scene) + (c.zerosArrive ? " with zeros" : " with nothing"));
        OscilloscopeRig rig;
        auto& o = rig.oscilloscope;
        o.setScene (c.scene);
        auto& recorder = RepaintRecorder::attachTo (o);
        test::SineFeed tone;
        auto t = 1000.0;
        for (int frame = 0; frame < 30; ++frame)
        {
            rig.tap->voices[2].store (60.0f, 0.0f, 0.5f, 0.5f, 0.8f, 0.9f);
            // 1600 samples are a thirtieth of a second at 48 kHz, so audio and clock advance
            // together.
            tone.write (*rig.tap, 1600, 220.0, 48000.0);
            rig.frameAt (t += 1000.0 / 30.0);
        }
        // Only the level drops to 0. Note and the other values stay, as they do for a voice that
        // has faded out.
        rig.tap->voices[2].store (60.0f, 0.0f, 0.5f, 0.5f, 0.8f, 0.0f);
        for (int frame = 0; frame < c.silentFrames; ++frame)
        {
            if (c.zerosArrive)
                rig.feed (1600, 0.0f, 0.0f);
            // Cleared before each frame, so what is checked below is the very last frame, after
            // the scene has had time to settle.
            recorder.areas.clear();
            rig.frameAt (t += 1000.0 / 30.0);
        }

        if (c.expect == nothing)
        {
            EXPECT_TRUE (recorder.areas.empty());
        }
        else if (c.expect == wholeBand)
        {
            EXPECT_EQ (recorder.areas, std::vector<juce::Rectangle<int>> { band });
        }
        else if (c.expect == partOfBand || c.expect == movingParts)
        {
            ASSERT_EQ (recorder.areas.size(), 1u);
            const auto area = recorder.areas.front();
            EXPECT_TRUE (band.contains (area)) << area.toString();
            EXPECT_FALSE (area.isEmpty());
            if (c.expect == movingParts)
            {
                EXPECT_LT (area.getWidth() * area.getHeight(), band.getWidth() * band.getHeight() * 3 / 4) << area.toString();
            }
        }
        else
        {
            ASSERT_EQ (recorder.areas.size(), 1u);
            const auto line = recorder.areas.front();
            // The centre of the band is at 130 + 325 = 455. Flat traces need only a thin strip
            // around it, here under 16 lines high.
            EXPECT_TRUE (line.getVerticalRange().contains (band.getCentreY())) << line.toString();
            EXPECT_LT (line.getHeight(), 16) << line.toString();
        }
    }
}

// Only what changed is repainted, so a window that keeps its picture and repaints only the
// areas asked for must show what a whole paint shows, through sound, fading and silence.
// The volcano runs long enough for its glow to settle, and the dunes start just before the
// end of dawn, so both pass from whole repaints to their moving parts alone.
TEST (SynthOscilloscope, RepaintedAreasAddUpToTheWholePicture)
{
    struct Case
    {
        int scene, frames;
    };
    // The agate's first rings reach its rim and vanish after fifteen seconds.
    for (const auto [scene, frames] : { Case { 1, 200 }, Case { 2, 200 }, Case { 3, 200 }, Case { 4, 200 }, Case { 5, 400 },
                                        Case { 6, 200 }, Case { 7, 200 }, Case { 8, 200 }, Case { 9, 200 },
                                        Case { 10, 200 }, Case { 11, 520 } })
    {
        SCOPED_TRACE (scene);
        OscilloscopeRig rig;
        auto& o = rig.oscilloscope;
        o.setScene (scene);
        // Only the dunes use this, but setting it does no harm to the other scenes.
        dunesOf (o).time = 43.0f;
        auto& recorder = RepaintRecorder::attachTo (o);
        // Stands for the window on screen: it is kept from frame to frame, so an area that should
        // have been repainted but was not keeps its old pixels.
        juce::Image window (juce::Image::RGB, 1280, 800, true, juce::SoftwareImageType());
        auto paintAsked = [&]
        {
            if (recorder.areas.empty())
                return;
            juce::RectangleList<int> areas;
            for (const auto& area : recorder.areas)
                areas.add (area);
            // Emptied before the paint, because painting can itself ask for a repaint. Such a
            // request then stays in the list for the next call.
            recorder.areas.clear();
            juce::Graphics g (window);
            g.reduceClipRegion (areas);
            o.paint (g);
        };
        // The image starts out black, so one whole paint has to come first, as when a window
        // opens.
        recorder.areas.push_back (o.getLocalBounds());
        paintAsked();

        test::SineFeed tone;
        auto t = 1000.0;
        for (int frame = 0; frame < frames; ++frame)
        {
            // Sound for 40 frames, silence for 80, a short burst of 10 and silence again, so each
            // scene has to wake up after it has begun to settle.
            const auto sounding = frame < 40 || (frame >= 120 && frame < 130);
            rig.tap->voices[4].store (48.0f + static_cast<float> (frame % 7), 0.0f, 0.6f, 0.3f, 0.8f, sounding ? 0.8f : 0.0f);
            if (sounding)
                tone.write (*rig.tap, 1600, 110.0 + frame, 48000.0);
            else if (frame % 3 != 0)
                rig.feed (1600, 0.0f, 0.0f);
            rig.frameAt (t += 1000.0 / 30.0);
            paintAsked();
        }

        // The same state painted once without any clip. Both images must be equal to the last bit,
        // so the tolerance is 0.
        juce::Image whole (juce::Image::RGB, 1280, 800, true, juce::SoftwareImageType());
        {
            juce::Graphics g (whole);
            o.paint (g);
        }
        // The reduced frame's filter reaches one pixel past the band it repaints, as it always
        // has: a twentieth of a changed row bleeds into the row on each side. Those two rows
        // are left out.
        {
            // The band covers the rows 130 to 779, so its neighbours are 129 and 780. Copying them
            // from the whole picture takes them out of the comparison.
            juce::Graphics g (window);
            for (const auto row : { 129, 780 })
                g.drawImage (whole, 0, row, 1280, 1, 0, row, 1280, 1);
        }
        const auto difference = test::compareImages (window, whole, 0);
        EXPECT_EQ (difference.pixelsOutside, 0) << "largest channel difference " << difference.largestChannelDifference;
    }
}

// Paints as on a screen with the given pixel scale. The image has physical size while the
// component keeps its logical one, and paint can learn the scale only from the transform. Each
// side is at least 1, because an image without pixels could not be painted on.
juce::Image paintAtScale (SynthOscilloscope& o, float physicalScale)
{
    juce::Image image (juce::Image::RGB, juce::jmax (1, juce::roundToInt (static_cast<float> (o.getWidth()) * physicalScale)),
                       juce::jmax (1, juce::roundToInt (static_cast<float> (o.getHeight()) * physicalScale)), true,
                       juce::SoftwareImageType());
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (physicalScale));
    o.paint (g);
    return image;
}

TEST (SynthOscilloscope, PaintsDirectlyOrThroughACappedImage)
{
    struct Case
    {
        int maxRenderHeight, width, height;
        float physicalScale;
        juce::Rectangle<int> cached;  // empty: drawn directly
    };
    // The limit counts physical lines and allows one percent more before the reduced image is
    // used. Its width keeps the proportions: 1280 x 720 / 728 is 1265.9, stored as 1266. In the
    // last case 3 x 720 / 2000 is 1.08 and the width is still 2, not 1.
    const Case cases[] {
        { 720, 1280, 727, 1.0f, {} },                // 720 x 1.01 = 727.2
        { 720, 1280, 728, 1.0f, { 1266, 720 } },
        { 720, 1280, 800, 1.0f, { 1152, 720 } },
        { 720, 2560, 1440, 1.0f, { 1280, 720 } },    // scaled by 2
        { 1080, 1000, 1440, 1.0f, { 750, 1080 } },
        { 2160, 2560, 1440, 1.0f, {} },
        { 720, 640, 720, 2.0f, { 640, 720 } },       // 1440 physical lines
        { 1440, 640, 720, 2.0f, {} },
        { 720, 3, 2000, 1.0f, { 2, 720 } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.maxRenderHeight) + " at " + juce::String (c.width) + " x " + juce::String (c.height)
                      + " scale " + juce::String (c.physicalScale));
        OscilloscopeRig rig (c.width, c.height);
        VisualizationSettings settings;
        settings.maxRenderHeight = c.maxRenderHeight;
        rig.oscilloscope.applySettings (settings);
        const auto image = paintAtScale (rig.oscilloscope, c.physicalScale);

        // A null image has empty bounds, so the same comparison also covers the cases that are
        // drawn directly.
        EXPECT_EQ (rig.oscilloscope.cachedFrame.getBounds(), c.cached);
        if (c.cached.isEmpty())
        {
            EXPECT_TRUE (rig.oscilloscope.cachedFrame.isNull());
        }
        else
        {
            EXPECT_EQ (rig.oscilloscope.cachedFrame.getFormat(), juce::Image::RGB);
        }
        // The background reaches the far corner either way.
        EXPECT_TRUE (test::pixelNear (image, image.getWidth() - 1, image.getHeight() - 1, SynthOscilloscope::backgroundColour));

        // New settings drop the image.
        rig.oscilloscope.applySettings (settings);
        // The settings were the same as before, so the image is dropped on each call and not only
        // when a value differs.
        EXPECT_TRUE (rig.oscilloscope.cachedFrame.isNull());
    }
}

TEST (SynthOscilloscope, ANewImageUnderAPartialClipRepaintsEverything)
{
    // 800 lines are above the default limit of 720, so this size goes through the reduced image.
    OscilloscopeRig rig (1280, 800);
    auto& o = rig.oscilloscope;
    auto& recorder = RepaintRecorder::attachTo (o);
    juce::Image image (juce::Image::RGB, 1280, 800, true, juce::SoftwareImageType());

    {
        juce::Graphics g (image);
        // The first paint creates the image but fills only the clipped part of it. The rest holds
        // no picture yet, which is why the component must ask for a repaint of its full bounds.
        g.reduceClipRegion (0, 130, 1280, 630);
        o.paint (g);
    }
    EXPECT_EQ (recorder.areas, std::vector<juce::Rectangle<int>> { o.getLocalBounds() });

    // The image is kept: a partial paint now repaints nothing more.
    recorder.areas.clear();
    {
        juce::Graphics g (image);
        g.reduceClipRegion (0, 130, 1280, 630);
        o.paint (g);
    }
    EXPECT_TRUE (recorder.areas.empty());
}

TEST (SynthOscilloscope, CaptionTexts)
{
    // Scene 1 has no caption, and numbers outside 1 to 11 give an empty text instead of failing.
    const std::pair<int, const char*> cases[] {
        { 1, "" }, { 2, "2  SPECTRUM" }, { 3, "3  FREQUENCY HISTORY" }, { 4, "4  STEREO FIELD" }, { 5, "5  VOLCANO" },
        { 6, "6  DUNES" }, { 7, "7  FILAMENT" }, { 8, "8  LAVA DROPS" }, { 9, "9  RIPPLES" }, { 10, "10  AURORA" },
        { 11, "11  AGATE" }, { 0, "" }, { 12, "" },
    };
    for (const auto& [scene, text] : cases)
        EXPECT_EQ (sceneCaptionText (scene), text) << scene;
}

// Installs the editor's typeface in the default look and feel, which the whole process shares, and
// takes it out again at the end so that later tests are not affected. Declare it before the
// components that draw with it, so that it is destroyed after them.
struct TypefaceRig
{
    TypefaceRig() { installEditorTypeface(); }
    ~TypefaceRig() { juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr); }
};

TEST (SynthOscilloscope, TooSmallForAScenePaintsBackgroundAndHeader)
{
    TypefaceRig typeface;
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (30, 200), juce::Point<int> (500, 90) })
    {
        SCOPED_TRACE (size.toString());
        OscilloscopeRig rig (size.x, size.y);
        rig.oscilloscope.setScene (7);
        rig.frameAt (1000.0, "A rather long preset name", "Keys");
        const auto image = paintAtScale (rig.oscilloscope, 1.0f);
        // With no size at all it is enough that the frame and the paint came through. The corner
        // looked at below would be at -1.
        if (size.x == 0)
            continue;

        const auto background = SynthOscilloscope::backgroundColour;
        EXPECT_TRUE (test::pixelNear (image, size.x - 1, size.y - 1, background));
        int accentPixels = 0, otherPixels = 0;
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                if (pixel == background)
                    continue;
                // A pixel that is not background counts as header text only in the top 62 rows and
                // with more red than blue. Anything else would be a piece of the scene or of its
                // caption.
                ++(y < 62 && pixel.getRed() > pixel.getBlue() ? accentPixels : otherPixels);
            }
        EXPECT_EQ (otherPixels, 0) << "only header text above the background";
        // At a width of 30 there may be no room for text, so its absence is accepted there.
        if (size.x > 100)
        {
            EXPECT_GT (accentPixels, 0);
        }
    }
}

TEST (SynthOscilloscope, LooksOfTheHeaderAndACaption)
{
    TypefaceRig typeface;
    {
        // A title wider than the room, an empty category.
        OscilloscopeRig rig (420, 300);
        rig.oscilloscope.title = "Zarvo Kestan Sound Visualisation With A Long Title";
        rig.frameAt (1000.0, "Init", "");
        // Only the top 62 rows are taken, so the picture does not depend on what the scene draws
        // below them.
        const auto snapshot = rig.oscilloscope.createComponentSnapshot ({ 0, 0, 420, 62 }, true, 1.0f);
        EXPECT_TRUE (test::matchesReference (snapshot, "ui/visualisation/reference/header-long-title"));
    }
    {
        OscilloscopeRig rig (640, 400);
        // Scene 1 has no caption, so another scene is needed to have header and caption in one
        // picture.
        rig.oscilloscope.setScene (7);
        rig.frameAt (1000.0, "Glass Pad", "Pads 3/17");
        const auto snapshot = rig.oscilloscope.createComponentSnapshot (rig.oscilloscope.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (test::matchesReference (snapshot, "ui/visualisation/reference/scene-7-caption"));
    }
}

} // namespace synthOscilloscopeTest
} // namespace
} // namespace zarvo
