/*
 * Drives a SubtractiveProcessor against temporary preset folders to pin how presets are listed,
 * loaded by id and saved. Each test sets up its folders first, then creates the processor, so the
 * folders outlive the processor at scope exit. The list tests compare names and a count of parsed
 * files. The load and save tests run a table of refused requests, checking after each that the
 * current preset is unchanged, and then a request that succeeds. A preset is addressed by preset
 * id together with bank id, and the factory flag also counts when an entry is compared with the
 * current preset.
 */
#include "processor/SubtractiveProcessor.h"

#include "parameters/ParameterTestSupport.h"
#include "presets/PresetLibraryTestSupport.h"
#include "presets/PresetReader.h"
#include "presets/PresetScanClockTestSupport.h"
#include "presets/UserPresetLibrary.h"

#include <memory>

namespace zarvo
{
namespace
{
using test::plain;
using test::presetXml;
using test::ScopedPresetLibrary;
using test::setPlain;

// Builds the two id attributes as text to append to other attributes, so callers end the preceding
// text with a space.
juce::String ids (const char* presetId, const char* bankId)
{
    return juce::String ("presetId=\"") + presetId + "\" bankId=\"" + bankId + "\"";
}

// Fixed ids let a test write a file and later ask for exactly that preset; both test presets share
// one bank, so only the preset id tells them apart.
constexpr const char* bankA = "44444444-4444-4444-8444-444444444444";
constexpr const char* presetA = "33333333-3333-4333-8333-333333333333";
constexpr const char* presetB = "55555555-5555-4555-8555-555555555555";

// Keeps the list's own order and marks factory entries, so one string comparison covers both name
// and origin.
juce::StringArray namesOf (const std::vector<PresetListEntry>& list)
{
    juce::StringArray names;
    for (const auto& entry : list)
        names.add (entry.name + (entry.factory ? " (factory)" : ""));
    return names;
}

TEST (ProcessorPresetList, RebuiltOnlyWhenAFileChanges)
{
    ScopedPresetLibrary library;
    // A library written earlier: files changed moments ago would be read again until they settle.
    test::ScopedSettledScanClock settled;
    ScopedPresetLibrary::writeFile (library.factoryFolder(), "f.xml", presetXml ("name=\"Factory One\""));
    ScopedPresetLibrary::writeFile (library.userFolder(), "u.xml", presetXml ("name=\"User One\""));
    const auto deep = ScopedPresetLibrary::writeFile (library.userFolder(), "bank/older/deep.xml", presetXml ("name=\"Deep\""));
    // A user file that declares itself factory: the list expected below has three names and this
    // is not one of them, so the claim gets it left out rather than promoted.
    ScopedPresetLibrary::writeFile (library.userFolder(), "claims.xml", presetXml ("name=\"Claims Factory\" factory=\"1\""));
    auto processor = std::make_unique<SubtractiveProcessor>();

    const auto first = processor->getPresetList();
    auto names = namesOf (first);
    // Sorting makes the joined text independent of scan order; the unsorted copy in first is kept
    // for the order checks.
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (", "), "Deep, Factory One (factory), User One");
    // Checked on the unsorted list, where the factory preset comes ahead of the user ones.
    EXPECT_EQ (first.front().name, "Factory One");

    // Later counts are compared with this baseline, because the counter already includes the files
    // parsed for the first list.
    const auto readsAfterBuild = presetListEntryReadCount();
    const auto second = processor->getPresetList();
    EXPECT_EQ (presetListEntryReadCount(), readsAfterBuild) << "an unchanged library parses no preset file";
    EXPECT_EQ (namesOf (second), namesOf (first));

    // Touching one file is enough: both folders are scanned again, and the touched file parsed.
    ASSERT_TRUE (deep.setLastModificationTime (deep.getLastModificationTime() + juce::RelativeTime::seconds (2)));
    EXPECT_EQ (namesOf (processor->getPresetList()), namesOf (first));
    // Exactly one more parse: the touched file is read again while the untouched ones are reused.
    EXPECT_EQ (presetListEntryReadCount(), readsAfterBuild + 1);

