// The Settings page, the shortcut list and the notices view.

#include "processor/StandaloneWrapper.h"
#include "ui/SubtractiveEditor.h"
#include "ui/assets/EditorAssets.h"
#include "ui/editor/EditorControlFactories.h"
#include "ui/editor/NoticesPageLayout.h"
#include "ui/settings/ControllerPresets.h"
#include "ui/widgets/KnobStyling.h"

namespace zarvo
{
namespace
{
// One row of the input grid: the parameter a knob is bound to, the name given when the knob is
// made, and the caption that layoutMpeInputSettings puts on it afterwards.
struct InputKnobSpec
{
    const char* parameterId;
    const char* name;
    const char* gridCaption;
};

// The position in this table is also the knob's index in settingsKnobs and its cell in the
// computed grid. captureExpressionInputSettings reads knobs 1 to 6 by number, so a reordered row
// would store one setting under another's field.
constexpr std::array<InputKnobSpec, 8> inputKnobs { {
    { "midiChannel", "Midi Channel", "MIDI\nCHANNEL" },
    { "expressionMode", "Input", "INPUT" },
    { "pitchBendRange", "Pitch Range", "PITCH RANGE" },
    { "mpePitchBendRange", "MPE Range", "MPE RANGE" },
    { "mpeLowerMembers", "Lower Members", "LOWER\nMEMBERS" },
    { "mpeUpperMembers", "Upper Members", "UPPER\nMEMBERS" },
    { "slideController", "Slide CC", "SLIDE CC" },
    { "slideMode", "Slide Mode", "SLIDE MODE" },
} };

// These two indices must match the rows of inputKnobs: both knobs get handling of their own, and a
// wrong index would hand it to a neighbour.
constexpr size_t midiChannelKnob = 0;
constexpr size_t slideModeKnob = 7;
constexpr int valueBoxWidth = 104;
constexpr int valueBoxHeight = 16;
constexpr int pageMargin = 14;
constexpr int recordRowHeight = 32;
constexpr int recordRowGap = 8;
constexpr int noticesRowHeight = 32;
constexpr int noticesRowGap = 10;
constexpr int hostNoteHeight = 24;
constexpr const char* hostNoteText = "Audio/MIDI settings are managed by your host application.";

// Reads a knob as a whole number, or gives the fallback when the knob was not made. The cast drops
// a fraction instead of rounding it.
int knobValue (const ParameterKnob& knob, int fallback)
{
    return knob.knob != nullptr ? static_cast<int> (knob.knob->getValue()) : fallback;
}
} // namespace

// "BACK TO SETTINGS", the product-name tab and "3RD PARTY" on the notices page.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createNoticesButtons()
{
    backToSettingsButton = makeBackToSettingsButton (accent.accent);
    // The same toggle opens and closes the view, so this button works as "back" only while the
    // notices are shown.
    backToSettingsButton->onClick = [this] { toggleNoticesView(); };
    productNoticesTab = makeActionButton (processor.getName().toUpperCase(), accent.accent);
    productNoticesTab->onClick = [this] { showNoticesTab (0); };
    thirdPartyNoticesTab = makeActionButton ("3RD PARTY", accent.accent);
    thirdPartyNoticesTab->onClick = [this] { showNoticesTab (1); };

    // The page takes its children by reference and the members keep ownership, so all three
    // buttons must exist before this loop.
    for (auto* button : { backToSettingsButton.get(), productNoticesTab.get(), thirdPartyNoticesTab.get() })
        noticesPage.addAndMakeVisible (*button);
}

// The shortcut list's heading and rows (two more in the standalone program).
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createShortcutRows()
{
    addShortcutHeading ("USER");
    addShortcutRow (juce::String::charToString (static_cast<juce::juce_wchar> (167)), "Show / hide this list");
    addShortcutRow ("Left / Right", "Previous / next preset");
    if (isStandalone (processor))
    {
        addShortcutRow (juce::String ("* / ") + "Ctrl" + " + R", "Toggle live export");
        addShortcutRow ("Space", "Stop live export");
    }
}

// A heading puts only its description label on the panel; a shortcut row puts its key label there
// as well.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::addShortcutHeading (const juce::String& text)
{
    shortcutRows.push_back (makeShortcutHeading (text));
    shortcutPanel.addAndMakeVisible (*shortcutRows.back().description);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::addShortcutRow (const juce::String& keys,
                                                                      const juce::String& description)
{
    // The row is stored first and its labels are then taken from the stored copy. The labels sit
    // behind pointers, so a growing vector moves the pointers and leaves the components in place.
    shortcutRows.push_back (makeShortcutRow (keys, description, accent.accent));
    shortcutPanel.addAndMakeVisible (*shortcutRows.back().keys);
    shortcutPanel.addAndMakeVisible (*shortcutRows.back().description);
}

// The eight input knobs on the Settings content; the Slide Mode knob bound by hand.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createSettingsKnobs()
{
    // Must run before createSettingsButtons, which dereferences every knob made here.
    for (size_t i = 0; i < inputKnobs.size(); ++i)
        settingsKnobs[i] = makeParameterKnob (processor, settingsContent, accent, inputKnobs[i].parameterId,
                                              inputKnobs[i].name);

    // The knob shows all four slide modes, so a mode chosen elsewhere is shown and kept; the
    // knob's own changes go to the parameter as whole gestures (handleInputKnobEdit).
    auto& slide = settingsKnobs[slideModeKnob];
    // If the parameter is not found, the knob keeps the binding it was made with and
    // slideModeAttachment is not set here.
    if (auto* parameter = SynthProcessorRef (processor).findHostParameter ("slideMode"))
    {
        // The ordinary attachment goes first; otherwise the range change below could reach the
        // parameter through it, and two attachments would then drive one knob.
        slide.valueAttachment.reset();
        // Steps of 1 from 0 to 3 give exactly the four positions 0, 1, 2 and 3.
        slide.knob->setRange (0.0, 3.0, 1.0);
        slide.knob->textFromValueFunction = [] (double value) { return slideModeTextFromValue (value); };
        slide.knob->valueFromTextFunction = [] (const juce::String& text) { return slideModeValueFromText (text); };
        slideModeAttachment = makeSlideModeAttachment (*parameter, *slide.knob);
        slideModeAttachment->sendInitialUpdate();
        // Setting the text functions does not redraw the text box, and the initial update may
        // leave the value unchanged, so the text is refreshed explicitly.
        slide.knob->updateText();
    }

    // The channel is stored by a handler of its own and never goes through handleInputKnobEdit, so
    // changing it leaves the selected controller tab alone. The captured reference is to the
    // slider that owns the handler.
    auto& channel = *settingsKnobs[midiChannelKnob].knob;
    channel.onValueChange = [&channel] { writeMidiChannelSetting (static_cast<int> (channel.getValue())); };
}

// "SHORTCUTS" (hidden) and "ZARVO AND 3RD PARTY LICENSES", and the input knobs' style and
// manual-edit handlers.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createSettingsButtons()
{
    shortcutsButton = makeActionButton ("SHORTCUTS", accent.accent);
    shortcutsButton->onClick = [this] { toggleShortcutList(); };
    settingsContent.addChildComponent (*shortcutsButton);

    noticesButton = makeNoticesButton (accent.accent);
    noticesButton->onClick = [this] { toggleNoticesView(); };
    // The button starts as a child of the settings content. buildAudioMidiSettingsPage may later
    // hand it to the device page, which is why the layout checks its parent before placing it.
    settingsContent.addAndMakeVisible (*noticesButton);

    for (size_t i = 0; i < settingsKnobs.size(); ++i)
    {
        auto& knob = *settingsKnobs[i].knob;
        knob.setSliderStyle (juce::Slider::LinearVertical);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, valueBoxWidth, valueBoxHeight);
        // The channel knob is skipped because assigning here would replace the handler that
        // createSettingsKnobs gave it. The slide flag is worked out now and captured by value,
        // since i is gone when the handler runs.
        if (i != midiChannelKnob)
            knob.onValueChange = [this, slideMode = i == slideModeKnob] { handleInputKnobEdit (slideMode); };
    }
}

// The controller setup tabs with their information buttons, and the stored tab selected.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createControllerPresetTabs()
{
    const auto& presets = getControllerPresets();
    for (int n = 0; n < numControllerPresets; ++n)
    {
        const auto caption = juce::String (presets[static_cast<size_t> (n)].caption);
        auto tab = makeActionButton (caption, accent.accent);
        // The tab number is captured by value and is the preset number throughout: it picks the
        // setup, the information text and the highlighted tab.
        tab->onClick = [this, n] { applyControllerPreset (n); };
        settingsContent.addAndMakeVisible (*tab);

        auto info = makeCardInfoButton (accent.accent);
        info->onClick = [this, n, caption] { showToast (caption, getControllerPresetInfoText (n)); };
        settingsContent.addAndMakeVisible (*info);

        // Both vectors grow together, so index i means the same preset in each;
        // selectControllerPresetTab and the layout depend on that.
        controllerPresetTabs.push_back (std::move (tab));
        controllerPresetInfoButtons.push_back (std::move (info));
    }

    // This only highlights the stored tab and does not apply its setup again. The clamp covers a
    // stored number outside the list: with four presets, 9 would select tab 3 and -1 tab 0.
    selectControllerPresetTab (juce::jlimit (0, numControllerPresets - 1, readExpressionInputSettings().controllerProfile));
}

// Resolves the whole setup first, then sends it to the parameters, adjusts the channel, highlights
// the tab and stores the result.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::applyControllerPreset (int n)
{
    n = juce::jlimit (0, numControllerPresets - 1, n);
    // The live values must be captured before the first parameter is written, because those writes
    // move the knobs they are read from.
    const auto settings = resolveControllerPreset (captureExpressionInputSettings (n), readExpressionInputSettings(), n);

    {
        // Knob callbacks that arrive inside this block return early from handleInputKnobEdit.
        // Without the flag, the first write would select tab 0 and store a half-applied setup as
        // the custom set. The old flag value returns when the block ends.
        const juce::ScopedValueSetter<bool> applying (applyingControllerPreset, true);
        setParameterFromInt ("expressionMode", settings.expressionMode);
        setParameterFromInt ("pitchBendRange", settings.pitchBendRange);
        setParameterFromInt ("mpePitchBendRange", settings.mpePitchBendRange);
        setParameterFromInt ("mpeLowerMembers", settings.mpeLowerMembers);
        setParameterFromInt ("mpeUpperMembers", settings.mpeUpperMembers);
        setParameterFromInt ("slideController", settings.slideController);
        setParameterFromInt ("slideMode", settings.slideMode);
    }

    // An expressive setup listens on every channel; a channel switched off stays off.
    if (settings.expressionMode != 0)
        if (auto* channel = SynthProcessorRef (processor).findHostParameter ("midiChannel"))
        {
            const auto& range = channel->getNormalisableRange();
            // The host value runs from 0 to 1, so it is converted to the parameter's own scale and
            // snapped before the test. A result of 0 means off and is left alone; 5, for instance,
            // is changed to 1.
            const auto index = range.snapToLegalValue (channel->convertFrom0to1 (juce::jlimit (0.0f, 1.0f, channel->getValue())));
            if (juce::roundToInt (index) != 0)
            {
                // The 1.0f is a value on the parameter's own scale, not the normalised maximum: on
                // a linear range of 0 to 20 it would be sent as 0.05.
                channel->setValueNotifyingHost (channel->convertTo0to1 (1.0f));
                // Stored here as well because the knob's handler runs only when the slider's value
                // changes.
                writeMidiChannelSetting (1);
            }
        }

    selectControllerPresetTab (n);
    settings.write();
}

// Highlights tab n and turns the others off; a number with no tab leaves them all off. It also
// clears the position override on every call, including the first selection and each manual edit.
// No parameter or stored setting is changed.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::selectControllerPresetTab (int n)
{
    processor.positionOverrideActive.store (false);
    for (size_t i = 0; i < controllerPresetTabs.size(); ++i)
        if (auto* tab = controllerPresetTabs[i].get())
        {
            tab->on = static_cast<int> (i) == n;
            tab->repaint();
        }
}

// Collects the current input values into one set, labelled with the preset number the caller
// gives. Nothing is stored until the caller writes it.
template <typename Processor, typename EditorTraits>
ExpressionInputSettings CommonPagedSynthEditor<Processor, EditorTraits>::captureExpressionInputSettings (int preset)
{
    // The defaults of a fresh set serve as the fallbacks for knobs that do not exist.
    ExpressionInputSettings settings;
    settings.expressionMode = knobValue (settingsKnobs[1], settings.expressionMode);
    settings.pitchBendRange = knobValue (settingsKnobs[2], settings.pitchBendRange);
    settings.mpePitchBendRange = knobValue (settingsKnobs[3], settings.mpePitchBendRange);
    settings.mpeLowerMembers = knobValue (settingsKnobs[4], settings.mpeLowerMembers);
    settings.mpeUpperMembers = knobValue (settingsKnobs[5], settings.mpeUpperMembers);
    settings.slideController = knobValue (settingsKnobs[6], settings.slideController);
    settings.controllerProfile = preset;
    // Slide mode comes from the parameter, not the knob, so handleInputKnobEdit has to send a knob
    // change there before capturing. Rounding matters for a float: 2.9999 gives 3, where a plain
    // cast would give 2.
    if (auto* slideMode = SynthProcessorRef (processor).findRawParameterValue ("slideMode"))
        settings.slideMode = juce::roundToInt (slideMode->load());
    return settings;
}

// Does nothing when no host parameter has this id.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::setParameterFromInt (const juce::String& parameterId, int value)
{
    if (auto* parameter = SynthProcessorRef (processor).findHostParameter (parameterId))
    {
        // Snapping comes before normalising, so a value beyond the range ends at its limit: on a
        // range of 0 to 48, a request for 60 becomes 48 and is sent as 1.0.
        const auto snapped = parameter->getNormalisableRange().snapToLegalValue (static_cast<float> (value));
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (snapped));
    }
}

