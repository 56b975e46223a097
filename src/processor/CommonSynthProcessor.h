#pragma once

#include "parameters/ParameterLayout.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvo
{

// The synthesizer's processor, shared by every engine; the traits supply the engine's part.
template <typename Traits>
class CommonSynthProcessor : public juce::AudioProcessor
{
public:
    // Carries the host-invisible parameter tree; never prepared or played.
    class InternalParameterProcessor : public juce::AudioProcessor
    {
    public:
        InternalParameterProcessor() = default;

        const juce::String getName() const override { return "Internal Parameters"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        bool supportsMPE() const override { return false; }
        bool isMidiEffect() const override { return false; }
        bool hasEditor() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}
        bool isBusesLayoutSupported (const BusesLayout&) const override { return true; }

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InternalParameterProcessor)
    };

    CommonSynthProcessor()
        : juce::AudioProcessor (BusesProperties().withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
          internalParameters (internalProcessor, nullptr, "INTERNAL_PARAMETERS", createParameterLayout (true)),
          parameters (*this, nullptr, "PARAMETERS", createParameterLayout (false))
    {
    }

    // Both trees come from this one list, each keeping its half in creation order.
    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout (bool internalTree)
    {
        return buildParameterLayout (internalTree, &Traits::addEngineParameters);
    }

    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return parameters; }
    juce::AudioProcessorValueTreeState& getInternalParameterTree() noexcept { return internalParameters; }
    InternalParameterProcessor& getInternalParameterProcessor() noexcept { return internalProcessor; }

    // Message thread only: a look-up by name. The host-visible tree is asked first.
    juce::RangedAudioParameter* findParameter (const juce::String& parameterId) const
    {
        if (auto* parameter = parameters.getParameter (parameterId))
            return parameter;
        return internalParameters.getParameter (parameterId);
    }

    std::atomic<float>* findRawParameterValue (const juce::String& parameterId) const
    {
        if (auto* value = parameters.getRawParameterValue (parameterId))
            return value;
        return internalParameters.getRawParameterValue (parameterId);
    }

    //==============================================================================
    const juce::String getName() const override { return "Zarvo Kestan"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}

    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        buffer.clear();
    }

    double getTailLengthSeconds() const override { return 4.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    // MPE zones are handled by the processor itself.
    bool supportsMPE() const override { return false; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override
    {
        return layouts.getMainOutputChannelSet() == juce::AudioChannelSet::stereo();
    }

private:
    // Declaration order is construction order: the internal tree exists before the main one.
    InternalParameterProcessor internalProcessor;
    juce::AudioProcessorValueTreeState internalParameters;
    juce::AudioProcessorValueTreeState parameters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CommonSynthProcessor)
};

} // namespace zarvo
