// The Effects tab, the add-effect button's picker and what the picker's choices do.

#include "ui/SubtractiveEditor.h"
#include "ui/cells/SynthProcessorRef.h"
#include "ui/rack/EffectPicker.h"
#include "ui/rack/EffectPickerActions.h"

namespace zarvo
{

namespace
{
// The last slot, among the processor's, whose type is not None; -1 for an empty rack. Read
// from the live values, which an insert rewrites at once.
int findLastUsedEffectSlot (const SynthProcessorRef& processor, int slotCount)
{
    auto last = -1;
    for (int slot = 0; slot < slotCount; ++slot)
        if (processor.getEffectSlotType (slot) != 0)
            last = slot;
    return last;
}
} // namespace

// The first press shows the Effects page; a press while it is shown switches the whole rack on
// or off. A page covered by the tutorial is not shown: that press only uncovers it.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::showEffectsPage()
{
    if (currentPage == EditorPage::effects && ! helpVisible)
    {
        // One gesture, so that a host records the switch as an edit of its own.
        if (auto* enabled = processor.getParameterTree().getParameter ("effectsEnabled"))
        {
            const auto flipped = enabled->getValue() >= 0.5f ? 0.0f : 1.0f;
            enabled->beginChangeGesture();
            enabled->setValueNotifyingHost (flipped);
            enabled->endChangeGesture();
        }
        return;
    }

    closeOverlayViews();
    currentPage = EditorPage::effects;
    resetRackSelection();

    pageViewport.setVisible (true);
    browsePage.setVisible (false);
    settingsViewport.setVisible (false);
    if (auto* settings = header.settingsButton.get(); settings != nullptr && settings->active)
    {
        settings->active = false;
        settings->repaint();
    }

    pageBar.selectPage (EditorPage::effects);
    refreshPresetNameLabels();
    resized();
    this->repaint();
}

// The shortcut list, the tutorial and the notices close; their buttons lose the highlight.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::closeOverlayViews()
{
    shortcutListVisible = false;
    helpVisible = false;
    noticesShown = false;
    for (auto* button : { shortcutsButton.get(), noticesButton.get() })
        if (button != nullptr && button->on)
        {
            button->on = false;
            button->repaint();
        }
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::openEffectPicker()
{
    if (addEffectButton == nullptr)
        return;

    const SafeEditor safeEditor (this);
    showEffectPickerCallout (
        *addEffectButton, accent.accent,
        [safeEditor] (InstrumentEffectType type) { insertPickedEffect (safeEditor, type); },
        makeCuratedPresetsFilter (*this),
        [safeEditor] (InstrumentEffectType type, const EffectFactoryPreset& preset)
        { insertPickedEffectWithPreset (safeEditor, type, preset); });
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::insertPickedEffect (SafeEditor editor, InstrumentEffectType type)
{
    appendPickedEffect (editor, type, nullptr);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::insertPickedEffectWithPreset (SafeEditor editor,
                                                                                    InstrumentEffectType type,
                                                                                    const EffectFactoryPreset& preset)
{
    appendPickedEffect (editor, type, &preset);
}

// The picked effect goes after the last used slot (the processor packs the chain first) and
// becomes the selected one. A refused insert (full rack, type None) changes nothing and says
// nothing.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::appendPickedEffect (SafeEditor safeEditor,
                                                                          InstrumentEffectType type,
                                                                          const EffectFactoryPreset* preset)
{
    auto* editor = safeEditor.getComponent();
    if (editor == nullptr)
        return;

    const SynthProcessorRef synth (editor->processor);
    const auto lastUsed = findLastUsedEffectSlot (synth, juce::jmin (editor->processor.getNumEffectSlots(), 8));
    auto newSlot = -1;
    if (! insertEffectAtCard (synth, lastUsed, false, type, preset, &newSlot))
        return;

    editor->selectedEffectSlot = newSlot;
    editor->rebuildEffectRack();
    editor->resized();
    editor->repaint();
}

template void SubtractivePagedEditor::showEffectsPage();
template void SubtractivePagedEditor::closeOverlayViews();
template void SubtractivePagedEditor::openEffectPicker();
template void SubtractivePagedEditor::insertPickedEffect (SafeEditor, InstrumentEffectType);
template void SubtractivePagedEditor::insertPickedEffectWithPreset (SafeEditor, InstrumentEffectType,
                                                                     const EffectFactoryPreset&);
template void SubtractivePagedEditor::appendPickedEffect (SafeEditor, InstrumentEffectType, const EffectFactoryPreset*);

} // namespace zarvo
