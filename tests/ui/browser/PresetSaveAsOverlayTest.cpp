// The save-as form on its own: what the fields, banks and keys make of it.

#include "presets/PresetFormat.h"
#include "presets/PresetIdentity.h"
#include "ui/UiTestSupport.h"
#include "ui/browser/PresetSaveAsOverlay.h"
#include "ui/look/Palettes.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{
constexpr const char* mineId = "6b1c2d3e-4f50-4a61-8b72-c3d4e5f60718";
constexpr const char* copyId = "7c2d3e4f-5061-4b72-9c83-d4e5f6071829";
constexpr const char* classicsId = "1a2b3c4d-5e6f-4a70-8b91-a2b3c4d5e6f7";

struct Saved
{
    int calls = 0;
    juce::StringArray texts;  // name, category, description, bank title, bank id
};

// The form in a parent, as the editor shows it; deleted by its own posted call or here.
struct OverlayRig
{
    explicit OverlayRig (const juce::String& name = "Warm Pad", const juce::String& bankId = mineId,
                         std::vector<PresetBank> banks = { { classicsId, "Classics", true },
                                                           { mineId, "Mine", false },
                                                           { copyId, "Mine (Copy)", false } },
                         const juce::String& category = "Pads")
    {
        parent.setSize (600, 500);
        // The form may delete itself later, so a SafePointer watches it where an owning pointer
        // would delete it twice. The callback captures this: the rig must stay where it is for as
        // long as the form lives.
        overlay = new PresetSaveAsOverlay (juce::Colour (0xffff9a2f), { "EP", "Pads", "Bass" }, name, category, "  warm  ",
                                           false,
                                           [this] (const juce::String& n, const juce::String& c, const juce::String& d,
                                                   const juce::String& t, const juce::String& id)
                                           {
                                               ++saved.calls;
                                               saved.texts = { n, c, d, t, id };
                                           },
                                           banks, bankId);
        parent.addAndMakeVisible (overlay.getComponent());
        overlay->setBounds (parent.getLocalBounds());
    }

    // Pending messages go first: a closed form is deleted by its posted call, which clears the
    // SafePointer and makes the delete below a no-op. A form still open is deleted here, before
    // the members parent and saved that it refers to are destroyed.
    ~OverlayRig()
    {
        deliverPendingMessages();
        delete overlay.getComponent();
    }

    PresetSaveAsOverlay& form() { return *overlay; }

    juce::StringArray bankItems()
    {
        juce::StringArray items;
        for (int index = 0; index < form().bankBox.getNumItems(); ++index)
            items.add (form().bankBox.getItemText (index));
        return items;
    }

    // The notification is synchronous, so the form has reacted by the time this returns. A text
    // that matches no item leaves the selection as it was, without an error.
    void selectBank (const juce::String& text)
    {
        for (int index = 0; index < form().bankBox.getNumItems(); ++index)
            if (form().bankBox.getItemText (index) == text)
                form().bankBox.setSelectedItemIndex (index, juce::sendNotificationSync);
    }

    // setText bypasses the input filter, which lets tests put in names that typing couldn't
    // produce. It is told to send no change message, so the counters, error and save button are
    // refreshed by hand.
    void typeName (const juce::String& text)
    {
        form().nameEditor.setText (text, false);
        form().updateCounters();
    }

    // A finished form leaves its parent at once but lives on until the posted call runs, so both
    // states count as closed. The null check has to come first.
    bool closed() { return overlay == nullptr || overlay->getParentComponent() == nullptr; }

    juce::Component parent;
    juce::Component::SafePointer<PresetSaveAsOverlay> overlay;
    Saved saved;
};

const juce::String characterRule { "Use only A-Z, a-z, 0-9, spaces, _ and -." };
} // namespace

