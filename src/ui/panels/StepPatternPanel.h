#pragma once

#include "ui/cells/KnobCell.h"
#include "ui/look/Palettes.h"
#include "ui/panels/PatternStepView.h"
#include "ui/widgets/IconButtons.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

namespace zarvo
{

// The frame of the arpeggiator and sequencer pages: a power switch bound to the page's "on"
// parameter under a header, a caption button that opens the page's menu, three knobs (rate,
// length, tempo), page buttons "1" and "2" and the step view below them. The concrete panel
// owns the caption button and the step view, builds the knobs and hands both parts over
// with attachParts before anything is laid out or coloured. Message thread only.
class StepPatternPanel : public juce::Component
{
public:
    // Accent colours while on, greys while off; the editor calls it from its attachment to
    // the "on" parameter, once at construction and on every change.
    void setActive (bool on);

    // Shows steps 0..15 (0) or 16..31 (1); other values are clamped.
    void showStepPage (int pageIndex);

    void paint (juce::Graphics& g) override;
    void resized() override;

    AccentColours accents;
    MinimalPowerButton powerButton;
    juce::Label headerLabel;
    std::unique_ptr<PolledButtonAttachment> powerAttachment;
    ParameterKnob rateKnob, lengthKnob, tempoKnob;
    std::array<std::unique_ptr<PresetActionButton>, PatternStepView::numPages> pageButtons;
    bool active = false;

protected:
    // Adds the power button (bound to onParameterId of the host-visible tree, clicking
    // toggles it) and the header with its title.
    StepPatternPanel (const AccentColours& accentColours, juce::AudioProcessorValueTreeState& parameters,
                      const juce::String& onParameterId, const juce::String& title);

    // The concrete panel's caption button and step view, both owned by it. The caption
    // button's top sits actionButtonTop below the header's; the view is viewHeight high.
    void attachParts (PresetActionButton& actionButton, PatternStepView& view, int actionButtonTop, int viewHeight);

    // Page buttons "1" (selected) and "2", added to the panel.
    void addPageButtons();

private:
    PresetActionButton* captionButton = nullptr;
    PatternStepView* stepView = nullptr;
    int captionButtonTop = 0, stepViewHeight = 0;

    JUCE_DECLARE_NON_COPYABLE (StepPatternPanel)
};

} // namespace zarvo
