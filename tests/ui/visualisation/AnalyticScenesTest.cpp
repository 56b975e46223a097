/*
 * Checks the numbers behind four visualisation scenes (oscilloscope, spectrum, frequency history,
 * stereo field), then compares their finished pictures with stored references. Sound gets in by
 * two routes: some tests write the histories directly and call analyseSpectrum or stepScene,
 * others write to the tap and call frameAt, which takes the time in milliseconds and so covers
 * capture and pacing too. The scene objects are then fetched from the component and their state is
 * read in place. Levels, ring indexes and paths carry over from one step to the next, so the order
 * of steps matters and cases that must not influence each other build their own rig.
 */
#include "ui/visualisation/VisualisationTestSupport.h"

#include "ui/visualisation/FrequencyHistoryScene.h"
#include "ui/visualisation/OscilloscopeScene.h"
#include "ui/visualisation/SceneSupport.h"
#include "ui/visualisation/SpectrumAnalysis.h"
#include "ui/visualisation/StereoFieldScene.h"

#include "ui/SnapshotComparison.h"
#include "ui/assets/EditorAssets.h"

#include <cmath>
#include <limits>
#include <vector>

namespace zarvo
{
namespace
{
using test::OscilloscopeRig;

constexpr double twoPi = juce::MathConstants<double>::twoPi;

// Writes the same sine into both histories, bypassing the tap. A rightGain of 1 makes the channels
// equal, -1 makes them opposite, which the stereo field test uses to get a vertical or a
// horizontal line.
void fillHistories (SynthOscilloscope& o, double hz, double sampleRate, double rightGain = 1.0)
{
    for (size_t i = 0; i < o.historyLeft.size(); ++i)
    {
        const auto s = std::sin (twoPi * hz * static_cast<double> (i) / sampleRate);
        o.historyLeft[i] = static_cast<float> (s);
        o.historyRight[i] = static_cast<float> (s * rightGain);
    }
    // The count says how many samples are real audio. Without it the analysis would take the
    // filled arrays for too short a history and change nothing.
    o.historyCount = SynthOscilloscope::historySize;
}

using test::SineFeed;

// The number passed to sceneOf is the same scene number that setScene takes, so it has to match
// the type asked for.
OscilloscopeScene& scopeOf (SynthOscilloscope& o)
{
    return test::sceneOf<OscilloscopeScene> (o, 1);
}

StereoFieldScene& stereoOf (SynthOscilloscope& o)
{
    return test::sceneOf<StereoFieldScene> (o, 4);
}

// Gives the first count voices a level of 0.5 and the rest 0. The silent ones are stored too, so
// nothing written to those slots earlier still counts as sounding.
void setSoundingVoices (ScopeTap& tap, int count)
{
    for (int v = 0; v < ScopeTap::numVoiceSnapshots; ++v)
        tap.voices[static_cast<size_t> (v)].store (48.0f + static_cast<float> (v), 0.0f, 0.3f, 0.5f, 0.7f,
                                                   v < count ? 0.5f : 0.0f);
}

//==============================================================================
TEST (SpectrumAnalysis, TransformMatchesADirectDft)
{
    // fftInPlace is given a pointer and no length, so each signal must hold exactly this many
    // values.
    constexpr int n = SynthOscilloscope::fftSize;
    std::vector<std::vector<std::complex<double>>> signals;
    {
        std::vector<std::complex<double>> impulse (n);
        // An impulse away from index 0 has magnitude 1 in each bin and a phase that turns with the
        // bin number, so a wrong sign or a wrong output order shows up.
        impulse[5] = 1.0;
        signals.push_back (impulse);
    }
    {
        // Real and imaginary parts, several tones, a step and some uneven noise.
        std::vector<std::complex<double>> mixed (n);
        // The seed is fixed, so the noise is the same on each run.
        juce::Random random (42);
        for (int i = 0; i < n; ++i)
        {
            const auto t = static_cast<double> (i);
            // 37 and 811 turns fall exactly on bins, while 300.5 falls between two and spreads
            // over many. The different imaginary part means that the result has no mirror symmetry
            // to hide an error.
            mixed[static_cast<size_t> (i)] = { 0.5 * std::sin (twoPi * 37.0 * t / n) + 0.25 * std::cos (twoPi * 300.5 * t / n)
                                                   + (i > 1500 ? 0.3 : 0.0) + 0.1 * random.nextDouble(),
                                               0.2 * std::sin (twoPi * 811.0 * t / n) };
        }
        signals.push_back (mixed);
    }

    for (const auto& signal : signals)
    {
        std::vector<std::complex<float>> data (signal.begin(), signal.end());
        fftInPlace (data.data());

        double largestError = 0.0, largestMagnitude = 0.0;
        for (int k = 0; k < n; ++k)
        {
            std::complex<double> sum;
            // Taking k * i modulo n keeps the angle within one turn, so the reference sum loses no
            // precision at high bins. The angle is unchanged in effect, since whole turns drop
            // out.
            for (int i = 0; i < n; ++i)
                sum += signal[static_cast<size_t> (i)] * std::polar (1.0, -twoPi * static_cast<double> ((k * i) % n) / n);
            largestError = std::max (largestError, std::abs (sum - std::complex<double> (data[static_cast<size_t> (k)])));
            largestMagnitude = std::max (largestMagnitude, std::abs (sum));
        }
        // The error allowed grows with the largest bin, as single precision rounding does. For the
        // impulse, whose bins are all of magnitude 1, it is 1e-4.
        EXPECT_LT (largestError, 1.0e-4 * std::max (1.0, largestMagnitude));
    }
}

TEST (SpectrumAnalysis, BandBinsAndAKiloHertzSine)
{
    struct Case
    {
        double sampleRate;
        int lo, hi;  // bins of band 53, around 1 kHz
    };
    // The expected bins fit 96 bands equally spaced in log frequency from 30 to 16000 Hz, with
    // edges rounded down to bins. Band 53 runs from about 960.8 to 1025.8 Hz: at 48 kHz a bin is
    // 23.4375 Hz wide, giving 40.996 and 43.77, so bins 40 to 43. At 44.1 kHz the same edges give
    // 44 to 47.
    for (const auto& c : { Case { 48000.0, 40, 43 }, Case { 44100.0, 44, 47 } })
    {
        SCOPED_TRACE (c.sampleRate);
        const auto binHz = static_cast<float> (c.sampleRate / 2048.0);
        EXPECT_EQ (bandBinRange (53, binHz).lo, c.lo);
        EXPECT_EQ (bandBinRange (53, binHz).hi, c.hi);
        // The top band ends at 16 kHz, which is bin 682 at 48 kHz and bin 743 at 44.1 kHz, so the
        // limit of 1023 is not reached at either rate.
        EXPECT_EQ (bandBinRange (95, binHz).hi, juce::jmin (1023, static_cast<int> (16000.0f / binHz)));

        OscilloscopeRig rig;
        rig.tap->sampleRate = c.sampleRate;
        fillHistories (rig.oscilloscope, 1000.0, c.sampleRate);
        // One call has to be enough to bring the band up to its level: a rise is immediate, only a
        // fall is spread over time.
        rig.oscilloscope.analyseSpectrum (0.1f);
        const auto& levels = rig.oscilloscope.bandLevels;
        EXPECT_GE (levels[53], 0.98f);
        EXPECT_LE (levels[53], 1.0f);
        for (const auto far : { 0, 10, 30, 75, 95 })
            EXPECT_LT (levels[static_cast<size_t> (far)], 0.1f) << far;
        EXPECT_EQ (rig.oscilloscope.bandPeaks[53], levels[53]) << "a cap takes a higher level at once";
    }

    // At 48 kHz the lowest bands all read bin 1, so they show one value.
    for (int band = 0; band <= 5; ++band)
    {
        EXPECT_EQ (bandBinRange (band, 23.4375f).lo, 1) << band;
        EXPECT_EQ (bandBinRange (band, 23.4375f).hi, 1) << band;
    }
    // Band 6 ends at about 47.4 Hz, just past the start of bin 2 at 46.875 Hz.
    EXPECT_EQ (bandBinRange (6, 23.4375f).hi, 2);
}

TEST (SpectrumAnalysis, LevelsFallAndCapsFallSlower)
{
    OscilloscopeRig rig;
    auto& o = rig.oscilloscope;

    // Not enough history: nothing changes.
    o.bandLevels.fill (1.0f);
    o.bandPeaks.fill (1.0f);
    fillHistories (o, 1000.0, 48000.0);
    // One sample short of the 2048 that the analysis needs. The histories hold a loud sine, so any
    // change would show.
    o.historyCount = 2047;
    o.analyseSpectrum (0.1f);
    EXPECT_EQ (o.bandLevels[0], 1.0f);
    EXPECT_EQ (o.bandPeaks[0], 1.0f);

    // One silent frame of 0.1 s.
    o.historyLeft.fill (0.0f);
    o.historyRight.fill (0.0f);
    o.historyCount = 2048;
    o.analyseSpectrum (0.1f);
    for (const auto band : { 0, 53, 95 })
    {
        // Over 0.1 s a level falls by 0.14 and a cap by 0.03, that is 1.4 and 0.3 per second. With
        // silence there is no new level to stop either fall.
        EXPECT_NEAR (o.bandLevels[static_cast<size_t> (band)], 0.86f, 1.0e-5f);
        EXPECT_NEAR (o.bandPeaks[static_cast<size_t> (band)], 0.97f, 1.0e-5f);
    }

    // A steady level: the cap alternates between the level and the level minus 0.3 x dt.
    fillHistories (o, 1000.0, 48000.0);
    // Starting from zero makes the first frame a rise, which fixes where the alternation begins.
    o.bandLevels.fill (0.0f);
    o.bandPeaks.fill (0.0f);
    std::vector<float> caps;
    for (int frame = 0; frame < 4; ++frame)
    {
        o.analyseSpectrum (0.1f);
        caps.push_back (o.bandPeaks[53]);
    }
    // The history is the same in all four frames, so the level read after the last one also holds
    // for the earlier caps.
    const auto level = o.bandLevels[53];
    EXPECT_FLOAT_EQ (caps[0], level);
    // A level equal to the cap is not higher than it, so the cap falls. In the next frame the
    // level is above the cap again and lifts it straight back.
    EXPECT_NEAR (caps[1], level - 0.03f, 1.0e-5f);
    EXPECT_FLOAT_EQ (caps[2], level);
    EXPECT_NEAR (caps[3], level - 0.03f, 1.0e-5f);
}

//==============================================================================
TEST (OscilloscopeScene, WindowAndTriggerKeepThePhase)
{
    // The window is 25 ms of samples, rounded down and kept within 512 to 2048: 44100 / 40 =
    // 1102.5 gives 1102, 8000 / 40 = 200 is raised to 512, and 96000 / 40 = 2400 is cut to 2048.
    const std::pair<float, int> windows[] { { 44100.0f, 1102 }, { 48000.0f, 1200 }, { 96000.0f, 2048 },
                                            { 8000.0f, 512 }, { 192000.0f, 2048 } };
    for (const auto& [rate, window] : windows)
        EXPECT_EQ (oscilloscopeWindow (rate), window) << rate;

    OscilloscopeRig rig;
    fillHistories (rig.oscilloscope, 440.0, 48000.0);
    const auto& left = rig.oscilloscope.historyLeft;
    const auto start = findScopeTriggerStart (left.data(), 4096, 1200);
    // The search starts two windows before the end, at 4096 - 2400 = 1696, and a crossing needs a
    // sample before it, hence 1697. A 440 Hz period is about 109 samples at 48 kHz, so a rising
    // crossing must come within that distance.
    EXPECT_GE (start, 1697);
    EXPECT_LE (start, 1697 + 109);
    // These two lines state the trigger condition: the sample before is at or below zero and the
    // start itself is above 0.002, so a flat zero signal does not trigger.
    EXPECT_LE (left[static_cast<size_t> (start - 1)], 0.0f);
    EXPECT_GT (left[static_cast<size_t> (start)], 0.002f);

    // No crossing (silence, or a shorter history of DC): the earliest searchable position.
    std::array<float, 4096> flat {};
    EXPECT_EQ (findScopeTriggerStart (flat.data(), 4096, 1200), 1696);
    flat.fill (0.5f);
    // The newest audio sits at the end of the array. With 700 samples present the search cannot go
    // back further than 4096 - 700 = 3396, although two windows would reach to 1696.
    EXPECT_EQ (findScopeTriggerStart (flat.data(), 700, 1200), 3396);

    // Through the frame pipeline: 30 frames per second of a 440 Hz sine keep their phase.
    rig.tap->sampleRate = 48000.0;
    SineFeed feed;
    std::vector<std::array<float, ScopeFrame::traceLength>> traces;
    for (int frame = 0; frame < 6; ++frame)
    {
        // 1600 samples are one frame at 30 per second and hold 14.67 periods of 440 Hz. Without
        // the trigger each trace would therefore be shifted by two thirds of a turn against the
        // one before.
        feed.write (*rig.tap, 1600, 440.0, 48000.0);
        rig.frameAt (1000.0 + frame * 1000.0 / 30.0);
        // The ring has six slots and starts at 0, so with six frames the slot number is the frame
        // number.
        const auto& captured = scopeOf (rig.oscilloscope).frames[static_cast<size_t> (frame)];
        if (frame >= 2)  // 3200 samples and more: the whole search range holds audio
            traces.push_back (captured.traceSamples);
    }
    // Each later trace is compared with the first one kept. The start is a whole sample while the
    // true crossing lies up to one sample before it, so small differences are expected.
    for (size_t t = 1; t < traces.size(); ++t)
        for (size_t k = 0; k < ScopeFrame::traceLength; k += 37)
            EXPECT_NEAR (traces[t][k], traces[0][k], 0.05f) << t << " " << k;
}

TEST (OscilloscopeScene, CaptureNeedsNewSamplesAndEnoughHistory)
{
    struct Case
    {
        int fed;        // frames fed before the paced frame
        int historyAtLeast;
        bool valid;
    };
    // 512 new samples are the least that gives a capture. The last case has a full history but
    // nothing new since the previous frame, and that is not captured either.
    for (const auto& c : { Case { 0, 0, false }, Case { 511, 0, false }, Case { 512, 0, true }, Case { 0, 4096, false } })
    {
        OscilloscopeRig rig;
        rig.oscilloscope.historyCount = c.historyAtLeast;
        setSoundingVoices (*rig.tap, 3);
        if (c.fed > 0)
            rig.feed (c.fed, -0.5f, 0.001f);
        rig.frameAt (1000.0);
        const auto& frame = scopeOf (rig.oscilloscope).frames[0];
        EXPECT_EQ (frame.valid, c.valid) << c.fed;
        EXPECT_EQ (frame.timestamp, 1000u);
        EXPECT_EQ (scopeOf (rig.oscilloscope).frameIndex, 1) << "the ring moves on, captured or not";
        // The tap holds a level of 0.5 in each case, so a zero here shows that an uncaptured frame
        // does not take over the voices.
        EXPECT_EQ (frame.voices[0].level, c.valid ? 0.5f : 0.0f);
        EXPECT_EQ (frame.traceLeft.isEmpty(), ! c.valid);
    }
}

TEST (OscilloscopeScene, FramesVisibleByRate)
{
    struct Case
    {
        int fps, withTraces, drawn;
    };
    // Frame ages decide the counts. At 30 fps they are about 0, 33, 67, 100, 133 and 167 ms: four
    // are young enough for traces and all six are drawn. At 15 fps they are 0, 67, 133, 200, 267
    // and 333 ms, giving two with traces and four drawn.
    for (const auto& c : { Case { 30, 4, 6 }, Case { 60, 6, 6 }, Case { 15, 2, 4 } })
    {
        SCOPED_TRACE (c.fps);
        OscilloscopeRig rig;
        rig.oscilloscope.frameRate = c.fps;
        SineFeed feed;
        const auto period = 1000.0 / c.fps;
        // Twelve frames go round the six slots twice, so no slot is left in its initial state.
        for (int frame = 0; frame < 12; ++frame)
        {
            feed.write (*rig.tap, 48000 / c.fps, 220.0, 48000.0);
            rig.frameAt (1000.0 + frame * period);
        }

        const auto& o = rig.oscilloscope;
        auto& scope = scopeOf (rig.oscilloscope);
        // frameIndex is the slot to be written next, so the newest frame is one before it. Adding
        // 5 instead of subtracting 1 keeps the value from going negative: index 0 gives slot 5.
        const auto newest = (scope.frameIndex + 5) % 6;
        const auto now = o.clock.milliseconds();
        int traces = 0, drawn = 0;
        for (int f = 0; f < 6; ++f)
        {
            const auto look = scopeFrameLook (scope.frames[static_cast<size_t> (f)], f == newest, now);
            traces += look.traces ? 1 : 0;
            drawn += look.drawn ? 1 : 0;
            if (f == newest)
            {
                EXPECT_FLOAT_EQ (look.alpha, 0.95f);
            }
        }
        EXPECT_EQ (traces, c.withTraces);
        EXPECT_EQ (drawn, c.drawn);
    }

    // Ages count across a wrap of the millisecond counter; invalid frames never draw.
    ScopeFrame frame;
    frame.valid = true;
    // This is 16 ms before the 32-bit counter wraps. Unsigned subtraction still gives the true
    // age: 0x40 - 0xfffffff0 is 0x50, or 80 ms.
    frame.timestamp = 0xfffffff0u;
    EXPECT_TRUE (scopeFrameLook (frame, false, 0x40u).traces);                // 80 ms
    EXPECT_NEAR (scopeFrameLook (frame, false, 0x40u).alpha, (1.0f - 80.0f / 220.0f) * 0.35f, 1.0e-6f);
    EXPECT_FALSE (scopeFrameLook (frame, false, 0x70u).traces);               // 128 ms
    EXPECT_TRUE (scopeFrameLook (frame, false, 0x70u).drawn);
    // Being the newest does not keep a frame visible once it is too old, as happens when captures
    // stop.
    EXPECT_FALSE (scopeFrameLook (frame, true, 0xdcu).drawn);                 // 236 ms
    frame.valid = false;
    // The age is 0 and the frame is marked as newest, so validity alone decides.
    EXPECT_FALSE (scopeFrameLook (frame, true, 0xfffffff0u).drawn);
}

TEST (OscilloscopeScene, OrbPlacesAndSizes)
{
    const juce::Rectangle<float> area (20.0f, 120.0f, 1000.0f, 600.0f);
    struct Case
    {
        float note, bend, pressure, slide, level, u;
        float x, y, radius;
    };
    // The expected x values fit (note + bend - 27) / 90 of the width, kept within 2.5 % and 97.5
    // %: 60 + 12 gives 45 / 90, the middle, at 20 + 500 = 520. Heights run from the bottom, from
    // 0.12 at slide 0 to 0.88 at slide 1, so slide 1 gives 720 - 0.88 x 600 = 192.
    const Case cases[] {
        { 36.0f, 0.0f, 0.5f, 0.5f, 1.0f, 1.0f, 120.0f, 420.0f, 80.0f },   // 10 %, half height
        { 108.0f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f, 920.0f, 648.0f, 25.6f },  // 90 %, slide 0 at 0.12
        { 60.0f, 12.0f, 1.0f, 1.0f, 1.0f, 2.0f, 520.0f, 192.0f, 256.0f }, // bend counts; scale doubles
        { 29.0f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 45.0f, 420.0f, 19.2f },    // clamped to 2.5 %
        { 120.0f, 0.0f, 0.0f, 0.5f, 0.0f, 1.0f, 995.0f, 420.0f, 19.2f },  // clamped to 97.5 %
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.note);
        ScopeVoiceValues voice;
        voice.noteNumber = c.note;
        voice.pitchBend = c.bend;
        voice.pressure = c.pressure;
        voice.slide = c.slide;
        voice.level = c.level;
        const auto orb = scopeOrb (voice, area, c.u);
        EXPECT_NEAR (orb.centre.x, c.x, 1.0e-3f);
        EXPECT_NEAR (orb.centre.y, c.y, 1.0e-3f);
        EXPECT_NEAR (orb.radius, c.radius, 1.0e-3f);
    }

