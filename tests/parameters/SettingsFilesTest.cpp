/*
 * Feeds hand-written text to the readers of the three settings files (MIDI channel, MIDI learn,
 * expression input) and checks the exact text their writers leave. A ScopedSettingsFolder has to
 * exist before a settings path is asked for, because the path getters lead into it; the
 * table-driven tests make a fresh one for each row so that no file carries over. Readers fall back
 * to defaults, an empty list or no value, and writers report failure through their bool result.
 */
#include "parameters/SettingsFiles.h"
#include "processor/SubtractiveProcessor.h"

#include "support/ScopedSettingsFolder.h"
#include "support/SynthEngineAccess.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <vector>

namespace zarvo
{
namespace
{
using test::ScopedSettingsFolder;

// What stands at the settings path before a read: a file with text, nothing, or a directory of the
// file's name. The last exists but cannot be read as a file, and the readers must treat it like a
// missing one.
enum class FileKind
{
    text,
    none,
    folder
};

void placeSettingsFile (const juce::File& file, FileKind kind, const char* text)
{
    if (kind == FileKind::text)
        ScopedSettingsFolder::writeRaw (file, text);
    else if (kind == FileKind::folder)
        file.createDirectory();
}

// A parameter stores its value normalised to 0..1; convertFrom0to1 turns that back into the plain
// number a settings file holds. The id must be one the tree knows, as getParameter gives null for
// others.
float plainValue (juce::AudioProcessorValueTreeState& tree, const juce::String& id)
{
    auto* parameter = tree.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

TEST (SettingsFiles, FolderAndNames)
{
    ScopedSettingsFolder folder;
    const auto settings = folder.getSettingsFolder();

    EXPECT_EQ (getMidiChannelSettingsFile(), settings.getChildFile ("Zarvo Kestan-midi-channel.txt"));
    EXPECT_EQ (getMidiLearnSettingsFile(), settings.getChildFile ("Zarvo Kestan-midi-learn.txt"));
    EXPECT_EQ (getExpressionInputSettingsFile(), settings.getChildFile ("Zarvo Kestan-expression-input.txt"));

    // Reading never creates the folder; writing does.
    readMidiLearnSettings();
    readExpressionInputSettings();
    EXPECT_FALSE (folder.getRoot().getChildFile ("Zarvo Audio").exists());
    EXPECT_TRUE (writeMidiChannelSetting (3));
    EXPECT_TRUE (settings.isDirectory());

    // Without an override the folder is JUCE's per-user one, under HOME (a throw-away one here).
    setApplicationDataFolderOverride (std::nullopt);
    EXPECT_EQ (getApplicationDataFolder(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
    EXPECT_TRUE (getApplicationDataFolder().isAChildOf (juce::File::getSpecialLocation (juce::File::userHomeDirectory)));
}

// Counts the notifications sent to the host, whichever parameter they are for. The empty override
// is needed because the JUCE listener declares both callbacks pure virtual.
struct HostChangeCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++changes; }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    int changes = 0;
};

// Set through the parameter's range, and the host hears of it: 17 is the last of the 18
// choices; the default is 1. Text that is no number leaves the parameter untouched.
TEST (SettingsFiles, MidiChannelFileSetsTheChoice)
{
    struct Case
    {
        FileKind kind;
        const char* text;
        int expectedChoice;
        // Kept apart from expectedChoice because the text "1" and unusable text both end at choice
        // 1, yet the first sends one host notification and the other none.
        bool set;
    };

    // White space before the number is skipped and reading stops at the first character that is no
    // digit, so "3x" gives 3. A sign is no digit, which is why "-1" and "+4" count as no number at
    // all. Too large a number ends at the last choice, 17, even when it does not fit an int, as
    // 99999999999999 does not.
    const Case cases[] = {
        { FileKind::text, " 5 ", 5, true },
        { FileKind::text, "5", 5, true },
        { FileKind::text, "\r\n7\r\n", 7, true },
        { FileKind::text, "3x", 3, true },
        { FileKind::text, "0", 0, true },
        { FileKind::text, "1", 1, true },
        { FileKind::text, "99", 17, true },
        { FileKind::text, "99999999999999", 17, true },
        { FileKind::text, "-1", 1, false },
        { FileKind::text, "abc", 1, false },
        { FileKind::text, "+4", 1, false },
        { FileKind::text, "", 1, false },
        { FileKind::none, nullptr, 1, false },
        { FileKind::folder, nullptr, 1, false },
    };

    SubtractiveProcessor processor;
    auto& tree = processor.getParameterTree();
    auto* channel = tree.getParameter ("midiChannel");
    HostChangeCounter host;
    processor.addListener (&host);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text != nullptr ? juce::String ("text \"") + c.text + "\"" : juce::String ("no file"));
        ScopedSettingsFolder folder;
        placeSettingsFile (getMidiChannelSettingsFile(), c.kind, c.text);
        // The processor is shared by the rows, so the previous row's choice is cleared first. This
        // reset notifies the host too, hence the counter goes to zero after it and before the
        // restore.
        channel->setValueNotifyingHost (channel->getDefaultValue());
        host.changes = 0;

        restoreMidiChannelSetting (tree);
        EXPECT_EQ (plainValue (tree, "midiChannel"), static_cast<float> (c.expectedChoice));
        EXPECT_EQ (host.changes, c.set ? 1 : 0);
    }
    // The counter is declared after the processor and so destroyed before it; without this line
    // the processor would still hold a pointer to a dead listener while it is torn down.
    processor.removeListener (&host);
}

TEST (SettingsFiles, ExpressionFileReading)
{
    using Fields = std::array<int, 15>;
    struct Case
    {
        FileKind kind;
        const char* text;
        Fields expected;
    };

    // Order: mode, bend, MPE bend, lower, upper, slide cc, profile, slide mode, then the
    // seven custom fields.
    const Fields defaults { 1, 2, 48, 15, 15, 74, 0, 1, 1, 2, 48, 15, 15, 74, 1 };
    // What three usable fields give: 3, 12 and 24 replace the first three defaults and, with
    // profile 0, are copied to the first three custom fields as well. Rows with four or five
    // fields expect the same, so a 5 in fourth place is dropped and the members stay at 15.
    const Fields threeFields { 3, 12, 24, 15, 15, 74, 0, 1, 3, 12, 24, 15, 15, 74, 1 };

    // Fewer than three fields leave the defaults whole. When the custom fields are absent they
    // copy the main ones if the profile is 0 and take their own defaults otherwise: with
    // "1,2,48,7,7,74,0,2" both custom member counts become 7, while the same line with profile 3
    // leaves them at 15. An empty or zero bend is raised to 1, as in "3,12,", whose third field is
    // empty; one too large, such as 99999999999, ends at 96.
    const Case cases[] = {
        { FileKind::none, nullptr, defaults },
        { FileKind::folder, nullptr, defaults },
        { FileKind::text, "", defaults },
        { FileKind::text, "3,12", defaults },
        { FileKind::text, "3,12,24", threeFields },
        { FileKind::text, "3,12,24,", threeFields },
        { FileKind::text, "3,12,24,5", threeFields },
        { FileKind::text, "3,12,24,5,6", threeFields },
        { FileKind::text, " 3 ,12x, 24\r\n", threeFields },
        { FileKind::text, "3,12,", { 3, 12, 1, 15, 15, 74, 0, 1, 3, 12, 1, 15, 15, 74, 1 } },
        { FileKind::text, "1,2,48,7,7,74,0,2", { 1, 2, 48, 7, 7, 74, 0, 2, 1, 2, 48, 7, 7, 74, 2 } },
        { FileKind::text, "1,2,48,7,7,74,3,2", { 1, 2, 48, 7, 7, 74, 3, 2, 1, 2, 48, 15, 15, 74, 1 } },
        { FileKind::text, "4,5,6,7,8,9,0", { 4, 5, 6, 7, 8, 9, 0, 1, 4, 5, 6, 7, 8, 9, 1 } },
        { FileKind::text, "0,96,1,1,15,0,7,3,0,96,1,1,15,127,0", { 0, 96, 1, 1, 15, 0, 7, 3, 0, 96, 1, 1, 15, 127, 0 } },
        { FileKind::text, "9,0,200,0,99,300,8,9,-4,0,200,-1,16,128,7",
          { 4, 1, 96, 1, 15, 127, 5, 3, 0, 1, 96, 1, 15, 127, 3 } },
        { FileKind::text, "-1,-5,-9,-2,-3,-4,9,-1", { 0, 1, 1, 1, 1, 0, 7, 0, 1, 2, 48, 15, 15, 74, 1 } },
        { FileKind::text, "1,99999999999,2", { 1, 96, 2, 15, 15, 74, 0, 1, 1, 96, 2, 15, 15, 74, 1 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text != nullptr ? juce::String ("text \"") + c.text + "\"" : juce::String ("no file"));
        ScopedSettingsFolder folder;
        placeSettingsFile (getExpressionInputSettingsFile(), c.kind, c.text);

        const auto s = readExpressionInputSettings();
        const Fields read { s.expressionMode, s.pitchBendRange, s.mpePitchBendRange, s.mpeLowerMembers,
                            s.mpeUpperMembers, s.slideController, s.controllerProfile, s.slideMode,
                            s.customExpressionMode, s.customPitchBendRange, s.customMpePitchBendRange,
                            s.customMpeLowerMembers, s.customMpeUpperMembers, s.customSlideController,
                            s.customSlideMode };
        EXPECT_EQ (read, c.expected);
    }
}

TEST (SettingsFiles, MidiLearnFileReading)
{
    struct Case
    {
        const char* text;
        std::vector<MidiLearnEntry> expected;
    };

    const MidiLearnEntry filterType { 74, "subtractiveFilterType", true, {} };

    // A line needs a number that is not negative and an id that is not empty; "5||1|", "7" and "|"
    // lack the id and are dropped. A number that cannot be read counts as 0, so "abc" gives
    // controller 0 and a flag of "x" gives false, while 2 gives true. A missing flag means true
    // but a blank one means false. CR, LF and CRLF each end a line, and fields past the fourth are
    // ignored.
    const Case cases[] = {
        { "74|subtractiveFilterType", { filterType } },
        { "74|subtractiveFilterType|1|", { filterType } },
        { "74|subtractiveFilterType|1|\r\n", { filterType } },
        { "21|filterCutoff|0|filterCutoffMode", { { 21, "filterCutoff", false, "filterCutoffMode" } } },
        { "21|filterCutoff|2|m|extra|fields", { { 21, "filterCutoff", true, "m" } } },
        { "21|filterCutoff|x", { { 21, "filterCutoff", false, {} } } },
        { "abc|filterCutoff", { { 0, "filterCutoff", true, {} } } },
        { "-1|filterCutoff\n5||1|\n7\n\n|", {} },
        { "1|a\r2|b\n3|c\r\n4|d", { { 1, "a", true, {} }, { 2, "b", true, {} }, { 3, "c", true, {} }, { 4, "d", true, {} } } },
        // A field's number ends with its line, however much white space stands before the end.
        { "1|a| \n2|b| \r\n 3 |c|\r\n", { { 1, "a", false, {} }, { 2, "b", false, {} }, { 3, "c", false, {} } } },
        { "+5|id|-0|mode|\r\r\n|x\n", { { 5, "id", false, "mode" }, { 0, "x", true, {} } } },
        { "", {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ("text \"") + c.text + "\"");
        ScopedSettingsFolder folder;
        ScopedSettingsFolder::writeRaw (getMidiLearnSettingsFile(), c.text);
        EXPECT_EQ (readMidiLearnSettings(), c.expected);
    }

    ScopedSettingsFolder folder;
    EXPECT_TRUE (readMidiLearnSettings().empty());
    getMidiLearnSettingsFile().createDirectory();
    EXPECT_TRUE (readMidiLearnSettings().empty());

    // The directory has to go before the raw write below can create a file under the same name.
    getMidiLearnSettingsFile().deleteRecursively();

    // Ids and modes outside ASCII come back as written.
    const auto id = juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9\xf0\x9f\x8e\xb9");
    const auto mode = juce::String::fromUTF8 ("m\xc3\xbc");
    ScopedSettingsFolder::writeRaw (getMidiLearnSettingsFile(), "9|" + id + "|1|" + mode + "\r\n");
    EXPECT_EQ (readMidiLearnSettings(), (std::vector<MidiLearnEntry> { { 9, id, true, mode } }));

    // As many as asked for, the first ones kept; refused lines take none of them.
    ScopedSettingsFolder::writeRaw (getMidiLearnSettingsFile(), "1|a\n-1|b\n\n2|c\n3|d\n");
    EXPECT_EQ (readMidiLearnSettings (2), (std::vector<MidiLearnEntry> { { 1, "a", true, {} }, { 2, "c", true, {} } }));
}

// Whole files as another instance, or the next session, would find them.
TEST (SettingsFiles, WrittenFilesReadBack)
{
    ScopedSettingsFolder folder;

    const std::vector<MidiLearnEntry> kept { { 21, "filterCutoff", true, "filterCutoffMode" },
                                             { 64, "volumeDb", false, {} },
                                             { 0, "echoOn", true, {} } };
    auto written = kept;
    // Two rows the writer must leave out: this one for its negative number, placed between good
    // rows so that the order of the rest is tested, and the last one for its empty id.
    written.insert (written.begin() + 1, { -1, "attackMs", true, {} });
    written.push_back ({ 5, {}, true, "x" });

    ASSERT_TRUE (test::writeMidiLearnBindings (written));
    EXPECT_EQ (ScopedSettingsFolder::readRaw (getMidiLearnSettingsFile()),
               "21|filterCutoff|1|filterCutoffMode\r\n64|volumeDb|0|\r\n0|echoOn|1|\r\n");
    EXPECT_EQ (readMidiLearnSettings(), kept);

    // Every binding of those parameters cleared.
    ASSERT_TRUE (updateMidiLearnSettings ({ "filterCutoff", "volumeDb", "echoOn", "attackMs" }, {}));
    EXPECT_EQ (getMidiLearnSettingsFile().getSize(), 0);

    ASSERT_TRUE (writeMidiChannelSetting (12));
    EXPECT_EQ (ScopedSettingsFolder::readRaw (getMidiChannelSettingsFile()), "12");
    EXPECT_EQ (readMidiChannelSetting(), 12);

    ExpressionInputSettings settings;
    // Members not set here keep their defaults and are written all the same: the bend of 24 leaves
    // the custom bend at 2, since the writer copies nothing between the two groups.
    settings.expressionMode = 4;
    settings.pitchBendRange = 24;
    settings.mpeLowerMembers = 3;
    settings.controllerProfile = 6;
    settings.customSlideController = 1;
    settings.customSlideMode = 0;
    ASSERT_TRUE (settings.write());
    EXPECT_EQ (ScopedSettingsFolder::readRaw (getExpressionInputSettingsFile()), "4,24,48,3,15,74,6,1,1,2,48,15,15,1,0");
    EXPECT_EQ (readExpressionInputSettings(), settings);

    // Written as given; the range applies when read.
    settings.controllerProfile = 9;
    settings.slideController = 300;
    ASSERT_TRUE (settings.write());
    EXPECT_EQ (ScopedSettingsFolder::readRaw (getExpressionInputSettingsFile()), "4,24,48,3,15,300,9,1,1,2,48,15,15,1,0");
    EXPECT_EQ (readExpressionInputSettings().controllerProfile, 7);
    EXPECT_EQ (readExpressionInputSettings().slideController, 127);
}

TEST (SettingsFiles, FailedWritesReportAndKeepTheOldFile)
{
    ScopedSettingsFolder folder;
    ASSERT_TRUE (writeMidiChannelSetting (4));

    // A file where the settings folder should be: nothing can be written below it.
    folder.getSettingsFolder().deleteRecursively();
    ScopedSettingsFolder::writeRaw (folder.getSettingsFolder(), "in the way");

    EXPECT_FALSE (writeMidiChannelSetting (5));
    EXPECT_FALSE (test::writeMidiLearnBindings ({ { 21, "filterCutoff", true, {} } }));
    EXPECT_FALSE (ExpressionInputSettings().write());
    EXPECT_EQ (ScopedSettingsFolder::readRaw (folder.getSettingsFolder()), "in the way");

    folder.getSettingsFolder().deleteFile();
    EXPECT_TRUE (writeMidiChannelSetting (5));
    EXPECT_EQ (readMidiChannelSetting(), 5);

    // An existing file that cannot be replaced stays as it was (a folder of that name here).
    getExpressionInputSettingsFile().getChildFile ("inside").createDirectory();
    // createDirectory made the missing parents too, so the settings file's own path is now a
    // directory, and the child inside keeps it from being removed as an empty one.
    EXPECT_FALSE (ExpressionInputSettings().write());
    EXPECT_TRUE (getExpressionInputSettingsFile().getChildFile ("inside").isDirectory());
}

// No application-data folder: defaults, and no file anywhere, not even in the working folder.
TEST (SettingsFiles, UnknownFolderReadsAndWritesNothing)
{
    ScopedSettingsFolder folder;
    // An empty File as the override differs from the std::nullopt in FolderAndNames: nullopt goes
    // back to JUCE's per-user folder, while the empty one stands for a folder that could not be
    // found.
    setApplicationDataFolderOverride (juce::File());
    // A path built from an empty File could end up relative to the working folder. The folder may
    // be there already, so the test compares its state before and after instead of demanding that
    // it be absent.
    const auto strayFolder = juce::File::getCurrentWorkingDirectory().getChildFile ("Zarvo Audio");
    const auto strayBefore = strayFolder.exists();

    EXPECT_EQ (getSettingsFile ("x.txt"), juce::File());
    EXPECT_FALSE (writeMidiChannelSetting (5));
    EXPECT_FALSE (test::writeMidiLearnBindings ({ { 21, "filterCutoff", true, {} } }));
    EXPECT_FALSE (ExpressionInputSettings().write());
    EXPECT_EQ (readMidiChannelSetting(), std::nullopt);
    EXPECT_TRUE (readMidiLearnSettings().empty());
    EXPECT_EQ (readExpressionInputSettings(), ExpressionInputSettings());
    EXPECT_EQ (strayFolder.exists(), strayBefore);
}

// The constructor reads all three files after keeping the layout defaults.
TEST (SettingsFiles, NewProcessorTakesTheStoredSettings)
{
    ScopedSettingsFolder folder;
    ScopedSettingsFolder::writeRaw (getMidiChannelSettingsFile(), " 5 ");
    ScopedSettingsFolder::writeRaw (getExpressionInputSettingsFile(), "3,12,24,5,6,100,2,3,0,1,2,3,4,5,0");
    ScopedSettingsFolder::writeRaw (getMidiLearnSettingsFile(), "21|filterCutoff|1|filterCutoffMode\r\n");

    SubtractiveProcessor processor;
    auto& tree = processor.getParameterTree();

    struct Expected
    {
        const char* id;
        float value;
    };
    // The main values must arrive unchanged and not give way to the custom ones that follow in the
    // same line, such as the custom bend of 1 against the 12 expected here.
    const Expected expected[] = {
        { "midiChannel", 5 },     { "expressionMode", 3 },  { "pitchBendRange", 12 }, { "mpePitchBendRange", 24 },
        { "mpeLowerMembers", 5 }, { "mpeUpperMembers", 6 }, { "slideController", 100 }, { "slideMode", 3 },
    };
    for (const auto& e : expected)
        EXPECT_EQ (plainValue (tree, e.id), e.value) << e.id;

    auto* row = processor.findMidiLearnMapping ("filterCutoff");
    ASSERT_NE (row, nullptr);
    EXPECT_EQ (row->cc.load(), 21);

    // The kept defaults are the layout's, not the files'.
    const auto defaults = test::defaultStateOf (processor).getChildWithProperty ("id", "midiChannel");
    EXPECT_EQ (static_cast<float> (defaults.getProperty ("value")), 1.0f);
}

} // namespace
} // namespace zarvo
