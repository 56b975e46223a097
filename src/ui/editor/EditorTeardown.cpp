// The editor's destructor: first everything that could reach the editor or the audio side,
// then the members in reverse declaration order.

#include "ui/SubtractiveEditor.h"
#include "ui/browser/PresetSaveAsOverlay.h"

namespace zarvo
{

template <typename Processor, typename EditorTraits>
CommonPagedSynthEditor<Processor, EditorTraits>::~CommonPagedSynthEditor()
{
    // 1. The audio thread stops copying for the visualisation.
    if (auto* tap = processor.getScopeTap())
        tap->captureEnabled.store (false, std::memory_order_relaxed);

    // 2. Callbacks that could reach the editor go before any widget dies, in this order: the
    // fullscreen button's click, the visualisation's "power" attachment, the clicks of its power,
    // settings and scene buttons, the keys strip (its notes ended first, while it can still send
    // them) and its toggle's click, the preset arrows' clicks, the combo box, the Slide Mode
    // knob's value callback. The on-screen keyboard ends its notes the same way.
    if (performanceKeys != nullptr)
    {
        performanceKeys->releaseAllNotes();
        performanceKeys->onMidiMessage = nullptr;
        performanceKeys->channelForPointer = nullptr;
        performanceKeys->pointerBendRange = nullptr;
        performanceKeys->slideControllerNumber = nullptr;
        performanceKeys->onRangeChanged = nullptr;
    }
    if (virtualKeyboard != nullptr)
    {
        virtualKeyboard->releaseAllNotes();
        virtualKeyboard->onMidiMessage = nullptr;
        virtualKeyboard->channelForPointer = nullptr;
        virtualKeyboard->pointerBendRange = nullptr;
        virtualKeyboard->slideControllerNumber = nullptr;
        virtualKeyboard->onEnabledChanged = nullptr;
        virtualKeyboard->onFullscreenChanged = nullptr;
        virtualKeyboard->isKeyTakenByOwner = nullptr;
    }
    browserComboBox.onChange = nullptr;
    for (auto& knob : settingsKnobs)
        if (knob.knob != nullptr)
            knob.knob->onValueChange = nullptr;
    if (liveExport != nullptr)
    {
        liveExport->onStart = nullptr;
        liveExport->onStop = nullptr;
        liveExport->askToReplace = nullptr;
    }

    // 3.
    slideModeAttachment.reset();

    // 4. Alert windows the dialog host opened and an open save-as form go with the editor;
    // other dialogs close themselves. Their going is no longer followed, and the focus they
    // held no longer brought back.
    mainLayerWatcher.reset();
    keyboardFocusKeeper.reset();
    for (auto& dialog : openDialogs)
        if (auto* component = dialog.getComponent();
            dynamic_cast<juce::AlertWindow*> (component) != nullptr || dynamic_cast<PresetSaveAsOverlay*> (component) != nullptr)
            delete component;
    openDialogs.clear();

    // 5. An interrupted sound switch must not leave the output faded out.
    if (presetLoadPending)
        processor.fadeRequested.exchange (false);

    // 6.
    mainLayer.removeMouseListener (this);

    // 7. Attachments whose widgets live in earlier groups, then the rack.
    effectsEnabledAttachment.reset();
    effectsEnabledButtonAttachment.reset();
    arpOnAttachment.reset();
    seqOnAttachment.reset();
    lfoWaveformAttachment.reset();
    powerAttachment.reset();
    effectGroups.clear();

    // 8. The members go in reverse declaration order; 9. the base detaches the look-and-feel.
}

template SubtractivePagedEditor::~CommonPagedSynthEditor();

} // namespace zarvo
