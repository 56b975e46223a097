#include "processor/MidiLearn.h"
#include "processor/SubtractiveProcessor.h"

#include "support/MessageLoop.h"
#include "support/MidiBuilder.h"
#include "support/RenderHelper.h"
#include "support/ScopedSettingsFolder.h"
#include "support/SynthEngineAccess.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace zarvo
{
namespace
{
using test::MidiBuilder;
using test::ScopedSettingsFolder;

constexpr int blockSize = 64;

// A real processor fed block by block, its settings in a folder of its own.
class MidiLearn : public ::testing::Test
{
protected:
    // Builds the processor now, so that it reads the settings files written so far.
    void makeProcessor()
    {
        processor = std::make_unique<SubtractiveProcessor>();
        processor->setRateAndBufferSizeDetails (48000.0, blockSize);
        processor->prepareToPlay (48000.0, blockSize);
    }

    void SetUp() override { makeProcessor(); }

    // One block holding the messages, under the allocation guard.
    void play (const juce::MidiBuffer& midi)
    {
        test::RenderOptions options;
        options.prepare = false;
        options.blockSize = blockSize;
        test::render (*processor, blockSize, midi, options);
    }

    void sendController (int number, int value, int channel = 1)
    {
        play (MidiBuilder().controller (channel, number, value, 8));
    }

    void learn (const juce::String& id, const juce::String& modeId, int number, int value = 0)
    {
        ASSERT_NE (armMidiLearn (*processor, id, modeId), nullptr);
        sendController (number, value);
    }

    juce::RangedAudioParameter& parameter (const juce::String& id) { return *processor->findParameter (id); }
    float value (const juce::String& id) { return parameter (id).getValue(); }
    std::atomic<float>& routeLevel (const juce::String& modeId) { return test::routesOf (*processor).find (modeId)->fixedLevel; }
    juce::String learnFile() const { return ScopedSettingsFolder::readRaw (getMidiLearnSettingsFile()); }

    ScopedSettingsFolder folder;
    std::unique_ptr<SubtractiveProcessor> processor;
};

// Learning takes a controller from any channel, then the timer tick writes it down.
TEST_F (MidiLearn, ArmCaptureAndSave)
{
    auto& channel = parameter ("midiChannel");
    channel.setValueNotifyingHost (channel.convertTo0to1 (2));  // MIDI channel 1 only

    auto* row = armMidiLearn (*processor, "filterCutoff", "filterCutoffMode");
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (processor->midiLearnSlot.load(), static_cast<int> (row - processor->midiLearnMappings.data()));
    EXPECT_EQ (processor->findMidiLearnMapping ("filterCutoff"), row);

    sendController (21, 0, 5);

    EXPECT_EQ (row->cc.load(), 21);
    EXPECT_EQ (processor->midiLearnSlot.load(), -1);
    EXPECT_EQ (value ("filterCutoff"), 0.0f);  // the capturing message already acts

    EXPECT_TRUE (processor->saveMidiLearnIfChanged());
    EXPECT_EQ (learnFile(), "21|filterCutoff|1|filterCutoffMode\r\n");
    EXPECT_FALSE (processor->saveMidiLearnIfChanged());

    // Learning the same controller again still counts as a change worth writing.
    getMidiLearnSettingsFile().deleteFile();
    learn ("filterCutoff", {}, 21);
    EXPECT_TRUE (processor->saveMidiLearnIfChanged());
    EXPECT_EQ (learnFile(), "21|filterCutoff|1|filterCutoffMode\r\n");
}

// With no editor at all (many hosts destroy it with its window), the processor's own timer
// writes a captured controller down, and a new processor binds it again; one captured just
// before the processor goes is written as it goes.
TEST_F (MidiLearn, ABindingLearnedWithNoEditorIsWrittenAndRestored)
{
    learn ("filterCutoff", "filterCutoffMode", 21);
    EXPECT_TRUE (test::runMessageLoopUntil ([this] { return learnFile() == "21|filterCutoff|1|filterCutoffMode\r\n"; }));

    learn ("filterResonance", {}, 22);
    processor.reset();
    makeProcessor();
    EXPECT_EQ (learnFile(), "21|filterCutoff|1|filterCutoffMode\r\n22|filterResonance|1|\r\n");

    for (const auto& [id, controller] : { std::pair { "filterCutoff", 21 }, { "filterResonance", 22 } })
    {
        SCOPED_TRACE (id);
        const auto* row = processor->findMidiLearnMapping (id);
        ASSERT_NE (row, nullptr);
        EXPECT_EQ (row->cc.load(), controller);
        sendController (controller, 127);
        EXPECT_EQ (value (id), 1.0f);
    }
}

// A learned controller's value reaches the value tree's copy with the tell, for a parameter of
// either tree and after a restore gave a tree a new state. A listener of the tree hears it, and
// the copy never sets the parameter back: a write the audio thread makes while the tree tells
// of the copy stands.
TEST_F (MidiLearn, TheValueTreeHoldsALearnedValueAfterTheTell)
{
    const auto copied = [this] (const juce::String& id)
    {
        for (auto* tree : { &processor->getParameterTree(), &processor->getInternalParameterTree() })
            if (const auto child = tree->state.getChildWithProperty ("id", id); child.isValid())
                return static_cast<float> (child.getProperty ("value"));
        ADD_FAILURE() << "no copy of " << id;
        return -1.0f;
    };
    const auto plain = [this] (const juce::String& id) { return processor->findRawParameterValue (id)->load(); };

    juce::String internalKnob;
    for (auto* candidate : processor->getInternalParameterProcessor().getParameters())
        if (auto* ranged = dynamic_cast<juce::AudioParameterFloat*> (candidate); ranged != nullptr && internalKnob.isEmpty())
            internalKnob = ranged->paramID;
    ASSERT_TRUE (internalKnob.isNotEmpty());

    struct Case
    {
        const char* name;
        juce::String id;
        bool restoredFirst;
    };
    const Case cases[] = { { "host-visible", "filterCutoff", false }, { "internal", internalKnob, false },
                           { "after a restore", "filterCutoff", true } };

    int controller = 20;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.restoredFirst)
        {
            juce::MemoryBlock state;
            processor->getStateInformation (state);
            processor->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
            SynthEngineAccess::tellAudioThreadWrites (*processor);
        }

        learn (c.id, {}, ++controller, 0);
        SynthEngineAccess::tellAudioThreadWrites (*processor);
        for (const auto controllerValue : { 127, 40 })
        {
            sendController (controller, controllerValue);
            const auto before = copied (c.id);
            SynthEngineAccess::tellAudioThreadWrites (*processor);
            EXPECT_NE (copied (c.id), before);
            EXPECT_EQ (copied (c.id), plain (c.id)) << controllerValue;
        }
    }

    // A controller moving again while the tree tells its listeners of the copy: the listener on
    // the parameter's own child hears first, as it is nearest.
    struct WriteMeanwhile : juce::ValueTree::Listener
    {
        WriteMeanwhile (SubtractiveProcessor& p, int c) : processor (p), controller (c) {}

        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override
        {
            if (++heard == 1)
                SynthEngineAccess::applyMidiLearnController (processor, controller, 0);
        }

        SubtractiveProcessor& processor;
        int controller;
        int heard = 0;
    } meanwhile { *processor, controller };
    auto child = processor->getParameterTree().state.getChildWithProperty ("id", "filterCutoff");
    child.addListener (&meanwhile);
    sendController (controller, 127);
    SynthEngineAccess::tellAudioThreadWrites (*processor);
    EXPECT_EQ (meanwhile.heard, 1);
    EXPECT_EQ (value ("filterCutoff"), 0.0f) << "the newer write stands";
    SynthEngineAccess::tellAudioThreadWrites (*processor);
    EXPECT_EQ (copied ("filterCutoff"), plain ("filterCutoff"));
    EXPECT_EQ (meanwhile.heard, 2);
    child.removeListener (&meanwhile);
}

