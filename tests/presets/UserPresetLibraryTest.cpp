/*
 * Drives the saving, renaming and looking up of user presets against real folders, together with
 * the name and path rules behind them. A save or rename is judged three ways: by the code or flag
 * returned, by the entry filled in, and by what lies on disk afterwards. Most of these tests start
 * from SaveFixture, whose one factory preset and one user preset give the ids and names to collide
 * with. Presets are found by their preset and bank ids and not by their path, so a file in an
 * unusual place is rewritten there.
 */
#include "presets/BankArchiveTestSupport.h"
#include "presets/ByteNameTestSupport.h"
#include "presets/PresetFormat.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetLibraryTestSupport.h"
#include "presets/PresetReader.h"
#include "presets/PresetWriter.h"
#include "presets/UserPresetLibrary.h"

#include <functional>
#include <limits>

#include <unistd.h>

namespace zarvo
{
namespace
{
using test::presetXml;
using test::ScopedPresetLibrary;

// The ids are lower-case UUIDs, a form the save insists on: an upper-case one is refused.
// unknownId belongs to no preset of the fixture, so some tests use it for a missing preset and
// others write their own file under it.
constexpr const char* factoryPresetId = "11111111-1111-4111-8111-111111111111";
constexpr const char* factoryOtherBankId = "22222222-2222-4222-8222-222222222222";
constexpr const char* userPresetId = "33333333-3333-4333-8333-333333333333";
constexpr const char* userBankId = "44444444-4444-4444-8444-444444444444";
constexpr const char* unknownId = "55555555-5555-4555-8555-555555555555";

// The cutoff is what tests vary, to recognise an overwrite by its value or to make the write fail
// with infinity. volumeDb is there to show that a save leaves it out.
juce::ValueTree soundState (float cutoff = 50.0f)
{
    juce::ValueTree state ("PARAMETERS");
    state.appendChild (juce::ValueTree ("PARAM", { { "id", "filterCutoff" }, { "value", cutoff } }), nullptr);
    state.appendChild (juce::ValueTree ("PARAM", { { "id", "volumeDb" }, { "value", -6.0 } }), nullptr);
    return state;
}

// No space at either end: the caller puts one after the attribute before it.
juce::String idAttributes (const char* presetId, const char* bankId)
{
    return juce::String ("presetId=\"") + presetId + "\" bankId=\"" + bankId + "\"";
}

juce::String readText (const juce::File& file)
{
    return test::ScopedSettingsFolder::readRaw (file);
}

// symlink does not look at its target, so this succeeds for a target that does not exist, which
// the dangling link below needs.
bool makeLink (const juce::File& target, const juce::File& link)
{
    return symlink (target.getFullPathName().toRawUTF8(), link.getFullPathName().toRawUTF8()) == 0;
}

// A library with one factory preset outside the factory bank, and one user preset stored in
// an older layout (not at <bank>/<preset>.xml).
struct SaveFixture
{
    SaveFixture()
    {
        ScopedPresetLibrary::writeFile (library.factoryFolder(), "bass.xml",
                                        presetXml ("name=\"Factory Bass\" " + idAttributes (factoryPresetId, factoryOtherBankId)));
        // The file and its folder are the two entries that RefusalsWriteNothing counts, so another
        // file written here changes that number.
        userFile = ScopedPresetLibrary::writeFile (library.userFolder(), "old layout/lead.xml",
                                                   presetXml ("name=\"My Lead\" bank=\"Mine\" category=\"Leads\" " + idAttributes (userPresetId, userBankId)));
    }

    // The defaults make up a request that succeeds, given a new valid name, an empty presetId and
    // no overwrite. A refusal case then changes just the argument it is about.
    int save (const juce::String& name, const juce::String& presetId, bool overwrite, const juce::String& bankId = userBankId,
              const juce::String& category = "Leads", const juce::String& bankTitle = "Mine", juce::ValueTree state = soundState())
    {
        // Cleared first, so that an entry left by an earlier save cannot pass for this one's. A
        // test that needs the earlier entry has to copy it before saving again.
        result = {};
        return storeUserPreset (library.userFolder(), library.factoryFolder(), state, makeInstrumentPresetFormat(), name, category,
                                "A sound.", bankTitle, bankId, presetId, overwrite, result);
    }

