/*
 * Styles knobs and their labels by setting colours and text properties on JUCE components; nothing
 * is drawn here. Two functions change a slider the caller owns, and the third hands over a new
 * label. No state is kept, so a changed accent or enabled state shows after the next call.
 */
#include "ui/widgets/KnobStyling.h"

namespace zarvo
{

void applyKnobColours (juce::Slider& knob, juce::Label& caption, const AccentColours& accents, bool enabled)
{
    const auto& greys = getGreyPalette();
    // Light, base, dim, dark; the light entry is not used by the knob.
    const juce::Colour colours[] { enabled ? accents.knobLight : greys[0], enabled ? accents.knobBase : greys[1],
                                   enabled ? accents.knobDim : greys[2], enabled ? accents.knobDark : greys[3] };

    knob.setColour (juce::Slider::thumbColourId, colours[1]);
    knob.setColour (juce::Slider::rotarySliderFillColourId, colours[2]);
    knob.setColour (juce::Slider::rotarySliderOutlineColourId, colours[3]);
    // The caption takes the same entry as the thumb, so the two match both in colour and in grey.
    caption.setColour (juce::Label::textColourId, colours[1]);
    knob.repaint();
}

void styleKnobTextBox (juce::Slider& slider, const AccentColours& accents)
{
    slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 60, 16);
    slider.setColour (juce::Slider::thumbColourId, accents.accent);
    slider.setColour (juce::Slider::rotarySliderFillColourId, accents.accentDim);
    slider.setColour (juce::Slider::textBoxTextColourId, accents.knobLight);
}

std::unique_ptr<juce::Label> createValueLabel (const juce::String& text)
{
    auto label = std::make_unique<juce::Label> (juce::String(), text.toUpperCase());
    label->setFont (label->getFont().boldened());
    // Text too wide for the label is squeezed to 72 % of its width at most before JUCE shortens
    // it.
    label->setMinimumHorizontalScale (0.72f);
    label->setJustificationType (juce::Justification::centred);
    label->setColour (juce::Label::textColourId, juce::Colours::white);
    return label;
}

} // namespace zarvo
