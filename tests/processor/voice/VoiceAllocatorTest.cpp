/*
 * Checks how the synth hands notes to voice slots: which slot a new note takes, when the displaced
 * sound is copied to a tail, and how fades, glides, releases and the swell follow. The tests send
 * notes through VoiceTestProcessor, overwrite levels and start stamps to force a decision, then
 * read the slots or the rendered samples. Slots 0 to 15 are playable and 16 to 19 are tails, so a
 * seventeenth held note forces a steal. Notes and rendered samples both move the voice state on,
 * so the order of the play, release and render calls matters.
 */
#include "processor/VoiceTestProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

namespace zarvo
{
namespace
{

using test::VoiceTestProcessor;

constexpr int poly = 0;
constexpr int mono = 1;
constexpr int legato = 2;
constexpr int stopFade = 220;  // 5 ms at 44.1 kHz
constexpr int shortFade = 88;  // 2 ms

// Sixteen held notes, keys 40 + slot, started in slot order, every level 0.5.
std::unique_ptr<VoiceTestProcessor> fullPoly()
{
    auto p = std::make_unique<VoiceTestProcessor>();
    // Levels are written in a second pass, after the last start, so with equal levels only the
    // start order tells the slots apart.
    for (int slot = 0; slot < numPlayableVoices; ++slot)
        p->play (40 + slot);
    for (int slot = 0; slot < numPlayableVoices; ++slot)
        p->level (slot) = 0.5f;
    return p;
}

// One steal. setUp bends the state left by fullPoly before key 90 arrives; the other fields say
// which slot that key must get and where the old sound must end up. expectedTailNote is not read
// when expectedTail is -1.
struct StealCase
{
    const char* name;
    std::function<void (VoiceTestProcessor&)> setUp;
    int expectedSlot;
    int expectedTail;      // -1: no copy made
    int expectedTailNote;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// StealCase; without it a failure would print the raw bytes of the struct.
void PrintTo (const StealCase& c, std::ostream* os) { *os << c.name; }

class VoiceStealing : public ::testing::TestWithParam<StealCase> {};

TEST_P (VoiceStealing, SeventeenthNoteTakesTheRightSlotAndKeepsTheOldSoundInATail)
{
    const auto& c = GetParam();
    auto p = fullPoly();
    c.setUp (*p);
    // Read before key 90 starts, because that note overwrites the slot.
    const auto stolenNote = p->voice (c.expectedSlot).noteNumber;

    p->play (90);

    EXPECT_EQ (p->heldSlot (90), c.expectedSlot);
    // Without a copy, the old note must not live on in any tail.
    if (c.expectedTail < 0)
    {
        for (int t = numPlayableVoices; t < numVoiceSlots; ++t)
            EXPECT_FALSE (p->voice (t).active && p->voice (t).noteNumber == stolenNote) << "tail " << t;
        return;
    }

    auto& tail = p->voice (c.expectedTail);
    EXPECT_TRUE (tail.active);
    EXPECT_TRUE (tail.released);
    EXPECT_EQ (tail.noteNumber, c.expectedTailNote);
    EXPECT_LT (p->fadeOut (c.expectedTail), 0) << "a stolen note plays out its release";

    // The stolen sound goes on: the tail still renders.
    p->noteLevels.fill (0.0);
    // With the other notes at zero, key 90 included, sound in the buffer can only come from the
    // stolen note in its tail.
    p->noteLevels[static_cast<std::size_t> (c.expectedTailNote)] = 0.5;
    p->render (32);
    EXPECT_NEAR (p->buffer.getSample (0, 31), 0.5f * 0.70794576f, 1e-6f);
}

// Read together, the rows give the order of choice. A released note goes before a held one, even a
// held one at 0.0001. Among held notes the quietest goes, but one float step above 0.5 counts as
// equal and the older stamp decides, while 0.6 does not. A released voice at 1e-5 is dropped
// without a copy, and one at 3e-5 is still copied.
const StealCase stealCases[] {
    { "EqualLevelsTakeTheOldest", [] (VoiceTestProcessor&) {}, 0, 16, 40 },
    { "QuietestHeldNote", [] (VoiceTestProcessor& p) { p.level (5) = 0.2f; }, 5, 16, 45 },
    { "NearlyEqualLevelOlderNoteInLaterSlot", [] (VoiceTestProcessor& p) { p.level (7) = std::nextafter (0.5f, 1.0f); p.stamp (7) = 0; }, 7, 16, 47 },
    { "ClearlyLouderOlderNoteIsKept", [] (VoiceTestProcessor& p) { p.level (7) = 0.6f; p.stamp (7) = 0; }, 0, 16, 40 },
    { "SilentReleasedNoteReusedWithoutCopy", [] (VoiceTestProcessor& p) { p.release (44); p.release (49); p.level (9) = 1e-5f; }, 9, -1, 0 },
    { "AudibleReleasedNotesOldestFirst", [] (VoiceTestProcessor& p) { p.release (49); p.release (44); p.level (4) = 3e-5f; }, 4, 16, 44 },
    { "ReleasedBeatsQuieterHeld", [] (VoiceTestProcessor& p) { p.level (2) = 0.0001f; p.release (50); }, 10, 16, 50 },
    { "AllTailsBusyQuietestTailOverwritten", [] (VoiceTestProcessor& p)
      {
          // Fills the four tails. Notes 116 to 119 cannot be confused with the stolen 40, and only
          // tail 18, at 0.01 against 0.2, is the quietest.
          for (int t = 16; t < 20; ++t)
          {
              p.voice (t).active = true;
              p.voice (t).released = true;
              p.voice (t).noteNumber = 100 + t;
              p.level (t) = t == 18 ? 0.01f : 0.2f;
          }
      }, 0, 18, 40 },
    { "NotANumberEverywhereTakesTheOldest", [] (VoiceTestProcessor& p)
      {
          for (int slot = 0; slot < numPlayableVoices; ++slot)
              p.level (slot) = std::numeric_limits<float>::quiet_NaN();
          // Makes slot 0 the newest, so the expected slot 1 proves that the stamp decided and not
          // a fall-back to the first slot.
          p.stamp (0) = 50;
      }, 1, 16, 41 },
};

// The row names become part of the test names, so they must be unique and hold only letters and
// digits.
INSTANTIATE_TEST_SUITE_P (Cases, VoiceStealing, ::testing::ValuesIn (stealCases),
                          [] (const auto& testCase) { return std::string (testCase.param.name); });

TEST (VoiceTails, NoTailWhenEveryTailLevelIsNotANumberAndTheSlotIsStillRetaken)
{
    auto p = fullPoly();
    for (int t = 16; t < 20; ++t)
    {
        p->voice (t).active = true;
        // Notes 116 to 119 act as markers: a copy of slot 3 would replace one of them with 43.
        p->voice (t).noteNumber = 100 + t;
        p->level (t) = std::numeric_limits<float>::quiet_NaN();
    }

    EXPECT_EQ (zarvo::moveVoiceToTail (p->synth, 3), -1);
    for (int t = 16; t < 20; ++t)
        EXPECT_EQ (p->voice (t).noteNumber, 100 + t) << "nothing copied";

    // Finding no tail must not cost the new note its slot: levels are equal, so the oldest, slot
    // 0, is taken.
    p->play (90);
    EXPECT_EQ (p->heldSlot (90), 0);
}

TEST (VoicePlayModes, PolyRepeatedKeyStartsASecondVoiceAndFadesTheFirstIn2Ms)
{
    VoiceTestProcessor p;
    p.play (60);
    p.play (60);
    p.play (60, 100, 2);  // same key, other channel: untouched

    ASSERT_EQ (p.activeCount(), 3);
    // A fading voice still counts as held, since a fade does not mark it released.
    EXPECT_EQ (p.heldSlot (60), 0);
    EXPECT_EQ (p.fadeOut (0), shortFade);
    EXPECT_LT (p.fadeOut (1), 0);
    EXPECT_LT (p.fadeOut (2), 0);

    // Rendering ends the first voice after its fade: 88 samples fading, the 89th silent.
    p.render (shortFade);
    EXPECT_TRUE (p.voice (0).active);
    p.render (1);
    EXPECT_FALSE (p.voice (0).active);
    EXPECT_EQ (p.activeCount(), 2);
}

TEST (VoicePlayModes, MonoRestartsTheHeldNoteWithItsOwnVelocityAndGlidesFromTheLastNote)
{
    VoiceTestProcessor p;
    p.setMode (mono);
    p.play (57, 40);  // A
    p.play (69, 120); // B

    const auto a = 0;
    const auto b = p.heldSlot (69);
    ASSERT_EQ (b, 1) << "B gets a new voice";
    EXPECT_EQ (p.fadeOut (a), stopFade);
    // Key 57 is 220 Hz and key 69 is 440 Hz, so B starts one octave below its target.
    EXPECT_DOUBLE_EQ (p.voice (b).currentFrequency, 220.0) << "glide starts from A";
    EXPECT_DOUBLE_EQ (p.voice (b).targetFrequency, 440.0);

    // The fade takes 220 samples and the voice ends on the one after.
    p.render (stopFade + 1);
    EXPECT_FALSE (p.voice (a).active);

    p.release (69);
    const auto again = p.heldSlot (57);
    ASSERT_GE (again, 0) << "releasing B returns to A";
    // B's slot is busy with its own fade-out, so the returning A needs another one.
    EXPECT_NE (again, b);
    EXPECT_DOUBLE_EQ (p.voice (again).velocityGain, 40.0 / 127.0);
    EXPECT_DOUBLE_EQ (p.voice (again).currentFrequency, 440.0);
    EXPECT_EQ (p.fadeOut (b), stopFade);

    p.release (57);
    EXPECT_TRUE (p.voice (again).released);
    EXPECT_EQ (p.heldSlot (57), -1);
}

TEST (VoicePlayModes, MonoListKeepsTheEightNewestNotes)
{
    VoiceTestProcessor p;
    p.setMode (mono);
    // Nine keys, 60 to 68, for a list of eight. Rendering past the fade after each one leaves a
    // single active voice before the next.
    for (int key = 60; key < 69; ++key)
    {
        p.play (key);
        p.render (stopFade + 1);
    }

    // Releasing from the newest walks back down the list; 60 was dropped by the ninth note.
    for (int key = 68; key > 61; --key)
    {
        p.release (key);
        p.render (stopFade + 1);
        EXPECT_GE (p.heldSlot (key - 1), 0) << "returns to " << key - 1;
        EXPECT_EQ (p.activeCount(), 1);
    }
    p.release (61);
    EXPECT_EQ (p.heldSlot (60), -1);
    EXPECT_EQ (p.synth.voiceBookkeeping.monoHeldCount, 0);
    // The voice of 61 is still active, playing out its release.
    EXPECT_EQ (p.activeCount(), 1);
}

TEST (VoicePlayModes, LegatoGlidesTheSameVoiceAndCrossfadesWithATail)
{
    VoiceTestProcessor p;
    p.setMode (legato);
    p.play (69);                          // lastStartedFrequency is 440 from here on
    // With no key held, the next note opens a new phrase and must not glide from 440 Hz.
    p.release (69);
    p.render (100);

    p.play (57);                          // a new phrase: starts at its own pitch
    const auto slot = p.heldSlot (57);
    ASSERT_GE (slot, 0);
    EXPECT_DOUBLE_EQ (p.voice (slot).currentFrequency, 220.0);
    p.render (1000);
    // Taken just before the legato note, to show that the voice runs on while its stamp is
    // renewed.
    const auto samplesBefore = p.voice (slot).samplesSinceStart;
    const auto stampBefore = p.stamp (slot);

    p.play (64, 127);
    EXPECT_EQ (p.heldSlot (64), slot) << "the same voice continues";
    EXPECT_DOUBLE_EQ (p.voice (slot).samplesSinceStart, samplesBefore) << "envelopes not restarted";
    EXPECT_DOUBLE_EQ (p.voice (slot).currentFrequency, 220.0) << "glides from where it was";
    EXPECT_NEAR (p.voice (slot).targetFrequency, 329.6276, 1e-3);
    EXPECT_GT (p.stamp (slot), stampBefore);

    const auto tail = 16;
    ASSERT_TRUE (p.voice (tail).active);
    EXPECT_EQ (p.voice (tail).noteNumber, 57);
    EXPECT_TRUE (p.voice (tail).released);
    EXPECT_EQ (p.fadeOut (tail), stopFade);
    EXPECT_EQ (p.fadeIn (slot), stopFade);

    // What is heard: the old note's smoothstep fade-out plus the new voice's linear fade-in.
    p.noteLevels.fill (0.0);
    p.noteLevels[57] = 1.0;
    p.render (stopFade / 2);
    // Smoothstep is 0.5 half way, at 110 of 220 samples. One sample moves the gain by less than
    // 0.01, which the tolerance absorbs.
    EXPECT_NEAR (p.buffer.getSample (0, stopFade / 2 - 1), 0.70794576f * 0.5f, 0.01f);
    p.noteLevels[57] = 0.0;
    p.noteLevels[64] = 1.0;
    p.render (stopFade / 2);
    EXPECT_NEAR (p.buffer.getSample (0, stopFade / 2 - 1), 0.70794576f, 0.01f);
    p.render (1);
    EXPECT_FALSE (p.voice (tail).active);
}

TEST (VoicePlayModes, LegatoDuringAFadeInHandsOverOnlyTheReachedPartToTheTail)
{
    VoiceTestProcessor p;
    p.setMode (legato);
    p.play (60);
    p.play (62);
    p.render (stopFade / 2);  // the voice has faded in halfway

    // Tail 16 is still fading out key 60, so 62 goes to tail 17. It had reached 110 of 220
    // samples, so its fade-out starts with 110 left and does not jump to full level.
    p.play (64);
    EXPECT_EQ (p.fadeOut (17), stopFade / 2);
    EXPECT_EQ (p.fadeOutLength (17), stopFade);
}

TEST (VoiceStart, FirstNoteAfterConstructionGetsTheFirstRandomWordAndSeedsWrap)
{
    VoiceTestProcessor p;
    p.play (60);
    EXPECT_EQ (p.voice (0).randomWord, 1015568748u);
    p.play (61);
    // Unsigned arithmetic wraps at 32 bits, which is the wrap-around the test name speaks of.
    EXPECT_EQ (p.voice (1).randomWord, 1015568748u * 1664525u + 1013904223u);
}

TEST (VoiceStart, VelocityGainFollowsTheSensitivity)
{
    struct Case { int velocity; float sensitivity; double gain; };
    // The gain is 1 - (127 - velocity) / 127 * sensitivity. Velocity 0 counts as 1, giving 1/127,
    // and a sensitivity of 3 is held to 1, giving 64/127.
    const Case cases[] { { 127, 1.0f, 1.0 }, { 0, 1.0f, 1.0 / 127.0 }, { 64, 0.0f, 1.0 }, { 64, 0.5f, 1.0 - (63.0 / 127.0) * 0.5 }, { 64, 3.0f, 64.0 / 127.0 } };
    for (const auto& c : cases)
    {
        VoiceTestProcessor p;
        p.synth.engine.velocitySensitivity = c.sensitivity;
        p.play (60, c.velocity);
        EXPECT_NEAR (p.voice (0).velocityGain, c.gain, 1e-12) << c.velocity << " " << c.sensitivity;
        // The smoothed gain starts at its target, so a note does not ramp in from another
        // velocity.
        EXPECT_NEAR (p.voice (0).smoothedVelocityGain, c.gain, 1e-12);
    }
}

TEST (VoiceRelease, NoteOffReleasesTheNewestMatchingVoiceOnly)
{
    VoiceTestProcessor p;
    p.play (60);          // slot 0
    p.play (60, 100, 2);  // slot 1, other channel
    p.level (0) = 0.5f;
    p.play (60);          // slot 2, slot 0 fades

    p.release (60);
    // Slot 0 has the same key and channel but is older and already fading, so the note-off passes
    // it by.
    EXPECT_FALSE (p.voice (0).released);
    EXPECT_FALSE (p.voice (1).released);
    EXPECT_TRUE (p.voice (2).released);

    p.release (61);       // not held: nothing
    p.release (60, 3);
    EXPECT_FALSE (p.voice (1).released);
}

TEST (VoiceStop, SoftStopFadesPlayableSlotsAndLeavesTailsHardResetClearsAll)
{
    VoiceTestProcessor p;
    for (int key = 40; key < 57; ++key)
        p.play (key);  // the 17th pushes one note into tail 16
    ASSERT_TRUE (p.voice (16).active);

    p.synth.stopAllNotes();
    for (int slot = 0; slot < numPlayableVoices; ++slot)
        EXPECT_EQ (p.fadeOut (slot), stopFade) << slot;
    EXPECT_LT (p.fadeOut (16), 0);

    p.render (stopFade + 1);
    // Only tail 16 is left, still in its release.
    EXPECT_EQ (p.activeCount(), 1);

    p.synth.resetVoices();
    EXPECT_EQ (p.activeCount(), 0);
}

TEST (VoiceSwell, PhraseStartRestartsTheSwellAndZeroesItOnlyFromSilence)
{
    VoiceTestProcessor p;
    EXPECT_FLOAT_EQ (p.synth.modulationClock.swellLevel.load(), 1.0f) << "after prepare";
    EXPECT_FLOAT_EQ (p.synth.modulationClock.swellPhase, 1.0f);

    p.play (60);
    EXPECT_FLOAT_EQ (p.synth.modulationClock.swellPhase, 0.0f);
    EXPECT_FLOAT_EQ (p.synth.modulationClock.swellLevel.load(), 0.0f);

    p.render (44100);
    p.release (60);
    const auto phase = p.synth.modulationClock.swellPhase;
    const auto level = p.synth.modulationClock.swellLevel.load();
    // A level near zero would make the later check that it carries on meaningless.
    ASSERT_GT (level, 0.1f);

    p.play (62);  // the released note still sounds: the level carries on from where it is
    EXPECT_FLOAT_EQ (p.synth.modulationClock.swellPhase, 0.0f);
    EXPECT_FLOAT_EQ (p.synth.modulationClock.swellLevel.load(), level);
    EXPECT_GT (phase, 0.0f);

    p.render (32);
    // Taken after 32 samples, when the phase has moved off zero, so a wrong restart by key 64
    // would show.
    const auto running = p.synth.modulationClock.swellPhase;
    p.play (64);  // not a phrase start in "Poly" while 62 is held
    EXPECT_FLOAT_EQ (p.synth.modulationClock.swellPhase, running);
}

} // namespace
} // namespace zarvo
