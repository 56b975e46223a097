// The help tutorial overlay.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{

// Builds the tutorial from the page tabs' kinds, gives it the logo and adds it hidden,
// between the shortcut panel and the notices page. No tutorial yet.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createHelpTutorial()
{
}

template void SubtractivePagedEditor::createHelpTutorial();

} // namespace zarvo
