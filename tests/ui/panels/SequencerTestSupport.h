#pragma once

#include "ui/cells/CellTestSupport.h"
#include "ui/panels/PatternTestSupport.h"
#include "ui/panels/SequencerPanel.h"

#include <memory>
#include <vector>

namespace zarvo::test
{

// A real processor and the sequencer panel on it at the editor's page size, with mouse
// gestures on its step grid and a count of the grid's edit callbacks.
struct SequencerFixture : CellFixture
{
    static constexpr int panelWidth = 1000, panelHeight = 400;
    static constexpr const char* stepFields[] { "Offset", "Octave", "Velocity", "Length", "Enabled" };

    SequencerFixture() { makePanel(); }

    void makePanel()
    {
        panel = std::make_unique<SequencerPanel<SubtractiveProcessor>> (*processor, accents);
        panel->setBounds (0, 0, panelWidth, panelHeight);
        countEdits();
    }

    // Counts the grid's edit callbacks and still lets the panel see them.
    void countEdits()
    {
        edits = 0;
        grid().onPatternEdited = [this, panelCallback = grid().onPatternEdited]
        {
            ++edits;
            panelCallback();
        };
    }

    SequencerGrid<SubtractiveProcessor>& grid() { return panel->stepGrid; }
    juce::String caption() const { return panel->presetButton.getButtonText(); }

    static juce::String stepId (int step, const char* field) { return makeStepParameterId ("seqStep", step, field); }
    float stepValue (int step, const char* field) { return plain (stepId (step, field)); }
    void setStep (int step, const char* field, float value) { setPlain (stepId (step, field), value); }

    void setNote (int step, int offset, int octave = 0, int velocity = 100, float length = 0.5f)
    {
        setStep (step, "Offset", (float) offset);
        setStep (step, "Octave", (float) octave);
        setStep (step, "Velocity", (float) velocity);
        setStep (step, "Length", length);
        setStep (step, "Enabled", 1.0f);
    }

    // Every step back to a disabled default.
    void clearSteps()
    {
        for (int step = 0; step < 32; ++step)
        {
            setStep (step, "Offset", 0.0f);
            setStep (step, "Octave", 0.0f);
            setStep (step, "Velocity", 100.0f);
            setStep (step, "Length", 0.5f);
            setStep (step, "Enabled", 0.0f);
        }
    }

    // Every step parameter, for a log of what a host sees.
    std::vector<juce::RangedAudioParameter*> allStepParameters()
    {
        std::vector<juce::RangedAudioParameter*> all;
        for (int step = 0; step < 32; ++step)
            for (auto* field : stepFields)
                all.push_back (&parameter (stepId (step, field)));
        return all;
    }

    // The centre of a visible cell (row 0 at the top).
    juce::Point<float> cellPoint (int column, int row)
    {
        return { ((float) column + 0.5f) * grid().stepWidth, ((float) row + 0.5f) * grid().rowHeight };
    }

    void gesture (juce::Point<float> at, std::vector<juce::Point<float>> moves = {}, bool rightButton = false)
    {
        pressMoveRelease (grid(), at, moves, rightButton);
    }

    void choose (int menuResult) { makeSequencerPatternMenuCallback (*panel) (menuResult); }

    std::unique_ptr<SequencerPanel<SubtractiveProcessor>> panel;
    int edits = 0;
};

} // namespace zarvo::test
