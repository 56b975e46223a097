/*
 * Drives the tempo-synced LFO and swell clock by hand and compares its phases and smoothed levels
 * with times worked out from the tempo. The tests of the clock alone go through ClockFixture,
 * which owns the parameter cells and the state and advances them in fixed pieces of 32 samples.
 * State carries over from one call to the next, so a test sets the starting phase and level first
 * and advances afterwards. The last two tests use a whole SubtractiveProcessor, to check where the
 * tempo comes from and what state preparing leaves behind.
 */
#include "processor/SubtractiveProcessor.h"
#include "processor/engine/ModulationClock.h"
#include "support/SynthEngineAccess.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarvo
{
namespace
{
namespace modulationClockTest
{

constexpr double rate = 48000.0;
// At 48 kHz a piece is 32 / 48000 = 0.67 ms, which is also the finest step in which a duration can
// be measured here.
constexpr int piece = 32;

// Plain cells standing in for the four parameters.
struct ClockFixture
{
    std::atomic<float> tempo { 120.0f };
    std::atomic<float> waveform { 1.0f };
    std::atomic<float> ratePercent { 100.0f };
    std::atomic<float> swellBars { 1.0f };
    // These point at the atomics of this same fixture, so a value a test stores before advancing
    // is the one the clock works with.
    ModulationClockCells cells { &tempo, &waveform, &ratePercent, &swellBars };
    ModulationClockState clock;

    void step (double seconds, double bpm = 120.0)
    {
        // Rounded to whole pieces: 1 s is 1500 pieces and 0.054 s is exactly 81.
        const auto pieces = static_cast<int> (std::lround (seconds * rate / piece));
        for (int i = 0; i < pieces; ++i)
            advanceModulationClock (cells, bpm, rate, piece, clock);
    }

    // Seconds between two wraps of the LFO phase, to within one piece.
    double measureLfoPeriod (double bpm)
    {
        int samples = 0;
        int wraps = 0;
        auto previous = clock.lfoPhase;
        while (wraps < 2 && samples < 40 * static_cast<int> (rate))
        {
            advanceModulationClock (cells, bpm, rate, piece, clock);
            // Tested before the wrap check below, so the piece holding the first wrap is left out
            // and the one holding the second is counted. The sum is then the distance from wrap to
            // wrap, whatever phase the clock started at.
            if (wraps == 1)
                samples += piece;
            if (clock.lfoPhase < previous)
                ++wraps;
            previous = clock.lfoPhase;
        }
        return samples / rate;
    }

    double measureSwellSeconds (double bpm)
    {
        // Zero starts a swell; the phase climbs to 1 and stays there, so the loop counts pieces
        // until it arrives. The limit of 100 s is well above the longest swell in the table, 32 s.
        clock.swellPhase = 0.0f;
        int samples = 0;
        while (clock.swellPhase < 1.0f && samples < 100 * static_cast<int> (rate))
        {
            advanceModulationClock (cells, bpm, rate, piece, clock);
            samples += piece;
        }
        return samples / rate;
    }
};

TEST (ModulationClock, LfoPeriodsAndSwellDurationsFollowTheTempo)
{
    // A bar is four beats, 2 s at 120 BPM. The swell value counts from 0, so 15 means 16 bars: 16
    // x 2 = 32 s. A sixteenth triplet is a sixth of a beat: 0.5 / 6 = 1/12 s. Clamped to 30 BPM a
    // bar lasts 8 s, and at 300 BPM 0.8 s.
    struct Case { float ratePercent; float swellBars; double bpm; double lfoSeconds; double swellSeconds; };
    const Case cases[] {
        { 100.0f, 0.0f, 120.0, 2.0, 2.0 },         // "1 bar", "1 bar"
        { 0.0f, 15.0f, 120.0, 1.0 / 12.0, 32.0 },  // "1/16T", "16 bars"
        { 130.0f, 1.0f, 120.0, 8.0, 4.0 },         // "4 bars", "2 bars"
        { 70.0f, 3.0f, 60.0, 1.0, 16.0 },          // "1/4" at 60 BPM
        { 100.0f, 0.0f, 20.0, 8.0, 8.0 },          // tempo below the range counts as 30
        { 100.0f, 0.0f, 400.0, 0.8, 0.8 },         // and above it as 300
    };

    for (const auto& c : cases)
    {
        ClockFixture f;
        f.ratePercent = c.ratePercent;
        f.swellBars = c.swellBars;
        // One piece, plus the drift of a single-precision phase over long cycles.
        const auto tolerance = [] (double seconds) { return piece / rate + 1e-3 * seconds; };
        EXPECT_NEAR (f.measureLfoPeriod (c.bpm), c.lfoSeconds, tolerance (c.lfoSeconds)) << c.ratePercent << " at " << c.bpm;
        EXPECT_NEAR (f.measureSwellSeconds (c.bpm), c.swellSeconds, tolerance (c.swellSeconds)) << c.swellBars << " at " << c.bpm;
    }
}

TEST (ModulationClock, WaveformsReachTheirLevelsThroughThe54MillisecondSmoothing)
{
    // With an 8 s cycle, 1 s moves the phase by 0.125. The saw goes from 0.2 to 0.325 and its
    // level trails by 0.054 / 8 = 0.007, giving 0.318. The sine reaches 0.5 + 0.5 sin(45°) = 0.854
    // and trails by about 0.015. "Off" falls from 1 to 1/e = 0.3679 after one time constant.
    struct Case { const char* name; float waveform; float startPhase; float startLevel; double seconds; float expected; float tolerance; };
    const Case cases[] {
        { "OffGlidesToZero", 0.0f, 0.0f, 1.0f, 0.054, 0.3679f, 0.01f },
        { "OffSettled", 0.0f, 0.0f, 1.0f, 1.0, 0.0f, 1e-6f },
        { "SawIsThePhase", 2.0f, 0.2f, 0.2f, 1.0, 0.318f, 0.01f },
        { "SquareHighInTheFirstHalf", 3.0f, 0.1f, 0.0f, 1.0, 1.0f, 1e-4f },
        { "SquareLowInTheSecondHalf", 3.0f, 0.55f, 1.0f, 0.75, 0.0f, 1e-4f },
        { "SineFromTheMiddle", 1.0f, 0.0f, 0.5f, 1.0, 0.84f, 0.02f },
    };

    for (const auto& c : cases)
    {
        ClockFixture f;
        f.ratePercent = 130.0f;  // an 8 s cycle at 120 BPM
        f.waveform = c.waveform;
        f.clock.lfoPhase = c.startPhase;
        f.clock.lfoLevel = c.startLevel;
        f.step (c.seconds);
        EXPECT_NEAR (f.clock.lfoLevel.load(), c.expected, c.tolerance) << c.name;
    }
}

// The phase rises by 0.5 a second, so a 54 ms smoothing trails it by 0.054 x 0.5 = 0.027. After 4
// s in all the phase has been at 1 for 2 s, long enough for the level to catch up.
TEST (ModulationClock, SwellLevelLagsItsPhaseAndStopsAtOne)
{
    ClockFixture f;
    f.swellBars = 0.0f;  // 2 s at 120 BPM
    f.clock.swellPhase = 0.0f;
    f.clock.swellLevel = 0.0f;

    f.step (1.0);
    EXPECT_NEAR (f.clock.swellPhase, 0.5f, 1e-3f);
    EXPECT_NEAR (f.clock.swellLevel.load(), 0.5f - 0.027f, 0.003f);

    f.step (3.0);
    EXPECT_FLOAT_EQ (f.clock.swellPhase, 1.0f);
    EXPECT_NEAR (f.clock.swellLevel.load(), 1.0f, 1e-5f);
}

TEST (ModulationClock, NoSampleRateStandsTheClockStill)
{
    // Zero and negative rates must both leave phases and levels exactly as they were, hence values
    // away from any resting state and comparisons without tolerance.
    for (const auto sampleRate : { 0.0, -44100.0 })
    {
        ClockFixture f;
        f.clock.lfoPhase = 0.3f;
        f.clock.swellPhase = 0.2f;
        f.clock.lfoLevel = 0.7f;
        f.clock.swellLevel = 0.1f;
        advanceModulationClock (f.cells, 120.0, sampleRate, piece, f.clock);
        EXPECT_EQ (f.clock.lfoPhase, 0.3f);
        EXPECT_EQ (f.clock.swellPhase, 0.2f);
        EXPECT_EQ (f.clock.lfoLevel.load(), 0.7f);
        EXPECT_EQ (f.clock.swellLevel.load(), 0.1f);
    }
}

struct TempoPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        if (! hasPosition)
            return {};
        PositionInfo info;
        if (bpm > 0.0)
            info.setBpm (bpm);
        return info;
    }

    bool hasPosition = true;
    double bpm = 0.0;
};

TEST (ModulationClock, TempoComesFromTheHostElseTheTempoParameterClampedEitherWay)
{
    struct Case { const char* name; bool playHead; bool hasPosition; double hostBpm; float parameterBpm; double expected; };
    const Case cases[] {
        { "HostTempo", true, true, 140.0, 90.0f, 140.0 },
        { "HostTooSlow", true, true, 20.0, 90.0f, 30.0 },
        { "HostTooFast", true, true, 400.0, 90.0f, 300.0 },
        { "PositionWithoutTempo", true, true, 0.0, 90.0f, 90.0 },
        { "NoPosition", true, false, 140.0, 90.0f, 90.0 },
        { "NoPlayHead", false, false, 0.0, 250.5f, 250.5 },
    };

    for (const auto& c : cases)
    {
        SubtractiveProcessor processor;
        TempoPlayHead playHead;
        playHead.hasPosition = c.hasPosition;
        playHead.bpm = c.hostBpm;
        processor.setPlayHead (c.playHead ? &playHead : nullptr);
        auto* parameter = processor.findParameter ("standaloneTempoBpm");
        // The host-facing setter takes a 0 to 1 value, so the BPM goes through the parameter's
        // range and back; the 1e-3 tolerance below absorbs the rounding.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (c.parameterBpm));

        EXPECT_NEAR (test::engineOf (processor).getCurrentTempoBpm(), c.expected, 1e-3) << c.name;
        // playHead is declared after the processor and so destroyed before it; detaching it here
        // keeps the processor from holding a dangling pointer.
        processor.setPlayHead (nullptr);
    }
}

TEST (ModulationClock, PrepareRestsTheClockWithTheSwellRunOut)
{
    SubtractiveProcessor processor;
    auto& synth = test::engineOf (processor);
    // Values unlike the resting ones, so that the checks below can pass only if preparing really
    // resets all four. A swell phase and level of 1 mean a finished swell, so none is running
    // before something starts it.
    synth.modulationClock.lfoPhase = 0.4f;
    synth.modulationClock.swellPhase = 0.1f;
    synth.modulationClock.lfoLevel = 0.9f;
    synth.modulationClock.swellLevel = 0.2f;
    processor.setRateAndBufferSizeDetails (rate, 256);
    processor.prepareToPlay (rate, 256);

    EXPECT_EQ (synth.modulationClock.lfoPhase, 0.0f);
    EXPECT_EQ (synth.modulationClock.swellPhase, 1.0f);
    EXPECT_EQ (synth.modulationClock.lfoLevel.load(), 0.0f);
    EXPECT_EQ (synth.modulationClock.swellLevel.load(), 1.0f);
}

} // namespace modulationClockTest
} // namespace
} // namespace zarvo
