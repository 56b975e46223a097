// Several instances on one user's MIDI-learn file, in one program or in two: each adds what it
// learned and never undoes what another learned; every binding they learned together comes
// back; the file and the table agree after a learning that never got its controller; a write
// that fails is not tried on every tick; a file that cannot be read is kept, never replaced.

#include "presets/LibraryLock.h"
#include "processor/MidiLearn.h"
#include "processor/SubtractiveProcessor.h"

#include "support/MessageLoop.h"
#include "support/ScopedSettingsFolder.h"
#include "support/SynthEngineAccess.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if JUCE_LINUX
 #include "support/ForkedChild.h"

 #include <sys/stat.h>
 #include <unistd.h>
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

// The controls the editor offers to learn: its knobs, each the control of a modulation route.
std::vector<juce::String> learnableIds (SubtractiveProcessor& processor)
{
    std::vector<juce::String> ids;
    for (const auto& [id, cell] : test::pointersOf (processor).entries())
        if (test::routesOf (processor).find (id + "Mode") != nullptr)
            ids.push_back (id);
    std::sort (ids.begin(), ids.end());
    return ids;
}

// Two instances learn forty controls each, more than a table of 64 rows held: a third instance
// binds all eighty, and each of the three can still learn another control.
TEST (MidiLearnSharedFile, EveryBindingTwoInstancesLearnedComesBack)
{
    ScopedSettingsFolder folder;
    auto first = std::make_unique<SubtractiveProcessor>();
    auto second = std::make_unique<SubtractiveProcessor>();
    const auto ids = learnableIds (*first);
    ASSERT_GE (ids.size(), 83u);

    // Controllers 0 to 79, none of them a channel-mode message.
    for (int i = 0; i < 40; ++i)
    {
        learn (*first, ids[(std::size_t) i], i);
        learn (*second, ids[(std::size_t) i + 40], i + 40);
    }

    saveMidiLearnOnTick (*first, juce::Time::getMillisecondCounter());
    saveMidiLearnOnTick (*second, juce::Time::getMillisecondCounter());
    EXPECT_EQ (learnFileLines().size(), 80);

    SubtractiveProcessor third;
    for (int i = 0; i < 80; ++i)
        EXPECT_EQ (learnedController (third, ids[(std::size_t) i]), i) << ids[(std::size_t) i];

    learn (*first, ids[80], 80);
    learn (*second, ids[81], 81);
    learn (third, ids[82], 82);
    EXPECT_EQ (takeMidiLearnNotice (third), juce::String()) << "nothing refused";

    first.reset();
    second.reset();
    saveMidiLearnMappings (third);
    SubtractiveProcessor fourth;
    for (int i = 0; i < 83; ++i)
        EXPECT_EQ (learnedController (fourth, ids[(std::size_t) i]), i) << ids[(std::size_t) i];
}

// Only a file made by hand, or one with bindings of parameters this version lacks, fills every
// row: a control that has no row then cannot learn, and the user is told why, once.
TEST (MidiLearnSharedFile, ALearnTheTableCannotHoldIsRefusedWithAMessage)
{
    ScopedSettingsFolder folder;
    juce::String text;
    for (int i = 0; i < numMidiLearnMappings + 5; ++i)
        text << (i % 120) << "|gone" << i << "|1|\r\n";
    ScopedSettingsFolder::writeRaw (getMidiLearnSettingsFile(), text);

    SubtractiveProcessor processor;
    EXPECT_NE (processor.findMidiLearnMapping ("gone" + juce::String (numMidiLearnMappings - 1)), nullptr);
    EXPECT_EQ (processor.findMidiLearnMapping ("gone" + juce::String (numMidiLearnMappings)), nullptr);

    EXPECT_EQ (armMidiLearn (processor, "filterCutoff", {}), nullptr);
    EXPECT_EQ (processor.midiLearnSlot.load(), -1);
    EXPECT_EQ (takeMidiLearnNotice (processor), midiLearnTableFullMessage());
    EXPECT_EQ (takeMidiLearnNotice (processor), juce::String()) << "told once";

    // Freed as the message says, the row takes the control.
    ASSERT_NE (armMidiLearn (processor, "gone0", {}), nullptr);
    ASSERT_TRUE (cancelMidiLearn (processor, "gone0"));
    learn (processor, "filterCutoff", 21);
    EXPECT_EQ (takeMidiLearnNotice (processor), juce::String());
}

