#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// The editor's small controls: buttons that paint a vector glyph in one accent colour.
// Look flags and the accent are plain members that the owner sets after construction;
// setting one does not repaint (the owner repaints). paintButton is public so that an
// owner can paint a button with its own hover and press states. Message thread only.
namespace zarvo
{

class PixelAwareGraphics;

class MinimalCloseButton : public juce::Button
{
public:
    explicit MinimalCloseButton (juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    juce::Colour accentColour;
    bool discStyle = false;
};

class MinimalPowerButton : public juce::Button
{
public:
    explicit MinimalPowerButton (juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    // Draws the image instead of the power glyph; an invalid image brings the glyph back.
    void setIconImage (const juce::Image& image);
    bool hasIconImage() const noexcept { return iconImage.isValid(); }

    // Whether the button shows "on" when clicking does not toggle its state.
    bool isShownOn() const;

    juce::Colour accentColour;
    bool showsOn = true;

private:
    juce::Image iconImage;
};

class MinimalDiceButton : public juce::Button
{
public:
    explicit MinimalDiceButton (juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    // Clamps to 1..6.
    void setFace (int newFace);
    int getFace() const noexcept { return face; }

    // Centres of the pips shown for the current face, in the order they are drawn.
    std::vector<juce::Point<float>> getPipCentres() const;

    juce::Colour accentColour;
    bool stacked = false;

private:
    juce::Rectangle<float> getFaceArea() const;
    juce::Rectangle<float> getPipArea() const;

    int face = 5;
};

class MinimalAddButton : public juce::Button
{
public:
    explicit MinimalAddButton (juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    juce::Colour accentColour;
    bool faceStyle = false;
    bool discStyle = false;
};

class CardInfoButton : public juce::Button
{
public:
    explicit CardInfoButton (juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    juce::Colour accentColour;
};

// "LIM": clicking toggles its state.
class MasterLimiterButton : public juce::Button
{
public:
    explicit MasterLimiterButton (juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    juce::Colour accentColour;
};

class MinimalSettingsButton : public juce::Button
{
public:
    explicit MinimalSettingsButton (juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    juce::Colour accentColour;
    bool active = false;
};

// A page tab with a glyph per page kind and an optional push-pin ("chevron") beside its face.
class PageNavButton : public juce::Button
{
public:
    PageNavButton (int pageKind, juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;
    void mouseUp (const juce::MouseEvent& event) override;

    void enableChevron();
    void setChevronExpanded (bool expanded);

    // Where the pin is drawn.
    juce::Rectangle<float> getChevronArea() const;
    // Where a release counts as a pin click rather than a page click.
    juce::Rectangle<float> getChevronHitArea() const;
    // The square the face is drawn in (the whole button without a pin).
    juce::Rectangle<float> getFaceArea() const;

    std::function<void()> onChevronClick;
    juce::Colour accentColour;
    int pageKind;
    bool selected = false;
    bool lit = true;
    bool chevronExpanded = false;
    bool chevronEnabled = false;
    int chevronPlacement = 0; // 0 pin on top, 1 at the right, 2 at the left

private:
    void drawGlyph (PixelAwareGraphics& g, juce::Rectangle<float> box) const;
    void drawPin (PixelAwareGraphics& g) const;
};

class MinimalMenuButton : public juce::Button
{
public:
    explicit MinimalMenuButton (juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    juce::Colour accentColour;
};

class MinimalSaveButton : public juce::Button
{
public:
    explicit MinimalSaveButton (juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    juce::Colour accentColour;
    bool plain = false;
};

// Export (0), import (1), favourite (2), edit (3) and delete (4) of the preset browser.
class PresetFileIconButton : public juce::Button
{
public:
    PresetFileIconButton (int kind, juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    juce::Colour accentColour;
    int kind;
    bool on = false;
    bool plain = false;
};

class MinimalCaretButton : public juce::Button
{
public:
    MinimalCaretButton (bool pointsUp, juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;

    juce::Colour accentColour;
    bool pointsUp;
    bool pointsRight = false;
    bool pointsLeft = false;
    bool discStyle = false;
};

// A rounded text button that doubles as an arrow button. Its text is the juce::Button text
// (setButtonText repaints); up to two owned icons sit at its right end.
class PresetActionButton : public juce::Button
{
public:
    PresetActionButton (const juce::String& buttonText, juce::Colour accent);
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;
    void resized() override;

    // Takes ownership of the icons (either may be null), shows them and lays them out.
    void setIcons (std::unique_ptr<juce::Component> first, std::unique_ptr<juce::Component> second);
    juce::Component* getFirstIcon() const noexcept { return firstIcon.get(); }
    juce::Component* getSecondIcon() const noexcept { return secondIcon.get(); }

    // The rectangle the text is fitted into: left of the icons, from the text inset.
    juce::Rectangle<float> getTextArea() const;

    juce::Colour accentColour;
    int arrowDirection = 0; // 0 text, +1 right chevron, -1 left chevron
    float textInset = 0.0f;
    float fontHeight = 0.0f; // 0 or less: half the button height
    bool on = false;
    bool textOnly = false;

private:
    int getNumIcons() const noexcept;

    std::unique_ptr<juce::Component> firstIcon, secondIcon;
};

// Pins a small button (an information button) to the top-right corner of an area.
void placeCornerButton (juce::Component& component, juce::Rectangle<int> area);

} // namespace zarvo