    ScopedPresetLibrary library;
    juce::File userFile;
    PresetListEntry result;
};

TEST (PresetNames, NameRules)
{
    const juce::String sixtyFour = juce::String::repeatedString ("a", 64);

    // An empty message means the name is accepted. A positive maximum brings in the length and
    // character rules; 0 or -1 leaves only the rules on empty names and control characters. Spaces
    // at the ends do not count: two, 64 letters and two more make 68 characters, yet pass a
    // maximum of 64. A trailing line end is still reported as a control character and not trimmed
    // away.
    const struct
    {
        juce::String text;
        int maximum;
        const char* message;
    } cases[] = {
        { "Lead 01", 64, "" },
        { "  Lead 01  ", 64, "" },
        { "Under_score-dash", 64, "" },
        { sixtyFour, 64, "" },
        { "   ", 64, "Enter a name." },
        { "", 64, "Enter a name." },
        { "Lead\t1", 64, "Control characters are not allowed." },
        { juce::String ("Lead") + juce::String::charToString (0x85), 64, "Control characters are not allowed." },
        { "Lead\x7f", 64, "Control characters are not allowed." },
        { sixtyFour + "a", 64, "Use at most 64 characters." },
        { "  " + sixtyFour + "  ", 64, "" },
        { juce::String::repeatedString ("b", 41), 40, "Use at most 40 characters." },
        // The length rule comes before the character rule.
        { juce::String::repeatedString ("#", 65), 64, "Use at most 64 characters." },
        { "Lead #1", 64, "Use only A-Z, a-z, 0-9, spaces, _ and -." },
        { juce::CharPointer_UTF8 ("Caf\xc3\xa9"), 64, "Use only A-Z, a-z, 0-9, spaces, _ and -." },
        // Names read from files only need to be there and printable.
        { "Lead #1", 0, "" },
        { juce::String::repeatedString ("c", 500), 0, "" },
        { "Lead\n", 0, "Control characters are not allowed." },
        { " ", -1, "Enter a name." },
    };

    for (const auto& c : cases)
    {
        // Quoted, so that spaces at the ends show in a failure message.
        SCOPED_TRACE (c.text.quoted());
        EXPECT_EQ (checkPresetName (c.text, c.maximum), c.message);
    }
}

TEST (PresetNames, SafeFileNames)
{
    // These rules differ from those for preset names. Spaces at either end are refused here and
    // not trimmed, "&" is accepted, and the limit is a fixed 128 characters, tried with 128 and
    // 129.
    const struct
    {
        juce::String text;
        bool safe;
    } cases[] = {
        { "Pads", true },
        { "Bass & Sub", true },
        { juce::String::repeatedString ("x", 128), true },
        { juce::String::repeatedString ("x", 129), false },
        { " Pads", false },
        { "Pads ", false },
        { "Pads/Old", false },
        { "Pads\\Old", false },
        { ".", false },
        { "..", false },
        { "", false },
        { "a:b", false },
        { "a\"b", false },
        { "Lead #1", false },
        { "me@home", false },
        { "a,b;c", false },
        { "a<b>c", false },
        { "a*b^c|d?", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text.quoted());
        EXPECT_EQ (isSafeFileName (c.text), c.safe);
    }
}

TEST (PresetNames, InsideFolderWithoutLinks)
{
    test::TemporaryFolder temp;
    const auto folder = temp.folder.getChildFile ("Presets");
    const auto elsewhere = temp.folder.getChildFile ("Elsewhere");
    ASSERT_TRUE (folder.getChildFile ("bank").createDirectory());
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (makeLink (elsewhere, folder.getChildFile ("linked bank")));
    // The target x.xml is never created. Following this link finds no file, so the link itself has
    // to be noticed for the path to be refused.
    ASSERT_TRUE (makeLink (elsewhere.getChildFile ("x.xml"), folder.getChildFile ("bank/dangling.xml")));
    ASSERT_TRUE (makeLink (folder, temp.folder.getChildFile ("Presets link")));

    // The file need not exist, nor its folders: "new bank/deeper/p.xml" counts as inside. The
    // folder does not count as inside itself, and an empty File as the folder holds nothing. A
    // link refuses the path wherever it stands: as the folder itself, as a folder on the way, or
    // as the file.
    const struct
    {
        juce::File folder;
        juce::File file;
        bool inside;
    } cases[] = {
        { folder, folder.getChildFile ("bank/p.xml"), true },
        { folder, folder.getChildFile ("new bank/deeper/p.xml"), true },
        { folder, folder.getChildFile ("p.xml"), true },
        { folder, folder, false },
        { folder, elsewhere.getChildFile ("p.xml"), false },
        { folder, folder.getChildFile ("../Elsewhere/p.xml"), false },
        { folder, folder.getChildFile ("linked bank/p.xml"), false },
        { folder, folder.getChildFile ("bank/dangling.xml"), false },
        { temp.folder.getChildFile ("Presets link"), temp.folder.getChildFile ("Presets link/bank/p.xml"), false },
        { juce::File(), folder.getChildFile ("bank/p.xml"), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.file.getFullPathName());
        EXPECT_EQ (isInsideFolderNoLinks (c.folder, c.file), c.inside);
    }

    // The path is relative, bank id as folder and preset id as file name; the caller resolves it
    // against the user folder.
    EXPECT_EQ (presetFileFor (userBankId, userPresetId), juce::String (userBankId) + "/" + userPresetId + ".xml");
}

TEST (UserPresetSave, RefusalsWriteNothing)
{
    // One fixture serves all the cases. That works only because a refusal changes nothing, which
    // is checked after each case.
    SaveFixture fixture;

    // Code 1 stands for a clash with the factory presets, by bank, id or name, and overwrite does
    // not lift it. Codes 2 and 3 ask for confirmation, of an existing id or an existing name. Code
    // 4 covers the other refusals, from bad arguments to a failed write. Names are compared
    // trimmed and without regard to letter case, so " factory BASS " meets "Factory Bass".
    const struct
    {
        const char* label;
        std::function<int (SaveFixture&)> save;
        int code;
    } cases[] = {
        { "factory bank", [] (SaveFixture& f) { return f.save ("New", "", false, factoryBankId); }, 1 },
        { "bank of a factory preset", [] (SaveFixture& f) { return f.save ("New", "", true, factoryOtherBankId); }, 1 },
        { "id of a factory preset", [] (SaveFixture& f) { return f.save ("New", factoryPresetId, true); }, 1 },
        { "factory name in other letter case", [] (SaveFixture& f) { return f.save (" factory BASS ", "", true); }, 1 },
        { "id no user preset has", [] (SaveFixture& f) { return f.save ("New", unknownId, true); }, 4 },
        { "existing id without overwrite", [] (SaveFixture& f) { return f.save ("Anything", userPresetId, false); }, 2 },
        { "existing name without overwrite", [] (SaveFixture& f) { return f.save ("  my LEAD ", "", false); }, 3 },
        // Code 2 rather than 3 whenever an id is given, even with the name of another preset.
        { "existing id and name", [] (SaveFixture& f) { return f.save ("My Lead", userPresetId, false); }, 2 },
        { "name with a reserved character", [] (SaveFixture& f) { return f.save ("Lead #1", "", false); }, 4 },
        { "unsafe category", [] (SaveFixture& f) { return f.save ("New", "", false, userBankId, "Pads/Old"); }, 4 },
        { "empty category", [] (SaveFixture& f) { return f.save ("New", "", false, userBankId, ""); }, 4 },
        { "long bank title", [] (SaveFixture& f) { return f.save ("New", "", false, userBankId, "Leads", juce::String::repeatedString ("b", 41)); }, 4 },
        { "bank id not a UUID", [] (SaveFixture& f) { return f.save ("New", "", false, "User"); }, 4 },
        { "preset id in upper case", [] (SaveFixture& f) { return f.save ("New", "ABCDEF12-3333-4333-8333-333333333333", true); }, 4 },
        { "no state", [] (SaveFixture& f) { return f.save ("New", "", false, userBankId, "Leads", "Mine", {}); }, 4 },
        // The write itself fails: a value beyond the float range.
        { "unwritable value", [] (SaveFixture& f) { return f.save ("My Lead", userPresetId, true, userBankId, "Leads", "Mine", soundState (std::numeric_limits<float>::infinity())); }, 4 },
    };

    const auto before = presetFolderSignature (fixture.library.userFolder());
    const auto storedText = readText (fixture.userFile);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        EXPECT_EQ (c.save (fixture), c.code);
        EXPECT_EQ (presetFolderSignature (fixture.library.userFolder()), before);
        // Folders are counted too: "old layout" and lead.xml make 2, so a bank folder created and
        // then left empty would show.
        EXPECT_EQ (fixture.library.userFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size(), 2);
    }

