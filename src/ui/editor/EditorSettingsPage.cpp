// The Settings page, the shortcut list, the notices view and the standalone recorder's controls.

#include "ui/SubtractiveEditor.h"
#include "ui/editor/NoticesPageLayout.h"

namespace zarvo
{

// "BACK TO SETTINGS", the product-name tab and "3RD PARTY" on the notices page.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createNoticesButtons()
{
}

// The shortcut list's heading and rows (two more in the standalone program).
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createShortcutRows()
{
}

// Standalone only: the hidden live-export button and the record button.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createLiveExportControls()
{
}

// The live recorder's start: it installs the writer for the file. Nothing until it is built.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::startLiveExport (const juce::File&)
{
}

// The eight input knobs, the Slide Mode knob's own binding and "Tune Lock".
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createSettingsKnobs()
{
}

// "SHORTCUTS" and "ZARVO AND 3RD PARTY LICENSES", and the input knobs' style and callbacks.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createSettingsButtons()
{
}

// The MPE input preset tabs with their information buttons, and the stored tab selected.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createControllerPresetTabs()
{
}

// The inside of the notices page, placed in the page's own bounds.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::layoutNoticesPageInside()
{
    layoutNoticesPage (noticesPage, backToSettingsButton.get(), productNoticesTab.get(), thirdPartyNoticesTab.get(),
                       noticesImage, noticesText);
}

// The inside of the Settings page and the shortcut rows.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::layoutSettingsPageInside()
{
}

template void SubtractivePagedEditor::createNoticesButtons();
template void SubtractivePagedEditor::createShortcutRows();
template void SubtractivePagedEditor::createLiveExportControls();
template void SubtractivePagedEditor::startLiveExport (const juce::File&);
template void SubtractivePagedEditor::createSettingsKnobs();
template void SubtractivePagedEditor::createSettingsButtons();
template void SubtractivePagedEditor::createControllerPresetTabs();
template void SubtractivePagedEditor::layoutNoticesPageInside();
template void SubtractivePagedEditor::layoutSettingsPageInside();

} // namespace zarvo
