#include "FuzzSupport.h"

#include "parameters/SettingsFiles.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace zarvo::fuzz
{
namespace
{
// Sets back every parameter that differs from its value after construction. Much cheaper
// than restoring the whole state when an input changed only a few (as most do).
void restoreConstructedValues (juce::AudioProcessor& owner, const std::vector<float>& constructed)
{
    auto& parameters = owner.getParameters();
    for (int i = 0; i < parameters.size(); ++i)
        if (parameters[i]->getValue() != constructed[static_cast<std::size_t> (i)])
            parameters[i]->setValueNotifyingHost (constructed[static_cast<std::size_t> (i)]);
}

std::vector<float> currentValues (juce::AudioProcessor& owner)
{
    std::vector<float> values;
    for (auto* parameter : owner.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

void requireFiniteOutput (const juce::AudioBuffer<float>& block)
{
    for (int channel = 0; channel < block.getNumChannels(); ++channel)
        for (int i = 0; i < block.getNumSamples(); ++i)
            if (! std::isfinite (block.getSample (channel, i)))
            {
                std::fprintf (stderr, "non-finite output at channel %d sample %d\n", channel, i);
                std::abort();
            }
}

struct Environment
{
    Environment()
    {
        settingsRoot.createDirectory();
        setApplicationDataFolderOverride (settingsRoot);
        processor = std::make_unique<SubtractiveProcessor>();
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor->prepareToPlay (sampleRate, blockSize);
        constructedValues = currentValues (*processor);
        constructedInternalValues = currentValues (processor->getInternalParameterProcessor());
    }

    // Never torn down: libFuzzer leaves through exit(), and the processor's parameter
    // listeners must not outlive the message manager in a static destructor race.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File settingsRoot = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("zarvo-fuzz-" + juce::Uuid().toString());
    std::unique_ptr<SubtractiveProcessor> processor;
    std::vector<float> constructedValues, constructedInternalValues;
};

Environment* liveEnvironment = nullptr;

// Torn down before the static singletons that JUCE checks at exit.
void tearDownEnvironment()
{
    delete liveEnvironment;
    liveEnvironment = nullptr;
}

Environment& environment()
{
    if (liveEnvironment == nullptr)
    {
        liveEnvironment = new Environment();
        std::atexit (tearDownEnvironment);
    }
    return *liveEnvironment;
}

} // namespace

SubtractiveProcessor& freshProcessor()
{
    auto& env = environment();
    auto& processor = *env.processor;
    restoreConstructedValues (processor, env.constructedValues);
    restoreConstructedValues (processor.getInternalParameterProcessor(), env.constructedInternalValues);
    // Stops every voice and empties the note lists, as a host's release does; a full prepare
    // per input would cost more than the input itself.
    processor.releaseResources();
    return processor;
}

void playBlock (SubtractiveProcessor& processor, juce::MidiBuffer& midi)
{
    juce::AudioBuffer<float> block (2, blockSize);
    block.clear();
    processor.processBlock (block, midi);
    requireFiniteOutput (block);
}

void playHeldNoteBlock (SubtractiveProcessor& processor)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, static_cast<juce::uint8> (100)), 0);
    playBlock (processor, midi);
}

} // namespace zarvo::fuzz
