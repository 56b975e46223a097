#pragma once

#include "ui/cells/KnobCell.h"
#include "ui/widgets/ShapeIcons.h"

#include <memory>

namespace zarvo
{

// A caption over a knob that picks a response curve, with a small picture of the curve where
// a knob cell has its badge, so a cell's card geometry applies to it too. The picture follows
// the knob's value truncated to a whole curve type (a drag through 2.9 still shows type 2).
struct CurveKnobCell : ParameterKnob
{
    std::unique_ptr<CurvePreview> preview;
};

// The knob has no text box; the picture starts at curve type 0 (linear) and follows the knob.
CurveKnobCell makeCurveKnobCell (SynthProcessorRef processor, juce::Component& parent, const AccentColours& accents,
                                 const juce::String& parameterId, const juce::String& captionText);

} // namespace zarvo
