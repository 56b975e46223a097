#include "processor/SubtractiveProcessor.h"
#include "processor/engine/SubBlockRenderer.h"
#include "processor/voice/VoiceSampleChain.h"
#include "support/MidiBuilder.h"
#include "support/RenderHelper.h"
#include "support/SynthEngineAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace zarvo
{
namespace
{
namespace voicePieceTest
{

constexpr double sampleRate = 48000.0;

// A patch and what happens to it between pieces, the way MIDI and the block update change
// a voice and its engine block: only ever between pieces.
struct PieceCase
{
    const char* name;
    std::function<void (EngineParameters&, SynthVoice&)> setUp;
    std::function<void (EngineParameters&, SynthVoice&, int piece)> betweenPieces;
};

void PrintTo (const PieceCase& c, std::ostream* os)
{
    *os << c.name;
}

void routeSlot (EngineParameters& engine, int slot, float base, float from)
{
    auto& s = engine.routeSlots[static_cast<std::size_t> (slot)];
    s.pressure = true;
    s.baseValue = base;
    s.fromValue = from;
}

void routeTarget (EngineParameters& engine, int target, float value, float minimumEnd)
{
    auto& t = engine.targets[static_cast<std::size_t> (target)];
    t.pressure = true;
    t.value = value;
    t.minimumEnd = minimumEnd;
}

void setTarget (EngineParameters& engine, int target, float value)
{
    auto& t = engine.targets[static_cast<std::size_t> (target)];
    t.value = t.minimumEnd = value;
}

void spreadPan (EngineParameters& engine, int mode)
{
    engine.panSpreadMode = mode;
    engine.routeSlots[slotPanSpread].baseValue = 80.0f;
    engine.routeSlots[slotPanSpread].staticSwitch = true;
}

const auto nothing = [] (EngineParameters&, SynthVoice&, int) {};

const PieceCase pieceCases[] = {
    { "DefaultPatch", [] (EngineParameters&, SynthVoice&) {}, nothing },
    { "GlideFromAnOctaveUp",
      [] (EngineParameters& e, SynthVoice& v)
      {
          e.glideOn = true;
          e.glideTime = 0.004f;
          v.currentFrequency = 2.0 * v.targetFrequency;
      },
      nothing },
    { "VibratoAndBendRanges",
      [] (EngineParameters& e, SynthVoice&)
      {
          e.routeSlots[slotVibrato].baseValue = 70.0f;
          e.routeSlots[slotVibrato].staticSwitch = true;
          e.routeSlots[slotBendUp].baseValue = 2.0f;
          e.routeSlots[slotBendUp].staticSwitch = true;
          e.routeSlots[slotBendDown].baseValue = 12.0f;
          e.routeSlots[slotBendDown].staticSwitch = true;
      },
      nothing },
    { "PitchEnvelope",
      [] (EngineParameters& e, SynthVoice&)
      {
          setTarget (e, targetPitchEnvelope, -7.0f);
          setTarget (e, targetPitchEnvelopeDecay, 0.02f);
      },
      nothing },
    // At rest for pieces of every length, then on mid-note, then off part of the way down:
    // the envelope's 8-sample rhythm runs on through the pieces where the pitch holds.
    { "PitchEnvelopeOnMidNoteThenOff",
      [] (EngineParameters& e, SynthVoice&) { setTarget (e, targetPitchEnvelopeDecay, 0.2f); },
      [] (EngineParameters& e, SynthVoice&, int piece)
      {
          if (piece == 23)
              setTarget (e, targetPitchEnvelope, 5.0f);
          if (piece == 41)
              setTarget (e, targetPitchEnvelope, 0.0f);
      } },
    // On where the rest ends on a whole number of segments (64 samples): the envelope is due
    // on the very first sample.
    { "PitchEnvelopeOnWhenItIsDue",
      [] (EngineParameters& e, SynthVoice&) { setTarget (e, targetPitchEnvelopeDecay, 0.2f); },
      [] (EngineParameters& e, SynthVoice&, int piece)
      {
          if (piece == 2)
              setTarget (e, targetPitchEnvelope, -3.0f);
      } },
    { "NoteBendAndVelocityStillMoving",
      [] (EngineParameters&, SynthVoice& v)
      {
          v.bendTarget = 1.5;
          v.smoothedVelocityGain = 0.2;
          v.velocityGain = 0.9;
      },
      nothing },
    { "PressureMovesEveryRoute",
      [] (EngineParameters& e, SynthVoice& v)
      {
          routeSlot (e, slotFilterCutoff, 60.0f, 20.0f);
          routeSlot (e, slotPanSpread, 90.0f, 10.0f);
          routeSlot (e, slotHighPass, 40.0f, 0.0f);
          routeSlot (e, slotPulseWidth, 0.8f, 0.2f);
          routeTarget (e, targetNoiseLevel, 40.0f, 0.0f);
          routeTarget (e, targetUnisonVoices, 3.0f, 0.0f);
          routeTarget (e, targetOsc2Wave, wavePulse, waveSine);
          routeSlot (e, slotFilterResonance, 70.0f, 10.0f);
          routeTarget (e, targetDrive, 50.0f, 0.0f);
          routeTarget (e, targetFilterEnvelopeSustain, 90.0f, 20.0f);
          e.panSpreadMode = 2;
          v.pressureTarget = 0.8;
      },
      [] (EngineParameters&, SynthVoice& v, int piece)
      {
          if (piece == 20)
              v.pressureTarget = 0.1;
      } },
    { "SmoothersAtZerosOfEitherSign",
      [] (EngineParameters& e, SynthVoice& v)
      {
          routeTarget (e, targetSubLevel, 60.0f, 0.0f);
          e.targets[targetSubLevel].slide = true;
          e.panSpreadMode = 1;
          v.slide = -0.0;
          v.slideTarget = 0.0;
          v.noteBend = -0.0;
          v.pan = -0.0;
      },
      [] (EngineParameters&, SynthVoice& v, int piece)
      {
          if (piece == 5)
              v.slideTarget = -0.0;
      } },
    { "LowCutOnThenOff",
      [] (EngineParameters& e, SynthVoice&) { e.highPass = 60.0f; },
      [] (EngineParameters& e, SynthVoice&, int piece)
      {
          if (piece == 10)
              e.highPass = 0.0f;
          if (piece == 14)
              e.highPass = 25.0f;
      } },
    { "PanSmoothedByPitchOrder",
      [] (EngineParameters& e, SynthVoice& v)
      {
          spreadPan (e, 1);
          v.pitchOrderPan = -0.6;
      },
      nothing },
    { "PanDecaysWithTheSpreadOff",
      [] (EngineParameters& e, SynthVoice& v)
      {
          e.panSpreadMode = 3;
          v.pan = 0.7;
      },
      nothing },
    { "PanAssignedOutsideTheModes",
      [] (EngineParameters& e, SynthVoice&) { spreadPan (e, 5); },
      [] (EngineParameters& e, SynthVoice&, int piece)
      {
          if (piece == 8)
              e.routeSlots[slotPanSpread].staticSwitch = false;
      } },
    { "PinkNoiseSevenVoicesSyncAndCrossMod",
      [] (EngineParameters& e, SynthVoice&)
      {
          setTarget (e, targetNoiseLevel, 30.0f);
          setTarget (e, targetNoiseColour, noisePink);
          setTarget (e, targetUnisonVoices, 3.0f);
          setTarget (e, targetUnisonDetune, 25.0f);
          e.sync = 40.0f;
          e.crossMod = 30.0f;
      },
      nothing },
    // The engine block moves between pieces, and comes back to what it was: each change
    // is heard from the next piece on.
    { "EngineBlockChangesAndComesBack",
      [] (EngineParameters& e, SynthVoice&) { e.filterCutoff = 30.0f; },
      [] (EngineParameters& e, SynthVoice&, int piece)
      {
          if (piece % 6 == 2)
              e.filterCutoff = 70.0f;
          if (piece % 6 == 4)
              e.filterCutoff = 30.0f;
          if (piece == 9)
              setTarget (e, targetUnisonVoices, 2.0f);
          if (piece == 13)
              e.targets[targetFilterType].value = 2.0f;
      } },
    { "ReleasedMidNote",
      [] (EngineParameters& e, SynthVoice&) { e.ampRelease = 0.01f; },
      [] (EngineParameters&, SynthVoice& v, int piece)
      {
          if (piece == 12)
              v.released = true;
      } },
    // Both envelopes reach their sustain within the first pieces; then the low cut, the
    // filter's switch, the unison count and the noise change under the held levels, and
    // the note is released from its sustain.
    { "HeldOnTheSustainLevels",
      [] (EngineParameters& e, SynthVoice&)
      {
          e.ampAttack = 0.0f;
          e.ampDecay = 0.001f;
          e.ampSustain = 0.6f;
          e.ampRelease = 0.01f;
          setTarget (e, targetFilterEnvelope, 40.0f);
          setTarget (e, targetFilterEnvelopeAttack, 0.001f);
          setTarget (e, targetFilterEnvelopeDecay, 0.002f);
          setTarget (e, targetFilterEnvelopeSustain, 30.0f);
          e.filterCutoff = 45.0f;
          e.filterResonance = 60.0f;
      },
      [] (EngineParameters& e, SynthVoice& v, int piece)
      {
          if (piece == 14)
              e.highPass = 30.0f;
          if (piece == 18)
              e.highPass = 0.0f;
          if (piece == 22)
              e.highPass = 45.0f;
          if (piece == 24)
              e.highPass = 0.0f;
          if (piece == 27)
              e.filterOn = false;
          if (piece == 31)
              e.filterOn = true;
          if (piece == 35)
              setTarget (e, targetUnisonVoices, 2.0f);
          if (piece == 39)
          {
              setTarget (e, targetNoiseLevel, 25.0f);
              setTarget (e, targetNoiseColour, noiseDark);
          }
          if (piece == 48)
              v.released = true;
      } },
};

class VoicePiece : public testing::TestWithParam<PieceCase>
{
};

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof (double)) == 0;
}

// A voice rendered piece by piece plays, to the bit, what the same voice plays one sample
// at a time with its route values evaluated afresh on every sample, over pieces of every
// length the renderer cuts, from the note's first sample on.
TEST_P (VoicePiece, PlaysWhatTheVoicePlaysSampleBySample)
{
    const auto& c = GetParam();
    auto engine = std::make_unique<EngineParameters>();
    auto bySample = std::make_unique<SynthVoice>();
    auto& voice = *bySample;
    voice.noteNumber = 57;
    voice.targetFrequency = voice.currentFrequency = 220.0;
    voice.velocityGain = voice.smoothedVelocityGain = 0.8;
    voice.randomWord = 12345;
    voice.active = true;
    resetVoiceDsp (voice);
    c.setUp (*engine, voice);
    auto byPiece = std::make_unique<SynthVoice> (voice);

    RouteInputSnapshot snapshot;
    constexpr int pieceLengths[] = { 32, 32, 7, 1, 32, 19, 32, 32, 2, 32 };
    double position = 0.0;
    StereoSample out[32];
    for (int piece = 0; piece < 60; ++piece)
    {
        c.betweenPieces (*engine, *bySample, piece);
        c.betweenPieces (*engine, *byPiece, piece);
        const int n = pieceLengths[piece % 10];
        renderVoicePiece (*engine, *byPiece, position, sampleRate, updateRouteInputs (snapshot, *engine), n, out);
        for (int j = 0; j < n; ++j)
        {
            const auto expected = renderVoiceSample (*engine, *bySample, (position + j) / sampleRate, sampleRate);
            ASSERT_TRUE (sameBits (out[j].left, expected.left) && sameBits (out[j].right, expected.right))
                << "piece " << piece << " sample " << j << ": " << out[j].left << " " << out[j].right << " against "
                << expected.left << " " << expected.right;
        }
        position += n;
    }
    // And leaves the voice as it does, down to the sign of a zero.
    EXPECT_TRUE (sameBits (byPiece->pan, bySample->pan));
    EXPECT_TRUE (sameBits (byPiece->currentFrequency, bySample->currentFrequency));
    EXPECT_TRUE (sameBits (byPiece->pressure, bySample->pressure));
    EXPECT_TRUE (sameBits (byPiece->slide, bySample->slide));
    EXPECT_TRUE (sameBits (byPiece->noteBend, bySample->noteBend));
    EXPECT_TRUE (sameBits (byPiece->smoothedVelocityGain, bySample->smoothedVelocityGain));
    EXPECT_TRUE (sameBits (byPiece->highPassPreviousOutLeft, bySample->highPassPreviousOutLeft));
    EXPECT_EQ (byPiece->noise.word, bySample->noise.word);
}

INSTANTIATE_TEST_SUITE_P (Cases, VoicePiece, testing::ValuesIn (pieceCases),
                          [] (const testing::TestParamInfo<PieceCase>& param) { return std::string (param.param.name); });

// The engine with the voice chain put in sample by sample: its route values are evaluated
// afresh on every piece and kept only within it.
struct SampleBySampleEngine : test::SubtractiveEngine
{
    using test::SubtractiveEngine::SubtractiveEngine;

    StereoSample renderVoiceSample (SynthVoice& voice, double time, double rate) noexcept
    {
        return zarvo::renderVoiceSample (engine, voice, time, rate);
    }
};

struct SampleBySampleProcessor : SubtractiveProcessor
{
    SampleBySampleProcessor() : SubtractiveProcessor (&test::makeEngine<SampleBySampleEngine>) {}

    void renderSubBlock (juce::AudioBuffer<float>& target, int start, int count) noexcept override
    {
        zarvo::renderSubBlock (static_cast<SampleBySampleEngine&> (test::engineOf (*this)), target, start, count);
    }
};

static_assert (rendersVoicePieces<test::SubtractiveEngine>);
static_assert (! rendersVoicePieces<SampleBySampleEngine>);

void setParameter (SubtractiveProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.findParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The same notes and parameter moves through the standard processor and the sample-by-sample
// one (both on the heap: each is several megabytes), to the bit.
void expectSameAsSampleBySample (const std::function<void (SubtractiveProcessor&)>& setUp,
                                 const std::function<void (SubtractiveProcessor&, int)>& changes, const juce::MidiBuffer& midi,
                                 int length)
{
    auto byPiece = std::make_unique<SubtractiveProcessor>();
    auto bySample = std::make_unique<SampleBySampleProcessor>();
    setUp (*byPiece);
    setUp (*bySample);
    const auto a = test::render (*byPiece, length, midi, {}, [&] (int start) { changes (*byPiece, start); });
    const auto b = test::render (*bySample, length, midi, {}, [&] (int start) { changes (*bySample, start); });

    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
        {
            const float x = a.getSample (c, i);
            const float y = b.getSample (c, i);
            ASSERT_EQ (std::memcmp (&x, &y, sizeof (float)), 0) << "channel " << c << " sample " << i << ": " << x << " against " << y;
            peak = std::max (peak, std::abs (x));
        }
    EXPECT_GT (peak, 0.01f);
}

// Through the whole processor: notes that steal, release and fade, pressure, bend and wheel,
// and parameters moving between blocks sound the same to the bit whether the voices render
// piece by piece or sample by sample.
TEST (VoicePiece, ProcessorSoundsTheSameAsSampleBySample)
{
    const auto setUp = [] (SubtractiveProcessor& processor)
    {
        setParameter (processor, "filterCutoffModeOn", 1.0f);
        setParameter (processor, "filterCutoffModeAt", 1.0f);
        setParameter (processor, "panSpread", 60.0f);
        setParameter (processor, "highPass", 15.0f);
    };
    const auto changes = [] (SubtractiveProcessor& processor, int blockStart)
    {
        if (blockStart == 256 * 20)
            setParameter (processor, "filterCutoff", 35.0f);
        if (blockStart == 256 * 40)
            setParameter (processor, "highPass", 0.0f);
        if (blockStart == 256 * 60)
            setParameter (processor, "panSpreadPitchMode", 1.0f);
    };

    test::MidiBuilder midi;
    for (int i = 0; i < 18; ++i)
        midi.noteOn (1, 40 + 3 * i, 30 + 5 * i, 100 + 611 * i);
    midi.channelPressure (1, 90, 3000).pitchBend (1, 12000, 5000).controller (1, 1, 100, 7000);
    for (int i = 0; i < 10; ++i)
        midi.noteOff (1, 40 + 3 * i, 9000 + 997 * i);
    midi.channelPressure (1, 0, 14000);

    expectSameAsSampleBySample (setUp, changes, midi.build(), 256 * 90);
}

// A held chord whose envelopes settle on their sustain within a few milliseconds, so that
// the voices spend most of the time there: a release, a late note, the low cut and the
// filter switch move under the held levels; still to the bit what the voices play sample
// by sample.
TEST (VoicePiece, HeldChordOnItsSustainSoundsTheSameAsSampleBySample)
{
    const auto setUp = [] (SubtractiveProcessor& processor)
    {
        setParameter (processor, "decayMs", 5.0f);
        setParameter (processor, "sustainLevel", 60.0f);
        setParameter (processor, "filterEnvelope", 30.0f);
        setParameter (processor, "filterEnvelopeDecay", 0.005f);
        setParameter (processor, "filterEnvelopeSustain", 40.0f);
        setParameter (processor, "filterResonance", 50.0f);
        setParameter (processor, "filterCutoff", 55.0f);
    };
    const auto changes = [] (SubtractiveProcessor& processor, int blockStart)
    {
        if (blockStart == 256 * 12)
            setParameter (processor, "highPass", 20.0f);
        if (blockStart == 256 * 15)
            setParameter (processor, "highPass", 0.0f);
        if (blockStart == 256 * 20)
            setParameter (processor, "filterCutoffModeOn", 0.0f);
        if (blockStart == 256 * 24)
            setParameter (processor, "filterCutoffModeOn", 1.0f);
        if (blockStart == 256 * 28)
            setParameter (processor, "filterCutoff", 30.0f);
    };

    test::MidiBuilder midi;
    for (int i = 0; i < 7; ++i)
        midi.noteOn (1, 48 + 4 * i, 60 + 8 * i, 37 * i);
    midi.noteOff (1, 56, 256 * 10 + 5);
    midi.noteOn (1, 79, 90, 256 * 17 + 100);
    midi.noteOff (1, 48, 256 * 26);

    expectSameAsSampleBySample (setUp, changes, midi.build(), 256 * 36);
}

// Voices that end within a piece, with audible noise, whose slots play new notes after: each
// slot's noise runs on across its notes from where the last one ended, as sample by sample.
TEST (VoicePiece, NoiseRunsOnThroughVoicesThatEndWithinAPiece)
{
    const auto setUp = [] (SubtractiveProcessor& processor)
    {
        setParameter (processor, "subtractiveNoiseLevel", 40.0f);
        setParameter (processor, "releaseSec", 0.0f);
    };

    test::MidiBuilder midi;
    for (int round = 0; round < 6; ++round)
        for (int i = 0; i < 5; ++i)
        {
            const int start = round * 9000 + i * 37;
            midi.noteOn (1, 50 + 2 * i + round, 90, start);
            midi.noteOff (1, 50 + 2 * i + round, start + 2000 + 131 * i);
        }

    expectSameAsSampleBySample (setUp, [] (SubtractiveProcessor&, int) {}, midi.build(), 256 * 220);
}

// The snapshot moves on only when something route values are made from changed, in any
// byte; what the voices read directly does not count.
TEST (VoicePiece, RouteInputGenerationMovesOnlyWithTheRouteInputs)
{
    auto engine = std::make_unique<EngineParameters>();
    RouteInputSnapshot snapshot;
    const auto first = updateRouteInputs (snapshot, *engine);
    EXPECT_NE (first, 0u);
    EXPECT_EQ (updateRouteInputs (snapshot, *engine), first);

    engine->ampRelease = 0.3f;
    engine->vibratoRate = 2.0f;
    EXPECT_EQ (updateRouteInputs (snapshot, *engine), first) << "read directly, not through route values";

    struct Change { const char* name; std::function<void (EngineParameters&)> apply; };
    const Change changes[] = {
        { "target level", [] (EngineParameters& e) { e.targets[targetDrive].level = 0.25f; } },
        { "slot switch", [] (EngineParameters& e) { e.routeSlots[slotStereoWidth].staticSwitch = true; } },
        { "cut-off", [] (EngineParameters& e) { e.filterCutoff = 99.0f; } },
        { "drive switch", [] (EngineParameters& e) { e.driveOn = ! e.driveOn; } },
        { "signed zero", [] (EngineParameters& e) { e.crossMod = -0.0f; } },
    };
    auto previous = first;
    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.name);
        change.apply (*engine);
        const auto next = updateRouteInputs (snapshot, *engine);
        EXPECT_NE (next, previous);
        EXPECT_NE (next, 0u);
        EXPECT_EQ (updateRouteInputs (snapshot, *engine), next);
        previous = next;
    }
}