TEST_F (MidiLearn, ControllerValueSetsTheKnob)
{
    learn ("filterCutoff", "filterCutoffMode", 21);

    struct Case
    {
        int controllerValue;
        float plainValue;
    };
    const Case cases[] = { { 127, 100.0f }, { 0, 0.0f }, { 64, 100.0f * 64.0f / 127.0f }, { 127, 100.0f } };

    for (const auto& c : cases)
    {
        sendController (21, c.controllerValue);
        EXPECT_NEAR (parameter ("filterCutoff").convertFrom0to1 (value ("filterCutoff")), c.plainValue, 1.0e-4f) << c.controllerValue;

        // The renderer takes the flag within the block, so the step is watched on its own.
        processor->midiLearnChanged.store (false);
        SynthEngineAccess::applyMidiLearnController (*processor, 21, c.controllerValue);
        EXPECT_TRUE (processor->midiLearnChanged.load());
    }

    // Another controller, or a disabled row, leaves it alone.
    sendController (22, 0);
    setMidiLearnEnabled (*processor, "filterCutoff", false);
    sendController (21, 0);
    EXPECT_EQ (value ("filterCutoff"), 1.0f);
}

// A switch flips on each rise to 64 or more, never while the controller stays up.
TEST_F (MidiLearn, SwitchTogglesOncePerPress)
{
    learn ("echoOn", {}, 21, 0);
    ASSERT_EQ (value ("echoOn"), 0.0f);

    struct Step
    {
        int controllerValue;
        float switchValue;
    };
    const Step steps[] = { { 100, 1 }, { 127, 1 }, { 64, 1 }, { 63, 1 }, { 90, 0 }, { 10, 0 }, { 64, 1 } };

    for (const auto& step : steps)
    {
        sendController (21, step.controllerValue);
        EXPECT_EQ (value ("echoOn"), step.switchValue) << step.controllerValue;
    }

    processor->midiLearnChanged.store (false);
    SynthEngineAccess::applyMidiLearnController (*processor, 21, 0);
    SynthEngineAccess::applyMidiLearnController (*processor, 21, 127);
    EXPECT_EQ (value ("echoOn"), 0.0f);
    EXPECT_FALSE (processor->midiLearnChanged.load());
}

