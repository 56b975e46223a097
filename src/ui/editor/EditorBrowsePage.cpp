// The Browse page: detail card, bank and category rows, and the preset list.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{

// The detail card, the "BANKS" and "CATEGORIES" captions and the bank export and import
// buttons on the Browse page; the list viewport joins the page right after.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createBrowserPieces()
{
}

// The editor's own preset name label stays hidden on every pass.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::hideEditorPresetNameLabel()
{
}

// The inside of the Browse page, placed in the page's own bounds.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::layoutBrowsePageInside()
{
}

template void SubtractivePagedEditor::createBrowserPieces();
template void SubtractivePagedEditor::hideEditorPresetNameLabel();
template void SubtractivePagedEditor::layoutBrowsePageInside();

} // namespace zarvo
