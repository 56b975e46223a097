#pragma once

#include "ui/widgets/IconButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zarvo
{

// Stand-in for the rack's clickable selector until the rack brings its own: it holds the
// state that effect groups read and write (text, colours, label style, arrows) and paints
// no more than its text.
class EffectSelectorControl : public juce::Component
{
public:
    EffectSelectorControl (const juce::String& shownText, juce::Colour faceColour) : text (shownText), colour (faceColour)
    {
    }

    void setPresetName (const juce::String& name)
    {
        text = name;
        repaint();
    }

    // Takes the label's font, text colour (its own, else its look-and-feel's) and border.
    void matchLabelStyle (const juce::Label& label)
    {
        labelStyle = true;
        labelFont = label.getFont();
        labelTextColour = label.findColour (juce::Label::textColourId);
        labelBorder = label.getBorderSize();
    }

    void paint (juce::Graphics& g) override
    {
        g.setColour (labelStyle ? labelTextColour : colour);
        g.setFont (labelFont);
        g.drawFittedText (text, getLocalBounds(), juce::Justification::centred, 1, 0.45f);
    }

    juce::String text;
    juce::Colour colour;
    std::function<void()> onPreviousClicked, onNextClicked, onNameClicked;
    bool hovered = false, pressed = false;
    bool useOwnColour = true;
    bool labelStyle = false;
    juce::Font labelFont;
    juce::Colour labelTextColour;
    juce::BorderSize<int> labelBorder;
    std::unique_ptr<PresetActionButton> previousButton, nextButton;
};

// The "<" and ">" arrows at the selector's ends.
inline void makeEffectSelectorArrows (EffectSelectorControl& selector)
{
    selector.previousButton = std::make_unique<PresetActionButton> ("<", selector.colour);
    selector.nextButton = std::make_unique<PresetActionButton> (">", selector.colour);
    selector.previousButton->arrowDirection = -1;
    selector.nextButton->arrowDirection = 1;
    selector.addAndMakeVisible (*selector.previousButton);
    selector.addAndMakeVisible (*selector.nextButton);
}

// Stand-in for the rack's title card behind a group's first column; clicks pass through.
class EffectSelectorCard : public juce::Component
{
public:
    EffectSelectorCard (const juce::String& title, juce::Colour textColour) : text (title), colour (textColour)
    {
        setInterceptsMouseClicks (false, false);
    }

    juce::String text;
    juce::Colour colour;
};

} // namespace zarvo
