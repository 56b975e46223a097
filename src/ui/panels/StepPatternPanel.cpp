/*
 * Drives a page frame whose parts arrive in stages: the constructor makes the power switch and
 * header, attachParts stores a caption button and a step view, and addPageButtons fills the page
 * buttons. setActive then pushes one on/off state into the parts that exist, while showStepPage
 * keeps the view's page and the lit page button in agreement. Layout and colouring skip absent
 * parts, so a panel without one of the knobs still works.
 */
#include "ui/panels/StepPatternPanel.h"

#include "ui/look/DrawingIdioms.h"
#include "ui/look/RoundedTextBoxLookAndFeel.h"
#include "ui/widgets/KnobStyling.h"

namespace zarvo
{

StepPatternPanel::StepPatternPanel (const AccentColours& accentColours, juce::AudioProcessorValueTreeState& parameters,
                                    const juce::String& onParameterId, const juce::String& title)
    : accents (accentColours), powerButton (accentColours.accent)
{
    styleSecondaryLabel (headerLabel, title);
    addAndMakeVisible (powerButton);
    addAndMakeVisible (headerLabel);
    powerButton.setClickingTogglesState (true);
    // Without the parameter no attachment is made and the switch is bound to nothing. The
    // attachment is declared after the button, so it is destroyed first.
    if (parameters.getParameter (onParameterId) != nullptr)
        powerAttachment = std::make_unique<PolledButtonAttachment> (*parameters.getParameter (onParameterId), powerButton);
}

void StepPatternPanel::attachParts (PresetActionButton& actionButton, PatternStepView& view, int actionButtonTop,
                                    int viewHeight)
{
    // Only stores the pointers and sizes. Nothing is laid out here, so a call after the first
    // layout shows at the next resized().
    captionButton = &actionButton;
    stepView = &view;
    captionButtonTop = actionButtonTop;
    stepViewHeight = viewHeight;
}

void StepPatternPanel::addPageButtons()
{
    for (int i = 0; i < (int) pageButtons.size(); ++i)
    {
        auto& button = pageButtons[(size_t) i];
        button = std::make_unique<PresetActionButton> (juce::String (i + 1), accents.accent);
        button->on = i == 0;
        // The index is captured by value and is one less than the label: button "2" calls
        // showStepPage (1).
        button->onClick = [this, i] { showStepPage (i); };
        addAndMakeVisible (*button);
    }
}

void StepPatternPanel::setActive (bool on)
{
    jassert (captionButton != nullptr && stepView != nullptr);
    const auto& greys = getGreyPalette();

    // Changes only what the switch shows, not its toggle state, so no click is sent back to the
    // parameter from here.
    powerButton.showsOn = on;
    powerButton.repaint();
    active = on;
    headerLabel.setColour (juce::Label::textColourId, on ? accents.knobLight : greys[0]);

    for (auto* knob : { &rateKnob, &lengthKnob, &tempoKnob })
    {
        if (knob->knob == nullptr || knob->caption == nullptr)
            continue;
        applyKnobColours (*knob->knob, *knob->caption, accents, on);
        knob->knob->setColour (juce::Slider::textBoxTextColourId, on ? accents.knobLight : greys[0]);
    }

    const auto buttonColour = on ? accents.accent : greys[1];
    // Both page buttons are named by index here and in resized(), so a further page would have to
    // be added in both places.
    for (auto* button : { captionButton, pageButtons[0].get(), pageButtons[1].get() })
    {
        if (button == nullptr)
            continue;
        button->accentColour = buttonColour;
        button->repaint();
    }

    if (stepView != nullptr)
    {
        stepView->active = on;
        stepView->repaint();
    }
    repaint();
}

void StepPatternPanel::showStepPage (int pageIndex)
{
    // With two pages, 5 becomes 1 and -1 becomes 0, so the view and the buttons receive the same
    // valid page.
    const auto shown = juce::jlimit (0, PatternStepView::numPages - 1, pageIndex);
    if (stepView != nullptr)
    {
        stepView->page = shown;
        stepView->repaint();
    }

    for (int i = 0; i < (int) pageButtons.size(); ++i)
        if (auto* button = pageButtons[(size_t) i].get())
        {
            button->on = i == shown;
            button->repaint();
        }
}

void StepPatternPanel::paint (juce::Graphics& g)
{
    drawAccentPanel (g, getLocalBounds(), active ? accents.accent : getGreyPalette()[1]);
}

void StepPatternPanel::resized()
{
    auto body = layoutPanelHeader (getLocalBounds(), powerButton, headerLabel);
    const auto right = headerLabel.getRight();
    const auto top = headerLabel.getY();

    if (captionButton != nullptr)
        captionButton->setBounds (right + 10, top + captionButtonTop, 124, 32);

    int column = 0;
    for (auto* knob : { &rateKnob, &lengthKnob, &tempoKnob })
    {
        // Knobs start 144, 258 and 372 right of the header's end, each 106 wide with a gap of 8.
        // The column advances even for a missing knob, so the others keep their places.
        const auto x = right + 144 + 114 * column++;
        if (knob->caption != nullptr)
            knob->caption->setBounds (x, top, 106, 18);
        if (knob->knob != nullptr)
            knob->knob->setBounds (x, top + 18, 106, 77);
    }

    // Below the knobs' reach: the page buttons, then the step view over the full width.
    body.removeFromTop (63 + 4);
    auto strip = body.removeFromTop (28);
    if (pageButtons[0] != nullptr)
        pageButtons[0]->setBounds (strip.removeFromLeft (34));
    strip.removeFromLeft (4);
    if (pageButtons[1] != nullptr)
        pageButtons[1]->setBounds (strip.removeFromLeft (34));
    body.removeFromTop (4);

    // removeFromTop gives no more than what is left, so a short panel gets a lower step view
    // instead of one that runs past the body.
    if (stepView != nullptr)
        stepView->setBounds (body.removeFromTop (stepViewHeight));
}

} // namespace zarvo
