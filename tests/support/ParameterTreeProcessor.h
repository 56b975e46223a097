#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvo::test
{

// A processor that does nothing but own a parameter tree ("PARAMETERS") built from a layout:
// for code that binds to a tree without needing the synthesizer behind it.
class ParameterTreeProcessor : public juce::AudioProcessor
{
public:
    explicit ParameterTreeProcessor (juce::AudioProcessorValueTreeState::ParameterLayout layout)
        : tree (*this, nullptr, "PARAMETERS", std::move (layout))
    {
    }

    const juce::String getName() const override { return "Parameter tree"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool hasEditor() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::AudioProcessorValueTreeState tree;
};

} // namespace zarvo::test