// Switched on from a controller on the audio thread, the arpeggiator still turns the
// sequencer off: the switch's hook runs there.
TEST_F (MidiLearn, LearnedSwitchKeepsArpeggiatorAndSequencerApart)
{
    parameter ("seqOn").setValueNotifyingHost (1.0f);
    learn ("arpOn", {}, 30, 0);
    sendController (30, 127);
    EXPECT_EQ (value ("arpOn"), 1.0f);
    EXPECT_EQ (value ("seqOn"), 0.0f);
}

// The pedal holds the knob's route fully on instead of moving the knob.
TEST_F (MidiLearn, PedalDrivesTheRouteLevel)
{
    const auto knobBefore = value ("filterCutoff");
    auto& level = routeLevel ("filterCutoffMode");

    learn ("filterCutoff", "filterCutoffMode", 64, 0);
    EXPECT_EQ (level.load(), 0.0f);

    struct Step
    {
        int pedal;
        float level;
    };
    const Step steps[] = { { 127, 1 }, { 0, 0 }, { 64, 1 }, { 63, 0 }, { 100, 1 } };
    for (const auto& step : steps)
    {
        sendController (64, step.pedal);
        EXPECT_EQ (level.load(), step.level) << step.pedal;
    }
    processor->midiLearnChanged.store (false);
    SynthEngineAccess::applyMidiLearnController (*processor, 64, 0);
    EXPECT_EQ (level.load(), 0.0f);
    EXPECT_TRUE (processor->midiLearnChanged.load());
    sendController (64, 127);
    EXPECT_EQ (value ("filterCutoff"), knobBefore);

    // Disabled: no fixed level, while the pedal position is still followed.
    setMidiLearnEnabled (*processor, "filterCutoff", false);
    EXPECT_EQ (level.load(), -1.0f);
    sendController (64, 0);
    sendController (64, 127);
    EXPECT_EQ (level.load(), -1.0f);
    setMidiLearnEnabled (*processor, "filterCutoff", true);
    EXPECT_EQ (level.load(), 1.0f);
    EXPECT_EQ (learnFile(), "64|filterCutoff|1|filterCutoffMode\r\n");

    // A knob without a route takes the pedal as a plain controller.
    learn ("tuneLock", "noSuchMode", 64, 127);
    EXPECT_EQ (processor->findMidiLearnMapping ("tuneLock")->routeLevel.load(), nullptr);
    EXPECT_EQ (value ("tuneLock"), 1.0f);

    // Re-arming stops the old binding driving its route.
    armMidiLearn (*processor, "filterCutoff", {});
    EXPECT_EQ (level.load(), -1.0f);
}

