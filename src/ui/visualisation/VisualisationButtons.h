#pragma once

#include "ui/widgets/IconButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// The visualisation's four kinds of button. They only draw; the editor places them and owns
// their click actions. paintButton is public so that tests and owners can paint a state.

// Opens and closes the visualisation: an eye on a button face, lit while open.
class ScopeFullscreenButton : public juce::Button
{
public:
    explicit ScopeFullscreenButton (juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    juce::Colour accentColour;
};

// Opens the settings menu: a gear with no face.
class ScopeSettingsButton : public juce::Button
{
public:
    explicit ScopeSettingsButton (juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    juce::Colour accentColour;
};

// Steps to the previous (direction < 0) or next preset from the header: "<" or ">".
class ScopeChevronButton : public juce::Button
{
public:
    ScopeChevronButton (juce::Colour accent, int direction);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    juce::Colour accentColour;
    int direction;
};

// Selects a scene: its number, or for 0 (a random scene each time) stacked dice. It takes no
// keyboard focus and does not toggle itself; the editor lights the chosen one.
class VisualSceneButton : public juce::Button
{
public:
    VisualSceneButton (int sceneNumber, juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;
    void resized() override;

    int sceneNumber;
    juce::Colour accentColour;
    // Painted by this button (for scene 0 only); a hidden child, never clicked itself.
    MinimalDiceButton diceButton;

private:
    // The frame drawn while lit, half a pixel in so its line sits on whole pixels.
    juce::Rectangle<float> getFrameArea() const;
};

} // namespace zarvo