TEST (PresetSaveAsOverlay, NamesGiveMessageCountersAndSaveState)
{
    struct Case
    {
        juce::String name;
        juce::String message;
        juce::String caption;
    };
    const juce::String sixtyFour = juce::String::repeatedString ("a", 64);
    // Length is counted after trimming: the second name has 13 characters and shows 9, and three
    // spaces count as an empty name. The 65-character name is kept whole and rejected, not cut to
    // fit.
    const Case cases[] = {
        { "Night Pad", "", "NAME  9/64" },
        { "  Night Pad  ", "", "NAME  9/64" },
        { "Bob's Pad", "Name: " + characterRule, "NAME  9/64" },
        { "", "Name: Enter a name.", "NAME  0/64" },
        { "   ", "Name: Enter a name.", "NAME  0/64" },
        { sixtyFour, "", "NAME  64/64" },
        { sixtyFour + "b", "Name: Use at most 64 characters.", "NAME  65/64" },
    };

    OverlayRig rig;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name.toStdString());
        rig.typeName (c.name);
        EXPECT_EQ (rig.form().errorLabel.getText(), c.message);
        EXPECT_EQ (rig.form().nameCaption.getText(), c.caption);
        EXPECT_EQ (rig.form().saveButton->isEnabled(), c.message.isEmpty());
        EXPECT_EQ (rig.form().categoryCaption.getText(), "CATEGORY");
        EXPECT_EQ (rig.form().bankCaption.getText(), "BANK  4/40");
    }

    // Typing goes through the filter: a 65th character and other characters are refused.
    rig.typeName (sixtyFour);
    rig.form().nameEditor.moveCaretToEnd();
    rig.form().nameEditor.insertTextAtCaret ("b'");
    EXPECT_EQ (rig.form().nameEditor.getText(), sixtyFour);
    rig.typeName ("A");
    rig.form().nameEditor.moveCaretToEnd();
    rig.form().nameEditor.insertTextAtCaret ("b'c!d");
    EXPECT_EQ (rig.form().nameEditor.getText(), "Abcd");
}

TEST (PresetSaveAsOverlay, OpensWithAStoredNameTheFilterWouldRefuse)
{
    OverlayRig rig ("Bob's Pad");
    EXPECT_EQ (rig.form().nameEditor.getText(), "Bob's Pad");
    EXPECT_EQ (rig.form().errorLabel.getText(), "Name: " + characterRule);
    EXPECT_FALSE (rig.form().saveButton->isEnabled());

    // Called directly, because the disabled button would swallow a click: finish has to check the
    // name itself.
    rig.form().finish (true);
    EXPECT_FALSE (rig.closed()) << "an unacceptable name keeps the form open";
    EXPECT_EQ (rig.saved.calls, 0);
}

