// The Effects page: the effects switch, the add-effect button and the rack's groups.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{

// The effects power button with its attachments, the effect-chain tabs (none for this
// engine) and the two caret buttons.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createEffectsPageControls()
{
    attachEffectsEnabled();
}

// Every group of the rack and the add-effect button live in the content component, whichever
// page is shown; the empty section caption never shows.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::adoptEffectGroups()
{
    for (auto& group : effectGroups)
        if (group != nullptr)
            group->addToParent (contentComponent);

    if (addEffectButton != nullptr && addEffectButton->getParentComponent() != &contentComponent)
        contentComponent.addChildComponent (*addEffectButton);

    if (emptyCaption != nullptr)
        emptyCaption->setVisible (false);
}

template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutEffectsPage (int top)
{
    return top;
}

template void SubtractivePagedEditor::createEffectsPageControls();
template void SubtractivePagedEditor::adoptEffectGroups();
template int SubtractivePagedEditor::layoutEffectsPage (int);

} // namespace zarvo
