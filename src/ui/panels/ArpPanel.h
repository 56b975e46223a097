#pragma once

#include "parameters/ArpeggiatorParameters.h"
#include "ui/cells/KnobCell.h"
#include "ui/panels/ArpPatternPresets.h"
#include "ui/panels/ArpPatternRow.h"
#include "ui/panels/PatternParameters.h"
#include "ui/panels/StepPatternPanel.h"
#include "ui/widgets/DivisionSlider.h"

#include <array>
#include <functional>

namespace zarvo
{

class SubtractiveProcessor;

// Menu ids of the arpeggiator's mode menu: the modes 1..8 (mode index + 1), "Custom Pattern",
// then the factory patterns.
constexpr int customPatternMenuId = numArpModes;
constexpr int firstArpPatternMenuId = 100;

// The "Arp Rate" knob (tempo divisions), "Length" and "Tempo", in that order, added to the parent.
template <typename Processor>
std::array<ParameterKnob, 3> makeArpRateRow (Processor& processor, juce::Component& parent, const AccentColours& accents)
{
    auto rate = makeParameterKnob (processor, parent, accents, "arpRatePercent", "Arp Rate");
    configureDivisionSlider (*rate.knob);
    auto length = makeParameterKnob (processor, parent, accents, "arpPatternLength", "Length");
    auto tempo = makeParameterKnob (processor, parent, accents, "standaloneTempoBpm", "Tempo");
    return { std::move (rate), std::move (length), std::move (tempo) };
}

// Copies a factory pattern into the engine's parameters without gestures: Pattern mode, the
// length, then every step's note, velocity, length and octave (all 32, so steps past the
// pattern become rests). The arpeggiator's switch, rate and the tempo stay as they are.
template <typename Processor>
void applyArpPattern (Processor& processor, const ArpPatternPreset& pattern)
{
    setPatternParameter (processor, "arpMode", (float) (numArpModes - 1));
    setPatternParameter (processor, "arpPatternLength", (float) pattern.length);
    for (int i = 0; i < (int) pattern.steps.size(); ++i)
    {
        const auto& step = pattern.steps[(size_t) i];
        setPatternParameter (processor, makeStepParameterId ("arpStep", i, "Note"), (float) step.note);
        setPatternParameter (processor, makeStepParameterId ("arpStep", i, "Velocity"), (float) step.velocity);
        setPatternParameter (processor, makeStepParameterId ("arpStep", i, "Length"), step.length);
        setPatternParameter (processor, makeStepParameterId ("arpStep", i, "Octave"), (float) step.octave);
    }
}

// The mode menu: the eight modes, "Custom Pattern", a separator and the factory patterns.
// Nothing is ticked: the mode button already names the current mode.
juce::PopupMenu makeArpModeMenu();

// The content of the editor's Arp page: the arpeggiator's switch, the mode button that names
// the mode and opens the mode and pattern menu, rate, length and tempo knobs, page buttons
// and the pattern row. Message thread only.
template <typename Processor>
class ArpPanel : public StepPatternPanel
{
public:
    static constexpr int modeButtonTop = 18;
    static constexpr int patternRowHeight = 42;

    ArpPanel (Processor& processorToUse, const AccentColours& accentColours)
        : StepPatternPanel (accentColours, processorToUse.getParameterTree(), "arpOn", "ARP"),
          processor (processorToUse),
          patternRow (processorToUse, accentColours)
    {
        attachParts (modeButton, patternRow, modeButtonTop, patternRowHeight);

        auto knobs = makeArpRateRow (processor, *this, accents);
        rateKnob = std::move (knobs[0]);
        lengthKnob = std::move (knobs[1]);
        tempoKnob = std::move (knobs[2]);

        modeButton.onClick = [this] { showArpModeMenu (*this); };
        addAndMakeVisible (modeButton);
        addPageButtons();
        addAndMakeVisible (patternRow);
        patternRow.onPatternEdited = [this] { switchToPatternMode(); };

        refreshModeCaption();
    }

    // The mode button names "arpMode" of the host-visible tree ("CUSTOM" for Pattern); the
    // row repaints in every case. Also called by the editor after a preset load.
    void refreshModeCaption()
    {
        if (auto* mode = processor.getParameterTree().getParameter ("arpMode"))
        {
            const auto& names = getArpModeNames();
            const auto plain = mode->convertFrom0to1 (mode->getValue());
            const auto index = juce::jlimit (0, names.size() - 1, std::isfinite (plain) ? juce::roundToInt (plain) : 0);
            modeButton.setButtonText (index == names.size() - 1 ? juce::String ("CUSTOM") : names[index]);
            modeButton.repaint();
        }
        patternRow.repaint();
    }

    Processor& processor;
    PresetActionButton modeButton { "PATTERN", accents.accent };
    ArpPatternRow<Processor> patternRow;

private:
    // After a row edit: Pattern mode (one gesture, only when it is not already set), then the caption.
    void switchToPatternMode()
    {
        if (auto* mode = processor.getParameterTree().getParameter ("arpMode"))
        {
            const auto pattern = mode->convertTo0to1 ((float) (getArpModeNames().size() - 1));
            if (mode->getValue() != pattern)
            {
                mode->beginChangeGesture();
                mode->setValueNotifyingHost (pattern);
                mode->endChangeGesture();
            }
        }
        refreshModeCaption();
    }
};

// What a choice from the mode menu does: a mode (1..8) or "Custom Pattern" (9) sets "arpMode"
// without a gesture and refreshes the caption; a factory pattern (100..107) is copied into the
// parameters and its name shown until the next refresh; anything else (0: dismissed) nothing.
template <typename Processor>
void applyArpModeMenuResult (ArpPanel<Processor>& panel, int result)
{
    if (result >= 1 && result <= customPatternMenuId)
    {
        if (auto* mode = panel.processor.getParameterTree().getParameter ("arpMode"))
            mode->setValueNotifyingHost (mode->convertTo0to1 ((float) (result - 1)));
        panel.refreshModeCaption();
    }
    else if (result >= firstArpPatternMenuId && result < firstArpPatternMenuId + numArpPatternPresets)
    {
        const auto& pattern = arpPatternPresets[(size_t) (result - firstArpPatternMenuId)];
        applyArpPattern (panel.processor, pattern);
        panel.modeButton.setButtonText (pattern.name);
        panel.modeButton.repaint();
        panel.patternRow.repaint();
    }
}

// The menu's result handler: dropped when the panel is gone by then.
template <typename Processor>
std::function<void (int)> makeArpModeMenuCallback (ArpPanel<Processor>& panel)
{
    return makePanelMenuCallback (panel, &applyArpModeMenuResult<Processor>);
}

// At the mode button, which opened it: the panel spans the page, so a menu at the panel
// would open at the window's edge.
template <typename Processor>
void showArpModeMenu (ArpPanel<Processor>& panel)
{
    makeArpModeMenu().showMenuAsync (makePatternMenuOptions (panel.modeButton), makeArpModeMenuCallback (panel));
}

extern template class ArpPatternRow<SubtractiveProcessor>;
extern template class ArpPanel<SubtractiveProcessor>;

} // namespace zarvo
