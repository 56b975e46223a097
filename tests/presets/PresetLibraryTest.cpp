/*
 * Checks the path from preset files on disk to the list shown for them: finding the factory and
 * user folders, reading files into entries, looking an entry up by its ids, grouping entries into
 * banks, and summing up a folder in a signature text. Most tests write real files into temporary
 * folders, scan them, and find the resulting entry again by its file. A file that cannot be listed
 * is simply absent from the result, so null from the lookup helper is an expected outcome for some
 * cases. Files must be written, and their times set, before the scan or signature that is to see
 * them.
 */
#include "presets/PresetFormat.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetLibraryTestSupport.h"
#include "presets/UserPresetLibrary.h"

#include <functional>

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace zarvo
{
namespace
{
using test::presetXml;
using test::ScopedPresetLibrary;

// Both are in the lower-case form that the list accepts as a preset id. The lookup test uses one
// as preset id and the other as bank id, then swaps them.
constexpr const char* someId = "0f8fad5b-d9cb-469f-a165-70867728950e";
constexpr const char* otherId = "7c9e6679-7425-40de-944b-e07fc1f90ae7";

// Returns a pointer into the given vector, or null when the file was not listed. The vector must
// outlive the pointer, so do not pass a temporary and keep the result.
const PresetListEntry* findByFile (const std::vector<PresetListEntry>& entries, const juce::File& file)
{
    for (const auto& entry : entries)
        if (entry.file == file)
            return &entry;
    return nullptr;
}

// JUCE 7 sets times in whole seconds on Linux.
bool setModificationTime (const juce::File& file, juce::int64 milliseconds)
{
   #if JUCE_LINUX || JUCE_BSD
    // The first element is the access time, which UTIME_OMIT leaves alone; the second is the
    // modification time, split into seconds and nanoseconds. 1700000000123 ms becomes 1700000000 s
    // and 123 * 1000000 = 123000000 ns, so the milliseconds survive.
    const timespec times[2] = { { 0, UTIME_OMIT }, { static_cast<time_t> (milliseconds / 1000), static_cast<long> (milliseconds % 1000) * 1000000 } };
    return utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0) == 0;
   #else
    return file.setLastModificationTime (juce::Time (milliseconds));
   #endif
}

TEST (PresetFolders, FactoryFolderIsFoundInTheBundleOrBesideTheModule)
{
    // The test creates nothing under this root, so the expected folders have to follow from the
    // path names alone.
    const auto root = juce::File ("/opt/zarvo");
    // Tracing K.vst3/a/b/c/k.so: the module's folder is c, its parents are b, a and K.vst3, so the
    // bundle is the third and is found. One level deeper it is the fourth, and the result falls
    // back to Presets beside the module. The Inner.vst3 case shows that the module's own folder is
    // tried first, and K.VST3 that the case of the extension does not matter.
    const struct
    {
        const char* module;
        const char* folder;
    } cases[] = {
        // The Linux bundle: the module sits two folders below the bundle.
        { "Zarvo Kestan.vst3/Contents/x86_64-linux/Zarvo Kestan.so", "Zarvo Kestan.vst3/Contents/Resources/Presets" },
        { "K.VST3/Contents/x86_64-linux/k.so", "K.VST3/Contents/Resources/Presets" },
        // The third parent of the module's folder is the last one tried...
        { "K.vst3/a/b/c/k.so", "K.vst3/Contents/Resources/Presets" },
        // ...the fourth is too far, and the nearest bundle wins.
        { "K.vst3/a/b/c/d/k.so", "K.vst3/a/b/c/d/Presets" },
        { "Outer.vst3/Inner.vst3/k.so", "Outer.vst3/Inner.vst3/Contents/Resources/Presets" },
        // The standalone program.
        { "apps/synth/Zarvo Kestan", "apps/synth/Presets" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.module);
        EXPECT_EQ (factoryPresetFolderFor (root.getChildFile (c.module)), root.getChildFile (c.folder));
    }
}

TEST (PresetFolders, UserFolderIsCreatedOnEveryRequest)
{
    // Puts the application data under a temporary root, so the deletions below do not touch the
    // real user's presets.
    test::ScopedSettingsFolder settings;
    const auto expected = settings.getRoot().getChildFile ("Zarvo Kestan").getChildFile ("Presets");

    EXPECT_EQ (userPresetFolder(), expected);
    EXPECT_TRUE (expected.isDirectory());

    // Removes the folder between two requests: a path remembered from the first call without
    // creating the folder again would fail here.
    ASSERT_TRUE (expected.deleteRecursively());
    EXPECT_EQ (userPresetFolder(), expected);
    EXPECT_TRUE (expected.isDirectory());

    // A file in the way: nothing is reported, and the folder lists nothing.
    ASSERT_TRUE (settings.getRoot().getChildFile ("Zarvo Kestan").deleteRecursively());
    // A plain file now stands where the parent folder belongs, so Presets cannot be created
    // beneath it. The path is still returned, and callers have to cope with a folder that does not
    // exist.
    test::ScopedSettingsFolder::writeRaw (settings.getRoot().getChildFile ("Zarvo Kestan"), "not a folder");
    EXPECT_FALSE (userPresetFolder().isDirectory());
    EXPECT_TRUE (scanPresetFolder (userPresetFolder(), false).empty());

    // No application-data folder: no folder at all, rather than one at the file-system root.
    setApplicationDataFolderOverride (juce::File());
    EXPECT_EQ (userPresetFolder(), juce::File());
    EXPECT_TRUE (scanPresetFolder (userPresetFolder(), false).empty());
}

TEST (PresetListRecords, FilesBecomeEntries)
{
    using Check = std::function<void (const PresetListEntry*)>;
    // Used for files that must yield no entry at all: a preset id not in UUID form, no parameters,
    // a parameter without a value, text that is not XML, or a user file that claims to be factory.
    const auto notListed = [] (const PresetListEntry* entry) { EXPECT_EQ (entry, nullptr); };

    // The operator cases show how the engine label is chosen. With operatorCount 0 it is "OP 2 -
    // UNISON 7" and with 2 it is "OP 6"; 5 or no count at all gives "OP 4". The count is rounded,
    // not cut off: 1.7 becomes 2 and gives "OP 6", while 0.5 gives the same label as 0. Either
    // op1Ratio or sixOperatorAlgorithm is enough beside the count for a label to appear.
    const struct
    {
        bool factoryFolder;
        const char* path;
        juce::String text;
        // Gets null for a file that was not listed. ASSERT_NE inside a check leaves only that
        // lambda, so it guards the dereferences after it while the loop goes on to the next case.
        Check check;
    } cases[] = {
        { false, "Warm Pad.v2.xml", presetXml (""), [] (auto* e) { ASSERT_NE (e, nullptr); EXPECT_EQ (e->name, "Warm Pad.v2"); } },
        { false, "empty-name.xml", presetXml (R"(name="")"), [] (auto* e) { ASSERT_NE (e, nullptr); EXPECT_EQ (e->name, ""); } },
        { false, "Legacy.xml", presetXml (R"(name="Legacy")"),
          [] (auto* e)
          {
              ASSERT_NE (e, nullptr);
              // The file holds no id, so this one is derived from its contents; the bank id and
              // title are the defaults for the folder's kind.
              EXPECT_TRUE (isPresetUuid (e->presetId));
              EXPECT_EQ (e->bankId, defaultUserBankId);
              EXPECT_EQ (e->bank, "User");
              EXPECT_FALSE (e->factory);
          } },
        { true, "Legacy.xml", presetXml (R"(name="Legacy")"),
          [] (auto* e)
          {
              ASSERT_NE (e, nullptr);
              EXPECT_TRUE (isPresetUuid (e->presetId));
              EXPECT_EQ (e->bankId, factoryBankId);
              EXPECT_EQ (e->bank, "Factory");
              EXPECT_TRUE (e->factory);
          } },
        { false, "bad-id.xml", presetXml (R"(name="Bad" presetId="not-a-uuid")"), notListed },
        { false, "upper-id.xml", presetXml (R"(presetId="0F8FAD5B-D9CB-469F-A165-70867728950E")"), notListed },
        { false, "no-params.xml", presetXml (R"(name="Empty")", ""), notListed },
        { false, "no-value.xml", presetXml (R"(name="NoValue")", R"(<PARAM id="filterCutoff"/>)"), notListed },
        { false, "garbage.xml", "this is not a preset", notListed },
        { false, "measured.xml", presetXml (R"(maximumCpuPercent="12.5" maximumOutputDb="-3.5")"),
          [] (auto* e)
          {
              ASSERT_NE (e, nullptr);
              // 12.5 and -3.5 are exact in binary, so comparing floats for equality is sound here.
              EXPECT_EQ (e->maximumCpuPercent, 12.5f);
              EXPECT_EQ (e->maximumOutputDb, -3.5f);
          } },
        { false, "unmeasured.xml", presetXml (""),
          [] (auto* e)
          {
              ASSERT_NE (e, nullptr);
              // These two values mark an attribute that is absent. A default-constructed entry
              // holds the same ones, as the lookup test shows for a miss.
              EXPECT_EQ (e->maximumCpuPercent, -1.0f);
              EXPECT_EQ (e->maximumOutputDb, -1000.0f);
          } },
        { false, "texts.xml", presetXml (R"(category="Leads" description="  Bright lead.  " author=" Ann " bank=" My Bank " featured=" yes" markedForDeletion="T")"),
          [] (auto* e)
          {
              ASSERT_NE (e, nullptr);
              EXPECT_EQ (e->category, "Leads");
              // Description, author and bank lose their outer blanks. The flags accept more than
              // "1": " yes" with a leading blank and a bare "T" both count as true.
              EXPECT_EQ (e->description, "Bright lead.");
              EXPECT_EQ (e->author, "Ann");
              EXPECT_EQ (e->bank, "My Bank");
              EXPECT_TRUE (e->featured);
              EXPECT_TRUE (e->markedForDeletion);
              EXPECT_EQ (e->engineLabel, "");
          } },
        { false, "described.xml", presetXml (R"(category="Pads" description="   ")"),
          [] (auto* e)
          {
              ASSERT_NE (e, nullptr);
              // A description of blanks only counts as missing, and a generated text takes its
              // place.
              EXPECT_EQ (e->description, "Rounded, balanced, warm pad. Stored controls define the motion.");
              EXPECT_FALSE (e->featured);
              EXPECT_FALSE (e->markedForDeletion);
          } },
        { false, "fm0.xml", presetXml ("", R"(<PARAM id="op1Ratio" value="1"/><PARAM id="operatorCount" value="0"/>)"),
          [] (auto* e) { ASSERT_NE (e, nullptr); EXPECT_EQ (e->engineLabel, "OP 2 - UNISON 7"); } },
        { false, "fm2.xml", presetXml ("", R"(<PARAM id="sixOperatorAlgorithm" value="3"/><PARAM id="operatorCount" value="2"/>)"),
          [] (auto* e) { ASSERT_NE (e, nullptr); EXPECT_EQ (e->engineLabel, "OP 6"); } },
        { false, "fm-rounded.xml", presetXml ("", R"(<PARAM id="op1Ratio" value="1"/><PARAM id="operatorCount" value="1.7"/>)"),
          [] (auto* e) { ASSERT_NE (e, nullptr); EXPECT_EQ (e->engineLabel, "OP 6"); } },
        { false, "fm-half.xml", presetXml ("", R"(<PARAM id="op1Ratio" value="1"/><PARAM id="operatorCount" value="0.5"/>)"),
          [] (auto* e) { ASSERT_NE (e, nullptr); EXPECT_EQ (e->engineLabel, "OP 2 - UNISON 7"); } },
        { false, "fm5.xml", presetXml ("", R"(<PARAM id="op1Ratio" value="1"/><PARAM id="operatorCount" value="5"/>)"),
          [] (auto* e) { ASSERT_NE (e, nullptr); EXPECT_EQ (e->engineLabel, "OP 4"); } },
        { false, "fm-uncounted.xml", presetXml ("", R"(<PARAM id="op1Ratio" value="1"/>)"),
          [] (auto* e) { ASSERT_NE (e, nullptr); EXPECT_EQ (e->engineLabel, "OP 4"); } },
        // A user file that calls itself factory is not the user's; the factory folder's files
        // are factory whatever they say.
        { false, "claims-factory.xml", presetXml (R"(factory="1")"), notListed },
        { true, "says-user.xml", presetXml (R"(factory="0")"), [] (auto* e) { ASSERT_NE (e, nullptr); EXPECT_TRUE (e->factory); } },
        { false, "Bank/Sub/deep.xml", presetXml (R"(name="Deep")"), [] (auto* e) { ASSERT_NE (e, nullptr); EXPECT_EQ (e->name, "Deep"); } },
    };

    ScopedPresetLibrary library;
    // Runs parallel to cases: files[i] is the file written for cases[i]. The last check of this
    // test relies on indices 2 and 3 being the two Legacy.xml cases, so a case inserted before
    // them shifts those numbers.
    std::vector<juce::File> files;

    for (const auto& c : cases)
        files.push_back (ScopedPresetLibrary::writeFile (c.factoryFolder ? library.factoryFolder() : library.userFolder(), c.path, c.text));

    // Both scans run after all files are written, and the flag tells the scan which kind of folder
    // it reads. The vectors stay alive to the end of the test, because the entry pointers point
    // into them.
    const auto user = scanPresetFolder (library.userFolder(), false);
    const auto factory = scanPresetFolder (library.factoryFolder(), true);

    for (std::size_t i = 0; i < std::size (cases); ++i)
    {
        SCOPED_TRACE (cases[i].path);
        const auto* entry = findByFile (cases[i].factoryFolder ? factory : user, files[i]);
        cases[i].check (entry);

        if (entry != nullptr)
        {
            // The flag follows the folder scanned, even for the factory file that says
            // factory="0".
            EXPECT_EQ (entry->factory, cases[i].factoryFolder);
        }
    }

    // The derived id depends on the file's contents, not on where it lies.
    EXPECT_EQ (findByFile (user, files[2])->presetId, findByFile (factory, files[3])->presetId);
}

TEST (PresetListRecords, ReadingKeepsTheEngineLabelOfAnotherEngineOnly)
{
    test::TemporaryFolder temp;
    const auto file = ScopedPresetLibrary::writeFile (temp.folder, "plain.xml", presetXml (R"(name="Plain")"));

    PresetListEntry entry;
    // Reading fills the entry it is given and does not reset it first. This file sets no engine
    // label, so the old one stays; whoever reuses an entry for several files must clear the label
    // in between.
    entry.engineLabel = "OP 6";
    ASSERT_TRUE (readPresetListEntry (file, entry, false));
    EXPECT_EQ (entry.engineLabel, "OP 6");
    EXPECT_EQ (entry.file, file);
}

TEST (PresetListRecords, FindAndMissingFolders)
{
    ScopedPresetLibrary library;
    // Stored one folder down, so the lookup has to search subfolders too.
    const auto stored = ScopedPresetLibrary::writeFile (library.userFolder(), "b/p.xml",
                                                        presetXml (juce::String ("name=\"Stored\" presetId=\"") + someId + "\" bankId=\"" + otherId + "\""));

    const auto found = findPresetEntry (library.userFolder(), someId, otherId);
    EXPECT_EQ (found.name, "Stored");
    EXPECT_EQ (found.file, stored);

    // Ids compare exactly; the bank must match too.
    for (const auto& [presetId, bankId] : { std::pair<juce::String, juce::String> { otherId, someId }, { someId, defaultUserBankId }, { "", "" } })
    {
        // A miss is reported as a default entry, not as an error, so callers recognise it by the
        // empty file. The first pair has the two ids swapped, and the second has the right preset
        // id with the wrong bank.
        const auto missing = findPresetEntry (library.userFolder(), presetId, bankId);
        EXPECT_EQ (missing.file, juce::File());
        EXPECT_EQ (missing.name, "");
        EXPECT_EQ (missing.maximumCpuPercent, -1.0f);
        EXPECT_EQ (missing.maximumOutputDb, -1000.0f);
    }

    // An empty folder and one that does not exist give the same result, an empty list.
    EXPECT_TRUE (scanPresetFolder (library.factoryFolder(), true).empty());
    EXPECT_TRUE (scanPresetFolder (library.factoryFolder().getChildFile ("none"), true).empty());
}

TEST (PresetListRecords, BanksInOrderOfFirstAppearance)
{
    const auto entry = [] (const char* bankId, const char* title, bool factory)
    {
        PresetListEntry e;
        e.bankId = bankId;
        e.bank = title;
        e.factory = factory;
        return e;
    };

    // The order follows first appearance, so b comes before a although a sorts lower. The title is
    // the first one seen, but the factory flag is gathered over all entries of a bank: a starts as
    // a user entry and becomes factory through its later one.
    const auto banks = collectPresetBanks ({ entry ("b", "Second", false),
                                             entry ("a", "First title", false),
                                             entry ("b", "Second renamed", false),
                                             entry ("a", "Other title", true),
                                             entry ("c", "Third", true) });

    ASSERT_EQ (banks.size(), 3u);
    EXPECT_EQ (banks[0].bankId, "b");
    EXPECT_EQ (banks[0].bank, "Second");
    EXPECT_FALSE (banks[0].factory);
    EXPECT_EQ (banks[1].bankId, "a");
    EXPECT_EQ (banks[1].bank, "First title");
    EXPECT_TRUE (banks[1].factory);
    EXPECT_EQ (banks[2].bank, "Third");
    EXPECT_TRUE (banks[2].factory);
    EXPECT_TRUE (collectPresetBanks ({}).empty());
}

TEST (PresetListRecords, FolderSignatureListsEveryPresetFileByPath)
{
    test::TemporaryFolder temp;
    const auto folder = temp.folder.getChildFile ("lib");

    // A missing folder and an empty one have the same signature, so creating an empty folder does
    // not count as a change.
    EXPECT_EQ (presetFolderSignature (folder), "");
    ASSERT_TRUE (folder.createDirectory());
    EXPECT_EQ (presetFolderSignature (folder), "");

    // Written in the opposite order to the one expected below, so the result must be sorted by
    // path and not by creation.
    const auto second = ScopedPresetLibrary::writeFile (folder, "b/second.xml", "12345");
    const auto first = ScopedPresetLibrary::writeFile (folder, "a.xml", "123");
    ScopedPresetLibrary::writeFile (folder, "notes.txt", "not listed");
    // Times are set after writing, since a write would replace them, and to fixed values so that
    // the whole signature can be compared.
    ASSERT_TRUE (setModificationTime (second, 1700000000123));
    ASSERT_TRUE (setModificationTime (first, 1600000000000));

    // One line per .xml file, made of the full path, size in bytes and modification time in
    // milliseconds: "123" gives |3| and "12345" gives |5|. The file notes.txt leaves no line.
    EXPECT_EQ (presetFolderSignature (folder),
               first.getFullPathName() + "|3|1600000000000\n" + second.getFullPathName() + "|5|1700000000123\n");

    // A rewrite of the same size within the same second still shows.
    ASSERT_TRUE (setModificationTime (first, 1600000000001));
    EXPECT_TRUE (presetFolderSignature (folder).contains ("|3|1600000000001\n"));

   #if JUCE_LINUX || JUCE_BSD
    // A link back up is walked once, a link to nowhere is listed without attributes.
    ASSERT_EQ (symlink (folder.getFullPathName().toRawUTF8(), folder.getChildFile ("b/up").getFullPathName().toRawUTF8()), 0);
    // The target does not exist, so size and time both read as 0, yet the name still counts in the
    // signature. Its line comes last because "dangling.xml" sorts after "b/second.xml".
    ASSERT_EQ (symlink ("/nowhere/x.xml", folder.getChildFile ("dangling.xml").getFullPathName().toRawUTF8()), 0);
    EXPECT_EQ (presetFolderSignature (folder),
               first.getFullPathName() + "|3|1600000000001\n" + second.getFullPathName() + "|5|1700000000123\n"
                   + folder.getChildFile ("dangling.xml").getFullPathName() + "|0|0\n");
   #endif
}

} // namespace
} // namespace zarvo