    // One file added and another deleted before the next call, so a single rebuild has to pick up
    // both changes, one in each folder.
    ScopedPresetLibrary::writeFile (library.factoryFolder(), "g.xml", presetXml ("name=\"Factory Two\""));
    ASSERT_TRUE (deep.deleteFile());
    names = namesOf (processor->getPresetList());
    names.sort (false);
    EXPECT_EQ (names.joinIntoString (", "), "Factory One (factory), Factory Two (factory), User One");
}

TEST (ProcessorPresetList, LoadByIdChangesIdentityAndMaximaOnlyOnSuccess)
{
    ScopedPresetLibrary library;
    auto processor = std::make_unique<SubtractiveProcessor>();

    // The stored preset holds 30; the cutoff is moved to 70 further down, so a load that applied
    // anything would show.
    setPlain (*processor, "filterCutoff", 30.0f);
    ASSERT_EQ (processor->saveCurrentStateAsUserPreset ("Stored", "Leads", false, "", "Mine", bankA, ""), userPresetSaved);
    const auto stored = processor->currentPreset.get();

    const auto foreign = ScopedPresetLibrary::writeFile (library.userFolder(), "foreign.xml",
                                                         presetXml ("name=\"Foreign\" productId=\"com.example.other\" " + ids (presetA, bankA)));
    ScopedPresetLibrary::writeFile (library.userFolder(), "choice.xml",
                                    presetXml ("name=\"Odd choice\" " + ids (presetB, bankA), R"(<PARAM id="effectSlot1Type" value="47"/>)"));

    // Listed, then broken behind the list's back: same size, same time, no longer a preset.
    const auto brokenId = "66666666-6666-4666-8666-666666666666";
    const auto broken = ScopedPresetLibrary::writeFile (library.userFolder(), "broken.xml", presetXml ("name=\"Broken\" " + ids (brokenId, bankA)));
    const auto brokenTime = broken.getLastModificationTime();
    // Called for its effect: the file must enter the list while it is still valid, so that the
    // later request finds an entry whose content no longer parses.
    processor->getPresetList();
    test::ScopedSettingsFolder::writeRaw (broken, juce::String::repeatedString ("x", static_cast<int> (broken.getSize())));
    ASSERT_TRUE (broken.setLastModificationTime (brokenTime));

    setPlain (*processor, "filterCutoff", 70.0f);
    // Non-zero maxima make a reset visible: a refused load must leave 55 and 0.75, a successful
    // one sets both to 0.
    processor->cpuLoadMax.store (55.0f);
    processor->outputPeakHold.store (0.75f);

    // In order: an unknown preset id, a known preset id under the wrong bank, a listed file that
    // no longer parses, another product's preset, and a parameter value out of range. The raw
    // pointer into stored stays valid because stored is const and outlives the table.
    const struct
    {
        const char* presetId;
        const char* bankId;
        juce::String message;
    } refusals[] = {
        { "77777777-7777-4777-8777-777777777777", bankA, presetMessages::invalidFormat },
        { stored.presetId.toRawUTF8(), defaultUserBankId, presetMessages::invalidFormat },
        { brokenId, bankA, presetMessages::invalidFormat },
        { presetA, bankA, presetMessages::otherInstrument },
        { presetB, bankA, "Unsupported parameter choice: effectSlot1Type. This preset may require a newer instrument version." },
    };

    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE (refusal.presetId);
        EXPECT_EQ (processor->loadPresetById (refusal.presetId, refusal.bankId), refusal.message);
        EXPECT_EQ (processor->currentPreset.get().presetId, stored.presetId);
        EXPECT_EQ (processor->currentPreset.get().name, "Stored");
        EXPECT_EQ (processor->cpuLoadMax.load(), 55.0f);
        EXPECT_EQ (processor->outputPeakHold.load(), 0.75f);
        EXPECT_EQ (plain (*processor, "filterCutoff"), 70.0f);
    }

    // Another sound is current when the stored one comes back.
    processor->currentPreset.set ({});
    EXPECT_EQ (processor->loadPresetById (stored.presetId, bankA), "");
    // A tolerance is allowed here since the value has been through saving and loading, whereas the
    // refusal checks are exact because nothing may touch it.
    EXPECT_NEAR (plain (*processor, "filterCutoff"), 30.0f, 1.0e-4f);
    EXPECT_EQ (processor->cpuLoadMax.load(), 0.0f);
    EXPECT_EQ (processor->outputPeakHold.load(), 0.0f);

    const auto loaded = processor->currentPreset.get();
    EXPECT_EQ (loaded.name, "Stored");
    EXPECT_EQ (loaded.category, "Leads");
    EXPECT_EQ (loaded.presetId, stored.presetId);
    EXPECT_EQ (loaded.bankId, bankA);
    EXPECT_FALSE (loaded.factory);
    EXPECT_EQ (loaded.author, "");
    EXPECT_TRUE (foreign.existsAsFile());
}

TEST (ProcessorPresetList, SavedPresetBecomesCurrent)
{
    ScopedPresetLibrary library;
    ScopedPresetLibrary::writeFile (library.factoryFolder(), "f.xml", presetXml ("name=\"Factory Pad\""));
    auto processor = std::make_unique<SubtractiveProcessor>();

    ASSERT_EQ (processor->saveCurrentStateAsUserPreset ("First", "Pads", false, "", "Mine", bankA, ""), userPresetSaved);
    const auto before = processor->currentPreset.get();

    // The names "factory pad" and "FIRST" differ from existing ones only in case and are still
    // refused. "Other" is a free name, so its refusal comes from reusing the first preset's id.
    const struct
    {
        const char* name;
        const char* bankId;
        const char* presetId;
        int code;
    } refusals[] = {
        { "factory pad", bankA, "", userPresetReserved },
        { "Other", bankA, before.presetId.toRawUTF8(), userPresetExists },
        { "FIRST", bankA, "", userPresetNameTaken },
        { "Bad #name", bankA, "", userPresetNotWritten },
    };

    for (const auto& refusal : refusals)
    {
        SCOPED_TRACE (refusal.name);
        EXPECT_EQ (processor->saveCurrentStateAsUserPreset (refusal.name, "Pads", false, "", "Mine", refusal.bankId, refusal.presetId), refusal.code);
        const auto after = processor->currentPreset.get();
        EXPECT_EQ (after.presetId, before.presetId);
        EXPECT_EQ (after.name, "First");
    }

    ASSERT_EQ (processor->saveCurrentStateAsUserPreset ("Second", "Pads", false, "", "Mine", bankA, ""), userPresetSaved);
    int current = 0;
    for (const auto& entry : processor->getPresetList())
    {
        if (processor->isCurrentPreset (entry))
        {
            ++current;
            EXPECT_EQ (entry.name, "Second");
        }
    }
    // Two user presets now share a bank, so exactly one match shows that saving moved the identity
    // from "First" to "Second".
    EXPECT_EQ (current, 1);

    // The factory flag is part of the identity.
    auto entry = processor->getPresetList().back();
    // The entry is a copy, so flipping its flag leaves the list alone. It has to be a user entry:
    // on a factory one the flip would change nothing and the last check would fail.
    processor->setCurrentPresetIdentity (entry);
    EXPECT_TRUE (processor->isCurrentPreset (entry));
    entry.factory = true;
    EXPECT_FALSE (processor->isCurrentPreset (entry));
}

} // namespace
} // namespace zarvo
