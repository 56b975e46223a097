#pragma once

#include "ui/CommonSynthEditor.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvo
{

// The paged editor shell of an engine. It keeps the concrete processor by reference for
// its whole life (JUCE deletes an editor before its processor). Message thread only.
template <typename Processor, typename EditorTraits>
class CommonPagedSynthEditor : public CommonSynthEditor,
                               public juce::AudioProcessorEditor,
                               private juce::Timer
{
public:
    static constexpr int timerIntervalMs = 33;

    explicit CommonPagedSynthEditor (Processor& p)
        : juce::AudioProcessorEditor (p),
          synthProcessor (p)
    {
        setSize (EditorTraits::defaultWidth, EditorTraits::defaultHeight);
        // Last, so the first tick finds the editor complete.
        startTimer (timerIntervalMs);
    }

    ~CommonPagedSynthEditor() override { stopTimer(); }

    Processor& getSynthProcessor() const noexcept { return synthProcessor; }
    bool isRefreshTimerRunning() const noexcept { return isTimerRunning(); }
    int getRefreshTimerInterval() const noexcept { return getTimerInterval(); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        g.setColour (juce::Colours::white);
        g.drawFittedText (synthProcessor.getName(), getLocalBounds(), juce::Justification::centred, 1);
    }

private:
    void timerCallback() override {}

    Processor& synthProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommonPagedSynthEditor)
};

} // namespace zarvo