// A MIDI-learn file that cannot be read is moved aside untouched at the first write, which starts
// a new file with the instance's binding; the user is told where it went, once. One that cannot
// be moved either (a folder) is left where it is and nothing is written. Tests run as root, which
// reads a file of mode 000: that case runs only for other users.
TEST (MidiLearnSharedFile, AFileThatCannotBeReadIsKeptAsideNotReplaced)
{
    enum class Kind
    {
        overTheLimit,
        fifo,
        unreadableMode,
        folder
    };
    const struct
    {
        const char* what;
        Kind kind;
    } cases[] = {
        { "over its reader's limit", Kind::overTheLimit },
       #if JUCE_LINUX
        { "a FIFO", Kind::fifo },
        { "mode 000", Kind::unreadableMode },
       #endif
        { "a folder", Kind::folder },
    };

    for (const auto& c : cases)
    {
       #if JUCE_LINUX
        if (c.kind == Kind::unreadableMode && geteuid() == 0)
            continue;
       #endif

        SCOPED_TRACE (c.what);
        ScopedSettingsFolder folder;
        const auto file = getMidiLearnSettingsFile();
        const auto aside = file.getSiblingFile ("Zarvo Kestan-midi-learn - unreadable.txt");
        juce::String content;

        switch (c.kind)
        {
            case Kind::overTheLimit:
            case Kind::unreadableMode:
            {
                // Counted as it grows: measuring the whole text at every line costs minutes under ASan.
                std::string lines;
                for (int i = 0; lines.size() <= (std::size_t) maximumMidiLearnFileBytes; ++i)
                    lines += std::to_string (i % 120) + "|filterResonance|1|\r\n";
                content = juce::String (lines);
            }
                if (c.kind == Kind::unreadableMode)
                    content = "22|filterResonance|1|\r\n";
                ScopedSettingsFolder::writeRaw (file, content);
               #if JUCE_LINUX
                if (c.kind == Kind::unreadableMode)
                {
                    ASSERT_EQ (chmod (file.getFullPathName().toRawUTF8(), 0), 0);
                }
               #endif
                break;

            case Kind::fifo:
               #if JUCE_LINUX
                folder.getSettingsFolder().createDirectory();
                ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0);
               #endif
                break;

            case Kind::folder:
                ASSERT_TRUE (file.getChildFile ("inside").create().wasOk());
                break;
        }

        SubtractiveProcessor processor;
        learn (processor, "filterCutoff", 21);

        if (c.kind == Kind::folder)
        {
            EXPECT_FALSE (processor.saveMidiLearnIfChanged());
            EXPECT_TRUE (file.getChildFile ("inside").existsAsFile()) << "left where it is";
            EXPECT_FALSE (aside.exists());
            EXPECT_EQ (takeMidiLearnNotice (processor), juce::String());
            continue;
        }

        ASSERT_TRUE (processor.saveMidiLearnIfChanged());
        EXPECT_EQ (ScopedSettingsFolder::readRaw (file), "21|filterCutoff|1|\r\n") << "a new file";
        ASSERT_TRUE (aside.exists());

        if (c.kind == Kind::fifo)
        {
           #if JUCE_LINUX
            struct stat info {};
            EXPECT_TRUE (lstat (aside.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode));
           #endif
        }
        else
        {
           #if JUCE_LINUX
            if (c.kind == Kind::unreadableMode)
                chmod (aside.getFullPathName().toRawUTF8(), 0644);
           #endif
            EXPECT_TRUE (ScopedSettingsFolder::readRaw (aside) == content) << "kept as it was";
        }

        EXPECT_EQ (takeMidiLearnNotice (processor), describeKeptMidiLearnFile (aside));

        // The new file is read and merged from now on: nothing more goes aside, nothing is said.
        learn (processor, "filterResonance", 22);
        ASSERT_TRUE (processor.saveMidiLearnIfChanged());
        EXPECT_EQ (ScopedSettingsFolder::readRaw (file), "21|filterCutoff|1|\r\n22|filterResonance|1|\r\n");
        EXPECT_EQ (takeMidiLearnNotice (processor), juce::String());
        EXPECT_EQ (folder.getSettingsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
    }
}

} // namespace midi_learn_shared_file_test
} // namespace zarvo
