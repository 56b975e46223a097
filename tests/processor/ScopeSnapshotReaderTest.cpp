/*
 * Checks that the reader copies voice and performance values into a snapshot without mixing them
 * up. Known distinct numbers are written into a ScopeTap or a processor, the snapshot is read, and
 * each number is expected in its own field. The comparisons are exact because values are only
 * copied, not computed. One case has no tap and expects resting voices.
 */
#include "processor/ScopeSnapshotReader.h"
#include "processor/SubtractiveProcessor.h"
#include "support/SynthEngineAccess.h"

#include <gtest/gtest.h>

#include <memory>

namespace zarvo
{
namespace
{

// Voice v's field f holds 100 v + f + 1, so a swapped field or voice shows.
float marker (int voice, int field)
{
    // Voice 2, field 3 gives 204. With six fields per voice no two markers coincide, and the added
    // 1 keeps voice 0, field 0 from looking like an unwritten zero.
    return static_cast<float> (100 * voice + field + 1);
}

// The argument order of store must match the field order in expectMarkedVoices: note, bend,
// pressure, slide, velocity gain, level.
void markVoices (ScopeTap& tap)
{
    for (int v = 0; v < ScopeTap::numVoiceSnapshots; ++v)
        tap.voices[static_cast<std::size_t> (v)].store (marker (v, 0), marker (v, 1), marker (v, 2),
                                                         marker (v, 3), marker (v, 4), marker (v, 5));
}

void expectMarkedVoices (const ScopeVoiceCopy& voices)
{
    for (int v = 0; v < ScopeTap::numVoiceSnapshots; ++v)
    {
        SCOPED_TRACE (v);
        const auto& copy = voices[static_cast<std::size_t> (v)];
        EXPECT_EQ (copy.noteNumber, marker (v, 0));
        EXPECT_EQ (copy.pitchBend, marker (v, 1));
        EXPECT_EQ (copy.pressure, marker (v, 2));
        EXPECT_EQ (copy.slide, marker (v, 3));
        EXPECT_EQ (copy.velocityGain, marker (v, 4));
        EXPECT_EQ (copy.level, marker (v, 5));
    }
}

TEST (ScopeSnapshotReader, CopiesEveryFieldOfEveryVoice)
{
    auto tap = std::make_unique<ScopeTap>();
    markVoices (*tap);
    ScopeVoiceCopy copy;
    copyScopeVoiceSnapshots (*tap, copy);
    expectMarkedVoices (copy);
}

// A null tap is a valid input: the six given values pass through in order, and each voice rests at
// zero except slide, whose rest position is the middle, 0.5.
TEST (ScopeSnapshotReader, WithoutATapTheSixValuesComeWithVoicesAtRest)
{
    const auto snapshot = readPerformanceVoiceSnapshot (nullptr, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f });

    EXPECT_EQ (snapshot.wheel, 0.1f);
    EXPECT_EQ (snapshot.expression, 0.2f);
    EXPECT_EQ (snapshot.pressure, 0.3f);
    EXPECT_EQ (snapshot.slide, 0.4f);
    EXPECT_EQ (snapshot.lfo, 0.5f);
    EXPECT_EQ (snapshot.swell, 0.6f);
    for (const auto& voice : snapshot.voices)
    {
        EXPECT_EQ (voice.noteNumber, 0.0f);
        EXPECT_EQ (voice.pitchBend, 0.0f);
        EXPECT_EQ (voice.pressure, 0.0f);
        EXPECT_EQ (voice.slide, 0.5f);
        EXPECT_EQ (voice.velocityGain, 0.0f);
        EXPECT_EQ (voice.level, 0.0f);
    }
}

TEST (ScopeSnapshotReader, AProcessorsSnapshotHoldsItsPublishedValuesAndItsTapsVoices)
{
    auto processor = std::make_unique<SubtractiveProcessor>();
    // Six different values, so two swapped sources would show. The test processes no audio block
    // between writing and reading, which leaves these values in place.
    processor->publishedWheel = 0.11f;
    processor->publishedExpression = 0.22f;
    processor->publishedPressure = 0.33f;
    processor->publishedSlide = 0.44f;
    // The LFO and swell levels come from the engine's modulation clock, not from the processor's
    // published fields like the other four.
    test::engineOf (*processor).modulationClock.lfoLevel = 0.55f;
    test::engineOf (*processor).modulationClock.swellLevel = 0.66f;
    markVoices (*processor->getScopeTap());

    const auto snapshot = readPerformanceVoiceSnapshot (*processor);

    EXPECT_EQ (snapshot.wheel, 0.11f);
    EXPECT_EQ (snapshot.expression, 0.22f);
    EXPECT_EQ (snapshot.pressure, 0.33f);
    EXPECT_EQ (snapshot.slide, 0.44f);
    EXPECT_EQ (snapshot.lfo, 0.55f);
    EXPECT_EQ (snapshot.swell, 0.66f);
    expectMarkedVoices (snapshot.voices);
}

} // namespace
} // namespace zarvo
