// Changing the whole sound: a handshake with the processor, which fades its output out, then
// the load and the refresh of every view that shows sound parameters. Only the latest request
// is carried out; earlier ones die quietly.

#include "ui/SubtractiveEditor.h"
#include "ui/editor/PresetStepping.h"

namespace zarvo
{
namespace
{
constexpr int presetLoadRetryMs = 5;
constexpr int presetDiceFaces = 6;

// What a deferred load carries: a weak reference only, so a closed editor is never reached.
template <typename Editor>
struct PresetLoadRetry
{
    juce::Component::SafePointer<Editor> editor;
    PresetListEntry entry;
    juce::uint64 generation = 0;

    void operator()() const
    {
        if (auto* target = editor.getComponent())
            target->loadPreset (entry, generation);
    }
};
} // namespace

// Silence flag before the fade request: the audio thread must not see an old "silent" after
// the new request.
template <typename Processor, typename EditorTraits>
juce::uint64 CommonPagedSynthEditor<Processor, EditorTraits>::beginSoundSwitch()
{
    presetLoadPending = true;
    processor.outputSilent.exchange (false);
    processor.fadeRequested.exchange (true);
    return ++presetLoadGeneration;
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::loadPreset (const PresetListEntry& entry, juce::uint64 generation)
{
    if (generation != presetLoadGeneration)
        return;

    // Unbounded: the processor turns safe a block plus 0.1 s after the audio stops.
    if (! processor.isSoundSwitchSafe())
    {
        juce::Timer::callAfterDelay (presetLoadRetryMs,
                                     PresetLoadRetry<CommonPagedSynthEditor> { this, entry, generation });
        return;
    }

    if (virtualKeyboard != nullptr)
        virtualKeyboard->releaseAllNotes();

    // Whatever the outcome, the fade ends and the views show the sound the processor holds.
    const auto refusal = presetLoader != nullptr ? presetLoader (entry.presetId, entry.bankId)
                                                 : processor.loadPresetById (entry.presetId, entry.bankId);
    processor.fadeRequested.exchange (false);
    presetLoadPending = false;

    refreshPresetNameLabels();
    rebuildEffectRack();
    updateGlideCell();
    if (arpPanel != nullptr)
        arpPanel->refreshModeCaption();
    if (sequencerPanel != nullptr)
    {
        sequencerPanel->updateLaneMode();
        sequencerPanel->stepGrid.repaint();
    }
    // A load changes nothing in the library; a refused one may mean the list shown is behind it.
    browserKeepsList = refusal.isEmpty();
    rebuildPresetBrowser();
    resized();
    this->repaint();
    scrollEffectRackToCard();
    // A load by the arrow keys, a program change or the header's arrows moves the selection
    // in the list shown; the list follows it.
    if (browsePage.isVisible())
        scrollPresetListToCurrent();

    if (refusal.isNotEmpty())
        showToast ("Preset not loaded", refusal);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::stepPresetCategory (int step)
{
    // The list as the browser has it: a library still being read is not parsed here.
    const auto listed = listedPresetEntries (processor.getPresetListWithoutWaiting());
    if (const auto target = stepPresetCategoryEntry (listed, processor.currentPreset.get().category, step))
    {
        const auto entry = *target;
        loadPreset (entry, beginSoundSwitch());
    }
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::loadRandomPreset()
{
    // The list as the browser has it, as for the category arrows.
    const auto candidates = randomPresetCandidates (listedPresetEntries (processor.getPresetListWithoutWaiting()),
                                                    processor.currentPreset.get().presetId);
    if (candidates.empty())
        return;

    // The face is drawn first, then the index, from the same generator.
    const auto face = 1 + presetRandom.nextInt (presetDiceFaces);
    if (headerRandomPresetButton != nullptr)
        headerRandomPresetButton->setFace (face);

    const auto entry = candidates[static_cast<size_t> (presetRandom.nextInt (static_cast<int> (candidates.size())))];
    loadPreset (entry, beginSoundSwitch());
}

// The side label that shows the name one word per line is never shown by this editor.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::refreshPresetNameLabels()
{
    const auto current = processor.currentPreset.get();

    if (headerPresetNameLabel != nullptr)
    {
        headerPresetNameLabel->setText (current.name, juce::dontSendNotification);
        if (headerPresetNameLabel->getJustificationType() != juce::Justification::centredLeft)
        {
            headerPresetNameLabel->setJustificationType (juce::Justification::centredLeft);
            headerPresetNameLabel->repaint();
        }
        headerPresetNameLabel->setEditable (false, currentPage == EditorPage::main, false);
    }

    if (headerCategoryLabel != nullptr)
        headerCategoryLabel->setText (current.category.toUpperCase(), juce::dontSendNotification);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::scrollEffectRackToCard()
{
    auto* content = pageViewport.getViewedComponent();
    if (content == nullptr)
        return;

    for (auto& group : effectGroups)
    {
        if (group == nullptr || group->card == nullptr || ! group->card->isVisible()
            || group->card->getParentComponent() != content)
            continue;

        const auto view = pageViewport.getViewArea();
        const auto card = group->card->getBounds();
        if (! view.contains (card))
            pageViewport.setViewPosition (view.getX(), card.getY());
        return;
    }
}

template void SubtractivePagedEditor::loadPreset (const PresetListEntry&, juce::uint64);
template juce::uint64 SubtractivePagedEditor::beginSoundSwitch();
template void SubtractivePagedEditor::stepPresetCategory (int);
template void SubtractivePagedEditor::loadRandomPreset();
template void SubtractivePagedEditor::refreshPresetNameLabels();
template void SubtractivePagedEditor::scrollEffectRackToCard();

} // namespace zarvo
