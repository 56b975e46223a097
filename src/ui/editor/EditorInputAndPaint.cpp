// The editor's keyboard shortcuts, painting, mouse and visibility handling.

#include "ui/SubtractiveEditor.h"

namespace zarvo
{
namespace
{
const juce::Colour fullscreenBackground { 0xff080604 };
constexpr float backgroundTint = 0.11f;
constexpr float backgroundFade = 0.89285713f;

// Each channel scaled and truncated; alpha kept.
juce::Colour scaledChannels (juce::Colour colour, float factor)
{
    auto scale = [factor] (juce::uint8 channel) { return static_cast<juce::uint8> (static_cast<float> (channel) * factor); };
    return juce::Colour (scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue()), colour.getAlpha());
}
} // namespace

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::mouseDown (const juce::MouseEvent&)
{
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::visibilityChanged()
{
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::paint (juce::Graphics& g)
{
    if (visualisationFullscreen)
    {
        g.fillAll (fullscreenBackground);
        return;
    }

    const auto window = getSynthPalette().windowBackground;
    const auto bounds = this->getLocalBounds().toFloat();
    g.setGradientFill (juce::ColourGradient (window.interpolatedWith (accent.accentDark, backgroundTint),
                                             bounds.getTopLeft(), scaledChannels (window, backgroundFade),
                                             bounds.getBottomRight(), false));
    g.fillAll();
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::paintOverChildren (juce::Graphics&)
{
}

template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::keyPressed (const juce::KeyPress&)
{
    return false;
}

template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::keyStateChanged (bool)
{
    return false;
}

template void SubtractivePagedEditor::mouseDown (const juce::MouseEvent&);
template void SubtractivePagedEditor::visibilityChanged();
template void SubtractivePagedEditor::paint (juce::Graphics&);
template void SubtractivePagedEditor::paintOverChildren (juce::Graphics&);
template bool SubtractivePagedEditor::keyPressed (const juce::KeyPress&);
template bool SubtractivePagedEditor::keyStateChanged (bool);

} // namespace zarvo
