#pragma once

#include "ui/widgets/IconButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zarvo
{

// A slot card's clickable name field: the current preset's name or the type's caption on a
// rounded face that lightens while hovered and darkens while pressed. The preset selector
// carries "<" and ">" arrows at its ends. The owner writes the members directly (colour,
// greying, label style) and repaints. Message thread only.
class EffectSelectorControl : public juce::Component
{
public:
    EffectSelectorControl (const juce::String& shownText, juce::Colour faceColour);

    // Replaces the shown text and repaints.
    void setPresetName (const juce::String& name);

    // Draws as the label does (no face): its font, its text colour (its own, else its
    // look-and-feel's) and its border.
    void matchLabelStyle (const juce::Label& label);

    // What paint uses in the current state.
    juce::Colour getFaceColour() const;
    juce::Font getTextFont() const;
    juce::Rectangle<int> getTextArea() const;

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseDown (const juce::MouseEvent& event) override;
    // Runs onNameClicked wherever the button goes up: a press dragged off still counts.
    void mouseUp (const juce::MouseEvent& event) override;

    juce::String text;
    juce::Colour colour;
    std::function<void()> onPreviousClicked, onNextClicked, onNameClicked;
    bool hovered = false, pressed = false;
    bool useOwnColour = true; // false: the grey face of a switched-off slot
    bool labelStyle = false;
    juce::Font labelFont;
    juce::Colour labelTextColour;
    juce::BorderSize<int> labelBorder;
    // Declared in this order so that the next arrow goes first.
    std::unique_ptr<PresetActionButton> previousButton, nextButton;

private:
    bool hasArrows() const noexcept { return previousButton != nullptr && nextButton != nullptr; }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectSelectorControl)
};

// Gives the selector its "<" and ">" arrows (replacing earlier ones). Each arrow runs a copy
// of its callback, since the callback may rebuild the rack and delete the selector.
void makeEffectSelectorArrows (EffectSelectorControl& selector);

// The title badge of a slot card: the effect's title on a rounded inset face. Clicks pass
// through it to what lies below. Message thread only.
class EffectSelectorCard : public juce::Component
{
public:
    EffectSelectorCard (const juce::String& title, juce::Colour textColour);

    juce::Rectangle<int> getTextArea() const;
    void paint (juce::Graphics& g) override;

    juce::String text;
    juce::Colour colour;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EffectSelectorCard)
};

} // namespace zarvo
