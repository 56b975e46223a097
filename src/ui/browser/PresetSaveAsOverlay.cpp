/*
 * Runs the save form from filled fields to callback. The constructor loads the name, category and
 * bank choices, and edits of the name or bank go through updateCounters, which checks the texts
 * and sets whether SAVE is enabled. Buttons, Return, Escape and clicks beside the card all end in
 * finish, which uses that enabled state as its first gate, collects the texts and calls onSave.
 * The bank box and the banks vector are tied by item id = index + 1, and an id outside the vector
 * means a new bank.
 */
#include "ui/browser/PresetSaveAsOverlay.h"

#include "presets/PresetFormat.h"
#include "presets/PresetIdentity.h"
#include "presets/UserPresetLibrary.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palettes.h"
#include "ui/editor/PresetDialogs.h"

namespace zarvo
{

namespace
{
const juce::String allowedCharacters { presetNameCharacters };
const juce::String newBankItem { "New bank..." };
const juce::Colour fieldBackground { 0xff171a1f };
const juce::Colour messageColour { 0xfffa8072 };

// Takes `height` from what remains of the column, never more.
juce::Rectangle<int> takeRow (int& y, int& remaining, int height)
{
    // Once the column is used up a row has height 0, so later components shrink away instead of
    // running past the card. The x and width stay 0, as callers read just y and height.
    const auto taken = juce::jmin (height, remaining);
    const auto row = juce::Rectangle<int> (0, y, 0, taken);
    y += taken;
    remaining -= taken;
    return row;
}
} // namespace

PresetSaveAsOverlay::PresetSaveAsOverlay (juce::Colour accentColour,
                                          const juce::StringArray& categoryChoices,
                                          const juce::String& initialName,
                                          const juce::String& initialCategory,
                                          const juce::String& descriptionText,
                                          bool placeAtTop,
                                          SaveCallback saveCallback,
                                          const std::vector<PresetBank>& offeredBanks,
                                          const juce::String& initialBankId)
    : accent (accentColour), topAligned (placeAtTop), onSave (std::move (saveCallback))
{
    const auto& palette = getSynthPalette();
    const auto shades = makeShadeSet (accent);

    titleLabel.setText ("SAVE PRESET AS", juce::dontSendNotification);
    titleLabel.setJustificationType (juce::Justification::centredLeft);
    titleLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    titleLabel.setFont (makeFont (18.0f, juce::Font::bold));
    addAndMakeVisible (titleLabel);

    addFieldCaption (nameCaption, "NAME");
    addFieldCaption (categoryCaption, "CATEGORY");
    addFieldCaption (bankCaption, "BANK");

    for (const auto& bank : offeredBanks)
        if (! bank.factory)
            banks.push_back (bank);

    // The default user bank is offered even when the list lacks it, so banks has at least one
    // entry.
    if (std::none_of (banks.begin(), banks.end(), [] (const PresetBank& bank) { return bank.bankId == defaultUserBankId; }))
        banks.push_back ({ defaultUserBankId, "User", false });

    // Item ids are index + 1 because a ComboBox keeps 0 for no selection. An untitled bank is
    // skipped but keeps its index: titles A, empty, C give ids 1 and 3, and the new bank item gets
    // 4.
    auto selectedId = 1;
    for (size_t index = 0; index < banks.size(); ++index)
    {
        if (banks[index].bank.isEmpty())
            continue;
        bankBox.addItem (banks[index].bank, static_cast<int> (index) + 1);
        if (banks[index].bankId == initialBankId)
            selectedId = static_cast<int> (index) + 1;
    }
    bankBox.addItem (newBankItem, static_cast<int> (banks.size()) + 1);
    bankBox.setSelectedId (selectedId, juce::dontSendNotification);
    for (auto* box : { &bankBox, &categoryBox })
    {
        box->setColour (juce::ComboBox::backgroundColourId, fieldBackground);
        box->setColour (juce::ComboBox::textColourId, juce::Colours::white);
        box->setColour (juce::ComboBox::outlineColourId, shades.dark);
        box->setColour (juce::ComboBox::arrowColourId, accent);
    }
    // Assigned after the first selection, which also sends no notification, so this runs only for
    // later choices. updateCounters needs saveButton, which is created further down.
    bankBox.onChange = [this]
    {
        newBankNameEditor.setVisible (isNewBankSelected());
        updateCounters();
    };
    addAndMakeVisible (bankBox);

    newBankNameEditor.setTextToShowWhenEmpty ("New bank name", palette.primaryText);
    newBankNameEditor.setInputRestrictions (maximumBankTitleLength, allowedCharacters);
    for (auto* editor : { &nameEditor, &newBankNameEditor })
    {
        editor->setColour (juce::TextEditor::backgroundColourId, fieldBackground);
        editor->setColour (juce::TextEditor::textColourId, juce::Colours::white);
        editor->setColour (juce::TextEditor::outlineColourId, shades.dark);
        editor->setColour (juce::TextEditor::focusedOutlineColourId, accent);
        editor->setColour (juce::TextEditor::highlightColourId, shades.darker);
        editor->setFont (makeFont (15.0f));
        // The text in the middle of the field's whole height (no top indent), level with the
        // texts of the boxes beside it.
        editor->setJustification (juce::Justification::centredLeft);
        editor->setIndents (editor->getLeftIndent(), 0);
    }
    addChildComponent (newBankNameEditor);

    // Set directly: a stored name may hold characters the filter would refuse to take.
    nameEditor.setText (initialName, false);
    nameEditor.setInputRestrictions (maximumPresetNameLength, allowedCharacters);
    nameEditor.onTextChange = [this] { updateCounters(); };
    addAndMakeVisible (nameEditor);

    for (int index = 0; index < categoryChoices.size(); ++index)
        categoryBox.addItem (categoryChoices[index], index + 1);
    const auto categoryIndex = categoryChoices.indexOf (initialCategory);
    categoryBox.setSelectedId (categoryIndex >= 0 ? categoryIndex + 1 : 1, juce::dontSendNotification);
    addAndMakeVisible (categoryBox);

    // No field shows the description; finish hands it on trimmed.
    description = descriptionText;

    cancelButton = std::make_unique<PresetActionButton> ("CANCEL", getGreyPalette()[1]);
    cancelButton->onClick = [this] { finish (false); };
    addAndMakeVisible (*cancelButton);
    saveButton = std::make_unique<PresetActionButton> ("SAVE", accent);
    saveButton->onClick = [this] { finish (true); };
    addAndMakeVisible (*saveButton);

    addFieldCaption (errorLabel, {});
    errorLabel.setColour (juce::Label::textColourId, messageColour);

    newBankNameEditor.onTextChange = [this] { updateCounters(); };
    // The fields take Return and Escape for themselves and hand them on through these.
    for (auto* editor : { &nameEditor, &newBankNameEditor })
    {
        editor->onReturnKey = [this] { finish (true); };
        editor->onEscapeKey = [this] { finish (false); };
    }
    setOpaque (true);
    // Needs the editors, the boxes and saveButton, so it comes after they are set up.
    updateCounters();

    // Focus can only be taken once the overlay is on screen, which it is not during construction,
    // so the grab is posted. The SafePointer turns null if the form is deleted before the call
    // arrives.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PresetSaveAsOverlay> (this)]
                                     {
                                         if (safeThis != nullptr && safeThis->isShowing())
                                             safeThis->nameEditor.grabKeyboardFocus();
                                     });
}

