// The header band: logo power button, read-outs, preset name and category rows.

#include "presets/UserPresetLibrary.h"
#include "processor/StandaloneWrapper.h"
#include "ui/SubtractiveEditor.h"

namespace zarvo
{
namespace
{
constexpr const char* userBankTitle = "User";
constexpr const char* userBankId = "5a5c631b-7d96-4d84-945c-99db5f7b7860";

// The one version hosts see, so the label can never disagree with them.
juce::String buildVersionText()
{
#ifdef JucePlugin_VersionString
    return JucePlugin_VersionString;
#else
    return {};
#endif
}
} // namespace

// Builds the header from its callbacks, gives the name label its edit handler and hands the
// labels and the dice to the timer, the shortcuts and the sound switch.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createHeader()
{
    using Slot = HeaderCallbacks;
    HeaderCallbacks callbacks;
    juce::Component::SafePointer<CommonPagedSynthEditor> safeThis (this);
    auto later = [safeThis] (auto action)
    {
        return [safeThis, action]
        {
            if (auto* editor = safeThis.getComponent())
                action (*editor);
        };
    };

    callbacks.slots[Slot::power] = later ([] (CommonPagedSynthEditor& e)
    {
        if (auto* power = e.processor.findParameter ("power"))
            power->setValueNotifyingHost (toggledPowerValue (*power));
    });
    callbacks.slots[Slot::previousPreset] = later ([] (CommonPagedSynthEditor& e) { e.pendingPresetStep = -1; });
    callbacks.slots[Slot::nextPreset] = later ([] (CommonPagedSynthEditor& e) { e.pendingPresetStep = 1; });
    callbacks.slots[Slot::settings] = later ([] (CommonPagedSynthEditor& e) { e.showPage (EditorPage::settings); });
    callbacks.slots[Slot::randomSound] = later ([] (CommonPagedSynthEditor& e)
    {
        const auto generation = e.beginSoundSwitch();
        e.rollRandomSound ({}, generation);
    });
    callbacks.slots[Slot::previousCategory] = later ([] (CommonPagedSynthEditor& e) { e.stepPresetCategory (-1); });
    callbacks.slots[Slot::nextCategory] = later ([] (CommonPagedSynthEditor& e) { e.stepPresetCategory (1); });
    callbacks.slots[Slot::randomPreset] = later ([] (CommonPagedSynthEditor& e) { e.loadRandomPreset(); });

    header = buildHeader (*this, accent, processor.getPresetName(), buildVersionText(), std::move (callbacks));

    header.presetNameLabel->onTextChange = later ([] (CommonPagedSynthEditor& e) { e.commitPresetNameEdit(); });

    headerPresetNameLabel = header.presetNameLabel.get();
    headerCategoryLabel = header.categoryLabel.get();
    headerCpuLabel = header.cpuLabel.get();
    headerRandomPresetButton = header.randomPresetButton.get();
    headerMeasurementStrip = header.measurementStrip.get();

    refreshPresetNameLabels();
}

// The "power" attachment of the header's power button (on at 0.5 or more).
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::attachHeaderPower()
{
    auto* power = processor.findParameter ("power");
    if (power == nullptr || header.powerButton == nullptr)
        return;

    juce::Component::SafePointer<MinimalPowerButton> button (header.powerButton.get());
    powerAttachment = std::make_unique<PolledParameterAttachment> (*power, [button] (float value)
    {
        if (auto* b = button.getComponent())
        {
            b->showsOn = value >= 0.5f;
            b->repaint();
        }
    });
    powerAttachment->sendInitialUpdate();
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::commitPresetNameEdit()
{
    if (header.presetNameLabel == nullptr)
        return;

    const auto name = presetNameFromEditedText (header.presetNameLabel->getText());
    const auto current = processor.currentPreset.get();
    refreshPresetNameLabels();

    if (name.isNotEmpty() && name != current.name)
        saveEditedPresetName (name, current.category, false);
}

// The name edit saves into the user bank and is answered as any save-as.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::saveEditedPresetName (const juce::String& name,
                                                                           const juce::String& category, bool overwrite)
{
    const auto code = presetSaver != nullptr
                          ? presetSaver (name, category, overwrite)
                          : processor.saveCurrentStateAsUserPreset (name, category, overwrite, {}, userBankTitle,
                                                                    userBankId, {});
    refreshPresetNameLabels();
    answerPresetSaveCode (code, name, category, {}, userBankTitle, userBankId, {});
}

// Base placement of the header's controls, then the final placement with the tab rows.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::layoutHeaderArea()
{
    const auto standalone = isStandalone (processor);
    header.placeControls (EditorFrame::headerWidth, standalone);
    layoutHeader (header, pageBar, standalone ? visualisationFullscreenButton : nullptr,
                  standalone ? keysStripButton : nullptr, EditorFrame::headerRightEdge);
}

// The lowest bottom of the header's power button and category label plus 4, raised below the
// version label when it shows.
template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::getHeaderBottom() const
{
    auto bottom = 0;
    for (auto* component : { static_cast<juce::Component*> (header.powerButton.get()),
                             static_cast<juce::Component*> (header.categoryLabel.get()) })
        if (component != nullptr)
            bottom = juce::jmax (bottom, component->getBottom());
    if (bottom == 0)
        return 0;

    bottom += 4;
    if (header.versionLabel != nullptr && header.versionLabel->isVisible() && header.powerButton != nullptr)
        bottom = juce::jmax (bottom, header.powerButton->getBottom() + 18);
    return bottom;
}

template void SubtractivePagedEditor::createHeader();
template void SubtractivePagedEditor::attachHeaderPower();
template void SubtractivePagedEditor::commitPresetNameEdit();
template void SubtractivePagedEditor::saveEditedPresetName (const juce::String&, const juce::String&, bool);
template void SubtractivePagedEditor::layoutHeaderArea();
template int SubtractivePagedEditor::getHeaderBottom() const;

} // namespace zarvo
