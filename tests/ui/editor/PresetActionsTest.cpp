// The preset actions on a real editor over a library of the test's own. Questions are answered
// through the editor's dialog runner and no file chooser is ever opened: the steps after a
// chooser are called with the file directly.

#include "parameters/PluginState.h"
#include "presets/BankArchiveTestSupport.h"
#include "presets/LibraryLock.h"
#include "presets/PresetFavourites.h"
#include "presets/PresetIdentity.h"
#include "presets/UserPresetLibrary.h"
#include "support/MessageLoop.h"
#include "support/ScopedFileWriteLimit.h"
#include "ui/UiTestSupport.h"
#include "ui/browser/PresetSaveAsOverlay.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/editor/PresetActions.h"

#include <gtest/gtest.h>

#if JUCE_LINUX
 #include "support/ForkedChild.h"

 #include <sys/stat.h>
#endif

namespace zarvo::test
{
namespace
{
// Fixed ids let a test follow a preset through a rename: the name in the file changes, the preset
// id stays. The bank id ties My Bass and My Lead to "Mine".
constexpr const char* mineBankId = "6b1c2d3e-4f50-4a61-8b72-c3d4e5f60718";
constexpr const char* classicsBankId = "1a2b3c4d-5e6f-4a70-8b91-a2b3c4d5e6f7";
constexpr const char* warmPadId = "1a000000-0000-4000-8000-000000000001";
constexpr const char* myBassId = "0f000000-0000-4000-8000-000000000001";
constexpr const char* myLeadId = "0f000000-0000-4000-8000-000000000002";

// A question as the editor handed it over, still open. The test plays the user by calling answer
// with a button's result and, for the edit question, the name and category typed in; it may do so
// later, after something else has changed, or more than once.
struct AskedDialog
{
    PresetDialog dialog;
    PresetDialogAnswer answer;
};

// The editor over a factory bank "Classics" (Warm Pad) and a user bank "Mine" (My Bass, My
// Lead), answering its questions here and launching no chooser.
struct ActionsRig
{
    // The factory folder and the three preset files are in place before the editor opens, so it
    // starts over a complete library. The lambdas below keep a pointer to this rig, which
    // therefore must stay where it was built.
    ActionsRig()
    {
        setFactoryPresetFolderOverride (factory.folder);
        ScopedPresetLibrary::writeFile (factory.folder, "warm.xml",
                                        presetXml (juce::String ("name=\"Warm Pad\" category=\"Pads\" bank=\"Classics\" presetId=\"")
                                                   + warmPadId + "\" bankId=\"" + classicsBankId + "\""));
        writeUserPreset ("bass.xml", "My Bass", "Bass", myBassId);
        writeUserPreset ("lead.xml", "My Lead", "Lead", myLeadId);

        auto& editor = rig.open();
        editor.currentPage = EditorPage::browse;
        // The runner stores the question and returns at once. The action that asked has then
        // returned too, with nothing decided until the test answers.
        editor.presetDialogRunner = [this] (const PresetDialog& dialog, PresetDialogAnswer answer)
        { asked.push_back ({ dialog, std::move (answer) }); };
        // Takes the place of the real launch: the chooser stays the editor's, and just its
        // address, its flags and the function to call at the end are noted here.
        editor.fileChooserLauncher = [this] (juce::FileChooser& chooser, int flags, std::function<void (const juce::FileChooser&)> done)
        {
            launchedChooser = &chooser;
            launchedFlags = flags;
            chooserDone = std::move (done);
        };
        // currentPage was set directly above, without going through a page change, so the browser
        // is built and laid out by hand for the tests that read its card.
        editor.rebuildPresetBrowser();
        editor.resized();
    }

    // The editor goes first, while the folders and the override it was opened with still stand.
    // Some tests have closed it already, so close must bear a second call. The override is not a
    // member and would last into the next test if it were not taken back here.
    ~ActionsRig()
    {
        rig.close();
        setFactoryPresetFolderOverride (std::nullopt);
    }

    juce::File userFolder() const { return rig.settings.getRoot().getChildFile ("Zarvo Kestan").getChildFile ("Presets"); }

    // The file may name subfolders, as in "bank id/preset id.xml". The texts go into the XML
    // attributes unescaped, so a name given here must hold no double quote, ampersand or less-than
    // sign.
    juce::File writeUserPreset (const juce::String& file, const juce::String& name, const juce::String& category, const juce::String& id)
    {
        return ScopedPresetLibrary::writeFile (userFolder(), file,
                                               presetXml ("name=\"" + name + "\" category=\"" + category + "\" bank=\"Mine\" presetId=\""
                                                          + id + "\" bankId=\"" + mineBankId + "\""));
    }

    SubtractiveEditor& editor() { return *rig.editor; }
    SubtractiveProcessor& processor() { return *rig.processor; }

    // The first listed preset whose name (or, byId, preset id) is the text.
    PresetListEntry entry (const juce::String& text, bool byId = false)
    {
        for (const auto& e : processor().getPresetList())
            if ((byId ? e.presetId : e.name) == text)
                return e;
        // A failure is recorded but the test runs on, with an empty entry in place of the preset.
        // The match is exact, letter case included, and where two presets share a name the first
        // in list order is returned.
        ADD_FAILURE() << "not listed: " << text;
        return {};
    }

    // Sets the identity directly instead of loading the preset, which is enough for the actions
    // here, as they look at which preset is current.
    void makeCurrent (const juce::String& name) { processor().setCurrentPresetIdentity (entry (name)); }

    // "Title / message", empty without a toast; the toast goes.
    juce::String takeToast()
    {
        auto& toast = editor().activeToast;
        if (toast == nullptr)
            return {};
        const auto text = toast->getTitle() + " / " + toast->getMessage();
        // Taking the toast away makes the next call speak of what came after: an empty result
        // means that nothing was said since the last one was taken.
        toast.reset();
        return text;
    }

    // Names in one bank, sorted.
    juce::StringArray namesInBank (const juce::String& bankId)
    {
        juce::StringArray names;
        for (const auto& e : processor().getPresetList())
            if (e.bankId == bankId)
                names.add (e.name);
        // Sorted, with capitals before small letters, so that the expected text does not depend on
        // the order in which the folder was read.
        names.sort (false);
        return names;
    }

    // Exact in letter case: "Night Pad" and "night pad" are counted apart, which is why the save
    // test adds the two counts.
    int countNamed (const juce::String& name)
    {
        auto count = 0;
        for (const auto& e : processor().getPresetList())
            count += e.name == name ? 1 : 0;
        return count;
    }

    // Hands over the latest question and empties the list, so that a later check for an empty list
    // speaks of new questions alone.
    AskedDialog takeDialog()
    {
        if (asked.empty())
        {
            ADD_FAILURE() << "nothing asked";
            return {};
        }
        auto dialog = std::move (asked.back());
        asked.clear();
        return dialog;
    }

    // One line for all the buttons, each as text, result and key, for example "Replace 1 Return,
    // Cancel 0 Escape". A button without a key adds nothing after its result, as in "Import 1,
    // Cancel 0".
    static juce::String buttons (const PresetDialog& dialog)
    {
        juce::StringArray texts;
        for (const auto& button : dialog.buttons)
            texts.add (button.text + " " + juce::String (button.result)
                       + (button.key == juce::KeyPress (juce::KeyPress::returnKey)   ? " Return"
                          : button.key == juce::KeyPress (juce::KeyPress::escapeKey) ? " Escape"
                          : button.key.isValid()                                    ? " other"
                                                                                    : ""));
        return texts.joinIntoString (", ");
    }

