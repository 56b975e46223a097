#include "processor/SubtractiveProcessor.h"

#include "support/AllocationGuard.h"
#include "support/MidiBuilder.h"
#include "support/StderrCapture.h"
#include "processor/SoundingNotes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace zarvo
{
namespace
{
namespace commonSynthProcessorBypassTest
{

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void setPlain (SubtractiveProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.findParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

std::unique_ptr<SubtractiveProcessor> preparedProcessor()
{
    auto processor = std::make_unique<SubtractiveProcessor>();
    processor->getScopeTap()->captureEnabled = true;
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    return processor;
}

// One block as the host runs it, rendered or bypassed; returns its largest magnitude.
float runBlock (SubtractiveProcessor& processor, bool bypassed, juce::MidiBuffer midi = {},
                juce::AudioBuffer<float>* keep = nullptr)
{
    juce::AudioBuffer<float> buffer (2, blockSize);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 1.0f, blockSize);
    {
        test::AllocationGuard guard;
        if (bypassed)
            processor.processBlockBypassed (buffer, midi);
        else
            processor.processBlock (buffer, midi);
    }
    EXPECT_TRUE (midi.isEmpty());
    if (keep != nullptr)
        *keep = buffer;
    return buffer.getMagnitude (0, blockSize);
}

juce::MidiBuffer chord (bool on)
{
    test::MidiBuilder builder;
    for (const auto key : { 60, 64, 67 })
        on ? builder.noteOn (1, key, 110, 0) : builder.noteOff (1, key, 0);
    return builder;
}

// A chord held into the bypass, its note-offs arriving while bypassed: the bypassed blocks
// are silent with the latency reported, and after the bypass nothing hangs, nothing clicks
// and nothing comes back louder than the chord was. The delay and the reverb are on, so
// there is a tail to come back.
TEST (Bypass, AChordReleasedWhileBypassedEndsInSilenceWithoutAClickOrABurst)
{
    for (const bool arpeggiated : { false, true })
    {
        SCOPED_TRACE (arpeggiated ? "into the arpeggiator" : "played");
        auto processor = preparedProcessor();
        ASSERT_EQ (processor->getLatencySamples(), 48);
        for (const auto* id : { "echoOn", "echoMixModeOn", "reverbOn", "reverbMixModeOn" })
            setPlain (*processor, id, 1.0f);
        setPlain (*processor, "arpOn", arpeggiated ? 1.0f : 0.0f);

        test::StderrCapture log;

        auto chordPeak = runBlock (*processor, false, chord (true));
        for (int block = 1; block < 47; ++block)  // half a second
            chordPeak = juce::jmax (chordPeak, runBlock (*processor, false));
        ASSERT_GT (chordPeak, 0.01f);

        for (int block = 0; block < 50; ++block)
        {
            EXPECT_EQ (runBlock (*processor, true, block == 20 ? chord (false) : juce::MidiBuffer {}), 0.0f) << block;
            EXPECT_TRUE (processor->isSoundSwitchSafe());  // a preset may switch meanwhile
        }
        EXPECT_TRUE (test::soundingNotes (*processor->getScopeTap()).empty());

        juce::AudioBuffer<float> first;
        auto tailPeak = runBlock (*processor, false, {}, &first);
        // What the effects still held comes back over the sound-switch fade, not at once: the
        // first 2 ms stay well below the rest of the block.
        ASSERT_GT (tailPeak, 0.01f);
        EXPECT_LT (first.getMagnitude (0, 96), 0.3f * tailPeak);

        float lastPeak = 0.0f;
        const auto tailBlocks = static_cast<int> (processor->getTailLengthSeconds() * sampleRate) / blockSize;
        for (int block = 1; block < tailBlocks; ++block)
        {
            lastPeak = runBlock (*processor, false);
            tailPeak = juce::jmax (tailPeak, lastPeak);
        }
        EXPECT_LE (tailPeak, chordPeak);
        EXPECT_LT (lastPeak, 1.0e-4f);
        EXPECT_TRUE (test::soundingNotes (*processor->getScopeTap()).empty());

        EXPECT_FALSE (log.finish().contains ("JUCE Assertion failure"));
    }
}

// Controllers sent while bypassed are in force afterwards; a note begun while bypassed is not
// started late.
TEST (Bypass, ControllersCountWhileBypassedButNewNotesDoNot)
{
    auto processor = preparedProcessor();
    setPlain (*processor, "expressionMode", 0.0f);  // Standard: a bend reaches every voice
    setPlain (*processor, "pitchBendRange", 2.0f);
    runBlock (*processor, false);

    runBlock (*processor, true, test::MidiBuilder().pitchBend (1, 16383, 0).noteOn (1, 72, 100, 10));
    processor->noteQueue.push (juce::MidiMessage::noteOn (1, 74, 0.8f));
    runBlock (*processor, true);

    for (int block = 0; block < 4; ++block)
        runBlock (*processor, false);
    EXPECT_TRUE (test::soundingNotes (*processor->getScopeTap()).empty());

    runBlock (*processor, false, test::MidiBuilder().noteOn (1, 60, 100, 0));
    for (int block = 0; block < 20; ++block)
        runBlock (*processor, false);
    EXPECT_EQ (test::soundingNotes (*processor->getScopeTap()), std::set<int> { 60 });

    const auto& voices = processor->getScopeTap()->voices;
    const auto* voice = std::find_if (voices.begin(), voices.end(), [] (const auto& v) { return v.level.load() > 0.001f; });
    ASSERT_NE (voice, voices.end());
    EXPECT_NEAR (voice->pitchBend.load(), 2.0f * 8191.0f / 8192.0f, 1.0e-3f);
}

} // namespace commonSynthProcessorBypassTest
} // namespace
} // namespace zarvo