void PresetSaveAsOverlay::addFieldCaption (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centredLeft);
    label.setColour (juce::Label::textColourId, getSynthPalette().primaryText);
    label.setFont (makeFont (12.0f, juce::Font::bold));
    addAndMakeVisible (label);
}

// Id 0, nothing selected, gives index -1 and counts as a new bank too, so callers may index banks
// whenever this is false. With 3 banks, id 3 is index 2, a listed bank, and id 4 is index 3, the
// new one.
bool PresetSaveAsOverlay::isNewBankSelected() const
{
    const auto index = bankBox.getSelectedId() - 1;
    return index < 0 || index >= static_cast<int> (banks.size());
}

juce::String PresetSaveAsOverlay::selectedBankTitle() const
{
    return isNewBankSelected() ? newBankNameEditor.getText() : banks[static_cast<size_t> (bankBox.getSelectedId() - 1)].bank;
}

// The name is checked before the bank and one message is shown at a time. The counters show
// trimmed lengths, so "Pad" after two spaces counts as 3, while the checks get the text as typed.
void PresetSaveAsOverlay::updateCounters()
{
    const auto name = nameEditor.getText();
    const auto bankTitle = selectedBankTitle();

    juce::String message;
    if (const auto nameError = checkPresetName (name, maximumPresetNameLength); nameError.isNotEmpty())
        message = "Name: " + nameError;
    else if (const auto bankError = checkPresetName (bankTitle, maximumBankTitleLength); bankError.isNotEmpty())
        message = "Bank: " + bankError;

    nameCaption.setText ("NAME  " + juce::String (name.trim().length()) + "/" + juce::String (maximumPresetNameLength),
                         juce::dontSendNotification);
    bankCaption.setText ("BANK  " + juce::String (bankTitle.trim().length()) + "/" + juce::String (maximumBankTitleLength),
                         juce::dontSendNotification);
    errorLabel.setText (message, juce::dontSendNotification);
    saveButton->setEnabled (message.isEmpty());
}