    // The last case overwrites this very preset with a value that cannot be written, so the old
    // text has to outlive a write that fails part of the way through a save.
    EXPECT_EQ (readText (fixture.userFile), storedText);
}

TEST (UserPresetSave, NewPresetsLandInTheirBankFolder)
{
    SaveFixture fixture;

    // An empty preset id asks for a new preset, which gets a fresh UUID. The name is stored
    // trimmed.
    ASSERT_EQ (fixture.save ("  Fresh Pad  ", "", false), userPresetSaved);
    // A copy, since the next save clears fixture.result.
    const auto saved = fixture.result;
    EXPECT_TRUE (isPresetUuid (saved.presetId));
    EXPECT_EQ (saved.bankId, userBankId);
    EXPECT_EQ (saved.name, "Fresh Pad");
    EXPECT_EQ (saved.bank, "Mine");
    EXPECT_FALSE (saved.factory);
    EXPECT_EQ (saved.file, fixture.library.userFolder().getChildFile (presetFileFor (userBankId, saved.presetId)));

    const auto element = loadPresetXmlFile (saved.file);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("name"), "Fresh Pad");
    EXPECT_EQ (element->getStringAttribute ("description"), "A sound.");
    // Attributes the save has no value for are left out, not written empty.
    for (const auto* absent : { "author", "maximumCpuPercent", "maximumOutputDb" })
        EXPECT_FALSE (element->hasAttribute (absent)) << absent;
    // soundState holds two parameters, and only filterCutoff reaches the file.
    EXPECT_EQ (element->getNumChildElements(), 1) << "the output volume is not part of a sound";

