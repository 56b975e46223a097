#pragma once

#include "ui/cells/CellTestSupport.h"
#include "ui/panels/ArpPanel.h"
#include "ui/panels/PatternTestSupport.h"

#include <memory>
#include <vector>

namespace zarvo::test
{

// A real processor, the arpeggiator panel on it laid out at the editor's page size, and
// mouse gestures on its pattern row.
struct ArpFixture : CellFixture
{
    static constexpr int panelWidth = 1000, panelHeight = 260;

    ArpFixture()
    {
        panel = std::make_unique<ArpPanel<SubtractiveProcessor>> (*processor, accents);
        panel->setBounds (0, 0, panelWidth, panelHeight);
    }

    ArpPatternRow<SubtractiveProcessor>& row() { return panel->patternRow; }

    static juce::String stepId (int step, const char* field) { return makeStepParameterId ("arpStep", step, field); }
    float stepValue (int step, const char* field) { return plain (stepId (step, field)); }
    void setStep (int step, const char* field, float value) { setPlain (stepId (step, field), value); }

    // The centre of a visible column, y pixels from the row's top.
    juce::Point<float> columnPoint (int column, float y = 28.0f)
    {
        return { ((float) column + 0.5f) * row().stepWidth, y };
    }

    void gesture (juce::Point<float> at, std::vector<juce::Point<float>> moves = {}, bool rightButton = false)
    {
        pressMoveRelease (row(), at, moves, rightButton);
    }

    std::unique_ptr<ArpPanel<SubtractiveProcessor>> panel;
};

} // namespace zarvo::test