    // Only sounding voices with finite values draw.
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<float>::infinity();
    ScopeVoiceValues sounding;
    sounding.level = 0.5f;
    EXPECT_TRUE (isDrawableVoice (sounding));
    // The member pointers let one field at a time be spoilt in a fresh copy, so each rejection can
    // be traced to that field.
    for (auto field : { &ScopeVoiceValues::noteNumber, &ScopeVoiceValues::pitchBend, &ScopeVoiceValues::pressure,
                        &ScopeVoiceValues::slide, &ScopeVoiceValues::level })
        for (const auto bad : { nan, inf })
        {
            auto voice = sounding;
            voice.*field = bad;
            EXPECT_FALSE (isDrawableVoice (voice));
        }
    // A small positive level still counts as silent, so a voice fading out stops being drawn
    // before it reaches zero.
    sounding.level = 0.001f;
    EXPECT_FALSE (isDrawableVoice (sounding));
}

TEST (OscilloscopeScene, TextureByVoiceCountAndTurningTransforms)
{
    // The pairs sit on both sides of each change: up to 4 voices use texture 0, 5 to 8 texture 1,
    // and 9 to 16 texture 2.
    const std::pair<int, int> cases[] { { 1, 0 }, { 4, 0 }, { 5, 1 }, { 8, 1 }, { 9, 2 }, { 16, 2 } };
    for (const auto& [voices, texture] : cases)
    {
        OscilloscopeRig rig;
        setSoundingVoices (*rig.tap, voices);
        // More than the 512 new samples a capture needs; with fewer the frame would stay invalid.
        rig.feed (600, -0.3f, 0.001f);
        rig.frameAt (1000.0);
        EXPECT_EQ (scopeOf (rig.oscilloscope).frames[0].textureIndex, texture) << voices;
    }

    // The transform takes the texture centre to the origin and the dot radius to sx (the
    // first row's scale), after the turn of note x 0.37 + phase.
    OscilloscopeRig rig;
    rig.tap->voices[0].store (10.0f, 0.0f, 0.0f, 1.0f, 1.0f, 0.5f);
    rig.feed (600, 0.0f, 0.0f);  // silence: every trace sample 0, so sx = 1.6 and sy = 1.6
    rig.frameAt (1250.0);        // a quarter turn of phase
    const auto& transform = scopeOf (rig.oscilloscope).frames[0].voiceTransforms[0];
    // transformPoint overwrites both arguments, so the centre and the edge point each need their
    // own variables.
    float cx = 128.0f, cy = 128.0f;
    transform.transformPoint (cx, cy);
    EXPECT_NEAR (cx, 0.0f, 1.0e-5f);
    EXPECT_NEAR (cy, 0.0f, 1.0e-5f);
    const auto angle = 10.0f * 0.37f + juce::MathConstants<float>::halfPi;
    // A point on the edge of the dot, straight to the right of the centre. Both scales are 1.6, so
    // it lands on a circle of that radius at the turn angle: 3.7 + 1.571 = 5.271 rad gives about
    // (0.85, -1.36).
    float px = 128.0f + 118.0f, py = 128.0f;
    transform.transformPoint (px, py);
    EXPECT_NEAR (px, 1.6f * std::cos (angle), 1.0e-4f);
    EXPECT_NEAR (py, 1.6f * std::sin (angle), 1.0e-4f);
}

//==============================================================================
TEST (SpectrumScene, HarmonicMarkers)
{
    const auto fundamental = [] (float note) { return 440.0f * std::pow (2.0f, (note - 69.0f) / 12.0f); };
    // Markers stop at 16 kHz or after 24, whichever comes first. Note 93 is 1760 Hz: its 9th
    // harmonic is 15840 Hz and the 10th would be 17600, so 9. Note 133 is about 17.7 kHz, so even
    // its fundamental is out of range.
    const std::pair<float, int> cases[] { { 69.0f, 24 }, { 93.0f, 9 }, { 21.0f, 24 }, { 130.0f, 1 }, { 133.0f, 0 } };
    for (const auto& [note, count] : cases)
        EXPECT_EQ (harmonicMarkerCount (fundamental (note)), count) << note;

    EXPECT_FLOAT_EQ (spectrumPosition (27.5f), 0.0f) << "note 21 sits at the 30 Hz edge";
    EXPECT_FLOAT_EQ (spectrumPosition (30.0f), 0.0f);
    EXPECT_NEAR (spectrumPosition (16000.0f), 1.0f, 1.0e-6f);
    // 10560 Hz is the 24th harmonic of 440 Hz. The position is logarithmic from 30 to 16000 Hz,
    // hence the ratios 10560 / 30 = 352 and 16000 / 30 = 533.33, which puts it at about 0.934.
    EXPECT_NEAR (spectrumPosition (10560.0f), std::log (352.0f) / std::log (533.3333f), 1.0e-6f);
}

TEST (FrequencyHistoryScene, ColumnsAtTwentyFourPerSecond)
{
    OscilloscopeRig rig;
    auto& o = rig.oscilloscope;
    auto& history = test::sceneOf<FrequencyHistoryScene> (o, 3);
    o.setScene (3);
    EXPECT_TRUE (history.image.isNull());

    int written = 0, framesWithout = 0, framesWithMore = 0;
    for (int frame = 0; frame < 90; ++frame)
    {
        const auto before = history.column;
        rig.frameAt (1000.0 + frame * 1000.0 / 30.0);
        // The column number wraps at 240, so the difference is taken modulo 240 to stay right
        // across the wrap.
        const auto columns = (history.column - before + 240) % 240;
        written += columns;
        framesWithout += columns == 0 ? 1 : 0;
        framesWithMore += columns > 1 ? 1 : 0;
    }
    ASSERT_FALSE (history.image.isNull());
    EXPECT_EQ (history.image.getBounds(), juce::Rectangle<int> (240, 96));
    EXPECT_EQ (history.image.getFormat(), juce::Image::RGB);
    // 90 frames at 30 per second last 3 s, and 3 x 24 = 72 columns. That leaves 18 frames that add
    // none.
    EXPECT_NEAR (written, 72, 1);
    EXPECT_NEAR (framesWithout, 18, 1);
    EXPECT_EQ (framesWithMore, 0);

    // Low bands at the bottom, in the accent's brightest shade at full level.
    o.bandLevels.fill (0.0f);
    // No audio was fed in this test, and too short a history leaves the levels alone, so the
    // values set here are the ones the column shows.
    o.bandLevels[0] = 1.0f;
    const auto column = history.column;
    // Time left over from the frames above would shift the moment of the next column. From zero, a
    // step just over 1/24 s gives exactly one.
    history.timeAccumulator = 0.0f;
    test::stepScene (o, 3, 1.0f / 24.0f + 1.0e-4f);
    EXPECT_EQ (history.column, column + 1);
    // The image has one row per band with band 0 in the last row, and the pixel read is in the
    // column that was current before the step.
    const auto bottom = history.image.getPixelAt (column, 95);
    EXPECT_EQ (bottom.getRed(), 0xff);
    EXPECT_NEAR (bottom.getGreen(), 0xd1, 1);  // 255 - (255 - 0x9a) x 0.4545
    EXPECT_NEAR (bottom.getBlue(), 0xa0, 1);
    EXPECT_EQ (history.image.getPixelAt (column, 0), SynthOscilloscope::backgroundColour);

    o.setScene (4);
    EXPECT_TRUE (history.image.isNull()) << "a scene change releases the image";
}

TEST (StereoFieldScene, GoniometerPointsAndFadingPaths)
{
    struct Case
    {
        double rightGain;
        bool vertical;  // else horizontal
    };
    for (const auto& c : { Case { 1.0, true }, Case { -1.0, false } })
    {
        OscilloscopeRig rig;
        auto& o = rig.oscilloscope;
        fillHistories (o, 440.0, 48000.0, c.rightGain);
        test::stepScene (o, 4, 0.0f);
        const auto bounds = stereoOf (o).paths[0].get().getBounds();
        EXPECT_EQ (stereoOf (o).pathIndex, 1);
        EXPECT_LT (c.vertical ? bounds.getWidth() : bounds.getHeight(), 1.0e-5f);
        // The points are turned by 45 degrees: with equal channels the sum of two full-scale
        // samples times 0.7071 reaches 1.414 either way, a total of 2.828.
        EXPECT_NEAR (c.vertical ? bounds.getHeight() : bounds.getWidth(), 4.0f * 0.7071f, 2.0e-3f);
        EXPECT_NEAR (bounds.getCentreX(), 0.0f, 2.0e-3f);
        EXPECT_NEAR (bounds.getCentreY(), 0.0f, 2.0e-3f);
    }

    OscilloscopeRig rig;
    auto& o = rig.oscilloscope;
    o.historyCount = 1024;
    for (int step = 0; step < 5; ++step)
        test::stepScene (o, 4, 0.0f);
    // Five steps over four paths come round to the first slot again and leave the index at 1.
    EXPECT_EQ (stereoOf (o).pathIndex, 1);
    EXPECT_TRUE (stereoOf (o).paths[0].get().getBounds().isEmpty()) << "silence collapses to the centre";
    // The path still holds points, all in one place, so its bounds are empty while the path itself
    // is not.
    EXPECT_FALSE (stereoOf (o).paths[0].isEmpty());

    o.historyCount = 1023;
    test::stepScene (o, 4, 0.0f);
    // Slot 1 held a path from the second step above. It is cleared even though nothing new is
    // written, so an old trace does not linger.
    EXPECT_TRUE (stereoOf (o).paths[1].isEmpty());
    EXPECT_EQ (stereoOf (o).pathIndex, 1) << "too little history writes nothing and keeps the index";
}

TEST (AnalyticScenes, SceneChangeResetsTheirStateOnly)
{
    OscilloscopeRig rig;
    auto& o = rig.oscilloscope;
    o.setScene (3);
    fillHistories (o, 440.0, 48000.0);
    test::stepScene (o, 4, 0.0f);
    test::stepScene (o, 4, 0.0f);
    // 0.1 s is longer than one column of 1/24 s, so the frequency history has something to release
    // at the scene change.
    test::stepScene (o, 3, 0.1f);
    o.bandLevels.fill (0.5f);
    o.bandPeaks.fill (0.6f);
    scopeOf (o).frames[2].valid = true;

    o.setScene (2);
    EXPECT_TRUE (test::sceneOf<FrequencyHistoryScene> (o, 3).image.isNull());
    for (const auto& path : stereoOf (o).paths)
        EXPECT_TRUE (path.isEmpty());
    // Two steps moved the index to 2, and the change empties the paths without setting it back.
    EXPECT_EQ (stereoOf (o).pathIndex, 2);
    EXPECT_EQ (o.bandLevels[7], 0.0f);
    EXPECT_EQ (o.bandPeaks[7], 0.0f);
    EXPECT_TRUE (scopeOf (o).frames[2].valid) << "the oscilloscope frames are left alone";
}

//==============================================================================
// A fixed feed: a 440 Hz sine plus a chord of four voices (their orbs and markers), frame by
// frame at 30 frames per second on a fake clock, then the component's own snapshot.
TEST (AnalyticScenes, LooksOfTheFirstFourScenes)
{
    // Undoes the global default typeface in its destructor, so the tests that follow are not
    // affected even if this one leaves early.
    struct TypefaceRig
    {
        TypefaceRig() { installEditorTypeface(); }
        ~TypefaceRig() { juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr); }
    } typeface;