TEST (PresetSaveAsOverlay, OffersUserBanksAndPreselects)
{
    struct Case
    {
        const char* what;
        std::vector<PresetBank> banks;
        juce::String initialBankId;
        juce::String items;
        juce::String selected;
    };
    // User banks come in the order given, factory banks are left out, then User is added unless
    // the default bank is already listed, and New bank... ends the list. A current factory bank
    // can't be preselected, so the first entry is: Mine in the second row, User in the third.
    const Case cases[] = {
        { "current user bank", { { classicsId, "Classics", true }, { mineId, "Mine", false } }, mineId, "Mine, User, New bank...", "Mine" },
        { "factory bank current", { { classicsId, "Classics", true }, { mineId, "Mine", false } }, classicsId, "Mine, User, New bank...", "Mine" },
        { "no user bank yet", { { classicsId, "Classics", true } }, classicsId, "User, New bank...", "User" },
        { "default bank listed once", { { defaultUserBankId, "User", false }, { mineId, "Mine", false } }, mineId, "User, Mine, New bank...", "Mine" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OverlayRig rig ("Night Pad", c.initialBankId, c.banks);
        EXPECT_EQ (rig.bankItems().joinIntoString (", "), c.items);
        EXPECT_EQ (rig.form().bankBox.getText(), c.selected);
        EXPECT_FALSE (rig.form().newBankNameEditor.isVisible());
    }
}

TEST (PresetSaveAsOverlay, NewBankAndCopyTitledBank)
{
    OverlayRig rig ("Night Pad");
    rig.selectBank ("New bank...");
    EXPECT_TRUE (rig.form().newBankNameEditor.isVisible());
    EXPECT_EQ (rig.form().errorLabel.getText(), "Bank: Enter a name.");
    EXPECT_EQ (rig.form().bankCaption.getText(), "BANK  0/40");
    EXPECT_FALSE (rig.form().saveButton->isEnabled());

    rig.form().newBankNameEditor.setText ("  Fresh Sounds ", false);
    rig.form().updateCounters();
    EXPECT_EQ (rig.form().errorLabel.getText(), "");
    EXPECT_EQ (rig.form().bankCaption.getText(), "BANK  12/40");

    rig.form().finish (true);
    ASSERT_EQ (rig.saved.calls, 1);
    EXPECT_EQ (rig.saved.texts[0], "Night Pad");
    EXPECT_EQ (rig.saved.texts[1], "Pads");
    EXPECT_EQ (rig.saved.texts[2], "warm");
    EXPECT_EQ (rig.saved.texts[3], "Fresh Sounds");
    // A new bank gets a fresh id, so its form can be checked but not its value.
    EXPECT_TRUE (isPresetUuid (rig.saved.texts[4])) << rig.saved.texts[4];
    EXPECT_TRUE (rig.closed());

    // A bank imported separately carries " (Copy)", which the character rule refuses.
    OverlayRig copy ("Night Pad");
    // The character rule covers the title of a chosen existing bank too, so this bank is offered
    // in the list but can't be saved into.
    copy.selectBank ("Mine (Copy)");
    EXPECT_EQ (copy.form().errorLabel.getText(), "Bank: " + characterRule);
    EXPECT_FALSE (copy.form().saveButton->isEnabled());
    copy.form().finish (true);
    EXPECT_EQ (copy.saved.calls, 0);
    EXPECT_FALSE (copy.closed());
}

TEST (PresetSaveAsOverlay, KeysClicksAndClosing)
{
    const auto key = [] (int code, juce::ModifierKeys modifiers = {}) { return juce::KeyPress (code, modifiers, 0); };

    {
        OverlayRig rig ("Night Pad");
        // Return and escape count only without modifiers. Returning false leaves a key unused, for
        // another component to handle.
        EXPECT_FALSE (rig.form().keyPressed (key (juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier)));
        EXPECT_FALSE (rig.form().keyPressed (key (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier)));
        EXPECT_FALSE (rig.form().keyPressed (key ('a')));
        EXPECT_FALSE (rig.closed());

        EXPECT_TRUE (rig.form().keyPressed (key (juce::KeyPress::returnKey)));
        EXPECT_TRUE (rig.closed());
        EXPECT_EQ (rig.saved.calls, 1);
        EXPECT_EQ (rig.saved.texts[4], mineId);
        // The form is detached but not yet deleted, since no messages have been delivered, so this
        // second call still reaches a live object. After the delivery below rig.form() must not be
        // used.
        rig.form().finish (true);
        EXPECT_EQ (rig.saved.calls, 1) << "a finished form saves once";
        deliverPendingMessages();
        EXPECT_EQ (rig.overlay.getComponent(), nullptr) << "a posted call deletes it";
    }
    {
        OverlayRig rig ("Night Pad");
        EXPECT_TRUE (rig.form().keyPressed (key (juce::KeyPress::escapeKey)));
        EXPECT_TRUE (rig.closed());
        EXPECT_EQ (rig.saved.calls, 0);
    }
    {
        OverlayRig rig ("Night Pad");
        rig.form().resized();
        click (rig.form(), rig.form().panelBounds.getCentre().toFloat());
        EXPECT_FALSE (rig.closed()) << "inside the card";
        // At 600 x 500 the card starts at (70, 75), so this point lies on the background, where a
        // click cancels.
        click (rig.form(), { 3.0f, 3.0f });
        EXPECT_TRUE (rig.closed());
        EXPECT_EQ (rig.saved.calls, 0);
    }
    {
        // A random sound's category that is not a choice opens on the first one.
        OverlayRig rig ("Night Pad", mineId, {}, "Drone");
        EXPECT_EQ (rig.form().categoryBox.getText(), "EP");
    }
}

TEST (PresetSaveAsOverlay, CardLayoutAndOpaqueBackground)
{
    struct Case
    {
        int w, h;
        juce::Rectangle<int> card;
    };
    // The card is at most 460 x 350 and centred: (600 - 460) / 2 = 70. Smaller forms keep a margin
    // of 16, as 400 - 32 = 368, but the width stops at 280: 300 - 32 = 268 would be too narrow, so
    // the side margin shrinks to 10.
    const Case cases[] = {
        { 600, 500, { 70, 75, 460, 350 } },
        { 300, 300, { 10, 16, 280, 268 } },
        { 400, 360, { 16, 16, 368, 328 } },
    };

    OverlayRig rig;
    for (const auto& c : cases)
    {
        rig.form().setSize (c.w, c.h);
        EXPECT_EQ (rig.form().panelBounds, c.card) << c.w << " x " << c.h;
        // In the first row the card ends at (530, 425), so save sits at (404, 373), 22 from the
        // right edge and 18 from the bottom, and cancel ends at 394.
        EXPECT_EQ (rig.form().saveButton->getBounds(), juce::Rectangle<int> (c.card.getRight() - 126, c.card.getBottom() - 52, 104, 34));
        EXPECT_EQ (rig.form().cancelButton->getRight(), rig.form().saveButton->getX() - 10);
        EXPECT_EQ (rig.form().titleLabel.getBounds(), juce::Rectangle<int> (c.card.getX() + 22, c.card.getY() + 18, c.card.getWidth() - 44, 26));
    }

    rig.form().setSize (600, 500);
    const auto image = paintComponentImage (rig.form());
    keepSnapshot (image, "save-as-overlay");
    // An opaque component has to paint its whole area itself, so one pixel outside the card is
    // checked as well as one on it, at a spot no field covers.
    EXPECT_TRUE (rig.form().isOpaque());
    EXPECT_EQ (image.getPixelAt (2, 2), getSynthPalette().controlBackground);
    EXPECT_EQ (image.getPixelAt (300, 200 + 150), getSynthPalette().panelBackground);
}

// The texts of the two text fields stand level with those of the boxes beside them: the
// middle of their white text rows sits where the box texts' do, against the field's middle.
TEST (PresetSaveAsOverlay, FieldTextsStandLevelWithTheBoxTexts)
{
    OverlayRig rig ("Warm Pad");
    rig.selectBank ("New bank...");
    // None of the four texts compared has a letter that reaches below the baseline. A g or p would
    // push the last bright row down and shift the measured middle, so keep to such texts when
    // changing them.
    rig.form().newBankNameEditor.setText ("Mine Two", false);
    const auto image = paintComponentImage (rig.form());
    keepSnapshot (image, "save-as-fields");

    // How far the middle of the field's white text lies below the middle of the field.
    const auto textOffset = [&image, &rig] (juce::Component& field)
    {
        // The image shows the whole form, so the field's bounds are converted to form coordinates.
        // Trimming 3 from each side keeps a bright outline out of the search.
        const auto area = rig.form().getLocalArea (&field, field.getLocalBounds()).reduced (3);
        int top = -1, bottom = -1;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (const auto pixel = image.getPixelAt (x, y);
                    pixel.getRed() > 200 && pixel.getGreen() > 200 && pixel.getBlue() > 200)
                {
                    // One bright pixel is enough for a row, so the rest of it is skipped. top
                    // keeps the first such row and bottom ends as the last.
                    top = top < 0 ? y : top;
                    bottom = y;
                    break;
                }
        EXPECT_GE (top, 0) << field.getName();
        // Measured against the field's own middle, so fields at different places compare directly:
        // rows 104 to 113 in an area centred on 108 give 108.5 - 108 = 0.5.
        return (float) (top + bottom) * 0.5f - (float) area.getCentreY();
    };

    const auto category = textOffset (rig.form().categoryBox);
    EXPECT_NEAR (textOffset (rig.form().nameEditor), category, 1.0f);
    EXPECT_NEAR (textOffset (rig.form().newBankNameEditor), category, 1.0f);
    EXPECT_NEAR (textOffset (rig.form().bankBox), category, 1.0f);
}

} // namespace zarvo::test
