// The editor's toasts: one at a time, centred in the main layer, off the keys of the page.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::showToast (const juce::String& title, const juce::String& message)
{
    // The toast shown so far goes at once, with its timer and its callback.
    activeToast = std::make_unique<ToastNotification> (title, message, accent.accent);

    // A weak reference only: a dismissal that comes after the editor has gone does nothing.
    activeToast->onDismiss = [safeEditor = juce::Component::SafePointer<CommonPagedSynthEditor> (this)]
    {
        if (auto* editor = safeEditor.getComponent())
            const auto dismissed = std::move (editor->activeToast);
    };

    activeToast->setVisible (true);
    mainLayer.addAndMakeVisible (*activeToast);
    resized();
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::placeToast()
{
    if (activeToast == nullptr)
        return;

    // The main layer's size as this pass gives it: the layer itself is placed last. The card
    // takes every click on it, so it keeps off the on-screen keyboard's keys shown on the page.
    const auto layer = getLayoutArea();
    juce::Rectangle<int> keys;
    if (virtualKeyboard != nullptr && virtualKeyboard->isVisible() && mainLayer.isParentOf (virtualKeyboard.get()))
        keys = mainLayer.getLocalArea (virtualKeyboard.get(), virtualKeyboard->getKeyboardArea());
    activeToast->setBounds (placeToastCard (*activeToast, layer.getWidth(), layer.getHeight(), keys));
}

template void SubtractivePagedEditor::showToast (const juce::String&, const juce::String&);
template void SubtractivePagedEditor::placeToast();

} // namespace zarvo