TEST_F (MidiLearn, RestoredTable)
{
    juce::String text = "64|filterCutoff|1|filterCutoffMode\r\n"
                        "21|echoOn|0|\r\n"
                        "22|noSuchParameter|1|\r\n";
    for (int i = 3; i < numMidiLearnMappings + 6; ++i)
        text << (i % 120) << "|extra" << i << "|1|\r\n";
    ScopedSettingsFolder::writeRaw (getMidiLearnSettingsFile(), text);
    makeProcessor();

    // Set before any block: the pedal counts as up.
    EXPECT_EQ (routeLevel ("filterCutoffMode").load(), 0.0f);

    auto* echo = processor->findMidiLearnMapping ("echoOn");
    ASSERT_NE (echo, nullptr);
    EXPECT_EQ (echo->cc.load(), 21);
    EXPECT_FALSE (echo->enabled.load());

    auto* unknown = processor->findMidiLearnMapping ("noSuchParameter");
    ASSERT_NE (unknown, nullptr);
    EXPECT_EQ (unknown->parameter.load(), nullptr);
    sendController (22, 127);  // acts on nothing, harms nothing

    EXPECT_NE (processor->findMidiLearnMapping ("extra" + juce::String (numMidiLearnMappings - 1)), nullptr);
    EXPECT_EQ (processor->findMidiLearnMapping ("extra" + juce::String (numMidiLearnMappings)), nullptr);

    // Full: a new control cannot be armed, and the table stays idle.
    EXPECT_EQ (armMidiLearn (*processor, "filterResonance", {}), nullptr);
    EXPECT_EQ (processor->midiLearnSlot.load(), -1);
    EXPECT_EQ (processor->findMidiLearnMapping ("filterResonance"), nullptr);

    // Restoring counts every row as saved.
    EXPECT_FALSE (processor->saveMidiLearnIfChanged());
}

TEST_F (MidiLearn, RowsOnOneControllerAllAct)
{
    learn ("filterCutoff", {}, 21);
    learn ("filterResonance", {}, 21);
    sendController (21, 127);
    EXPECT_EQ (value ("filterCutoff"), 1.0f);
    EXPECT_EQ (value ("filterResonance"), 1.0f);
}

TEST_F (MidiLearn, CancelFreesOnlyAnArmedRow)
{
    learn ("filterCutoff", {}, 21);
    EXPECT_FALSE (cancelMidiLearn (*processor, "filterCutoff"));  // already captured
    EXPECT_FALSE (cancelMidiLearn (*processor, "filterResonance"));  // never armed
    EXPECT_EQ (processor->findMidiLearnMapping ("filterCutoff")->cc.load(), 21);

    ASSERT_NE (armMidiLearn (*processor, "filterResonance", {}), nullptr);
    EXPECT_TRUE (cancelMidiLearn (*processor, "filterResonance"));
    EXPECT_EQ (processor->midiLearnSlot.load(), -1);
    EXPECT_EQ (processor->findMidiLearnMapping ("filterResonance"), nullptr);
    EXPECT_EQ (learnFile(), "21|filterCutoff|1|\r\n");

    // Nothing is armed any more: the next controller binds nothing.
    const auto before = value ("filterResonance");
    sendController (40, 127);
    EXPECT_EQ (value ("filterResonance"), before);
}

// The audio thread's capture and the editor's cancel race for the armed slot: exactly one
// wins, and a row that a cancel freed never receives the controller afterwards.
TEST_F (MidiLearn, CaptureAndCancelNeverBothWin)
{
    std::atomic<bool> stop { false };
    std::atomic<int> audioSteps { 0 };
    std::thread audio ([&]
                       {
                           while (! stop.load())
                           {
                               SynthEngineAccess::applyMidiLearnController (*processor, 21, 0);
                               audioSteps.fetch_add (1);
                           }
                       });

    auto cancels = 0;
    for (int round = 0; round < 1000; ++round)
    {
        auto* row = armMidiLearn (*processor, "filterCutoff", {});
        ASSERT_NE (row, nullptr);
        const auto cancelled = cancelMidiLearn (*processor, "filterCutoff");

        // Let the audio thread finish whatever step it was in.
        for (const auto seen = audioSteps.load(); audioSteps.load() < seen + 2;) {}

        EXPECT_EQ (processor->midiLearnSlot.load(), -1);
        EXPECT_NE (cancelled, row->cc.load() == 21) << "round " << round;
        cancels += cancelled ? 1 : 0;
    }

    stop.store (true);
    audio.join();
    EXPECT_GT (cancels, 0);
}

