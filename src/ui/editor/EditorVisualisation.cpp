// The standalone program's visualisation and its keys strip.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{

// Standalone only, with a scope tap. The pieces are built in this order: the oscilloscope
// (added hidden to the editor itself, not to the main layer), the fullscreen button, the
// power button, the stored settings applied, the first scene, the scene buttons, the settings
// button, the keys strip, its toggle, the preset arrows and the "power" attachment.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::createVisualisation()
{
    oscilloscope = std::make_unique<SynthOscilloscope> (processor.getScopeTap(), accent.accent, processor.getName());
    this->addChildComponent (*oscilloscope);

    visualisationSettings = loadVisualizationSettings (processor.getName());
    oscilloscope->applySettings (visualisationSettings);

    performanceKeys = std::make_unique<PerformanceKeysOverlay> (accent.accent);
    performanceKeys->setRange (visualisationSettings.fullRange, visualisationSettings.baseNote);
    this->addChildComponent (*performanceKeys);
    performanceKeys->setVisible (visualisationSettings.showPerformanceKeys);
}

// The fullscreen view's layout; true when it took the pass.
template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::layoutFullscreenVisualisation()
{
    return false;
}

// The visualisation's controls and the keys strip, in editor pixels at the final scale.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::placeVisualisationControls()
{
}

template void SubtractivePagedEditor::createVisualisation();
template bool SubtractivePagedEditor::layoutFullscreenVisualisation();
template void SubtractivePagedEditor::placeVisualisationControls();

} // namespace zarvo
