// Several instances on one user's MIDI-learn file, in one program or in two: each adds what it
// learned and never undoes what another learned; the file and the table agree after a learning
// that never got its controller; a write that fails is not tried on every tick.

#include "presets/LibraryLock.h"
#include "processor/MidiLearn.h"
#include "processor/SubtractiveProcessor.h"

#include "support/MessageLoop.h"
#include "support/ScopedSettingsFolder.h"
#include "support/SynthEngineAccess.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#if JUCE_LINUX
 #include "support/ForkedChild.h"
#endif

namespace zarvo
{
namespace midi_learn_shared_file_test
{
using test::ScopedSettingsFolder;

// Arms learning for the control and captures the controller, as the audio thread would.
void learn (SubtractiveProcessor& processor, const juce::String& parameterId, int controller)
{
    ASSERT_NE (armMidiLearn (processor, parameterId, {}), nullptr);
    SynthEngineAccess::applyMidiLearnController (processor, controller, 0);
    ASSERT_EQ (processor.findMidiLearnMapping (parameterId)->cc.load(), controller);
}

// The controller the instance shows for the control: -1 for none, or while it waits for one.
int learnedController (SubtractiveProcessor& processor, const juce::String& parameterId)
{
    const auto* row = processor.findMidiLearnMapping (parameterId);
    return row != nullptr ? row->cc.load() : -1;
}

// The file's lines in byte order: which instance wrote first decides their order in the file.
juce::StringArray learnFileLines()
{
    auto lines = juce::StringArray::fromLines (ScopedSettingsFolder::readRaw (getMidiLearnSettingsFile()));
    lines.removeEmptyStrings();
    lines.sort (false);
    return lines;
}

const juce::StringArray bothBindings { "21|filterCutoff|1|", "22|filterResonance|1|" };

// When the two instances write: each as it ends (destroyed in either order), or each on its
// timer while both still run.
enum class Ending
{
    firstEndsFirst,
    secondEndsFirst,
    bothAliveOnTheirTimers
};

struct EndingCase
{
    const char* what;
    Ending ending;
};

const EndingCase endingCases[] = {
    { "the first ends first", Ending::firstEndsFirst },
    { "the second ends first", Ending::secondEndsFirst },
    { "both still running", Ending::bothAliveOnTheirTimers },
};

// A third instance built afterwards binds what both learned.
void expectBothRestoredByAThird()
{
    SubtractiveProcessor third;
    EXPECT_EQ (learnedController (third, "filterCutoff"), 21);
    EXPECT_EQ (learnedController (third, "filterResonance"), 22);
}

// Two instances in one program (two tracks of one host), both built before either learns.
TEST (MidiLearnSharedFile, TwoInstancesEachKeepTheirBindingInTheFile)
{
    for (const auto& c : endingCases)
    {
        SCOPED_TRACE (c.what);
        ScopedSettingsFolder folder;
        auto first = std::make_unique<SubtractiveProcessor>();
        auto second = std::make_unique<SubtractiveProcessor>();

        learn (*first, "filterCutoff", 21);
        learn (*second, "filterResonance", 22);

        switch (c.ending)
        {
            case Ending::firstEndsFirst:
                first.reset();
                second.reset();
                break;

            case Ending::secondEndsFirst:
                second.reset();
                first.reset();
                break;

            case Ending::bothAliveOnTheirTimers:
                saveMidiLearnOnTick (*second, juce::Time::getMillisecondCounter());
                saveMidiLearnOnTick (*first, juce::Time::getMillisecondCounter());
                EXPECT_EQ (learnFileLines(), bothBindings);
                // Neither has anything left to write as it ends.
                EXPECT_FALSE (first->saveMidiLearnIfChanged());
                EXPECT_FALSE (second->saveMidiLearnIfChanged());
                break;
        }

        EXPECT_EQ (learnFileLines(), bothBindings);
        expectBothRestoredByAThird();
    }
}

#if JUCE_LINUX

// Two programs on one home (two standalone programs, or two hosts): the same, across processes.
TEST (MidiLearnSharedFile, TwoProgramsEachKeepTheirBindingInTheFile)
{
    const test::Watchdog watchdog ("two programs learning", std::chrono::seconds (120));

    for (const auto& c : endingCases)
    {
        SCOPED_TRACE (c.what);
        ScopedSettingsFolder folder;
        test::ChildSignal built, goLearn, learned, goEnd;

        // Started before this program builds anything, so that the child is a copy of a program
        // with no thread of JUCE's at work.
        test::ForkedChild other ([&]
                                 {
                                     auto processor = std::make_unique<SubtractiveProcessor>();
                                     built.send();
                                     if (! goLearn.receive())
                                         return 1;

                                     learn (*processor, "filterResonance", 22);
                                     if (learnedController (*processor, "filterResonance") != 22)
                                         return 4;
                                     if (c.ending == Ending::bothAliveOnTheirTimers && ! processor->saveMidiLearnIfChanged())
                                         return 2;

                                     learned.send();
                                     if (! goEnd.receive())
                                         return 3;

                                     processor.reset();
                                     return 0;
                                 });
        built.closeSending();
        learned.closeSending();
        ASSERT_TRUE (built.receive());

        auto processor = std::make_unique<SubtractiveProcessor>();
        goLearn.send();
        ASSERT_TRUE (learned.receive());
        learn (*processor, "filterCutoff", 21);

        switch (c.ending)
        {
            case Ending::firstEndsFirst:
                processor.reset();
                goEnd.send();
                ASSERT_EQ (other.wait(), 0);
                break;

            case Ending::secondEndsFirst:
                goEnd.send();
                ASSERT_EQ (other.wait(), 0);
                processor.reset();
                break;

            case Ending::bothAliveOnTheirTimers:
                saveMidiLearnOnTick (*processor, juce::Time::getMillisecondCounter());
                EXPECT_EQ (learnFileLines(), bothBindings);
                goEnd.send();
                ASSERT_EQ (other.wait(), 0);
                processor.reset();
                break;
        }

        EXPECT_EQ (learnFileLines(), bothBindings);
        expectBothRestoredByAThird();
    }
}

#endif

// Learning armed and the instance gone before a controller came: the control shows no controller
// from the moment it is armed, and the next instance shows none either. A control the instance
// had no controller for was not changed by arming it: what another instance learned for it stays.
TEST (MidiLearnSharedFile, ALearningThatNeverGotAControllerLeavesTableAndFileAlike)
{
    const struct
    {
        const char* what;
        const char* fileAtStart;
        const char* learnedElsewhere;  // written by another instance after this one started
        bool timerTicksWhileArmed;
        int shownAtTheEnd;
        const char* fileAfter;
        int shownByTheNext;
    } cases[] = {
        { "a learned control, the instance ended at once", "21|filterCutoff|1|\r\n22|filterResonance|1|\r\n", nullptr, false, -1,
          "22|filterResonance|1|\r\n", -1 },
        { "a learned control, the timer ticking meanwhile", "21|filterCutoff|1|\r\n22|filterResonance|1|\r\n", nullptr, true, -1,
          "22|filterResonance|1|\r\n", -1 },
        { "a control without a controller here", "22|filterResonance|1|\r\n", "22|filterResonance|1|\r\n23|filterCutoff|1|\r\n", true,
          -1, "22|filterResonance|1|\r\n23|filterCutoff|1|\r\n", 23 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ScopedSettingsFolder folder;
        ScopedSettingsFolder::writeRaw (getMidiLearnSettingsFile(), c.fileAtStart);
        auto processor = std::make_unique<SubtractiveProcessor>();

        if (c.learnedElsewhere != nullptr)
            ScopedSettingsFolder::writeRaw (getMidiLearnSettingsFile(), c.learnedElsewhere);

        ASSERT_NE (armMidiLearn (*processor, "filterCutoff", {}), nullptr);
        EXPECT_EQ (learnedController (*processor, "filterCutoff"), -1);

        if (c.timerTicksWhileArmed)
        {
            saveMidiLearnOnTick (*processor, juce::Time::getMillisecondCounter());
            EXPECT_EQ (ScopedSettingsFolder::readRaw (getMidiLearnSettingsFile()), c.fileAfter) << "while it waits";
        }

        EXPECT_EQ (learnedController (*processor, "filterCutoff"), c.shownAtTheEnd);
        processor.reset();

        EXPECT_EQ (ScopedSettingsFolder::readRaw (getMidiLearnSettingsFile()), c.fileAfter);
        SubtractiveProcessor next;
        EXPECT_EQ (learnedController (next, "filterCutoff"), c.shownByTheNext);
        EXPECT_EQ (learnedController (next, "filterResonance"), 22);
    }
}

// A write that fails is tried again by the timer once a second has passed since the failure, not
// on the ticks between, across the millisecond counter's wrap as well: what stopped it is gone
// right after the failure, so any attempt would have written. The instance's end writes at once.
TEST (MidiLearnSharedFile, AFailingWriteIsTriedAgainOnlyAfterASecond)
{
    struct Blocker
    {
        const char* what;
        std::function<std::function<void()> (ScopedSettingsFolder&)> block;  // gives what unblocks
    };

    const Blocker blockers[] = {
        { "a file where the settings folder goes",
          [] (ScopedSettingsFolder& folder)
          {
              folder.getSettingsFolder().deleteRecursively();
              ScopedSettingsFolder::writeRaw (folder.getSettingsFolder(), "in the way");
              return std::function<void()> ([&folder] { folder.getSettingsFolder().deleteFile(); });
          } },
        { "another program writing the settings",
          [] (ScopedSettingsFolder& folder)
          {
              folder.getSettingsFolder().createDirectory();
              auto other = std::make_shared<std::unique_ptr<ScopedSettingsLock>> (std::make_unique<ScopedSettingsLock> (folder.getSettingsFolder()));
              EXPECT_TRUE ((*other)->isExclusive());
              return std::function<void()> ([other] { other->reset(); });
          } },
    };

    for (const auto& blocker : blockers)
    {
        SCOPED_TRACE (blocker.what);
        ScopedSettingsFolder folder;
        auto processor = std::make_unique<SubtractiveProcessor>();
        const auto written = [] { return ScopedSettingsFolder::readRaw (getMidiLearnSettingsFile()) == "21|filterCutoff|1|\r\n"; };

        {
            const auto unblock = blocker.block (folder);
            learn (*processor, "filterCutoff", 21);

            // Shortly before the counter wraps.
            constexpr juce::uint32 failedAt = 0xffffff00u;
            saveMidiLearnOnTick (*processor, failedAt);
            ASSERT_FALSE (written());
            unblock();

            for (juce::uint32 elapsed = 1; elapsed < midiLearnRetryMilliseconds; elapsed += 7)
                saveMidiLearnOnTick (*processor, failedAt + elapsed);
            EXPECT_FALSE (written()) << "tried again within the second";

            saveMidiLearnOnTick (*processor, failedAt + midiLearnRetryMilliseconds);
            EXPECT_TRUE (written());
        }

        // The processor's own timer, a second after a failure.
        {
            getMidiLearnSettingsFile().deleteFile();
            const auto unblock = blocker.block (folder);
            learn (*processor, "filterCutoff", 21);
            ASSERT_TRUE (test::waitFor ([&processor] { return processor->midiLearnFile.failedAt.has_value(); }, "a failed tick"));
            unblock();
            EXPECT_TRUE (test::waitFor (written, "the write a second later"));
        }

        // The end of the instance writes whatever the last failure.
        {
            getMidiLearnSettingsFile().deleteFile();
            const auto unblock = blocker.block (folder);
            learn (*processor, "filterCutoff", 21);
            saveMidiLearnOnTick (*processor, juce::Time::getMillisecondCounter());
            ASSERT_TRUE (processor->midiLearnFile.failedAt.has_value());
            unblock();
            processor.reset();
            EXPECT_TRUE (written());
        }
    }
}

} // namespace midi_learn_shared_file_test
} // namespace zarvo