    // The same name again, confirmed: a second preset with its own id.
    ASSERT_EQ (fixture.save ("Fresh Pad", "", false), userPresetNameTaken);
    ASSERT_EQ (fixture.save ("Fresh Pad", "", true), userPresetSaved);
    EXPECT_NE (fixture.result.presetId, saved.presetId);
    EXPECT_TRUE (saved.file.existsAsFile());
    EXPECT_TRUE (fixture.result.file.existsAsFile());
}

TEST (UserPresetSave, OverwriteRewritesThePresetWhereItLies)
{
    SaveFixture fixture;

    // Given an id and overwrite, the save looks the preset up by its ids. Neither the new name and
    // category nor the older layout moves the file.
    ASSERT_EQ (fixture.save ("Renamed Lead", userPresetId, true, userBankId, "Keys", "Mine", soundState (20.0f)), userPresetSaved);
    EXPECT_EQ (fixture.result.file, fixture.userFile);
    EXPECT_EQ (fixture.result.presetId, userPresetId);
    EXPECT_EQ (fixture.result.name, "Renamed Lead");
    EXPECT_EQ (fixture.result.category, "Keys");
    // The usual place for this bank must stay absent, or the preset could end up stored twice.
    EXPECT_FALSE (fixture.library.userFolder().getChildFile (userBankId).exists());

    const auto element = loadPresetXmlFile (fixture.userFile);
    ASSERT_NE (element, nullptr);
    // The float 20.0 is written without decimals. Index 0 is filterCutoff, the first parameter of
    // the state.
    EXPECT_EQ (element->getChildElement (0)->getStringAttribute ("value"), "20");
}

TEST (UserPresetSave, LinkedFoldersAreRefused)
{
    {
        SaveFixture fixture;
        test::TemporaryFolder elsewhere;
        // Here the link is the bank folder, the very one a new preset would go into. The folder it
        // leads to must stay empty.
        ASSERT_TRUE (makeLink (elsewhere.folder, fixture.library.userFolder().getChildFile (userBankId)));

        EXPECT_EQ (fixture.save ("Through Link", "", false), userPresetNotWritten);
        EXPECT_TRUE (elsewhere.folder.findChildFiles (juce::File::findFiles, true).isEmpty());
    }
    {
        SaveFixture fixture;
        test::TemporaryFolder elsewhere;
        const auto realFolder = elsewhere.folder.getChildFile ("Real");
        // The whole user folder moves away and a link takes its old path, so the link is now the
        // root of the library and not a folder below it.
        ASSERT_TRUE (fixture.library.userFolder().moveFileTo (realFolder));
        ASSERT_TRUE (makeLink (realFolder, fixture.library.userFolder()));

        EXPECT_EQ (fixture.save ("Through Link", "", false), userPresetNotWritten);
        // The one file is lead.xml, which moved along with the folder.
        EXPECT_EQ (realFolder.findChildFiles (juce::File::findFiles, true).size(), 1);
    }
}

