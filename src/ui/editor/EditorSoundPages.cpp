// The Main, Instrument and Modulation pages: the editor's own knob cells, the instrument
// controls block and their layouts.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{

// The Main page's captions, the "Main" and "Inst" cells, the master limiter, the level meter
// and the information buttons on the content component.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createMainPageCells()
{
}

// The remaining cells of the editor's own table with the pieces between them.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createRemainingCells()
{
}

// The instrument controls block, then one empty caption.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createInstrumentControls()
{
}

// The Glide cell follows the play mode.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::updateGlideCell()
{
}

// The Glide and Vel Range cells in a layout pass: active by the play mode, hidden off Main.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::layoutGlideCells()
{
}

// Each page layout places its widgets from the top given and returns the bottom reached.
template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutMainPage (int top)
{
    return top;
}

template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutInstrumentPage (int top)
{
    return top;
}

template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::layoutModulationPage (int top)
{
    return top;
}

template void SubtractivePagedEditor::createMainPageCells();
template void SubtractivePagedEditor::createRemainingCells();
template void SubtractivePagedEditor::createInstrumentControls();
template void SubtractivePagedEditor::updateGlideCell();
template void SubtractivePagedEditor::layoutGlideCells();
template int SubtractivePagedEditor::layoutMainPage (int);
template int SubtractivePagedEditor::layoutInstrumentPage (int);
template int SubtractivePagedEditor::layoutModulationPage (int);

} // namespace zarvo
