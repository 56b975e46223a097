// The arpeggiator's and the sequencer's switches set from two threads at once, as when a
// click on ARP meets an automation lane or a learned controller turning SEQ on. Each switch
// turns the other off; no order of the two may hang or abort, and they never end both on.
// Run by the ThreadSanitizer stage, which also reports a lock-order inversion outright.

#include "processor/MidiLearn.h"
#include "processor/SubtractiveProcessor.h"
#include "processor/SynthEngineAccess.h"
#include "ui/cells/PolledParameterAttachment.h"

#include "support/AllocationGuard.h"
#include "support/MidiBuilder.h"
#include "support/ScopedSettingsFolder.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zarvo
{
namespace
{
namespace generatorSwitchThreadsTest
{

using Clock = std::chrono::steady_clock;

constexpr auto stressTime = std::chrono::seconds (2);
constexpr auto hangLimit = std::chrono::seconds (120);
constexpr int blockSize = 64;
constexpr int learnedController = 30;

bool isOn (const juce::RangedAudioParameter& parameter) { return parameter.getValue() >= 0.5f; }

// The end state every view agrees on: exactly one switch on or both off, and the values the
// audio thread reads and the saved state holds are the parameters' own.
void expectSettled (SubtractiveProcessor& processor)
{
    auto& arp = *processor.findParameter ("arpOn");
    auto& seq = *processor.findParameter ("seqOn");
    EXPECT_FALSE (isOn (arp) && isOn (seq));

    const auto state = processor.copyCombinedState();
    for (auto* parameter : { &arp, &seq })
    {
        const auto& id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
        const auto plain = parameter->convertFrom0to1 (parameter->getValue());
        EXPECT_EQ (processor.findRawParameterValue (id)->load(), plain) << id;
        EXPECT_EQ (static_cast<float> (state.getChildWithProperty ("id", id).getProperty ("value")), plain) << id;
    }
}

// Rounds in which both threads switch their generator on at the same moment, starting from
// the other one on: the case where each switch has the other to turn off.
TEST (GeneratorSwitchThreads, TwoThreadsSwitchingBothOnAtOnceEndWithAtMostOneOn)
{
    const test::ScopedSettingsFolder settings;
    SubtractiveProcessor processor;
    auto& arp = *processor.findParameter ("arpOn");
    auto& seq = *processor.findParameter ("seqOn");

    const test::Watchdog watchdog ("switching arpOn and seqOn on two threads", hangLimit);
    std::atomic<int> round { 0 };
    std::atomic<int> switched { 0 };
    std::atomic<bool> stopping { false };

    const auto switchOnEachRound = [&] (juce::RangedAudioParameter& parameter)
    {
        for (int next = 1;; ++next)
        {
            while (round.load() < next)
            {
                if (stopping.load())
                    return;
                std::this_thread::yield();
            }
            parameter.setValueNotifyingHost (1.0f);
            switched.fetch_add (1);
        }
    };

    std::thread arpThread (switchOnEachRound, std::ref (arp));
    std::thread seqThread (switchOnEachRound, std::ref (seq));

    int rounds = 0;
    for (const auto end = Clock::now() + stressTime; Clock::now() < end;)
    {
        // Whichever is on from the last round stays; both off, the arpeggiator starts on.
        if (! isOn (seq))
            arp.setValueNotifyingHost (1.0f);
        ++rounds;
        round.store (rounds);
        while (switched.load() < 2 * rounds)
            std::this_thread::yield();

        expectSettled (processor);
        if (::testing::Test::HasFailure())
            break;
    }

    stopping.store (true);
    arpThread.join();
    seqThread.join();
}

// The message thread switches the arpeggiator as its button does and polls the editor's view
// of both switches, while a host's audio thread renders blocks in which a learned controller
// toggles the sequencer. The audio thread allocates nothing, switching the arpeggiator off
// included, and once both stop the editor shows what the parameters hold.
TEST (GeneratorSwitchThreads, ButtonOnTheMessageThreadAndLearnedControllerOnTheAudioThread)
{
    const test::ScopedSettingsFolder settings;
    SubtractiveProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    auto& arp = *processor.findParameter ("arpOn");
    auto& seq = *processor.findParameter ("seqOn");

    ASSERT_NE (armMidiLearn (processor, "seqOn", {}), nullptr);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer learnIt = test::MidiBuilder().controller (1, learnedController, 0, 0);
    processor.processBlock (buffer, learnIt);
    ASSERT_EQ (processor.findMidiLearnMapping ("seqOn")->cc.load(), learnedController);

    bool arpShown = false, seqShown = false;
    PolledParameterAttachment arpButton (arp, [&arpShown] (float value) { arpShown = value >= 0.5f; });
    PolledParameterAttachment seqPanel (seq, [&seqShown] (float value) { seqShown = value >= 0.5f; });

    const test::Watchdog watchdog ("switching arpOn on the message thread and seqOn on the audio thread", hangLimit);
    std::atomic<bool> stopping { false };
    std::atomic<int> blocks { 0 };
    std::atomic<std::size_t> audioAllocations { 0 };

    std::thread audio ([&]
    {
        // Every block presses and releases the learned controller: the sequencer toggles.
        const juce::MidiBuffer press = test::MidiBuilder().controller (1, learnedController, 127, 0).controller (1, learnedController, 0, 8);
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        juce::AudioBuffer<float> block (2, blockSize);

        test::AllocationGuard guard;
        guard.expectAllocations();
        while (! stopping.load())
        {
            midi.clear();
            midi.addEvents (press, 0, -1, 0);
            processor.processBlock (block, midi);
            blocks.fetch_add (1);
        }
        audioAllocations.store (guard.count());
    });

    // The processor's timer tells of the audio thread's writes; the loop stands in for it.
    for (const auto end = Clock::now() + stressTime; Clock::now() < end;)
    {
        arpButton.setValueAsCompleteGesture (isOn (arp) ? 0.0f : 1.0f);
        SynthEngineAccess::tellAudioThreadWrites (processor);
        deliverPendingParameterValues();
    }

    while (blocks.load() < 4)
        std::this_thread::yield();
    stopping.store (true);
    audio.join();

    EXPECT_EQ (audioAllocations.load(), 0u);
    SynthEngineAccess::tellAudioThreadWrites (processor);
    expectSettled (processor);
    deliverPendingParameterValues();
    EXPECT_EQ (arpShown, isOn (arp));
    EXPECT_EQ (seqShown, isOn (seq));
}

} // namespace generatorSwitchThreadsTest
} // namespace
} // namespace zarvo