// The timer retries a write that failed.
TEST_F (MidiLearn, FailedSaveIsRetried)
{
    folder.getSettingsFolder().deleteRecursively();
    ScopedSettingsFolder::writeRaw (folder.getSettingsFolder(), "in the way");

    learn ("filterCutoff", {}, 21);
    EXPECT_FALSE (processor->saveMidiLearnIfChanged());
    EXPECT_FALSE (processor->saveMidiLearnIfChanged());

    folder.getSettingsFolder().deleteFile();
    EXPECT_TRUE (processor->saveMidiLearnIfChanged());
    EXPECT_EQ (learnFile(), "21|filterCutoff|1|\r\n");
}

// All rows bound, every kind among them, and a block full of controllers: no allocation.
TEST_F (MidiLearn, BusyBlockDoesNotAllocate)
{
    const char* ids[] = { "filterCutoff", "filterResonance", "echoOn", "arpOn", "seqOn", "volumeDb", "attackMs", "tuneLock" };
    juce::String text;
    for (int i = 0; i < numMidiLearnMappings; ++i)
        text << (i % 3 == 0 ? 64 : 20 + i % 5) << "|" << ids[i % 8] << "|" << (i % 7 == 0 ? 0 : 1) << "|\r\n";
    ScopedSettingsFolder::writeRaw (getMidiLearnSettingsFile(), text);
    makeProcessor();
    armMidiLearn (*processor, "filterCutoff", {});

    MidiBuilder midi;
    for (int i = 0; i < 400; ++i)
        midi.controller (1 + i % 16, i % 2 == 0 ? 64 : 20 + i % 5, (i * 37) % 128, i % blockSize);
    play (midi);
    play (midi);
}

// What hosts send as they stop, mute or close an instrument, in one block: the sustain pedal
// released ahead of all-notes-off on every channel, with all-sound-off, a reset of all
// controllers or the modulation wheel among them, at the block's start or its end. None of it
// answers an armed learn, which still waits for the user: the next controller the user moves, in
// a block of its own, binds.
TEST_F (MidiLearn, AHostsResetAnswersNoLearn)
{
    const auto burst = [] (std::initializer_list<std::pair<int, int>> controllers, int sample)
    {
        MidiBuilder midi;
        for (int channel = 1; channel <= 16; ++channel)
            for (const auto& [number, value] : controllers)
                midi.controller (channel, number, value, sample);
        return midi;
    };

    const struct
    {
        const char* what;
        juce::MidiBuffer midi;
    } cases[] = {
        { "stop: pedal up, then all notes off", burst ({ { 64, 0 }, { 123, 0 } }, 0) },
        { "mute: pedal up, all notes off, all sound off", burst ({ { 64, 0 }, { 123, 0 }, { 120, 0 } }, 17) },
        { "close: pedal and wheel reset, all controllers reset, all notes off",
          burst ({ { 64, 0 }, { 1, 0 }, { 121, 0 }, { 123, 0 } }, blockSize - 1) },
        { "all sound off first, the pedal later", MidiBuilder().controller (1, 120, 0, 0).controller (1, 64, 0, 40) },
        { "a channel-mode message alone", MidiBuilder().controller (3, 121, 0, 5) },
        { "the pedal on one channel with all notes off", MidiBuilder().controller (1, 64, 0, 0).controller (1, 123, 0, 0) },
    };

    learn ("filterCutoff", "filterCutoffMode", 30);
    ASSERT_TRUE (processor->saveMidiLearnIfChanged());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto* row = armMidiLearn (*processor, "filterCutoff", "filterCutoffMode");
        ASSERT_NE (row, nullptr);
        const auto armed = processor->midiLearnSlot.load();

        play (c.midi);
        play (c.midi);
        EXPECT_EQ (row->cc.load(), -1) << "nothing bound";
        EXPECT_EQ (processor->midiLearnSlot.load(), armed) << "still waiting";

        // The user's move.
        sendController (21, 5);
        EXPECT_EQ (row->cc.load(), 21);
        EXPECT_EQ (processor->midiLearnSlot.load(), -1);
        ASSERT_TRUE (processor->saveMidiLearnIfChanged());
        EXPECT_EQ (learnFile(), "21|filterCutoff|1|filterCutoffMode\r\n");
    }

    // The channel-mode controllers never bind, in whatever block they come.
    for (int number = 120; number < 128; ++number)
    {
        ASSERT_NE (armMidiLearn (*processor, "filterResonance", {}), nullptr);
        SynthEngineAccess::applyMidiLearnController (*processor, number, 0);
        EXPECT_EQ (processor->findMidiLearnMapping ("filterResonance")->cc.load(), -1) << number;
        EXPECT_TRUE (cancelMidiLearn (*processor, "filterResonance"));
    }
}

