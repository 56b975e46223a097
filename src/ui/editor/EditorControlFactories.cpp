// The widgets the constructor makes through factories, the "i" buttons' toasts and the
// on-screen keyboard's callbacks.

#include "ui/editor/EditorControlFactories.h"

#include "ui/SubtractiveEditor.h"
#include "ui/editor/EditorInfoTexts.h"
#include "ui/editor/LiveExportShortcut.h"

namespace zarvo
{

std::unique_ptr<CardInfoButton> makeCardInfoButton (juce::Colour accent)
{
    return std::make_unique<CardInfoButton> (accent);
}

std::unique_ptr<VolumeLevelIndicator> makeVolumeLevelIndicator (juce::Colour accent)
{
    auto meter = std::make_unique<VolumeLevelIndicator> (accent);
    meter->setName ({});
    return meter;
}

std::unique_ptr<PresetDetailCard> makePresetDetailCard (const AccentColours& colours)
{
    return std::make_unique<PresetDetailCard> (colours.accent.getARGB());
}

std::unique_ptr<PresetFileIconButton> makeBankFileButton (int kind, juce::Colour accent)
{
    return std::make_unique<PresetFileIconButton> (kind, accent);
}

std::unique_ptr<VirtualKeyboard> makeVirtualKeyboard (juce::Colour accent)
{
    return std::make_unique<VirtualKeyboard> (accent);
}

std::unique_ptr<PresetNameLabel> makeEditorPresetNameLabel()
{
    return std::make_unique<PresetNameLabel>();
}

//==============================================================================
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createEditorPresetNameLabel()
{
    editorPresetNameLabel = makeEditorPresetNameLabel();
    this->addChildComponent (*editorPresetNameLabel);
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::bindInfoButton (CardInfoButton& button, EditorInfoCell cell)
{
    // The buttons die before the editor: a plain capture is safe.
    button.onClick = [this, cell]
    {
        const auto& info = getEditorInfoText (cell);
        showToast (info.title, info.text);
    };
}

// Every "i" button of the editor's own cells but Pitch Slide's, which joins with its cell.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::bindInfoButtons()
{
    using Cell = EditorInfoCell;
    const std::pair<CardInfoButton*, Cell> buttons[] {
        { &mainInfoButton, Cell::main },           { &instInfoButton, Cell::inst },
        { &modeInfoButton, Cell::mode },           { &glideInfoButton, Cell::glide },
        { &velRangeInfoButton, Cell::velRange },   { &transposeInfoButton, Cell::transpose },
        { &tuneLockInfoButton, Cell::tuneLock },   { &attackInfoButton, Cell::attack },
        { &decayInfoButton, Cell::decay },         { &sustainInfoButton, Cell::sustain },
        { &releaseInfoButton, Cell::release },     { &vibratoInfoButton, Cell::vibrato },
        { &vibratoRateInfoButton, Cell::vibratoRate }, { &cutoffInfoButton, Cell::cutoff },
        { &resonanceInfoButton, Cell::resonance }, { &driveInfoButton, Cell::drive },
        { &tempoInfoButton, Cell::tempo },         { &lfoWaveInfoButton, Cell::lfoWave },
        { &swellLengthInfoButton, Cell::swellLength },
    };
    for (const auto& [button, cell] : buttons)
        bindInfoButton (*button, cell);
}

//==============================================================================
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::bindKeyboardCallbacks (VirtualKeyboard& keyboard)
{
    // The keyboard dies before the editor, and the destructor clears these first: plain
    // captures are safe. The queries ask the processor at every call, so a change of the input
    // settings applies to the next note.
    keyboard.onMidiMessage = [this] (const juce::MidiMessage& message) { processor.noteQueue.push (message); };
    keyboard.channelForPointer = [this] (int note) { return processor.getMemberChannelForNote (note); };
    keyboard.pointerBendRange = [this] { return processor.getPitchBendRange(); };
    keyboard.slideControllerNumber = [this] { return processor.getSlideControllerNumber(); };
    // An open dialog takes every key, and Ctrl+R records in the standalone program: no note
    // sounds for those keys.
    keyboard.isKeyTakenByOwner = [this, recorder = liveExportButton != nullptr] (int keyCode)
    { return hasOpenDialog() || (recorder && keyCode == 'r' && isLiveExportChordHeld()); };

    // The keyboard's new size settles only after its own layout: once now, once more later.
    keyboard.onEnabledChanged = [this] (bool)
    {
        relayoutKeepingPageScroll();
        juce::MessageManager::callAsync ([safeEditor = juce::Component::SafePointer<CommonPagedSynthEditor> (this)]
        {
            if (auto* editor = safeEditor.getComponent())
                editor->relayoutKeepingPageScroll();
        });
    };
    keyboard.onFullscreenChanged = [this] (bool fullscreen)
    {
        keyboardFullscreen = fullscreen;
        resized();
    };
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::relayoutKeepingPageScroll()
{
    const auto position = pageViewport.getViewPosition();
    resized();
    if (pageViewport.getViewedComponent() != nullptr)
        pageViewport.setViewPosition (position);
}

template void SubtractivePagedEditor::createEditorPresetNameLabel();
template void SubtractivePagedEditor::bindInfoButton (CardInfoButton&, EditorInfoCell);
template void SubtractivePagedEditor::bindInfoButtons();
template void SubtractivePagedEditor::bindKeyboardCallbacks (VirtualKeyboard&);
template void SubtractivePagedEditor::relayoutKeepingPageScroll();

} // namespace zarvo
