// The header band: logo power button, read-outs, preset name and category rows.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{

// Builds the header from its callbacks, gives the power button the logo and the name label
// its edit handler, then refreshes the preset labels. No header yet.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createHeader()
{
}

// The "power" attachment of the header's power button (on at 0.5 or more).
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::attachHeaderPower()
{
}

// Base placement of the header's controls, then the final placement with the tab rows.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::layoutHeaderArea()
{
}

// The lowest bottom of the header's power button and category label plus 4, raised below the
// version label when it shows; 0 while there is no header.
template <typename Processor, typename EditorTraits>
int CommonPagedSynthEditor<Processor, EditorTraits>::getHeaderBottom() const
{
    return 0;
}

template void SubtractivePagedEditor::createHeader();
template void SubtractivePagedEditor::attachHeaderPower();
template void SubtractivePagedEditor::layoutHeaderArea();
template int SubtractivePagedEditor::getHeaderBottom() const;

} // namespace zarvo