    const char* names[] { "scene-1-oscilloscope", "scene-2-spectrum", "scene-3-frequency-history", "scene-4-stereo-field" };
    for (int scene = 1; scene <= 4; ++scene)
    {
        SCOPED_TRACE (scene);
        OscilloscopeRig rig (1280, 800);
        rig.tap->sampleRate = 48000.0;
        const float notes[] { 57.0f, 60.0f, 64.0f, 69.0f };
        // Each voice gets different values, and the second one a bend, so that orbs and markers
        // differ in place and size and a mix-up between voices changes the picture.
        for (size_t v = 0; v < 4; ++v)
            rig.tap->voices[v].store (notes[v], v == 1 ? 0.5f : 0.0f, 0.2f * static_cast<float> (v), 0.3f + 0.15f * static_cast<float> (v),
                                      0.8f, 0.9f - 0.15f * static_cast<float> (v));
        rig.oscilloscope.setScene (scene);
        rig.oscilloscope.resetCapture();

        SineFeed feed;
        // 40 frames bring 64000 samples, far more than the 4096 of history, and fill the frame and
        // path rings several times. The frequency history gets about 32 columns.
        for (int frame = 0; frame < 40; ++frame)
        {
            feed.write (*rig.tap, 1600, 440.0, 48000.0);
            rig.frameAt (1000.0 + frame * 1000.0 / 30.0, "Glass Pad", "Pads 3/17");
        }
        // A scale of 1 keeps the snapshot at 1280 x 800 whatever the display, as a comparison with
        // a stored image needs.
        const auto snapshot = rig.oscilloscope.createComponentSnapshot (rig.oscilloscope.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (test::matchesReference (snapshot, juce::String ("ui/visualisation/reference/") + names[scene - 1]));
    }
}

} // namespace
} // namespace zarvo
