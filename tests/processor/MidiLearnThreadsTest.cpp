// Learned controllers played on the audio thread while another thread adds and removes
// listeners of the parameters they move, as an editor's controls and a host come and go: the
// audio thread waits for no lock and allocates nothing, and the parameters, the values the
// engine reads and what the host heard end at the controllers' last values. Run by the
// ThreadSanitizer stage too, where the lock probe stands down and the listeners' own record
// of the thread that called them remains.

#include "processor/MidiLearn.h"
#include "processor/SubtractiveProcessor.h"
#include "processor/SynthEngineAccess.h"

#include "support/AllocationGuard.h"
#include "support/LockProbe.h"
#include "support/MidiBuilder.h"
#include "support/ScopedSettingsFolder.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace zarvo
{
namespace
{
namespace midiLearnThreadsTest
{

using Clock = std::chrono::steady_clock;

constexpr auto stressTime = std::chrono::seconds (2);
constexpr auto hangLimit = std::chrono::seconds (120);
constexpr int blockSize = 64;
constexpr int knobController = 21;
constexpr int switchController = 22;

std::atomic<std::thread::id> audioThread {};

bool onAudioThread() { return std::this_thread::get_id() == audioThread.load(); }

// The watched parameters: a knob, the sequencer's switch the learned controller toggles, and
// the arpeggiator's, which the sequencer switches off.
struct Watched
{
    explicit Watched (SubtractiveProcessor& processor)
        : parameters { processor.findParameter ("filterCutoff"), processor.findParameter ("seqOn"),
                       processor.findParameter ("arpOn") },
          cells { processor.findRawParameterValue ("filterCutoff"), processor.findRawParameterValue ("seqOn"),
                  processor.findRawParameterValue ("arpOn") }
    {
    }

    juce::RangedAudioParameter& knob() const { return *parameters[0]; }
    juce::RangedAudioParameter& sequencer() const { return *parameters[1]; }
    juce::RangedAudioParameter& arpeggiator() const { return *parameters[2]; }

    std::array<juce::RangedAudioParameter*, 3> parameters;
    std::array<std::atomic<float>*, 3> cells;
};

// Stands in for the host: the last value it heard of each watched parameter.
struct HostEars : juce::AudioProcessorListener
{
    explicit HostEars (const Watched& watchedParameters) : watched (watchedParameters) {}

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        heardOnAudioThread = heardOnAudioThread || onAudioThread();
        for (std::size_t i = 0; i < watched.parameters.size(); ++i)
            if (watched.parameters[i]->getParameterIndex() == index)
                heard[i].store (value);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    const Watched& watched;
    std::array<std::atomic<float>, 3> heard { -1.0f, -1.0f, -1.0f };
    std::atomic<bool> heardOnAudioThread { false };
};

// A control's listener, added and removed again and again on a thread of its own.
struct ComingAndGoing : juce::AudioProcessorParameter::Listener
{
    void parameterValueChanged (int, float) override { calledOnAudioThread = calledOnAudioThread || onAudioThread(); }
    void parameterGestureChanged (int, bool) override {}

    std::atomic<bool> calledOnAudioThread { false };
};

bool isOn (const juce::RangedAudioParameter& parameter) { return parameter.getValue() >= 0.5f; }

TEST (MidiLearnThreads, LearnedControllersTakeNoLockWhileListenersComeAndGo)
{
    const test::ScopedSettingsFolder settings;
    SubtractiveProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, blockSize);
    processor.prepareToPlay (48000.0, blockSize);
    const Watched watched (processor);

    juce::AudioBuffer<float> buffer (2, blockSize);
    for (const auto& [id, controller] : { std::pair { "filterCutoff", knobController }, { "seqOn", switchController } })
    {
        ASSERT_NE (armMidiLearn (processor, id, {}), nullptr);
        juce::MidiBuffer learnIt = test::MidiBuilder().controller (1, controller, 0, 0);
        processor.processBlock (buffer, learnIt);
        ASSERT_EQ (processor.findMidiLearnMapping (id)->cc.load(), controller) << id;
    }
    watched.arpeggiator().setValueNotifyingHost (1.0f);
    ASSERT_FALSE (isOn (watched.sequencer()));

    HostEars host (watched);
    processor.addListener (&host);

    const test::Watchdog watchdog ("learned controllers while listeners come and go", hangLimit);
    std::atomic<bool> stopping { false };
    std::atomic<bool> audioDone { false };

    // Parameter listeners only: JUCE 7 reads a processor's own listener list without its
    // lock, so those may come and go only on the thread that tells them (the message thread).
    ComingAndGoing control;
    std::thread listeners ([&]
    {
        while (! stopping.load())
        {
            for (auto* parameter : watched.parameters)
                parameter->addListener (&control);
            std::this_thread::yield();
            for (auto* parameter : watched.parameters)
                parameter->removeListener (&control);
        }
    });

    int lastKnobValue = 0;
    int blocks = 0;
    std::size_t locks = 0, allocations = 0;
    std::thread audio ([&]
    {
        audioThread.store (std::this_thread::get_id());
        juce::MidiBuffer midi;
        midi.ensureSize (4096);
        juce::AudioBuffer<float> block (2, blockSize);

        for (const auto end = Clock::now() + stressTime; Clock::now() < end; ++blocks)
        {
            // The knob sweeps; the switch is pressed and let go, so it toggles once a block.
            lastKnobValue = (blocks * 37 + 5) % 128;
            midi.clear();
            midi.addEvent (juce::MidiMessage::controllerEvent (1, knobController, lastKnobValue), 0);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, switchController, 127), 4);
            midi.addEvent (juce::MidiMessage::controllerEvent (1, switchController, 0), 8);

            const test::LockProbe probe;
            test::AllocationGuard guard;
            guard.expectAllocations();
            processor.processBlock (block, midi);
            locks += probe.count();
            allocations += guard.count();
        }
        audioThread.store ({});
        audioDone.store (true);
    });

    // The processor's timer tells of the audio thread's writes; the loop stands in for it, the
    // pause for its period.
    while (! audioDone.load())
    {
        SynthEngineAccess::tellAudioThreadWrites (processor);
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    audio.join();
    stopping.store (true);
    listeners.join();
    SynthEngineAccess::tellAudioThreadWrites (processor);
    processor.removeListener (&host);

    ASSERT_GT (blocks, 2);
    EXPECT_EQ (allocations, 0u);
    if (test::LockProbe::isAvailable())
    {
        EXPECT_EQ (locks, 0u) << "blocking locks taken on the audio thread";
    }
    EXPECT_FALSE (control.calledOnAudioThread.load());
    EXPECT_FALSE (host.heardOnAudioThread.load());

    // The knob at the last value, the sequencer toggled once a block, the arpeggiator off;
    // the engine's cells, the host and the value tree agree with the parameters.
    EXPECT_NEAR (watched.knob().getValue(), static_cast<float> (lastKnobValue) / 127.0f, 1.0e-6f);
    EXPECT_EQ (isOn (watched.sequencer()), blocks % 2 == 1);
    EXPECT_FALSE (isOn (watched.arpeggiator()));
    for (std::size_t i = 0; i < watched.parameters.size(); ++i)
    {
        auto& parameter = *watched.parameters[i];
        SCOPED_TRACE (parameter.getName (64));
        EXPECT_EQ (watched.cells[i]->load(), parameter.convertFrom0to1 (parameter.getValue()));
        EXPECT_EQ (host.heard[i].load(), parameter.getValue());
        const auto copy = processor.getParameterTree().state.getChildWithProperty ("id", parameter.paramID);
        EXPECT_EQ (static_cast<float> (copy.getProperty ("value")), watched.cells[i]->load());
    }
}

} // namespace midiLearnThreadsTest
} // namespace
} // namespace zarvo
