// The performance pages: the on-screen keyboard and the arpeggiator and sequencer panels.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createPerformancePanels()
{
    virtualKeyboard = std::make_unique<VirtualKeyboard> (accent.accent);
    virtualKeyboard->attachRowParameters (processor.getParameterTree());
    contentComponent.addChildComponent (*virtualKeyboard);

    arpPanel = std::make_unique<ArpPanel<Processor>> (processor, accent);
    sequencerPanel = std::make_unique<SequencerPanel<Processor>> (processor, accent);
    contentComponent.addChildComponent (*arpPanel);
    contentComponent.addChildComponent (*sequencerPanel);

    // The panels die before the editor: plain captures are safe.
    arpOnAttachment = makePanelActiveAttachment ("arpOn", [this] (bool on) { arpPanel->setActive (on); });
    seqOnAttachment = makePanelActiveAttachment ("seqOn", [this] (bool on) { sequencerPanel->setActive (on); });
}

// A panel's active colours follow its on switch; the page tabs follow both. Null when the
// main tree has no such parameter.
template <typename Processor, typename EditorTraits>
std::unique_ptr<juce::ParameterAttachment> CommonPagedSynthEditor<Processor, EditorTraits>::makePanelActiveAttachment (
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

// Each page layout places its widgets from the top given and returns the bottom reached.
template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutKeyboardPage (int top)
{
    return top;
}

template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutArpPage (int top)
{
    return top;
}

template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutSequencerPage (int top)
{
    return top;
}

template void SubtractivePagedEditor::createPerformancePanels();
template std::unique_ptr<juce::ParameterAttachment> SubtractivePagedEditor::makePanelActiveAttachment (
    const juce::String&, std::function<void (bool)>);
template int SubtractivePagedEditor::layoutKeyboardPage (int);
template int SubtractivePagedEditor::layoutArpPage (int);
template int SubtractivePagedEditor::layoutSequencerPage (int);

} // namespace zarvo