// A learn still armed when the host releases the instrument (it stops or closes it, or the
// session ends with the editor hidden) or destroys it ends unanswered: what comes afterwards
// binds nothing, and the control is left without a controller in the table and the file, as a
// learn that never got one leaves it.
TEST_F (MidiLearn, ALearnEndsUnansweredWhenTheInstrumentIsReleasedOrDestroyed)
{
    learn ("filterCutoff", "filterCutoffMode", 30);
    learn ("filterResonance", {}, 31);
    ASSERT_TRUE (processor->saveMidiLearnIfChanged());

    // Released, then prepared and played again.
    auto* row = armMidiLearn (*processor, "filterCutoff", "filterCutoffMode");
    ASSERT_NE (row, nullptr);
    processor->releaseResources();
    EXPECT_EQ (processor->midiLearnSlot.load(), -1);
    processor->prepareToPlay (48000.0, blockSize);
    sendController (64, 0);
    sendController (21, 5);
    EXPECT_EQ (row->cc.load(), -1);
    EXPECT_EQ (processor->findMidiLearnMapping ("filterResonance")->cc.load(), 31);
    ASSERT_TRUE (processor->saveMidiLearnIfChanged());
    EXPECT_EQ (learnFile(), "31|filterResonance|1|\r\n");

    // Destroyed while armed: the binding the arm cleared is gone from the file too.
    ASSERT_NE (armMidiLearn (*processor, "filterResonance", {}), nullptr);
    processor.reset();
    EXPECT_EQ (learnFile(), "");
    makeProcessor();
    EXPECT_EQ (processor->findMidiLearnMapping ("filterResonance"), nullptr);
    EXPECT_EQ (processor->findMidiLearnMapping ("filterCutoff"), nullptr);
}

TEST (MidiLearnRouteLookUp, FindsTheRouteOfAControl)
{
    test::ScopedSettingsFolder folder;
    SubtractiveProcessor processor;

    struct Case
    {
        const char* parameterId;
        const char* modeId;
        const char* route;  // nullptr: none
    };
    const Case cases[] = {
        { "filterCutoff", "", "filterCutoffMode" },
        { "filterCutoff", "echoMixMode", "echoMixMode" },
        { "filterCutoff", "noSuchMode", "filterCutoffMode" },
        { "volumeDb", "", "volumeMode" },
        { "echoTimeMs", "", "echoTimeMode" },
        { "glideMs", "", "glideMode" },
        { "attackMs", "", "attackMode" },
        { "releaseSec", "", "releaseMode" },
        { "sustainLevel", "", "sustainMode" },
        { "echoOn", "", nullptr },
        { "noSuchParameter", "", nullptr },
    };

    for (const auto& c : cases)
    {
        auto* expected = c.route != nullptr ? &test::routesOf (processor).find (c.route)->fixedLevel : nullptr;
        EXPECT_EQ (processor.findMidiLearnTargetValue (c.parameterId, c.modeId), expected) << c.parameterId << " " << c.modeId;
    }
}

} // namespace
} // namespace zarvo