// A preset in a folder whose name is not valid UTF-8: save, rename and delete once sent the
// folder test climbing without end (JUCE read "Synth<E9>/Bass.xml"'s parent as ".../Synth<E9>/B").
// Such a preset is not listed, so each of them finds nothing and says so, and the file stays.
TEST (UserPresetSave, PresetBehindANameThatIsNotText)
{
    SaveFixture fixture;
    // Declared after the fixture and so destroyed before it, while the library's own clean-up is
    // still to come.
    const test::ExactFolderRemover remover { test::pathOf (fixture.library.userFolder().getParentDirectory()) };
    // Joined as raw bytes and not through juce::File, which holds its path as text. The byte E9
    // opens a three-byte UTF-8 sequence, but a slash follows it, so the name is not valid UTF-8.
    const auto bass = test::pathOf (fixture.library.userFolder()) / "Synth\xe9" / "Bass.xml";
    const auto text = presetXml ("name=\"Bass\" bank=\"Mine\" category=\"Leads\" " + idAttributes (unknownId, userBankId)).toStdString();
    test::writeBytes (bass, text);

    // An entry with an empty File is how the look-up says that it found nothing.
    EXPECT_EQ (findPresetEntry (fixture.library.userFolder(), unknownId, userBankId).file, juce::File());
    EXPECT_EQ (fixture.save ("Bass", unknownId, true), userPresetNotWritten);
    EXPECT_FALSE (updateUserPreset (fixture.library.userFolder(), makeInstrumentPresetFormat(), unknownId, userBankId, "New", "Leads",
                                    fixture.result));
    EXPECT_EQ (test::exactContents (bass.parent_path()).at ("Bass.xml"), text);

    // The folder test itself ends for such a path, and takes it for what it is: inside.
    const auto raw = juce::File (juce::String::fromUTF8 (bass.c_str()));
    EXPECT_TRUE (isInsideFolderNoLinks (fixture.library.userFolder(), raw));
    // The same path against a neighbouring folder gives false, so the test above does not pass
    // merely because the climb ends.
    EXPECT_FALSE (isInsideFolderNoLinks (fixture.library.userFolder().getChildFile ("old layout"), raw));
}

// A preset copied in by hand under the longest file name the file system takes is saved over,
// renamed, and retitled with its bank by an import, each time where it lies.
TEST (UserPresetSave, APresetUnderTheLongestFileNameIsSavedOverRenamedAndUpdatedByImport)
{
    SaveFixture fixture;
    const auto user = fixture.library.userFolder();
    const juce::String longId = "77777777-7777-4777-8777-777777777777";
    // 251 letters and ".xml" make 255 bytes, the usual limit for one name. A temporary name made
    // by adding to this one would not fit.
    const auto file = user.getChildFile ("by hand").getChildFile (juce::String::repeatedString ("n", 251) + ".xml");
    ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
    // Written in place: JUCE's own replacement could not, its temporary's name being too long.
    ASSERT_TRUE (juce::FileOutputStream (file).writeText (presetXml ("name=\"Long\" bank=\"Mine\" category=\"Leads\" presetId=\"" + longId
                                                                     + "\" bankId=\"" + userBankId + "\""),
                                                          false, false, nullptr));

    EXPECT_EQ (fixture.save ("Long", longId, true, userBankId, "Leads", "Mine", soundState (70.0f)), userPresetSaved);
    EXPECT_EQ (fixture.result.file, file);

    PresetListEntry renamed;
    EXPECT_TRUE (updateUserPreset (user, makeInstrumentPresetFormat(), longId, userBankId, "Longer", "Pads", renamed));
    EXPECT_EQ (renamed.file, file);
    EXPECT_EQ (renamed.name, "Longer");

    // The imported preset has its own id and name but shares the bank id, and it calls that bank
    // "Theirs". The preset already there takes over the bank title and keeps its name "Longer".
    auto element = juce::parseXML (test::importablePreset (unknownId, "Other", userBankId, "Theirs"));
    std::vector<ImportedPreset> presets;
    presets.push_back ({ "Other", "Pads", std::move (element) });
    // An empty string means that the import succeeded; anything else would be its message.
    EXPECT_EQ (importPresetsIntoLibrary (presets, user, fixture.library.factoryFolder(), true, writePresetXmlVerified, commitStagedLibrary), "");

    const auto updated = findPresetEntry (user, longId, userBankId);
    EXPECT_EQ (updated.file, file);
    EXPECT_EQ (updated.name, "Longer");
    EXPECT_EQ (updated.bank, "Theirs");
    // After three rewrites the folder holds this file alone, so no temporary file was left beside
    // it.
    EXPECT_EQ (test::childNames (file.getParentDirectory()), juce::StringArray (file.getFileName()));
}