// A hand-made change of an input setting makes it the player's own setup, stored as the
// custom set that "CUSTOM" brings back.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::handleInputKnobEdit (bool slideModeKnobChanged)
{
    // This comes before the early return and the capture below: the knob has no other link to its
    // parameter, and the capture reads the parameter.
    if (slideModeKnobChanged && slideModeAttachment != nullptr)
        slideModeAttachment->setValueAsCompleteGesture (static_cast<float> (settingsKnobs[slideModeKnob].knob->getValue()));

    if (applyingControllerPreset)
        return;

    // Tab 0 stands for the custom setup, so both the highlight and the captured profile number use
    // 0.
    selectControllerPresetTab (0);
    withLiveValuesAsCustomSet (captureExpressionInputSettings (0)).write();
}

// Places each knob and caption in the cell of the same index, skipping missing ones, and returns
// the area left over, where the controller tabs go.
template <typename Processor, typename EditorTraits>
juce::Rectangle<int> CommonPagedSynthEditor<Processor, EditorTraits>::layoutMpeInputSettings (
    std::array<ParameterKnob, 8>& knobs, juce::Rectangle<int> area)
{
    const auto grid = computeInputGrid (area);
    for (size_t i = 0; i < knobs.size(); ++i)
    {
        if (knobs[i].knob != nullptr)
            knobs[i].knob->setBounds (grid.knobs[i]);
        if (auto* caption = knobs[i].caption.get())
        {
            caption->setText (inputKnobs[i].gridCaption, juce::dontSendNotification);
            // Lets a long caption be squeezed to half its normal width before it is cut short.
            caption->setMinimumHorizontalScale (0.5f);
            caption->setBounds (grid.captions[i]);
        }
    }
    return grid.remaining;
}

