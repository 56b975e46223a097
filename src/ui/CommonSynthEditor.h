#pragma once

#include "processor/StandaloneWrapper.h"
#include "ui/assets/EditorAssets.h"
#include "ui/look/Palettes.h"
#include "ui/look/RoundedTextBoxLookAndFeel.h"
#include "ui/native/DisplayErrorGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvo
{

// What every engine's editor shares: the processor it edits (JUCE deletes an editor before
// its processor, so the reference holds for the editor's whole life), the accent colours, the
// component that scrolls in the page viewport and the editor's look-and-feel. Message thread only.
template <typename Processor, typename EditorTraits>
class CommonSynthEditor : public juce::AudioProcessorEditor
{
public:
    explicit CommonSynthEditor (Processor& p)
        : juce::AudioProcessorEditor (p),
          processor (p),
          displayErrorGuard (! isStandalone (p))
    {
        // Every default font the widgets make from here on draws in the editor's own face.
        installEditorTypeface();

        setOpaque (true);
        setLookAndFeel (&lookAndFeel);
        contentComponent.setLookAndFeel (&lookAndFeel);
        lookAndFeel.applyAccentColours (accent);
        repaint();
    }

    ~CommonSynthEditor() override
    {
        // Both are told of the change before the look-and-feel goes.
        contentComponent.setLookAndFeel (nullptr);
        setLookAndFeel (nullptr);
    }

    // Hides juce::AudioProcessorEditor::processor with the concrete type.
    Processor& processor;
    AccentColours accent;
    // The knob cells and page widgets that scroll in the page viewport.
    juce::Component contentComponent;
    RoundedTextBoxLookAndFeel lookAndFeel;

private:
    // A host must not go down for an X error of JUCE's connection about a window the host has
    // destroyed under the editor.
    DisplayErrorGuard displayErrorGuard;

    JUCE_DECLARE_NON_COPYABLE (CommonSynthEditor)
};

} // namespace zarvo
