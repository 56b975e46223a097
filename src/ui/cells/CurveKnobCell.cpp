/*
 * Builds the knob, binds it to its parameter, then ties a curve picture to the knob's value
 * changes.
 */
#include "ui/cells/CurveKnobCell.h"

#include "ui/widgets/KnobStyling.h"
#include "ui/widgets/RangeArcKnob.h"

namespace zarvo
{

CurveKnobCell makeCurveKnobCell (SynthProcessorRef processor, juce::Component& parent, const AccentColours& accents,
                                 const juce::String& parameterId, const juce::String& captionText)
{
    CurveKnobCell cell;
    auto knob = std::make_unique<RangeArcKnob>();
    styleKnobTextBox (*knob, accents);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    bindCaptionAndKnob (cell, processor, parent, parameterId, captionText, std::move (knob));

    cell.preview = std::make_unique<CurvePreview> (accents.accent);
    parent.addAndMakeVisible (*cell.preview);

    // The cell is handed out by value, so the callback holds the addresses of the heap objects,
    // which stay put when the cell moves, and not that of the cell.
    auto* preview = cell.preview.get();
    auto* slider = cell.knob.get();
    // Read once here, as the callback runs just for later changes.
    preview->curveType = static_cast<int> (slider->getValue());
    slider->onValueChange = [preview, slider]
    {
        preview->curveType = static_cast<int> (slider->getValue());
        preview->repaint();
    };
    return cell;
}

} // namespace zarvo
