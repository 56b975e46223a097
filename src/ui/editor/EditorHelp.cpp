// The help tutorial overlay.

#include "ui/SubtractiveEditor.h"
#include "ui/assets/EditorAssets.h"

namespace zarvo
{

// Builds the tutorial from the page tabs' kinds, gives it the logo and adds it hidden,
// between the shortcut panel and the notices page.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createHelpTutorial()
{
    helpTutorial = makeHelpTutorialView (accent, pageBar.getTabButtons());
    helpTutorial->setLogoImage (loadLogoImage());
    this->addChildComponent (*helpTutorial);
}

template void SubtractivePagedEditor::createHelpTutorial();

} // namespace zarvo