TEST (UserPresetUpdate, RenamesInPlaceAndKeepsTheRest)
{
    SaveFixture fixture;
    // Neither the folder nor the file name follows from the ids, so the preset can be found only
    // by its attributes. "custom" stands for an attribute the program does not know, to show that
    // a rename carries it over.
    const auto file = ScopedPresetLibrary::writeFile (
        fixture.library.userFolder(), "b/kept name.xml",
        presetXml ("name=\"Old\" category=\"Pads\" bank=\"Mine\" description=\"Kept words.\" author=\"Ann\" featured=\"1\" maximumCpuPercent=\"7.5\" custom=\"kept\" "
                   + idAttributes (unknownId, userBankId)));

    ASSERT_TRUE (updateUserPreset (fixture.library.userFolder(), makeInstrumentPresetFormat(), unknownId, userBankId, "  New Name ", "Keys", fixture.result));
    EXPECT_EQ (fixture.result.file, file);
    EXPECT_EQ (fixture.result.name, "New Name");
    EXPECT_EQ (fixture.result.category, "Keys");

    const auto element = loadPresetXmlFile (file);
    ASSERT_NE (element, nullptr);
    EXPECT_EQ (element->getStringAttribute ("name"), "New Name");
    EXPECT_EQ (element->getStringAttribute ("category"), "Keys");
    EXPECT_EQ (element->getStringAttribute ("description"), "Kept words.");
    EXPECT_EQ (element->getStringAttribute ("author"), "Ann");
    EXPECT_EQ (element->getStringAttribute ("custom"), "kept");
    EXPECT_EQ (element->getStringAttribute ("maximumCpuPercent"), "7.5");
    EXPECT_EQ (element->getStringAttribute ("productId"), presetPluginIdentifier);
    // The fixture's preset and this one: the rename added no second file under the new name.
    EXPECT_EQ (fixture.library.userFolder().findChildFiles (juce::File::findFiles, true).size(), 2);
}

TEST (UserPresetUpdate, Refusals)
{
    SaveFixture fixture;
    const auto foreign = ScopedPresetLibrary::writeFile (fixture.library.userFolder(), "foreign.xml",
                                                         presetXml ("name=\"Foreign\" productId=\"com.example.other\" " + idAttributes (unknownId, userBankId)));
    const auto foreignText = readText (foreign);
    const auto format = makeInstrumentPresetFormat();

    // Each case has one fault. The foreign preset gets a valid name and category, so only its
    // productId can refuse it, and the last two name an existing preset, so only the bad text can.
    const struct
    {
        const char* label;
        const char* presetId;
        const char* name;
        const char* category;
    } cases[] = {
        { "another instrument", unknownId, "Mine Now", "Keys" },
        { "unknown preset", "66666666-6666-4666-8666-666666666666", "Name", "Keys" },
        { "bad name", userPresetId, "Lead #1", "Keys" },
        { "bad category", userPresetId, "Name", "a/b" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        PresetListEntry result;
        EXPECT_FALSE (updateUserPreset (fixture.library.userFolder(), format, c.presetId, userBankId, c.name, c.category, result));
    }

    // The foreign file keeps its text exactly, not even gaining this program's productId.
    EXPECT_EQ (readText (foreign), foreignText);
}

} // namespace
} // namespace zarvo