// A piece goes into the output sums and the level follower as sample after sample would
// put it there, to the bit, whatever its length, with values that round on the way to
// single precision, signed zeros, infinities and NaNs on either side.
TEST (VoicePiece, AddsToTheOutputAndTheFollowerAsSampleBySample)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    StereoSample samples[32];
    for (int j = 0; j < 32; ++j)
        samples[j] = { 0.3 * std::sin (0.7 * j) + 1.0e-9 * j, -0.2 * std::cos (1.3 * j) / 3.0 };
    samples[2] = { 0.25, nan };  // the follower takes the left side
    samples[3] = { -0.0, 0.0 };
    samples[6] = { nan, 0.5 };   // and here the NaN, from which on it stays NaN
    samples[13] = { -inf, 0.1 };
    samples[17] = { 0.7, -0.7 };
    samples[22] = { 1.0e-40, -3.0e38 };

    for (const int n : { 32, 31, 7, 4, 1 })
    {
        SCOPED_TRACE (n);
        float left[32], right[32], expectedLeft[32], expectedRight[32];
        for (int j = 0; j < 32; ++j)
            left[j] = expectedLeft[j] = right[j] = expectedRight[j] = 0.01f * static_cast<float> (j % 5) - 0.02f;

        const float follow = 0.0012f;
        float expectedLevel = 0.125f;
        for (int j = 0; j < n; ++j)
        {
            const auto l = static_cast<float> (samples[j].left) * voiceOutputGain;
            const auto r = static_cast<float> (samples[j].right) * voiceOutputGain;
            expectedLeft[j] += l;
            expectedRight[j] += r;
            expectedLevel += (juce::jmax (std::abs (l), std::abs (r)) - expectedLevel) * follow;
        }
        const float level = addVoicePiece (samples, n, left, right, 0.125f, follow);

        EXPECT_EQ (std::memcmp (left, expectedLeft, sizeof (left)), 0);
        EXPECT_EQ (std::memcmp (right, expectedRight, sizeof (right)), 0);
        EXPECT_EQ (std::memcmp (&level, &expectedLevel, sizeof (float)), 0) << level << " against " << expectedLevel;
    }
}

} // namespace voicePieceTest
} // namespace
} // namespace zarvo
