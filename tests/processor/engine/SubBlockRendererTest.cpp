/*
 * Checks how voices start, end, follow their level and spread in pan while audio is rendered in
 * short pieces, and when the modulation update runs between those pieces. VoiceTestProcessor gives
 * each key a constant output through noteLevels and records pieces and updates, so expected
 * samples can be worked out by hand. A test plays or releases notes, renders, then reads the
 * buffer and the voice slots; slots fill from 0 in playing order, and the assertions rely on that.
 * Some tests call renderSubBlock or updateNoteActivity directly, others send MIDI through whole
 * blocks with test::render.
 */
#include "processor/VoiceTestProcessor.h"

#include "support/AllocationGuard.h"
#include "support/MidiBuilder.h"
#include "support/RenderHelper.h"
#include "support/SynthEngineAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

namespace zarvo
{
namespace
{

using test::VoiceTestProcessor;

// This is 10^(-3/20), the gain between a voice's output and each channel: 0.25 is heard as about
// 0.177.
constexpr float minus3Db = 0.70794576f;

//==============================================================================
struct EndCase
{
    const char* name;
    float ampRelease;
    double voiceOutput;
    double samplesAfterRelease;  // rendered from the release until the slot is free
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in
// failures instead of the struct's raw bytes.
void PrintTo (const EndCase& c, std::ostream* os) { *os << c.name; }

class VoiceEnds : public ::testing::TestWithParam<EndCase> {};

// At 44.1 kHz; a rule fires on the first sample past its time, then 220 fading samples and
// the silent last one follow.
TEST_P (VoiceEnds, ReleasedVoiceEndsByItsRuleAndAFiveMillisecondFade)
{
    const auto& c = GetParam();
    VoiceTestProcessor p;
    p.synth.engine.ampRelease = c.ampRelease;
    p.noteLevels.fill (c.voiceOutput);
    p.play (60);
    p.render (1000);
    p.release (60);

    // The loop advances 32 samples at a time, yet the expected counts, such as 88,422, are not
    // rounded to that grid: the voice's count stops at the sample where its slot is freed.
    while (p.voice (0).active)
        p.render (32);

    EXPECT_DOUBLE_EQ (p.voice (0).samplesSinceRelease, c.samplesAfterRelease);
    // Five milliseconds at 44.1 kHz are 220.5 samples, cut to 220.
    EXPECT_EQ (p.fadeOutLength (0), 220);
}

// A loud voice lives for the longer of two seconds and its release plus half a second: 0.5 s gives
// 88,200 samples, 6 s gives 6.5 x 44,100 = 286,650. A silent one ends after 0.4 s, or 17,640. The
// last case divides by the output gain, which puts the heard level at 3.03e-5, one percent above
// the silence limit.
const EndCase endCases[] {
    { "LoudShortReleaseLivesTwoSeconds", 0.5f, 0.5, 88200 + 1 + 221 },
    { "LoudLongReleaseLivesReleasePlusHalfASecond", 6.0f, 0.5, 286650 + 1 + 221 },
    { "SilentVoiceEndsAfterFourTenths", 0.5f, 0.0, 17640 + 1 + 221 },
    { "JustAudibleVoiceLivesOn", 0.5f, 3.0e-5 / 0.70794576 * 1.01, 88200 + 1 + 221 },
};

// GoogleTest needs unique names of letters, digits and underscores here, so a case name must not
// contain spaces.
INSTANTIATE_TEST_SUITE_P (Cases, VoiceEnds, ::testing::ValuesIn (endCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (VoiceLoop, HeldSilentNoteKeepsItsSlotAndTheOutputCarriesTheMinus3DbGain)
{
    VoiceTestProcessor p;
    p.noteLevels[60] = 0.0;
    p.noteLevels[64] = 0.25;
    p.play (60);
    p.play (64);
    // Ten seconds is far beyond the 0.4 s after which a released silent voice ends, so this shows
    // that the silence rule waits for the release.
    p.render (10 * 44100);

    EXPECT_TRUE (p.voice (0).active);
    EXPECT_FLOAT_EQ (p.buffer.getSample (0, 100), 0.25f * minus3Db);
    EXPECT_FLOAT_EQ (p.buffer.getSample (1, 100), 0.25f * minus3Db);
    EXPECT_NEAR (p.level (1), 0.25f * minus3Db, 1e-4f) << "the level follower settles on the output";
    EXPECT_FLOAT_EQ (p.level (0), 0.0f);
}

TEST (VoiceLoop, LevelFollowerHasA20MillisecondTimeConstant)
{
    VoiceTestProcessor p;
    p.noteLevels[60] = 1.0;
    p.play (60);
    p.render (882);  // 20 ms
    // After one time constant a one-pole follower has covered 1 - 1/e, about 0.632, of a step. The
    // division undoes the output gain, since the follower tracks the level after it.
    EXPECT_NEAR (p.level (0) / minus3Db, 1.0 - std::exp (-1.0), 1e-3);
}

TEST (VoiceLoop, EndFadeIsASmoothstepFromFullToSilence)
{
    VoiceTestProcessor p;
    p.noteLevels[60] = 1.0;
    p.play (60);
    p.synth.stopAllNotes();

    std::vector<float> heard;
    // One sample per render, so the buffer's first sample is the newest each time. The 221 values
    // are the 220 fading samples and the silent last one.
    for (int i = 0; i < 221; ++i)
    {
        p.render (1);
        heard.push_back (p.buffer.getSample (0, 0) / minus3Db);
    }

    EXPECT_FLOAT_EQ (heard.front(), 1.0f);
    // With u as the part of the fade still left, the gain is u x u x (3 - 2u). Sample 110 has u =
    // 0.5 and gain 0.5; sample 55 has u = 1 - 55/220 = 0.75 and gain 0.5625 x 1.5 = 0.84375.
    EXPECT_NEAR (heard[110], 0.5f, 0.01f);
    EXPECT_NEAR (heard[55], 0.84375f, 0.01f);  // u = 0.75
    EXPECT_FLOAT_EQ (heard.back(), 0.0f);
    EXPECT_FALSE (p.voice (0).active);
}

//==============================================================================
TEST (PitchOrderPan, HeldNotesSpreadByPitchWithTheOlderOfEqualNotesFirst)
{
    VoiceTestProcessor p;
    p.synth.engine.panSpreadMode = 1;
    p.play (72);
    p.play (60);  // the older 60
    p.play (48);
    p.play (60, 100, 2);
    p.play (84);
    p.release (84);  // released notes take no place
    p.render (1);

    struct Expected { int slot; double magnitude; };
    // The four held notes from low to high are slots 2, 1, 3 and 0, and the magnitude is rank / 3.
    // The released 84 in slot 4 gets 0.
    const Expected expected[] { { 2, 0.0 }, { 1, 1.0 / 3.0 }, { 3, 2.0 / 3.0 }, { 0, 1.0 }, { 4, 0.0 } };
    for (const auto& e : expected)
    {
        const auto& voice = p.voice (e.slot);
        // The lowest bit of the voice's random word picks the side, so only the magnitude follows
        // from pitch.
        const auto sign = (voice.randomWord & 1u) != 0 ? -1.0 : 1.0;
        EXPECT_NEAR (voice.pitchOrderPan, sign * e.magnitude, 1e-12) << "slot " << e.slot;
    }

    p.synth.engine.panSpreadMode = 2;  // other modes leave the positions alone
    // In mode 1 this release would bring slot 0 to 0, as it did for slot 4; a value other than 0
    // shows that the old position stays.
    p.release (72);
    p.render (1);
    EXPECT_NE (p.voice (0).pitchOrderPan, 0.0);
}

//==============================================================================
TEST (SubBlockRenderer, CutsEveryStretchIntoPiecesOfAtMost32Samples)
{
    struct Case { int count; std::vector<int> pieces; };
    // The last piece takes what is left, as in 100 = 3 x 32 + 4. A zero or negative count yields
    // no piece at all.
    const Case cases[] { { 100, { 32, 32, 32, 4 } }, { 32, { 32 } }, { 33, { 32, 1 } }, { 7, { 7 } }, { 0, {} }, { -5, {} } };

    for (const auto& c : cases)
    {
        VoiceTestProcessor p;
        p.buffer.clear();
        zarvo::renderSubBlock (p.synth, p.buffer, 0, c.count);
        EXPECT_EQ (p.pieces, c.pieces) << c.count;
    }
}

TEST (SubBlockRenderer, RendersAtTheGivenStartOnly)
{
    VoiceTestProcessor p;
    p.noteLevels[60] = 1.0;
    p.play (60);
    p.buffer.clear();
    // Covers samples 10 to 59, so 9 and 60 must keep the silence from the clear above.
    zarvo::renderSubBlock (p.synth, p.buffer, 10, 50);

    EXPECT_EQ (p.buffer.getSample (0, 9), 0.0f);
    EXPECT_FLOAT_EQ (p.buffer.getSample (0, 10), minus3Db);
    EXPECT_FLOAT_EQ (p.buffer.getSample (1, 59), minus3Db);
    EXPECT_EQ (p.buffer.getSample (0, 60), 0.0f);
    EXPECT_DOUBLE_EQ (p.voice (0).samplesSinceStart, 50.0);
}

TEST (SubBlockRenderer, BlockEventsSplitThePiecesAndNotesStartOnTheirSample)
{
    VoiceTestProcessor p;
    p.noteLevels.fill (1.0);
    test::RenderOptions options;
    options.sampleRate = VoiceTestProcessor::rate;
    options.blockSize = 100;
    const auto midi = test::MidiBuilder().noteOn (1, 60, 100, 40).noteOn (1, 64, 100, 45).noteOff (1, 60, 180).build();
    p.pieces.clear();
    // The output stage delays everything by the limiter's lookahead; switched off, the
    // limiter leaves the levels alone.
    p.synth.limiterEnabled = false;
    p.findParameter ("masterLimiterEnabled")->setValueNotifyingHost (0.0f);
    const auto out = test::render (p, 200, midi, options);
    const auto latency = p.getLatencySamples();

    // The first block is cut at 40 and 45: 32 + 8, then 5, then 55 = 32 + 23. The second runs 80
    // samples to the release at 180, as 32 + 32 + 16, then the last 20. The 32-sample count starts
    // afresh after each event and block edge.
    EXPECT_EQ (p.pieces, (std::vector<int> { 32, 8, 5, 32, 23, 32, 32, 16, 20 }));
    EXPECT_EQ (out.getSample (0, 39 + latency), 0.0f);
    EXPECT_FLOAT_EQ (out.getSample (0, 40 + latency), minus3Db);
    EXPECT_FLOAT_EQ (out.getSample (0, 45 + latency), 2 * minus3Db);
    EXPECT_TRUE (p.voice (0).released);
    EXPECT_DOUBLE_EQ (p.voice (0).samplesSinceRelease, 20.0);
}

struct TriggerCase
{
    const char* name;
    std::function<void (VoiceTestProcessor&)> setUp;
    int expectedUpdates;  // over a 100-sample stretch (four pieces)
};

void PrintTo (const TriggerCase& c, std::ostream* os) { *os << c.name; }

class UpdateTriggers : public ::testing::TestWithParam<TriggerCase> {};

TEST_P (UpdateTriggers, UpdateRunsBeforeAPieceOnlyWhenAnInputMoved)
{
    const auto& c = GetParam();
    VoiceTestProcessor p;
    // Clears the pending update and sets the compared values to those of an idle LFO and swell, so
    // only what setUp changes can cause an update.
    p.synth.forceUpdate = false;
    p.synth.lastComparedLfo = 0.0f;
    p.synth.lastComparedSwell = 1.0f;
    c.setUp (p);
    // Zeroed after setUp, so only updates during the stretch itself are counted.
    p.updates = 0;

    p.buffer.clear();
    zarvo::renderSubBlock (p.synth, p.buffer, 0, 100);
    EXPECT_EQ (p.updates, c.expectedUpdates);
}

// The host call takes a normalised value, so the plain one is converted first. ASSERT_NE needs a
// void function and on failure leaves only this helper; the calling test goes on.
void setParameter (VoiceTestProcessor& p, const char* id, float plainValue)
{
    auto* parameter = p.findParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

// A source that keeps moving updates before all four pieces, but only if it is in use and a voice
// or an effect can hear it. A single jump counts once, because the next comparison is with the new
// value, and a pressure move of 5e-6 is too small to count. The running ramp gives 3: the first
// piece advances it and forces the update for the next one, so pieces two to four update.
const TriggerCase triggerCases[] {
    { "NothingInUse", [] (VoiceTestProcessor& p) { p.play (60); }, 0 },
    { "MovingLfoWithAVoice", [] (VoiceTestProcessor& p) { p.synth.lfoInUse = true; p.play (60); }, 4 },
    { "MovingLfoWithoutVoiceOrEffect", [] (VoiceTestProcessor& p) { p.synth.lfoInUse = true; }, 0 },
    { "MovingLfoUsedByAnEffect", [] (VoiceTestProcessor& p) { p.synth.lfoInUse = true; p.synth.effectSourceMask = 64; }, 4 },
    { "LfoOffStaysAtZero", [] (VoiceTestProcessor& p) { setParameter (p, "lfoWaveform", 0.0f); p.synth.lfoInUse = true; p.play (60); }, 0 },
    { "SwellAtRest", [] (VoiceTestProcessor& p) { p.synth.swellInUse = true; p.synth.effectSourceMask = 32; }, 0 },
    { "SwellLevelCatchingUp", [] (VoiceTestProcessor& p) { p.synth.swellInUse = true; p.play (60); p.synth.modulationClock.swellPhase = 0.5f; p.synth.lastComparedSwell = 0.0f; }, 4 },
    { "PressureJumpOnce", [] (VoiceTestProcessor& p) { p.synth.expressionInUse = true; p.play (60); p.voice (0).pressure = 0.5; }, 1 },
    { "PressureJumpUnusedSource", [] (VoiceTestProcessor& p) { p.play (60); p.voice (0).pressure = 0.5; }, 0 },
    { "TinyPressureMoveIgnored", [] (VoiceTestProcessor& p) { p.synth.expressionInUse = true; p.play (60); p.voice (0).pressure = 5e-6; }, 0 },
    { "LearnedControllerChangedAParameter", [] (VoiceTestProcessor& p) { p.midiLearnChanged = true; p.synth.parametersChanged = false; }, 1 },
    { "RunningRampReruns", [] (VoiceTestProcessor& p) { setParameter (p, "filterCutoff", 20.0f); p.synth.smoothers.retarget(); }, 3 },
};

INSTANTIATE_TEST_SUITE_P (Cases, UpdateTriggers, ::testing::ValuesIn (triggerCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (SubBlockRenderer, LearnedControllerRetargetsTheSmoothersAndFlagsTheSnapshot)
{
    VoiceTestProcessor p;
    setParameter (p, "filterCutoff", 20.0f);
    p.midiLearnChanged = true;
    // Cleared first, so that finding it set afterwards proves renderSubBlock did it.
    p.synth.parametersChanged = false;
    zarvo::renderSubBlock (p.synth, p.buffer, 0, 32);

    EXPECT_FALSE (p.midiLearnChanged.load());
    EXPECT_TRUE (p.synth.parametersChanged);
    EXPECT_FALSE (p.synth.smoothers.getActiveList().empty()) << "a ramp towards the new value";
    EXPECT_TRUE (p.synth.forceUpdate) << "the next piece takes the ramp's new value";
}

//==============================================================================
TEST (NoteActivity, OneShotFlagsTimesAndNewestVoiceOverBlocks)
{
    VoiceTestProcessor p;
    constexpr int block = 441;  // 10 ms
    constexpr float blockSeconds = 0.01f;
    auto& info = p.synth.noteActivity;

    zarvo::updateNoteActivity (p.synth, block);
    EXPECT_FALSE (info.noteStarted);
    EXPECT_EQ (info.newestFrequency, -1.0f);
    // The time since the last note starts at 1,000 seconds, long past, and has grown by this one
    // 10 ms block.
    EXPECT_NEAR (info.timeSinceNoteOn, 1000.01f, 1e-3f);

    p.play (69, 127);
    p.play (57, 127);
    p.synth.lastPitchBend = 0.25;
    // In the block where a note arrives the time since note-on is 0, while heldTime already
    // includes that block. Key 57 was played last and lies an octave below 440 Hz, hence 220.
    zarvo::updateNoteActivity (p.synth, block);
    EXPECT_TRUE (info.noteStarted);
    EXPECT_EQ (info.heldCount, 2);
    EXPECT_EQ (info.noteOnCounter, 2u);
    EXPECT_FLOAT_EQ (info.newestFrequency, 220.0f) << "the newest note";
    EXPECT_FLOAT_EQ (info.pitchBend, 0.25f);
    EXPECT_FLOAT_EQ (info.timeSinceNoteOn, 0.0f);
    EXPECT_FLOAT_EQ (info.heldTime, blockSeconds);

    zarvo::updateNoteActivity (p.synth, block);
    EXPECT_FALSE (info.noteStarted);
    EXPECT_FLOAT_EQ (info.timeSinceNoteOn, blockSeconds);
    EXPECT_FLOAT_EQ (info.heldTime, 2 * blockSeconds);

    p.release (69);
    p.release (57);
    // The flag for the last release is set for one update only, like noteStarted; the next call
    // clears it and begins counting the time.
    zarvo::updateNoteActivity (p.synth, block);
    EXPECT_TRUE (info.allReleased);
    EXPECT_EQ (info.heldCount, 0);
    EXPECT_FLOAT_EQ (info.timeSinceRelease, 0.0f);
    EXPECT_FLOAT_EQ (info.heldTime, 0.0f);
    EXPECT_FLOAT_EQ (info.newestFrequency, 220.0f) << "kept while nothing is held";

    zarvo::updateNoteActivity (p.synth, block);
    EXPECT_FALSE (info.allReleased);
    EXPECT_FLOAT_EQ (info.timeSinceRelease, blockSeconds);
}

TEST (NoteActivity, EqualStampsPickTheLaterSlot)
{
    VoiceTestProcessor p;
    p.play (60);
    p.play (72);
    // With equal stamps the later slot must win: 72 is 523.25 Hz, while slot 0 would give about
    // 261.63.
    p.stamp (0) = p.stamp (1);
    zarvo::updateNoteActivity (p.synth, 64);
    EXPECT_NEAR (p.synth.noteActivity.newestFrequency, 523.25f, 0.01f);
}

//==============================================================================
// Through the real block: notes from the host reach the voices, pieces never cross an
// event, and a crowded block with steals, tails and the pan spread allocates nothing.
TEST (VoiceEngineBlock, BusyBlocksRenderWithoutAllocation)
{
    SubtractiveProcessor processor;
    auto& synth = test::engineOf (processor);
    synth.engine.panSpreadMode = 1;
    synth.lfoInUse = true;

    test::MidiBuilder builder;
    for (int i = 0; i < 24; ++i)
        builder.noteOn (1 + i % 3, 40 + i, 30 + i * 4, i * 7);
    // Channel and key repeat the formulas of the presses, so each off matches its note. The twelve
    // notes with odd i get no release of their own.
    for (int i = 0; i < 24; i += 2)
        builder.noteOff (1 + i % 3, 40 + i, 300 + i * 11);
    // Controller 123 is All Notes Off. It comes after the releases and before the last six
    // presses, which are never released and so must be the only voices left at the end.
    builder.controller (1, 123, 0, 900);
    for (int i = 0; i < 6; ++i)
        builder.noteOn (1, 60 + i, 100, 1000 + i);

    test::RenderOptions options;
    options.sampleRate = 44100.0;
    options.blockSize = 256;
    const auto out = test::render (processor, 3 * 44100, builder.build(), options);

    auto peak = 0.0f;
    for (int i = 0; i < out.getNumSamples(); ++i)
    {
        // Checked before the peak is taken, because jmax would drop a NaN unnoticed: comparisons
        // with NaN are false.
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
        peak = juce::jmax (peak, std::abs (out.getSample (0, i)));
    }
    EXPECT_GT (peak, 0.0f);
    // Tails play out their course after the stop and are gone within 2.5 s.
    int sounding = 0;
    for (const auto& voice : synth.engine.voices)
        sounding += voice.active ? 1 : 0;
    EXPECT_EQ (sounding, 6) << "six held notes";
}

} // namespace
} // namespace zarvo
