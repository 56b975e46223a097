#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zarvo
{

// The thin drawing wrapper every own paint routine draws through: it forwards to the wrapped
// context and carries the idioms that recur all over the editor. Lives for one paint call.
class PixelAwareGraphics
{
public:
    PixelAwareGraphics (juce::Graphics& graphics, const juce::Component& component) noexcept;

    void setColour (juce::Colour colour);
    void setFont (const juce::Font& font);
    void setGradientFill (const juce::ColourGradient& gradient);

    void fillPath (const juce::Path& path);
    void strokePath (const juce::Path& path, const juce::PathStrokeType& stroke);
    void fillRoundedRectangle (juce::Rectangle<float> area, float cornerSize);
    void drawRoundedRectangle (juce::Rectangle<float> area, float cornerSize, float lineThickness);
    void fillEllipse (juce::Rectangle<float> area);
    void drawEllipse (juce::Rectangle<float> area, float lineThickness);

    void drawText (const juce::String& text, juce::Rectangle<float> area, juce::Justification justification,
                   bool useEllipsis);
    void drawTextWithEllipsis (const juce::String& text, juce::Rectangle<float> area,
                               juce::Justification justification);
    void drawFittedText (const juce::String& text, juce::Rectangle<int> area, juce::Justification justification,
                         int maximumLines, float minimumHorizontalScale);

    // A small rounded label: the colour when lit, the unlit grey otherwise; dark bold text
    // squeezed onto one line.
    void drawBadge (juce::Rectangle<float> area, juce::Colour colour, const juce::String& text, bool lit);

    // The shaded face of an icon or text button; on or pressed shows the colour itself,
    // hover a darker shade, idle the darkest.
    void fillButtonFace (juce::Rectangle<float> area, juce::Colour colour, bool isOn, bool isHighlighted,
                         bool isDown);

    juce::Graphics& context;
};

} // namespace zarvo
