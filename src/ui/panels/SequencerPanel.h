#pragma once

#include "parameters/SequencerParameters.h"
#include "ui/cells/KnobCell.h"
#include "ui/panels/PatternParameters.h"
#include "ui/panels/SequencerGrid.h"
#include "ui/panels/SequencerPatternPresets.h"
#include "ui/panels/StepPatternPanel.h"

#include <cmath>
#include <functional>

namespace zarvo
{

class SubtractiveProcessor;

// The Rate knob's text: the division at the value rounded and clamped to the list (a negative
// value reads "1/32", anything past the end "1 bar").
juce::String sequencerRateText (double value);

// Copies a factory pattern into the engine's parameters without gestures: the length, the
// rate, then every step's offset, octave, velocity, length and enabled flag (all 32, so steps
// past the pattern are reset and disabled). The sequencer's switch and the tempo stay as they are.
template <typename Processor>
void applySequencerPattern (Processor& processor, const SequencerPatternPreset& pattern)
{
    setPatternParameter (processor, "seqLength", (float) pattern.length);
    setPatternParameter (processor, "seqRateDivisionIndex", (float) pattern.rateDivisionIndex);
    for (int i = 0; i < (int) pattern.steps.size(); ++i)
    {
        const auto& step = pattern.steps[(size_t) i];
        setPatternParameter (processor, makeStepParameterId ("seqStep", i, "Offset"), (float) step.offset);
        setPatternParameter (processor, makeStepParameterId ("seqStep", i, "Octave"), (float) step.octave);
        setPatternParameter (processor, makeStepParameterId ("seqStep", i, "Velocity"), (float) step.velocity);
        setPatternParameter (processor, makeStepParameterId ("seqStep", i, "Length"), step.length);
        setPatternParameter (processor, makeStepParameterId ("seqStep", i, "Enabled"), step.enabled ? 1.0f : 0.0f);
    }
}

// The PRESET menu: the factory patterns, ids 1..15 in table order, nothing ticked.
juce::PopupMenu makeSequencerPatternMenu();

// The content of the editor's Sequencer page: the sequencer's switch, the PRESET button that
// opens the factory patterns and names the last one loaded ("CUSTOM" after a grid edit), rate,
// length and tempo knobs, page buttons and the step grid. Message thread only.
template <typename Processor>
class SequencerPanel : public StepPatternPanel
{
public:
    static constexpr int presetButtonTop = 31;
    static constexpr int stepGridHeight = 192;

    SequencerPanel (Processor& processorToUse, const AccentColours& accentColours)
        : StepPatternPanel (accentColours, processorToUse.getParameterTree(), "seqOn", "SEQUENCER"),
          processor (processorToUse),
          stepGrid (processorToUse, accentColours)
    {
        attachParts (presetButton, stepGrid, presetButtonTop, stepGridHeight);

        rateKnob = makeParameterKnob (processor, *this, accents, "seqRateDivisionIndex", "Rate");
        rateKnob.knob->textFromValueFunction = sequencerRateText;
        rateKnob.knob->updateText();
        lengthKnob = makeParameterKnob (processor, *this, accents, "seqLength", "Length");
        tempoKnob = makeParameterKnob (processor, *this, accents, "standaloneTempoBpm", "Tempo");

        presetButton.setTooltip ("Load a pattern, enable the sequencer and hold a note to play it.");
        presetButton.onClick = [this] { showSequencerPatternMenu (*this); };
        addAndMakeVisible (presetButton);
        addPageButtons();
        addAndMakeVisible (stepGrid);
        stepGrid.onPatternEdited = [this] { showCustomCaption(); };

        updateLaneMode();
    }

    // The grid is this sequencer's only view; the editor calls this on every tick of the
    // Sequencer page and after a preset load.
    void updateLaneMode()
    {
        if (! stepGrid.isVisible())
            stepGrid.setVisible (true);
    }

    Processor& processor;
    PresetActionButton presetButton { "PRESET", accents.accent };
    SequencerGrid<Processor> stepGrid;

private:
    void showCustomCaption()
    {
        if (presetButton.getButtonText() == "CUSTOM")
            return;
        presetButton.setButtonText ("CUSTOM");
        presetButton.repaint();
    }
};

// What a choice from the PRESET menu does: a factory pattern (1..15) is copied into the
// parameters and its name shown; anything else (0: dismissed) nothing.
template <typename Processor>
void applySequencerPatternMenuResult (SequencerPanel<Processor>& panel, int result)
{
    if (result < 1 || result > numSequencerPatternPresets)
        return;
    const auto& pattern = sequencerPatternPresets[(size_t) (result - 1)];
    applySequencerPattern (panel.processor, pattern);
    panel.presetButton.setButtonText (pattern.name);
    panel.presetButton.repaint();
}

// The menu's result handler: dropped when the panel is gone by then.
template <typename Processor>
std::function<void (int)> makeSequencerPatternMenuCallback (SequencerPanel<Processor>& panel)
{
    return makePanelMenuCallback (panel, &applySequencerPatternMenuResult<Processor>);
}

// At the PRESET button, which opened it, rather than at the page-wide panel.
template <typename Processor>
void showSequencerPatternMenu (SequencerPanel<Processor>& panel)
{
    makeSequencerPatternMenu().showMenuAsync (makePatternMenuOptions (panel.presetButton),
                                              makeSequencerPatternMenuCallback (panel));
}

extern template class SequencerGrid<SubtractiveProcessor>;
extern template class SequencerPanel<SubtractiveProcessor>;

} // namespace zarvo