    // The folders are declared before the editor's rig, so they are destroyed after it and outlast
    // whatever the rig still holds open in them.
    TemporaryFolder factory;
    // A place outside the library for import sources, export targets and the target of a link.
    TemporaryFolder outside;
    EditorRig rig;
    std::vector<AskedDialog> asked;
    // Not owned. The editor holds the chooser, so the pointer is good until the editor puts
    // another in its place or closes.
    juce::FileChooser* launchedChooser = nullptr;
    int launchedFlags = 0;
    std::function<void (const juce::FileChooser&)> chooserDone;
};

// The name a preset file's text gives itself; empty when it is no preset.
juce::String presetNameIn (const juce::String& text)
{
    const auto preset = juce::parseXML (text);
    // Text that does not parse yields a null element, hence the check before the attribute is
    // read.
    return preset != nullptr ? preset->getStringAttribute ("name") : juce::String();
}

const juce::String reservedText { "Factory preset names and banks are reserved. Choose a different name and a user bank." };
} // namespace

TEST (PresetActions, SaveAnswersEachLibraryCode)
{
    ActionsRig rig;
    auto& editor = rig.editor();

    // 0: saved and current, the browser and card show it, nothing is said.
    editor.savePresetAs ("Night Pad", "Pads", false, "calm", "Mine", mineBankId, {});
    // Neither a question nor a toast: a save that worked is seen in the browser and on the card
    // alone.
    EXPECT_TRUE (rig.asked.empty());
    EXPECT_EQ (rig.takeToast(), "");
    EXPECT_EQ (rig.processor().currentPreset.get().name, "Night Pad");
    EXPECT_EQ (editor.presetDetailCard->nameLabel.getText(), "Night Pad");
    EXPECT_EQ (rig.namesInBank (mineBankId).joinIntoString (", "), "My Bass, My Lead, Night Pad");

    // 3: a name in use asks; Cancel saves nothing, Create Copy makes a second preset.
    for (const auto answer : { 0, 1 })
    {
        // The name differs from the saved one in letter case alone and still counts as in use.
        editor.savePresetAs ("night pad", "Pads", false, {}, "Mine", mineBankId, {});
        auto asked = rig.takeDialog();
        EXPECT_EQ (asked.dialog.title, "Duplicate Name?");
        EXPECT_EQ (asked.dialog.message, "A user preset already has this name. Create a separate preset with the same name?");
        EXPECT_EQ (asked.dialog.icon, juce::MessageBoxIconType::QuestionIcon);
        EXPECT_EQ (ActionsRig::buttons (asked.dialog), "Create Copy 1 Return, Cancel 0 Escape");
        asked.answer (answer, {}, {});
        // One preset of that name is there already, so Cancel (0) must leave 1 and Create Copy (1)
        // must make 2.
        EXPECT_EQ (rig.countNamed ("Night Pad") + rig.countNamed ("night pad"), 1 + answer);
    }

    // 2: the preset exists; Replace rewrites it in place.
    const auto identity = rig.processor().currentPreset.get();
    // Giving a preset id makes this a save over an existing preset; the saves above passed an
    // empty one and asked for a new preset.
    editor.savePresetAs ("Night Pad", "Keys", false, {}, "Mine", mineBankId, identity.presetId);
    auto replace = rig.takeDialog();
    EXPECT_EQ (replace.dialog.title, "Replace Preset?");
    EXPECT_EQ (replace.dialog.message, "Update this saved user preset with the current sound and metadata?");
    EXPECT_EQ (ActionsRig::buttons (replace.dialog), "Replace 1 Return, Cancel 0 Escape");
    replace.answer (1, {}, {});
    // Looked up by id, since by now two presets carry this name in one spelling or the other.
    EXPECT_EQ (rig.entry (identity.presetId, true).category, "Keys");
    // My Bass, My Lead and the two night pads: the replacement changed one of the four and added
    // none.
    EXPECT_EQ (rig.namesInBank (mineBankId).size(), 4);

    // 1: a factory name is refused with a toast, no question.
    editor.savePresetAs ("WARM PAD", "Pads", false, {}, "Mine", mineBankId, {});
    EXPECT_TRUE (rig.asked.empty());
    EXPECT_EQ (rig.takeToast(), "Can't Save / " + reservedText);

    // 4: nothing written; an alert with one OK.
    editor.savePresetAs ("Odd", "Pads", false, {}, "Bad'Bank", mineBankId, {});
    // The input that leads to this code is the bank name with an apostrophe in it; the preset's
    // own name is unremarkable.
    auto failed = rig.takeDialog();
    EXPECT_EQ (failed.dialog.title, "Save Failed");
    EXPECT_EQ (failed.dialog.message, "The preset file could not be written. The previous preset was left unchanged.");
    EXPECT_EQ (failed.dialog.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (ActionsRig::buttons (failed.dialog), "OK 0 Return");
    EXPECT_EQ (rig.countNamed ("Odd"), 0);

    // A yes after the editor has gone does nothing.
    editor.savePresetAs ("My Bass", "Bass", false, {}, "Mine", mineBankId, {});
    auto late = rig.takeDialog();
    // The question outlives the editor that asked it, so its answer must cope with the editor
    // being gone. The processor stays, which lets the count below still read the list; the editor
    // reference above is dead from here on.
    rig.rig.close();
    late.answer (1, {}, {});
    EXPECT_EQ (rig.countNamed ("My Bass"), 1);
}

TEST (PresetActions, DeleteRemovesOnlyTheCapturedUserPreset)
{
    ActionsRig rig;
    auto& editor = rig.editor();
    rig.makeCurrent ("My Bass");
    // The preset gets a favourite mark first, so that the check after the deletion has something
    // to see removed. An empty text means that the mark was stored.
    ASSERT_EQ (setFavouritePreset (myBassId, mineBankId, true), "");
    // Noted now, because the list no longer has an entry to ask once the preset is deleted.
    const auto file = rig.entry ("My Bass").file;

    editor.confirmDeletePreset();
    auto asked = rig.takeDialog();
    EXPECT_EQ (asked.dialog.title, "Delete Preset?");
    EXPECT_EQ (asked.dialog.message, "Delete your preset \"My Bass\" from Bass?");
    EXPECT_EQ (asked.dialog.icon, juce::MessageBoxIconType::WarningIcon);
    EXPECT_EQ (ActionsRig::buttons (asked.dialog), "Delete 1 Return, Cancel 0 Escape");
    // Cancel ends quietly: the file stays and no toast appears.
    asked.answer (0, {}, {});
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_EQ (rig.takeToast(), "");

    editor.confirmDeletePreset();
    auto confirmed = rig.takeDialog();
    rig.makeCurrent ("My Lead");  // the question acts on what it asked about
    confirmed.answer (1, {}, {});
    EXPECT_FALSE (file.exists());
    EXPECT_FALSE (isFavouritePreset (myBassId, mineBankId));
    EXPECT_EQ (rig.takeToast(), "Preset deleted / My Bass - Bass");
    // The deletion leaves the identity of the sound now playing alone: it was switched to My Lead
    // while the question was open.
    EXPECT_EQ (rig.processor().currentPreset.get().name, "My Lead");
    EXPECT_EQ (rig.namesInBank (mineBankId).joinIntoString (", "), "My Lead");

    // Removed by another program while the question was open.
    editor.confirmDeletePreset();
    // The question is asked while the file is still there, so the request itself is accepted and
    // the failure comes to light when the answer is carried out.
    auto gone = rig.takeDialog();
    ASSERT_TRUE (rig.entry ("My Lead").file.deleteFile());
    gone.answer (1, {}, {});
    EXPECT_EQ (rig.takeToast(), "Preset delete failed / Could not delete \"My Lead\" from Lead.");
    // A failed deletion keeps the current identity too.
    EXPECT_EQ (rig.processor().currentPreset.get().name, "My Lead");
}

// Only a stored user preset is offered for deletion. For a factory preset, Init, a random sound
// and a host's state that names no stored preset, both ways to the action (the card's button
// and Ctrl+Shift+R) ask nothing and say why; the library, the favourites and the sound stay.
TEST (PresetActions, DeleteIsOfferedOnlyForAStoredUserPreset)
{
    ActionsRig rig;
    auto& editor = rig.editor();
    auto& processor = rig.processor();
    const auto notSaved = [] (const juce::String& name)
    { return "Delete unavailable / \"" + name + "\" is not a saved preset. Only presets you saved yourself can be deleted."; };

    // An empty toast means that the text is worked out after makeCurrent has run, from the name
    // the sound then has. The random sound needs this, as its name is not known beforehand.
    struct Case
    {
        const char* name;
        std::function<void()> makeCurrent;
        juce::String toast;
    };
    // The cases share one rig and run in this order. Init does nothing to become current: it
    // relies on the state a new rig starts in, so it has to stay first.
    const Case cases[] = {
        { "Init", [] {}, notSaved ("Init") },
        { "factory preset", [&] { rig.makeCurrent ("Warm Pad"); },
          "Delete unavailable / \"Warm Pad\" is a factory preset and is read-only. Only presets you saved yourself can be deleted." },
        { "random sound", [&]
          {
              // My Bass is made current first because it has an id: when the id turns empty, the
              // random sound has arrived.
              rig.makeCurrent ("My Bass");
              // The roll carries a load generation. Counting it up in the call passes the new
              // value, equal to the editor's own, so the roll is the latest load.
              editor.rollRandomSound ({}, ++editor.presetLoadGeneration);
              runMessageLoopUntil ([&] { return processor.currentPreset.get().presetId.isEmpty(); });
          },
          {} },
        { "host state", [&]
          {
              rig.makeCurrent ("My Bass");
              // A name and a category but no ids, written as plug-in state and restored the way a
              // host does it. With My Bass current before, the restored state also has to displace
              // its ids.
              PresetIdentity session;
              session.name = "Session Sound";
              session.category = "Bass";
              juce::MemoryBlock state;
              writePluginState (processor.copyCombinedState(), session, state);
              processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
          },
          notSaved ("Session Sound") },
    };

    // Taken once before the loop: no case may change a file, so every round is compared with the
    // same contents.
    const auto library = folderContents (rig.userFolder());
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.makeCurrent();
        const auto current = processor.currentPreset.get();
        const auto toast = c.toast.isNotEmpty() ? c.toast : notSaved (current.name);

        editor.confirmDeletePreset();
        EXPECT_TRUE (rig.asked.empty());
        EXPECT_EQ (rig.takeToast(), toast);

        // The key counts as handled even when the deletion is refused; otherwise it would be
        // passed on to the parents.
        EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('R', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_TRUE (rig.asked.empty());
        EXPECT_EQ (rig.takeToast(), toast);

        EXPECT_TRUE (folderContents (rig.userFolder()) == library);
        // The rig starts without a favourites file, so its absence shows that no refused deletion
        // wrote one.
        EXPECT_FALSE (favouritesFile().exists());
        const auto after = processor.currentPreset.get();
        EXPECT_EQ (after.name, current.name);
        EXPECT_EQ (after.presetId, current.presetId);
        EXPECT_EQ (after.factory, current.factory);
    }

    // A stored user preset is still asked about.
    rig.makeCurrent ("My Bass");
    editor.confirmDeletePreset();
    // The counterpart to the refusals: the same call on the same rig does ask once a stored preset
    // is current.
    EXPECT_EQ (rig.takeDialog().dialog.message, "Delete your preset \"My Bass\" from Bass?");
}

// A sound whose preset is gone from the library keeps the preset's name and ids. Deleted by the
// action itself or by another program, it is not offered for deletion again: both ways to the
// action ask nothing, say why and leave the library as it is. Written back under the same ids,
// it is asked about again.
TEST (PresetActions, DeleteIsNotOfferedForAPresetNoLongerInTheLibrary)
{
    ActionsRig rig;
    auto& editor = rig.editor();
    auto& processor = rig.processor();
    // The text expected for both requests in both cases; the name is the one part that varies.
    const auto gone = [] (const juce::String& name)
    {
        return "Delete unavailable / \"" + name
               + "\" is no longer in your presets. It was deleted or moved out of the preset folder.";
    };

    struct Case
    {
        const char* name;
        const char* preset;
        std::function<void()> removeIt;
    };
    const Case cases[] = {
        { "deleted by the action", "My Bass", [&]
          {
              // The toast of the deletion is taken here, inside the case, so the checks below see
              // the toasts of the refused requests alone.
              editor.confirmDeletePreset();
              rig.takeDialog().answer (1, {}, {});
              EXPECT_EQ (rig.takeToast(), "Preset deleted / My Bass - Bass");
          } },
        { "deleted by another program", "My Lead", [&] { ASSERT_TRUE (rig.entry ("My Lead").file.deleteFile()); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        rig.makeCurrent (c.preset);
        // Noted before the removal, because the name and id have to survive it unchanged.
        const auto current = processor.currentPreset.get();
        c.removeIt();
        // Noted after the removal: the comparison below then shows what the refused requests did,
        // without the deletion itself.
        const auto library = folderContents (rig.userFolder());

        editor.confirmDeletePreset();
        EXPECT_TRUE (rig.asked.empty());
        EXPECT_EQ (rig.takeToast(), gone (c.preset));

        EXPECT_TRUE (editor.keyPressed (juce::KeyPress ('R', juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, 0)));
        EXPECT_TRUE (rig.asked.empty());
        EXPECT_EQ (rig.takeToast(), gone (c.preset));

        EXPECT_TRUE (folderContents (rig.userFolder()) == library);
        const auto after = processor.currentPreset.get();
        EXPECT_EQ (after.name, current.name);
        EXPECT_EQ (after.presetId, current.presetId);
    }

    // Back under the same ids (a backup put back), it is asked about again.
    rig.writeUserPreset ("bass.xml", "My Bass", "Bass", myBassId);
    processor.getPresetList();
    rig.makeCurrent ("My Bass");
    editor.confirmDeletePreset();
    EXPECT_EQ (rig.takeDialog().dialog.message, "Delete your preset \"My Bass\" from Bass?");
}

// Edit on a sound whose preset another program removed (the card still offers it until the list
// is read again) asks nothing and says why, as the delete does; a removal while the question is
// open is told for what it is when the answer comes. Nothing is written either way.
TEST (PresetActions, EditIsNotOfferedForAPresetNoLongerInTheLibrary)
{
    ActionsRig rig;
    auto& editor = rig.editor();
    const auto gone = [] (const juce::String& title, const juce::String& name)
    {
        return title + " / \"" + name + "\" is no longer in your presets. It was deleted or moved out of the preset folder.";
    };

    rig.makeCurrent ("My Bass");
    // The card is built while the file still exists, and the deletion that follows is not told to
    // the browser. That leaves the Edit button on show for a preset that is gone.
    editor.rebuildPresetBrowser();
    ASSERT_TRUE (rig.entry ("My Bass").file.deleteFile());
    const auto library = folderContents (rig.userFolder());
    ASSERT_TRUE (editor.presetDetailCard->editButton.isVisible()) << "the card as it was shown";

    // triggerClick posts the click instead of running it, so the messages have to be delivered
    // before the result is looked at.
    editor.presetDetailCard->editButton.triggerClick();
    deliverPendingMessages();
    EXPECT_TRUE (rig.asked.empty());
    EXPECT_EQ (rig.takeToast(), gone ("Edit unavailable", "My Bass"));
    EXPECT_TRUE (folderContents (rig.userFolder()) == library);

    // Asked while it was there, removed before the answer.
    rig.makeCurrent ("My Lead");
    // The request is made while My Lead is stored, so it passes the check that stopped the click
    // above; the answer has to check once more.
    editor.showEditPresetDialog();
    auto question = rig.takeDialog();
    EXPECT_EQ (question.dialog.title, "Edit Preset");
    ASSERT_TRUE (rig.entry ("My Lead").file.deleteFile());
    // Noted after the file was removed, so that the comparison finds a file written back by the
    // answer.
    const auto withoutLead = folderContents (rig.userFolder());
    question.answer (1, "Lead Two", "Lead");
    // Same reason as for the refused request, under another title: "Edit unavailable" before a
    // question, "Preset update failed" after its answer.
    EXPECT_EQ (rig.takeToast(), gone ("Preset update failed", "My Lead"));

    EXPECT_TRUE (folderContents (rig.userFolder()) == withoutLead);
    EXPECT_EQ (rig.processor().currentPreset.get().name, "My Lead");

    // Back under the same ids, it is asked about again.
    rig.writeUserPreset ("bass.xml", "My Bass", "Bass", myBassId);
    rig.makeCurrent ("My Bass");
    editor.showEditPresetDialog();
    EXPECT_EQ (rig.takeDialog().dialog.title, "Edit Preset");
}

// The deleted preset's mark cannot be taken out of a favourites file that cannot be read: that
// file is kept beside under a new name, a fresh one is started, and the toast says where.
TEST (PresetActions, DeleteWithAnUnreadableFavouritesFileSaysWhereItWasKept)
{
    ActionsRig rig;
    rig.makeCurrent ("My Bass");
    // Cut off in the middle of a tag, so it cannot be parsed as XML.
    ScopedSettingsFolder::writeRaw (favouritesFile(), "<PRESET_FAVOURITES><FAV");

    rig.editor().confirmDeletePreset();
    rig.takeDialog().answer (1, {}, {});
    const auto kept = favouritesFile().getSiblingFile ("Zarvo Kestan - unreadable.xml");
    // The trouble with the favourites does not undo the deletion: the toast still reports it and
    // adds a second line about the kept file.
    EXPECT_EQ (rig.takeToast(), "Preset deleted / My Bass - Bass\n" + describeKeptFavourites (kept));
    // Compared as raw text: the file is set aside as it was, not repaired.
    EXPECT_EQ (ScopedSettingsFolder::readRaw (kept), "<PRESET_FAVOURITES><FAV");
    EXPECT_NE (juce::parseXML (favouritesFile()), nullptr);
}

TEST (PresetActions, DeleteMakesNoFavouritesFile)
{
    ActionsRig rig;
    rig.makeCurrent ("My Bass");
    // Asserted beforehand, so that the check at the end speaks of this deletion. A preset without
    // a mark gives it no reason to create the file.
    ASSERT_FALSE (favouritesFile().exists());

    rig.editor().confirmDeletePreset();
    rig.takeDialog().answer (1, {}, {});
    EXPECT_EQ (rig.takeToast(), "Preset deleted / My Bass - Bass");
    EXPECT_FALSE (favouritesFile().exists());
}

// While another program holds the library (an import there), every write from here waits a
// moment, then gives up with one message and writes nothing.
TEST (PresetActions, WritesIntoABusyLibraryChangeNothing)
{
    ActionsRig rig;
    auto& editor = rig.editor();
    rig.makeCurrent ("My Bass");
    const auto before = folderContents (rig.userFolder());
    // A short wait in place of the usual one, since each of the refused writes below sits it out
    // before giving up.
    setLibraryLockWaitOverride (50);
    // The lock is taken in this same process and must still shut out the editor's own writes. It
    // sits behind a pointer so that it can be released in the middle of the test.
    auto other = std::make_unique<ScopedLibraryLock> (rig.userFolder());
    ASSERT_TRUE (other->isHeld());

    editor.savePresetAs ("Night Pad", "Pads", false, {}, "Mine", mineBankId, {});
    auto asked = rig.takeDialog();
    EXPECT_EQ (asked.dialog.title, "Save Failed");
    EXPECT_EQ (asked.dialog.message, libraryBusyMessage);

    editor.confirmDeletePreset();
    // The question is still asked while the library is held; the lock matters once the answer is
    // carried out, and that is where the message comes from.
    rig.takeDialog().answer (1, {}, {});
    EXPECT_EQ (rig.takeToast(), juce::String ("Preset delete failed / ") + libraryBusyMessage);

    // Goes straight to the step after the edit question: result 1 for Save, the new name and
    // category, then the old ones for the messages, then the ids that pick the preset.
    editor.applyPresetEdit (1, "Deep Bass", "Bass", "My Bass", "Bass", myBassId, mineBankId);
    EXPECT_EQ (rig.takeToast(), juce::String ("Preset update failed / ") + libraryBusyMessage);
    EXPECT_TRUE (folderContents (rig.userFolder()) == before);

    // Once the other program is done, the same write goes through.
    other.reset();
    // The override is not tied to the rig, so it is taken back here; the write that follows runs
    // with the ordinary wait.
    setLibraryLockWaitOverride (std::nullopt);
    editor.applyPresetEdit (1, "Deep Bass", "Bass", "My Bass", "Bass", myBassId, mineBankId);
    EXPECT_EQ (rig.takeToast(), "Preset updated / Bass / Deep Bass");
}

TEST (PresetActions, DeleteRefusesAFileReachedThroughALink)
{
    ActionsRig rig;
    // The preset's real folder lies outside the library; the user folder gets a link named "far"
    // that leads to it.
    const auto target = rig.outside.folder.getChildFile ("bank");
    ScopedPresetLibrary::writeFile (target, "linked.xml",
                                    presetXml (juce::String ("name=\"Linked\" category=\"Keys\" bank=\"Far\" presetId=\"")
                                               + "0f000000-0000-4000-8000-000000000009\" bankId=\""
                                               + otherArchiveBankId + "\""));
    ASSERT_TRUE (target.createSymbolicLink (rig.userFolder().getChildFile ("far"), true));
    // The list is read again so that the preset behind the link is in it. It can then be made
    // current and asked about like any other, and the refusal comes with the answer.
    rig.editor().refreshPresetBrowser();
    rig.makeCurrent ("Linked");

    rig.editor().confirmDeletePreset();
    rig.takeDialog().answer (1, {}, {});
    EXPECT_EQ (rig.takeToast(), "Preset delete failed / Could not delete \"Linked\" from Keys.");
    // Checked at the real place, not through the link: the file outside the library is still
    // there.
    EXPECT_TRUE (target.getChildFile ("linked.xml").existsAsFile());
}

TEST (PresetActions, EditRenamesOrRecategorises)
{
    ActionsRig rig;
    auto& editor = rig.editor();
    rig.makeCurrent ("My Bass");

    editor.showEditPresetDialog();
    // This one question is kept and answered by every case below.
    auto asked = rig.takeDialog();
    EXPECT_EQ (asked.dialog.title, "Edit Preset");
    EXPECT_EQ (asked.dialog.message, "Preset name:");
    EXPECT_EQ (asked.dialog.icon, juce::MessageBoxIconType::NoIcon);
    EXPECT_TRUE (asked.dialog.hasNameField);
    EXPECT_EQ (asked.dialog.nameText, "My Bass");
    EXPECT_EQ (asked.dialog.category, "Bass");
    // The category list offers more than the preset's own category; Lead comes from another preset
    // of the library.
    EXPECT_TRUE (asked.dialog.categories.contains ("Bass") && asked.dialog.categories.contains ("Lead"));
    EXPECT_EQ (ActionsRig::buttons (asked.dialog), "Save 1 Return, Cancel 0 Escape");

    // The first three values are the answer given, the rest is what must hold afterwards. An empty
    // toast stands for an answer that changes nothing.
    struct Case
    {
        int result;
        juce::String name, category;
        juce::String toast;
        juce::String currentName, currentCategory;
    };
    // The order matters, as each case starts from what the one before left. The first four change
    // nothing: same values, a name of spaces, Cancel, an empty category. The fifth moves the
    // preset to Keys, the sixth renames it with the outer spaces trimmed, and the last fails and
    // leaves "Deep Bass" in Keys.
    const Case cases[] = {
        { 1, "My Bass", "Bass", "", "My Bass", "Bass" },
        { 1, "   ", "Keys", "", "My Bass", "Bass" },
        { 0, "Other", "Keys", "", "My Bass", "Bass" },
        { 1, "My Bass", "", "", "My Bass", "Bass" },
        { 1, "My Bass", "Keys", "Preset updated / Keys / My Bass", "My Bass", "Keys" },
        { 1, "  Deep Bass ", "Keys", "Preset updated / Keys / Deep Bass", "Deep Bass", "Keys" },
        { 1, "Bad'Name", "Keys", "Preset update failed / The name already exists or the user preset could not be moved.",
          "Deep Bass", "Keys" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE ((c.name + " | " + c.category).toStdString());
        // The question was asked about "My Bass" in Bass and still works after that name is gone,
        // so it must find its preset by the ids and not by the name.
        asked.answer (c.result, c.name, c.category);
        EXPECT_EQ (rig.takeToast(), c.toast);
        const auto current = rig.processor().currentPreset.get();
        EXPECT_EQ (current.name, c.currentName);
        EXPECT_EQ (current.category, c.currentCategory);
        // The list must agree with the identity of the current sound: an edit has to reach both.
        EXPECT_EQ (rig.entry (c.currentName).category, c.currentCategory);
    }
    EXPECT_EQ (rig.entry ("Deep Bass").presetId, myBassId);

    // The sound changed while the question was open: the file is edited, the identity of the
    // sound now playing is not.
    editor.showEditPresetDialog();
    auto late = rig.takeDialog();
    rig.makeCurrent ("My Lead");
    late.answer (1, "Sub Bass", "Keys");
    EXPECT_EQ (rig.takeToast(), "Preset updated / Keys / Sub Bass");
    EXPECT_EQ (rig.processor().currentPreset.get().name, "My Lead");
    // Found under the new name with the old id: the file was renamed even though another sound is
    // current.
    EXPECT_EQ (rig.entry ("Sub Bass").presetId, myBassId);
}

// A preset kept three times under one pair of ids: the file where the program keeps them, a copy
// made by hand at the library's top, and the numbered twin that a library brought back from
// aside beside one made in its place keeps. A load by those ids takes the program's own file,
// and every action on that sound acts on that same file, or shows it, whatever the walk meets
// first; the copies stay as they were.
TEST (PresetActions, EveryActionOnAPresetActsOnTheFileALoadByIdTakes)
{
    struct Case
    {
        const char* action;
        // Acts on the current sound; returns what it made that tells which file it took.
        std::function<juce::String (ActionsRig&)> act;
        // What it says when it took the program's own file ("Own Bass").
        juce::String expected;
        // Whether it changes the own file.
        bool changesOwn;
    };

    // With nothing staged the toast is returned in place of a file's text. That is no XML, so
    // presetNameIn makes an empty name of it and the comparison with "Own Bass" fails.
    const auto stagedText = [] (ActionsRig& rig) -> juce::String
    {
        auto& editor = rig.editor();
        if (editor.exportStagedFile == nullptr)
            return "nothing staged: " + rig.takeToast();
        return editor.exportStagedFile->getFile().loadFileAsString();
    };

    const Case cases[] = {
        { "load", [] (ActionsRig& rig) { return rig.processor().currentPreset.get().name; }, "Own Bass", false },
        { "save over it", [] (ActionsRig& rig)
          {
              // Passing the preset's own id leads to the Replace question, answered with yes. The
              // description "saved over" then serves as the mark of the file that was written.
              rig.editor().savePresetAs ("Own Bass", "Bass", false, "saved over", "Mine", mineBankId, myBassId);
              rig.takeDialog().answer (1, {}, {});
              // Loaded again by the ids, so that the description read next comes from the file
              // such a load takes.
              rig.processor().loadPresetById (myBassId, mineBankId);
              return rig.processor().findCurrentPreset().value_or (PresetListEntry()).description;
          },
          "saved over", true },
        { "edit", [] (ActionsRig& rig)
          {
              rig.editor().showEditPresetDialog();
              rig.takeDialog().answer (1, "Deep Bass", "Bass");
              return rig.takeToast();
          },
          "Preset updated / Bass / Deep Bass", true },
        { "delete", [] (ActionsRig& rig)
          {
              rig.editor().confirmDeletePreset();
              rig.takeDialog().answer (1, {}, {});
              return rig.takeToast();
          },
          "Preset deleted / Own Bass - Bass", true },
        { "export the preset", [stagedText] (ActionsRig& rig)
          {
              rig.editor().exportUserPresets (false);
              return presetNameIn (stagedText (rig));
          },
          "Own Bass", false },
        { "export the bank", [] (ActionsRig& rig)
          {
              auto& editor = rig.editor();
              // A bank export goes by the bank selected in the browser, not by the current preset,
              // so the bank has to be set here.
              editor.selectedBankId = mineBankId;
              editor.exportUserPresets (true);
              if (editor.exportStagedFile == nullptr)
                  return "nothing staged: " + rig.takeToast();
              // The archive is read back entry by entry. The bank has four files but two presets,
              // so two names must come out: the three files under one pair of ids count once, as
              // "Own Bass".
              juce::ZipFile zip (editor.exportStagedFile->getFile());
              juce::StringArray names;
              for (int i = 0; i < zip.getNumEntries(); ++i)
                  if (std::unique_ptr<juce::InputStream> entry (zip.createStreamForEntry (i)); entry != nullptr)
                      names.add (presetNameIn (entry->readEntireStreamAsString()));
              names.sort (false);
              return names.joinIntoString (", ");
          },
          "My Lead, Own Bass", false },
        { "the card", [] (ActionsRig& rig)
          {
              // The reference is taken before the rebuild and used after it: the card is filled
              // anew, not replaced.
              auto& card = *rig.editor().presetDetailCard;
              rig.editor().rebuildPresetBrowser();
              return card.nameLabel.getText() + " / " + card.detailLabel.getText();
          },
          "Own Bass / Bass  /  Mine", false },
        { "the star", [] (ActionsRig& rig)
          {
              auto& card = *rig.editor().presetDetailCard;
              rig.editor().rebuildPresetBrowser();
              card.favouriteButton.triggerClick();
              deliverPendingMessages();
              // Both sides are asked: the button as drawn and the favourite stored under the ids.
              return card.nameLabel.getText() + (card.favouriteButton.on && isFavouritePreset (myBassId, mineBankId) ? " starred" : "");
          },
          "Own Bass starred", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.action);
        // A rig for each case, because some of the actions delete or rewrite the file that the
        // next case would need.
        ActionsRig rig;
        // The rig's own "bass.xml" is the copy at the top; the twin lies beside the own file.
        const auto topCopy = rig.userFolder().getChildFile ("bass.xml");
        // Written over the rig's My Bass, with the same ids but another name and category. The
        // three files are called Copy Bass, Own Bass and Twin Bass, so a result tells by its name
        // which one was used.
        ScopedPresetLibrary::writeFile (rig.userFolder(), "bass.xml",
                                        presetXml (juce::String ("name=\"Copy Bass\" category=\"Keys\" bank=\"Mine\" presetId=\"")
                                                   + myBassId + "\" bankId=\"" + mineBankId + "\""));
        const auto own = rig.writeUserPreset (presetFileFor (mineBankId, myBassId), "Own Bass", "Bass", myBassId);

        // Twins until the walk meets one before the own file, as a folder's order may.
        juce::File twin;
        // True when, of the three files, the walk comes to the copy or the twin before the own
        // file. Other files, such as lead.xml, are passed over; false when none of the three is
        // found.
        const auto walkMeetsACopyFirst = [&]
        {
            for (const auto& found : findPresetFiles (rig.userFolder()))
                if (found.file == own || found.file == twin || found.file == topCopy)
                    return found.file != own;
            return false;
        };
        // At least one twin is written, then more, numbered up to 39, until a copy is met first.
        // The variable holds the newest twin, so that is the one looked for in the walk and
        // compared at the end; earlier ones stay in the folder.
        for (auto n = 2; n < 40 && (twin == juce::File() || ! walkMeetsACopyFirst()); ++n)
            twin = rig.writeUserPreset (mineBankId + juce::String ("/") + myBassId + " (" + juce::String (n) + ").xml", "Twin Bass",
                                        "Keys", myBassId);
        // Without a copy ahead of the own file, an action that simply took the first match would
        // pass unnoticed.
        ASSERT_TRUE (walkMeetsACopyFirst());

        // Read after the last file is written and before the load, as the state to compare with.
        const auto topBytes = topCopy.loadFileAsString();
        const auto twinBytes = twin.loadFileAsString();
        const auto ownBytes = own.loadFileAsString();
        rig.processor().getPresetList();
        // An empty text means that the load worked. It makes the preset current the way a user's
        // load does, instead of setting the identity by hand.
        ASSERT_EQ (rig.processor().loadPresetById (myBassId, mineBankId), "");

        EXPECT_EQ (c.act (rig), c.expected);

        EXPECT_EQ (topCopy.loadFileAsString(), topBytes);
        EXPECT_EQ (twin.loadFileAsString(), twinBytes);
        // A file that no longer exists reads as an empty text, so the deletion counts as a change
        // just like the save and the edit.
        EXPECT_EQ (own.loadFileAsString() != ownBytes, c.changesOwn);
    }
}

TEST (PresetActions, SaveAsOverlayOpensOnTheCurrentPreset)
{
    ActionsRig rig;
    auto& editor = rig.editor();
    rig.makeCurrent ("My Lead");
    editor.showSaveAsOverlay();

    // The editor gives no pointer to the form, so it is looked for by type among the layer's
    // children.
    PresetSaveAsOverlay* overlay = nullptr;
    for (auto* child : editor.mainLayer.getChildren())
        if (auto* found = dynamic_cast<PresetSaveAsOverlay*> (child))
            overlay = found;
    ASSERT_NE (overlay, nullptr);
    // Becomes null by itself when the component is deleted, so the overlay's end can be checked
    // without touching a dead pointer.
    const juce::Component::SafePointer<juce::Component> alive (overlay);
    EXPECT_EQ (overlay->getBounds(), editor.mainLayer.getLocalBounds());
    EXPECT_EQ (overlay->nameEditor.getText(), "My Lead");
    EXPECT_EQ (overlay->categoryBox.getText(), "Lead");
    EXPECT_EQ (overlay->bankBox.getText(), "Mine");

    // The text is set without a notification; finish reads the field when it saves.
    overlay->nameEditor.setText ("Lead Two", false);
    overlay->finish (true);
    EXPECT_EQ (rig.processor().currentPreset.get().name, "Lead Two");
    // The bank left as "Mine" must lead to that bank's own id, not to a second bank of the same
    // name.
    EXPECT_EQ (rig.entry ("Lead Two").bankId, mineBankId);
    deliverPendingMessages();
    // Looked at after the pending messages have run, since the form need not be deleted yet when
    // finish returns from inside it.
    EXPECT_EQ (alive.getComponent(), nullptr);

    // A form still open goes with the editor.
    editor.showSaveAsOverlay();
    // A form just opened is the frontmost child, which is the last in the list.
    juce::Component::SafePointer<juce::Component> open (editor.mainLayer.getChildren().getLast());
    ASSERT_NE (dynamic_cast<PresetSaveAsOverlay*> (open.getComponent()), nullptr);
    rig.rig.close();
    EXPECT_EQ (open.getComponent(), nullptr);
}

TEST (PresetActions, ImportChecksTheFileBeforeAsking)
{
    ActionsRig rig;
    auto& editor = rig.editor();
    const auto folder = rig.outside.folder;
    // Builds an archive with exactly the given paths and texts, so a case can hold a bank that the
    // program's own export would not make.
    const auto writeZip = [&] (const juce::String& name, const std::vector<std::pair<juce::String, juce::String>>& entries)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (CraftedArchive (entries).bytes.getData(), CraftedArchive (entries).bytes.getSize());
        return juce::URL (file);
    };
    // The text is written as it is under whatever name is given, which lets the last case put a
    // preset's XML in a file called .ZIP.
    const auto writeXml = [&] (const juce::String& name, const juce::String& text)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithText (text);
        return juce::URL (file);
    };

    // An empty toast stands for a refusal whose wording is not fixed here beyond its beginning.
    struct Case
    {
        const char* what;
        juce::URL url;
        juce::String toast;
    };
    // Two banks in one archive are refused by the validation already, in its own words.
    const auto mixedBanks = "Import failed / A bank ZIP must contain exactly one bank with consistent metadata.";
    // The two mixed archives differ in what disagrees: in the first the bank ids, in the second
    // the bank titles under one id. The two factory cases each carry one protected id, a bank's or
    // a preset's, and either is enough. The last file is taken for an archive by its extension, in
    // capitals, although its content is a plain preset.
    const Case cases[] = {
        { "missing file", juce::URL (folder.getChildFile ("none.zip")), "Import failed / Could not read selected file." },
        { "two banks",
          writeZip ("two.zip", { { "Pads/a.xml", importablePreset (numberedPresetId (1), "A") },
                                 { "Pads/b.xml", importablePreset (numberedPresetId (2), "B", otherArchiveBankId) } }),
          mixedBanks },
        { "two titles",
          writeZip ("titles.zip", { { "Pads/a.xml", importablePreset (numberedPresetId (1), "A") },
                                    { "Pads/b.xml", importablePreset (numberedPresetId (2), "B", archiveBankId, "Other") } }),
          mixedBanks },
        { "factory bank id", writeXml ("fb.xml", importablePreset (numberedPresetId (3), "A", classicsBankId, "Classics")),
          "Import blocked / Factory bank identities are protected." },
        { "factory preset id", writeXml ("fp.xml", importablePreset (warmPadId, "A")),
          "Import blocked / Factory bank identities are protected." },
        { "upper-case ZIP holding a preset file", writeXml ("single.ZIP", importablePreset (numberedPresetId (4))), {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        editor.importChosenPresetFile (c.url);
        // Every refusal comes before the question, so there is nothing left for the user to
        // confirm.
        EXPECT_TRUE (rig.asked.empty());
        const auto toast = rig.takeToast();
        if (c.toast.isNotEmpty())
            EXPECT_EQ (toast, c.toast);
        else
            EXPECT_TRUE (toast.startsWith ("Import failed / ")) << toast;  // read as an archive, refused verbatim
    }
    // Nothing from the refused files has reached the library, not even the first preset of an
    // archive that failed over its second.
    EXPECT_EQ (rig.namesInBank (archiveBankId).size(), 0);
}

TEST (PresetActions, ImportNewBankAndExistingBank)
{
    ActionsRig rig;
    auto& editor = rig.editor();
    const auto folder = rig.outside.folder;

    // A single preset whose name ends in .zip.xml is a preset file; a new bank offers Import.
    const auto single = folder.getChildFile ("pad.zip.xml");
    single.replaceWithText (importablePreset (numberedPresetId (1), "Fresh Pad", archiveBankId, "Fresh"));
    editor.importChosenPresetFile (juce::URL (single));
    auto asked = rig.takeDialog();
    EXPECT_EQ (asked.dialog.title, "Import user bank?");
    EXPECT_EQ (asked.dialog.message, "Fresh\n1 preset\n\nPads / Fresh Pad");
    EXPECT_EQ (asked.dialog.icon, juce::MessageBoxIconType::QuestionIcon);
    // Unlike the save and delete questions, these buttons have no keys.
    EXPECT_EQ (ActionsRig::buttons (asked.dialog), "Import 1, Cancel 0");
    asked.answer (0, {}, {});
    EXPECT_EQ (rig.namesInBank (archiveBankId).size(), 0);
    const auto before = rig.processor().currentPreset.get().name;
    // The same question answered a second time, now with Import; the Cancel before it used nothing
    // up.
    asked.answer (1, {}, {});
    EXPECT_EQ (rig.takeToast(), "Imported / 1 user preset. Current sound unchanged.");
    EXPECT_EQ (rig.namesInBank (archiveBankId).joinIntoString (", "), "Fresh Pad");
    // After the import the browser stands on the imported bank.
    EXPECT_EQ (editor.selectedBankId, archiveBankId);
    EXPECT_EQ (rig.processor().currentPreset.get().name, before);

    // Forty presets for the existing bank "Mine", one of them with My Bass's id.
    std::vector<std::pair<juce::String, juce::String>> entries { { "Pads/b.xml", importablePreset (myBassId, "Bass Again", mineBankId) } };
    // With the entry above this makes 1 + 39 = 40 presets. Their ids are numbered from 101 to 139,
    // apart from the 1 used by the single preset.
    for (int n = 1; n < 40; ++n)
        entries.push_back ({ "Pads/p" + juce::String (n) + ".xml",
                             importablePreset (numberedPresetId (100 + n), "Imported " + juce::String (n), mineBankId) });
    // The extension is in capitals on purpose: it is read as an archive all the same.
    const auto archive = folder.getChildFile ("BANK.ZIP");
    const CraftedArchive bytes (entries);
    archive.replaceWithData (bytes.bytes.getData(), bytes.bytes.getSize());

    editor.importChosenPresetFile (juce::URL (archive));
    auto existing = rig.takeDialog();
    // The archive's bank id is already in the library, so there are two ways to import: 1 writes
    // into that bank, 2 makes a new one.
    EXPECT_EQ (ActionsRig::buttons (existing.dialog), "Update bank 1, Import separately 2, Cancel 0");
    const auto& message = existing.dialog.message;
    EXPECT_TRUE (message.startsWith ("Mine\n40 presets\n\nPads / Bass Again\nPads / Imported 1\n"));
    EXPECT_TRUE (message.endsWith ("\n\nExisting bank: 1 matching preset IDs. Update replaces those presets, including local "
                                   "edits. Other presets remain."));
    // The part before the note about the existing bank: title, count and the list of presets.
    const auto listing = message.upToFirstOccurrenceOf ("\n\nExisting bank", false, false);
    EXPECT_GE (listing.length(), 600);
    // In full the listing would take 17 characters for the head and about 750 for the forty lines,
    // so staying under 700 means that it was cut; "Imported 39", the last line, is gone.
    EXPECT_LT (listing.length(), 700);
    EXPECT_FALSE (listing.contains ("Imported 39"));

    // Import separately: a bank of its own; nothing of "Mine" changes.
    existing.answer (2, {}, {});
    EXPECT_EQ (rig.takeToast(), "Imported / 40 user presets. Current sound unchanged.");
    EXPECT_EQ (rig.namesInBank (mineBankId).joinIntoString (", "), "My Bass, My Lead");
    const auto copyBank = editor.selectedBankId;
    // The separate bank gets a newly made id, different from the one in the archive, which belongs
    // to "Mine".
    EXPECT_TRUE (isPresetUuid (copyBank));
    EXPECT_NE (copyBank, mineBankId);
    const auto copies = rig.namesInBank (copyBank);
    EXPECT_EQ (copies.size(), 40);
    // The preset missing from the message is imported: the cut concerns the text of the question
    // and not the archive.
    EXPECT_TRUE (copies.contains ("Imported 39"));
    EXPECT_EQ (rig.entry ("Bass Again").bank, "Mine (Copy)");
    // The presets get new ids as well. Had "Bass Again" kept the one in the archive, it would
    // share it with My Bass.
    EXPECT_NE (rig.entry ("Bass Again").presetId, myBassId);

    // Update bank: My Bass's id now holds the imported preset.
    editor.importChosenPresetFile (juce::URL (archive));
    rig.takeDialog().answer (1, {}, {});
    EXPECT_EQ (rig.takeToast(), "Imported / 40 user presets. Current sound unchanged.");
    // Two presets were there and forty came in, one of them in place of My Bass: 2 + 40 - 1 = 41.
    EXPECT_EQ (rig.namesInBank (mineBankId).size(), 41);
    EXPECT_EQ (rig.countNamed ("My Bass"), 0);
    EXPECT_EQ (editor.selectedBankId, mineBankId);
}

TEST (PresetActions, ImportAndExportStepsAfterTheChooser)
{
    ActionsRig rig;
    auto& editor = rig.editor();

    // Nothing to export: a factory preset or an unsaved sound is current.
    for (const auto* current : { "", "Warm Pad" })
    {
        // The empty text leaves the rig in its starting state, with an unsaved sound; otherwise
        // the factory preset is made current.
        if (*current != 0)
            rig.makeCurrent (current);
        editor.exportUserPresets (false);
        EXPECT_EQ (rig.takeToast(), "Export failed / No saved user presets to export.");
        // The refusal comes before a chooser is opened, so nobody picks a place for a file that
        // will not be written.
        EXPECT_EQ (rig.launchedChooser, nullptr);
    }
    editor.selectedBankId = {};
    editor.exportUserPresets (true);
    // With no bank selected the bank export does nothing, and unlike the preset export it says
    // nothing.
    EXPECT_EQ (rig.takeToast(), "");
    EXPECT_EQ (rig.launchedChooser, nullptr);

    rig.makeCurrent ("My Bass");
    editor.exportUserPresets (false);
    ASSERT_NE (rig.launchedChooser, nullptr);
    EXPECT_EQ (rig.launchedChooser, editor.activeFileChooser.get());
    // The chooser is the one to ask about an existing file: writeExportTo, called further down on
    // a file that exists, replaces it without a question.
    EXPECT_EQ (rig.launchedFlags, juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                                      | juce::FileBrowserComponent::warnAboutOverwriting);
    ASSERT_NE (editor.exportStagedFile, nullptr);
    // The export is written to a file of its own before the user picks a place, and later copied
    // there. Its name is the one built from the preset's name.
    const auto staged = editor.exportStagedFile->getFile();
    EXPECT_EQ (staged.getFileName(), "My Bass.xml");
    ASSERT_TRUE (staged.existsAsFile());

    // Cancelled: the chooser has no result, nothing is written or said.
    rig.chooserDone (*rig.launchedChooser);
    EXPECT_EQ (rig.takeToast(), "");

    const auto target = rig.outside.folder.getChildFile ("mine.xml");
    target.replaceWithText ("old");
    editor.writeExportTo (target);
    EXPECT_EQ (rig.takeToast(), "Exported / mine.xml");
    // The staged file is still there after the export and holds the same text as the target.
    EXPECT_EQ (target.loadFileAsString(), staged.loadFileAsString());
    // The one file is mine.xml itself; a temporary file left beside the target would make it two.
    EXPECT_EQ (rig.outside.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file left";

    // A write that fails names the cause and the file; an earlier file stays whole, and no
    // temporary file is left.
    target.replaceWithText ("my earlier backup");
    const auto folderTarget = rig.outside.folder.getChildFile ("a folder");
    folderTarget.createDirectory();
    // Each failure has its own target and cause. The last one uses the target with the earlier
    // backup, whose text is checked after the loop.
    const struct
    {
        const char* what;
        juce::File target;
        juce::String cause;
    } failures[] = {
        { "missing folder", rig.outside.folder.getChildFile ("no such folder").getChildFile ("x.xml"), "The folder does not exist." },
        { "a folder's name", folderTarget, "A folder has this name." },
        { "full disk", target, "The file could not be written completely; the disk may be full. The earlier file was kept." },
    };
    for (const auto& c : failures)
    {
        SCOPED_TRACE (c.what);
        {
            // The limit is in force for all three targets, yet the first two name their own cause.
            // The block ends before the checks, so these run without the limit.
            const ScopedFileWriteLimit fullDisk (12);
            editor.writeExportTo (c.target);
        }
        // A failure gives the full path on a second line, where a success gave the file name
        // alone.
        EXPECT_EQ (rig.takeToast(), "Export failed / " + c.cause + "\n" + c.target.getFullPathName());
    }
    EXPECT_EQ (target.loadFileAsString(), "my earlier backup");
    EXPECT_TRUE (folderTarget.isDirectory());
    // The folder made for the second failure is removed, so the count is again that of mine.xml
    // alone.
    folderTarget.deleteRecursively();
    EXPECT_EQ (rig.outside.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1) << "no temporary file left";

    // A bank export replaces the chooser and the staged file; its archive imports again.
    editor.selectedBankId = mineBankId;
    editor.exportUserPresets (true);
    // Starting another export deletes the file staged for the one before, so at most one staged
    // file is held at a time.
    EXPECT_FALSE (staged.exists());
    const auto bankFile = editor.exportStagedFile->getFile();
    EXPECT_EQ (bankFile.getFileName(), "Mine.zip");
    const auto zipTarget = rig.outside.folder.getChildFile ("bank.zip");
    editor.writeExportTo (zipTarget);
    EXPECT_EQ (rig.takeToast(), "Exported / bank.zip");
    editor.importChosenPresetFile (juce::URL (zipTarget));
    const auto asked = rig.takeDialog();
    EXPECT_TRUE (asked.dialog.message.startsWith ("Mine\n2 presets\n")) << asked.dialog.message;
    // Both presets of the bank are in the archive under their own ids, and both are found again in
    // the library.
    EXPECT_TRUE (asked.dialog.message.contains ("Existing bank: 2 matching preset IDs."));

    // The staged export goes with the editor.
    rig.rig.close();
    // The staged file and the folder made for it are both removed when the editor closes.
    EXPECT_FALSE (bankFile.exists());
    EXPECT_FALSE (bankFile.getParentDirectory().exists());
}

} // namespace zarvo::test

namespace zarvo::test
{

TEST (PresetActions, DialogHostKeepsLiveDialogsCentredInTheLayer)
{
    ActionsRig rig;
    auto& editor = rig.editor();
    // Starts from an empty list, so the positions and the count checked below belong to the
    // dialogs shown here.
    editor.openDialogs.clear();
    const auto layer = editor.mainLayer.getLocalBounds();

    // The dialogs belong to the test; the layer takes them in as children without owning them.
    juce::Component first, small, large;
    auto gone = std::make_unique<juce::Component>();
    first.setSize (100, 60);
    gone->setSize (10, 10);
    small.setSize (200, 120);
    // Larger than the layer in both directions, for the case where a dialog has to be fitted.
    large.setSize (layer.getWidth() + 50, layer.getHeight() + 80);

    editor.showDialog (first);
    editor.showDialog (*gone);
    // Deleted while the editor still lists it. The list holds pointers that turn null by
    // themselves, and the next showDialog clears such entries out.
    gone.reset();
    editor.showDialog (small);
    ASSERT_EQ (editor.openDialogs.size(), 2u) << "the deleted one is dropped";
    EXPECT_EQ (editor.openDialogs[0].getComponent(), &first);
    EXPECT_EQ (editor.openDialogs[1].getComponent(), &small);
    EXPECT_EQ (small.getParentComponent(), &editor.mainLayer);
    EXPECT_TRUE (small.isVisible());
    // A dialog that fits keeps its size, here 200 by 120, and shares its centre with the layer.
    EXPECT_EQ (small.getBounds(), juce::Rectangle<int> (200, 120).withCentre (layer.getCentre()));
    // The last child is drawn in front, so the newest dialog covers the earlier one.
    EXPECT_EQ (editor.mainLayer.getChildren().getLast(), &small);

    editor.showDialog (large);
    // A dialog that is too large gets exactly the layer's bounds, losing 50 in width and 80 in
    // height.
    EXPECT_EQ (large.getBounds(), layer);
    for (auto* dialog : { &first, &small, &large })
        editor.mainLayer.removeChildComponent (dialog);
}

#if JUCE_LINUX

// A rename whose file cannot be written (a read-only mount, another user's folder) says that
// the file could not be written, not that the name may be taken.
TEST (PresetActions, ARenameThatCannotWriteItsFileSaysSo)
{
    // A library without an editor: the test calls the rename and the description of its failure
    // directly.
    ScopedPresetLibrary library;
    const auto file = ScopedPresetLibrary::writeFile (library.userFolder(), "Mine/bass.xml",
                                                      presetXml (juce::String ("name=\"My Bass\" category=\"Bass\" presetId=\"") + myBassId
                                                                 + "\" bankId=\"" + mineBankId + "\""));
    // While the folder can be written to, the description falls back to the general message; this
    // is what the one from the child is told apart from.
    EXPECT_EQ (describePresetUpdateFailure (file, "My Bass"), "The name already exists or the user preset could not be moved.");

    const auto bank = file.getParentDirectory().getFullPathName().toStdString();
    // Mode 0555 lets the folder be read and entered but not written, so no file in it can be
    // created, renamed or removed.
    ASSERT_EQ (chmod (bank.c_str(), 0555), 0);
    // Permission bits do not hold back the superuser, so the rename runs in a child process under
    // an ordinary user. The child reports by its exit code, because an expectation failing in it
    // would not be seen by this process: 0 for the right message, 1 if the rename worked, 2 for
    // another message.
    ForkedChild renamer ([&library]
                         {
                             PresetListEntry updated;
                             if (updateUserPreset (library.userFolder(), makeInstrumentPresetFormat(), myBassId, mineBankId, "Deep Bass",
                                                   "Bass", updated))
                                 return 1;
                             // The entry is looked up again after the failed rename, so the
                             // description is given for the file as the library has it now.
                             const auto message = describePresetUpdateFailure (findPresetEntry (library.userFolder(), myBassId, mineBankId).file, "My Bass");
                             return message == presetNotWrittenMessage ? 0 : 2;
                         },
                         ForkedChild::User::unprivileged);
    const auto result = renamer.wait();
    // Put back before the result is looked at, so that the folder can be removed at the end on
    // every way out, the skip included.
    chmod (bank.c_str(), 0755);

    if (result == ForkedChild::couldNotChangeUser)
        GTEST_SKIP() << "no unprivileged user to run as";

    EXPECT_EQ (result, 0) << "1: renamed all the same, 2: another message";
    // Read in this process from the folder itself: the refused rename left the preset under its
    // old name.
    EXPECT_EQ (findPresetEntry (library.userFolder(), myBassId, mineBankId).name, "My Bass");
}

#endif

} // namespace zarvo::test
