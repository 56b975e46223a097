// The effect rack's rebuild and selection. Stand-ins until the rack editor lands here: the
// constructor and the Effects page call them already.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{

// Rebuilds one group per used slot from the slot parameters.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::rebuildEffectRack()
{
}

// Back to the first effect-chain tab when another one is selected.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::resetRackSelection()
{
}

// (Re)binds the effects power button to "effectsEnabled".
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::attachEffectsEnabled()
{
}

template void SubtractivePagedEditor::rebuildEffectRack();
template void SubtractivePagedEditor::resetRackSelection();
template void SubtractivePagedEditor::attachEffectsEnabled();

} // namespace zarvo