// Refused saves return before finished is set, so the form stays usable and can be tried again.
// After that the order matters: read the texts, detach, call back, post the deletion.
void PresetSaveAsOverlay::finish (bool save)
{
    // A key and a click in the same moment must not save twice.
    if (finished)
        return;

    // Return reaches this even while SAVE is disabled, so the checks run afresh and the button's
    // state decides.
    if (save)
    {
        updateCounters();
        if (! saveButton->isEnabled())
            return;
    }

    const auto newBank = isNewBankSelected();
    const auto name = nameEditor.getText().trim();
    const auto category = categoryBox.getText();
    const auto trimmedDescription = description.trim();
    const auto bankTitle = newBank ? newBankNameEditor.getText().trim() : selectedBankTitle();
    const auto bankId = newBank ? makeRandomPresetUuid() : banks[static_cast<size_t> (bankBox.getSelectedId() - 1)].bankId;

    // The trimmed texts are what the callback gets, so they are checked as well as the typed ones.
    if (save && (checkPresetName (bankTitle, maximumBankTitleLength).isNotEmpty()
                 || checkPresetName (name, maximumPresetNameLength).isNotEmpty()))
    {
        updateCounters();
        return;
    }

    finished = true;

    // The callback may outlive the overlay: the save it starts can open a dialog after this.
    const auto callback = onSave;

    if (auto* parent = getParentComponent())
        parent->removeChildComponent (this);

    if (save && name.isNotEmpty() && category.isNotEmpty() && callback != nullptr)
        callback (name, category, trimmedDescription, bankTitle, bankId);

    // Deletion waits for a later message because the callback of a button or editor may still be
    // on the stack, and deleting now would destroy that child under it. If the form is gone by
    // then, the pointer is null and the delete does nothing.
    juce::MessageManager::callAsync ([safeThis = juce::Component::SafePointer<PresetSaveAsOverlay> (this)]
                                     { delete safeThis.getComponent(); });
}

void PresetSaveAsOverlay::mouseDown (const juce::MouseEvent& event)
{
    if (panelBounds.contains (event.getPosition()))
        return;

    // The click that closes an open list only closes the list.
    if (categoryBox.isPopupActive() || bankBox.isPopupActive())
        return;

    finish (false);
}

// Combinations with Shift, Ctrl or Alt go back unhandled, so a parent can still take them.
bool PresetSaveAsOverlay::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        finish (false);
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        finish (true);
        return true;
    }

    return false;
}

void PresetSaveAsOverlay::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    // An overlay 900 wide gets a 460 card, one 400 wide a 368 card; below 312 the width stays at
    // 280. Height 600 gives a 350 card, centred at y 125 unless topAligned puts it at 16.
    const auto cardWidth = juce::jlimit (280, 460, w - 32);
    const auto cardHeight = juce::jmin (h - 32, 350);
    panelBounds = { (w - cardWidth) / 2, topAligned ? 16 : (h - cardHeight) / 2, cardWidth, cardHeight };

    const auto left = panelBounds.getX() + 22;
    const auto iw = juce::jmax (0, cardWidth - 44);
    // The column keeps 18 free at the top and bottom of the card. A full card of 350 leaves 314
    // and the rows below use 258; a card of 250 leaves 214, so the bank row gets 30 of its 36 and
    // the message none.
    auto remaining = juce::jmax (0, cardHeight - 36);
    auto y = panelBounds.getY() + 18;

    const auto place = [&] (juce::Component& component, int height)
    {
        const auto row = takeRow (y, remaining, height);
        component.setBounds (left, row.getY(), iw, row.getHeight());
    };
    const auto gap = [&] (int height) { takeRow (y, remaining, height); };

    place (titleLabel, 26);
    gap (12);
    place (nameCaption, 18);
    place (nameEditor, 36);
    gap (10);
    place (categoryCaption, 18);
    place (categoryBox, 36);
    gap (10);
    place (bankCaption, 18);
    const auto bankRow = takeRow (y, remaining, 36);
    bankBox.setBounds (left, bankRow.getY(), iw / 2, bankRow.getHeight());
    newBankNameEditor.setBounds (left + iw / 2 + 4, bankRow.getY(), juce::jmax (0, iw - iw / 2 - 8), bankRow.getHeight());
    gap (6);
    place (errorLabel, 32);

    // Placed from the card's lower right corner: 22 in from the right edge like the column, 18 up
    // from the bottom, with 10 between the buttons.
    saveButton->setBounds (panelBounds.getRight() - 126, panelBounds.getBottom() - 52, 104, 34);
    cancelButton->setBounds (saveButton->getX() - 114, saveButton->getY(), 104, 34);
}

void PresetSaveAsOverlay::paint (juce::Graphics& g)
{
    const auto& palette = getSynthPalette();
    g.fillAll (palette.controlBackground);
    const auto card = panelBounds.toFloat();
    g.setColour (palette.panelBackground);
    g.fillRoundedRectangle (card, 8.0f);
    g.setColour (makeShadeSet (accent).dark);
    g.drawRoundedRectangle (card, 8.0f, 1.3f);
}

} // namespace zarvo
