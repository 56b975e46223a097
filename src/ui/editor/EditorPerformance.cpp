// The performance pages: the on-screen keyboard and the arpeggiator and sequencer panels.

#include "ui/SubtractiveEditor.h"
#include "ui/editor/EditorControlFactories.h"

namespace zarvo
{

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createPerformancePanels()
{
    virtualKeyboard = makeVirtualKeyboard (accent.accent);
    virtualKeyboard->attachRowParameters (processor.getParameterTree());
    bindKeyboardCallbacks (*virtualKeyboard);
    contentComponent.addChildComponent (*virtualKeyboard);

    arpPanel = makeArpPanel (processor, accent);
    sequencerPanel = makeSequencerPanel (processor, accent);
    contentComponent.addChildComponent (*arpPanel);
    contentComponent.addChildComponent (*sequencerPanel);

    // The panels die before the editor: plain captures are safe.
    arpOnAttachment = makePanelActiveAttachment ("arpOn", [this] (bool on) { arpPanel->setActive (on); });
    seqOnAttachment = makePanelActiveAttachment ("seqOn", [this] (bool on) { sequencerPanel->setActive (on); });
}

// A panel's active colours follow its on switch; the page tabs follow both. Null when the
// main tree has no such parameter.
template <typename Processor, typename EditorTraits>
std::unique_ptr<PolledParameterAttachment> CommonPagedSynthEditor<Processor, EditorTraits>::makePanelActiveAttachment (
    const juce::String& parameterId, std::function<void (bool)> setActive)
{
    auto* parameter = processor.getParameterTree().getParameter (parameterId);
    if (parameter == nullptr)
        return nullptr;

    auto attachment = std::make_unique<PolledParameterAttachment> (
        *parameter,
        [this, setActive = std::move (setActive)] (float value)
        {
            setActive (value >= 0.5f);
            refreshPerformanceTabIndicators();
        });
    attachment->sendInitialUpdate();
    return attachment;
}

// Each page layout places its widgets from the top given and returns the bottom reached. The
// layout pass shows the keyboard and the panels that belong to the page afterwards.
namespace performancePages
{
constexpr int keyboardHeight = 264, keyboardBottom = 14 + 290;
constexpr int arpHeight = 201, arpBottom = 227;
constexpr int sequencerHeight = 351, sequencerBottom = 377;

// Shows the one piece at its place and hides the others; a full-screen keyboard keeps its
// place over the window and stays shown.
void showOnly (juce::Component* shown, juce::Rectangle<int> bounds, std::initializer_list<juce::Component*> pieces,
               juce::Component* keyboard, bool keyboardFullscreen)
{
    for (auto* piece : pieces)
        if (piece != nullptr && piece != shown && ! (piece == keyboard && keyboardFullscreen))
            piece->setVisible (false);
    if (shown == nullptr)
        return;
    shown->setVisible (true);
    if (! (shown == keyboard && keyboardFullscreen))
        shown->setBounds (bounds);
}
} // namespace performancePages

template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutKeyboardPage (int)
{
    performancePages::showOnly (virtualKeyboard.get(), { 14, 14, 698, performancePages::keyboardHeight },
                                { virtualKeyboard.get(), arpPanel.get(), sequencerPanel.get() }, virtualKeyboard.get(),
                                keyboardFullscreen);
    return performancePages::keyboardBottom;
}

template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutArpPage (int)
{
    performancePages::showOnly (arpPanel.get(), { 14, 0, 698, performancePages::arpHeight },
                                { virtualKeyboard.get(), arpPanel.get(), sequencerPanel.get() }, virtualKeyboard.get(),
                                keyboardFullscreen);
    return performancePages::arpBottom;
}

template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutSequencerPage (int)
{
    performancePages::showOnly (sequencerPanel.get(), { 14, 0, 698, performancePages::sequencerHeight },
                                { virtualKeyboard.get(), arpPanel.get(), sequencerPanel.get() }, virtualKeyboard.get(),
                                keyboardFullscreen);
    return performancePages::sequencerBottom;
}

template void SubtractivePagedEditor::createPerformancePanels();
template std::unique_ptr<PolledParameterAttachment> SubtractivePagedEditor::makePanelActiveAttachment (
    const juce::String&, std::function<void (bool)>);
template int SubtractivePagedEditor::layoutKeyboardPage (int);
template int SubtractivePagedEditor::layoutArpPage (int);
template int SubtractivePagedEditor::layoutSequencerPage (int);

} // namespace zarvo