// Builds either the device page or the host's note, never both; the guard makes later calls do
// nothing once one exists.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::buildAudioMidiSettingsPage()
{
    if (deviceSettingsPage != nullptr || hostSettingsNote != nullptr)
        return;

    if (auto* deviceManager = findStandaloneDeviceManager (*this))
    {
        deviceSettingsPage = std::make_unique<SynthDeviceSettings> (*deviceManager, accent);
        settingsContent.addAndMakeVisible (*deviceSettingsPage);
        // The device page gets plain pointers and the editor keeps ownership. Both buttons must
        // therefore be created before this call, or their rows would receive null.
        deviceSettingsPage->setExtraRows ({ { recordButton.get(), recordRowHeight, recordRowGap },
                                            { noticesButton.get(), noticesRowHeight, noticesRowGap } });
        return;
    }

    hostSettingsNote = createValueLabel (juce::String (hostNoteText).toUpperCase());
    hostSettingsNote->setJustificationType (juce::Justification::centred);
    settingsContent.addAndMakeVisible (*hostSettingsNote);
}

// The text is loaded only on opening, and noticesTab keeps its value while the view is closed, so
// it reopens on the tab last used.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::toggleNoticesView()
{
    noticesShown = ! noticesShown;
    if (noticesShown)
        showNoticesTab (noticesTab);
    setSelectedLook (noticesButton.get(), noticesShown);
    resized();
    this->repaint();
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::showNoticesTab (int tab)
{
    // Out-of-range numbers are clamped, so 5 shows the third-party text and -3 the product's.
    noticesTab = juce::jlimit (0, 1, tab);
    noticesText.setText (noticesTab == 1 ? getThirdPartyNotices() : getLicenceText (processor.getName()), false);
    // Starts each text at its beginning, whatever position the previous one was left at.
    noticesText.moveCaretToTop (false);
    setSelectedLook (productNoticesTab.get(), noticesTab == 0);
    setSelectedLook (thirdPartyNoticesTab.get(), noticesTab == 1);
}

// The inside of the notices page, placed in the page's own bounds.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::layoutNoticesPageInside()
{
    layoutNoticesPage (noticesPage, backToSettingsButton.get(), productNoticesTab.get(), thirdPartyNoticesTab.get(),
                       noticesImage, noticesText);
}

// The input grid and the setup tabs in the left column, the recorder and the device page (or
// the host's note) in the right one; then the shortcut rows.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::layoutSettingsPageInside()
{
    const auto width = settingsContent.getWidth();
    const auto height = settingsContent.getHeight();
    // Standalone splits the width evenly after three margins of 14: 1000 gives two columns of 479.
    // In a host, subtracting 362 leaves 320 for the right column, so 800 gives 438 on the left.
    // The limits then hold the left column between 320 and 520, and a narrow page takes the loss
    // on the right.
    const auto leftWidth = isStandalone (processor) ? (width - 42) / 2 : juce::jlimit (320, 520, width - 362);

    const auto rest = layoutMpeInputSettings (settingsKnobs, { pageMargin, pageMargin, leftWidth,
                                                                juce::jmax (0, height - pageMargin) });
    const auto tabs = computeControllerTabs (rest);
    // Stops at the shorter of the two lists, so a tab without a computed cell keeps its old
    // bounds.
    for (size_t i = 0; i < controllerPresetTabs.size() && i < tabs.tabs.size(); ++i)
    {
        controllerPresetTabs[i]->setBounds (tabs.tabs[i]);
        if (i < controllerPresetInfoButtons.size())
        {
            controllerPresetInfoButtons[i]->setBounds (tabs.infoButtons[i]);
            // Keeps the information button above its tab so that it gets the clicks where they
            // overlap; false leaves the keyboard focus alone.
            controllerPresetInfoButtons[i]->toFront (false);
        }
    }

    // Once the device page has taken the button as an extra row, that page places it, and bounds
    // set here would be in the wrong coordinates.
    if (noticesButton != nullptr && noticesButton->getParentComponent() == &settingsContent)
        noticesButton->setBounds (rest.getX(), tabs.bottom + 6, rest.getWidth(), 28);

    // The left column starts at 14, so adding 28 leaves a 14-pixel gap between the columns.
    const auto rightX = leftWidth + 28;
    const auto rightWidth = juce::jmax (0, width - pageMargin - rightX);
    auto y = pageMargin;
    if (recordButton != nullptr && recordButton->getParentComponent() == &settingsContent)
    {
        recordButton->setBounds (rightX, y, rightWidth, recordRowHeight);
        // With the recorder here, the next item starts at 14 + 32 + 8 = 54; otherwise it starts at
        // 14.
        y += recordRowHeight + recordRowGap;
    }
    if (deviceSettingsPage != nullptr)
        deviceSettingsPage->setBounds (rightX, y, rightWidth, juce::jmax (0, height - pageMargin - y));
    else if (hostSettingsNote != nullptr)
        hostSettingsNote->setBounds (rightX, y, rightWidth, hostNoteHeight);

    layoutShortcutRows (shortcutRows, shortcutPanel.getWidth());
}

// The member templates are defined in a .cpp file, so other source files can link only to the ones
// instantiated here. A new member used elsewhere needs its own line, with a signature that matches
// the definition.
template void SubtractivePagedEditor::createNoticesButtons();
template void SubtractivePagedEditor::createShortcutRows();
template void SubtractivePagedEditor::addShortcutHeading (const juce::String&);
template void SubtractivePagedEditor::addShortcutRow (const juce::String&, const juce::String&);
template void SubtractivePagedEditor::createSettingsKnobs();
template void SubtractivePagedEditor::createSettingsButtons();
template void SubtractivePagedEditor::createControllerPresetTabs();
template void SubtractivePagedEditor::applyControllerPreset (int);
template void SubtractivePagedEditor::selectControllerPresetTab (int);
template ExpressionInputSettings SubtractivePagedEditor::captureExpressionInputSettings (int);
template void SubtractivePagedEditor::setParameterFromInt (const juce::String&, int);
template void SubtractivePagedEditor::handleInputKnobEdit (bool);
template juce::Rectangle<int> SubtractivePagedEditor::layoutMpeInputSettings (std::array<ParameterKnob, 8>&,
                                                                               juce::Rectangle<int>);
template void SubtractivePagedEditor::buildAudioMidiSettingsPage();
template void SubtractivePagedEditor::toggleNoticesView();
template void SubtractivePagedEditor::showNoticesTab (int);
template void SubtractivePagedEditor::layoutNoticesPageInside();
template void SubtractivePagedEditor::layoutSettingsPageInside();

} // namespace zarvo
