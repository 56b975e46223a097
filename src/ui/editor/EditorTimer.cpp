// The editor's polling timer.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{

// One tick: moves the processor's published read-outs into the widgets and carries out
// pending steps. Nothing to poll yet.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::timerCallback()
{
}

template void SubtractivePagedEditor::timerCallback();

} // namespace zarvo
