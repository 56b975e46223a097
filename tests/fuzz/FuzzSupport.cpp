#include "FuzzSupport.h"

#include "parameters/SettingsFiles.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace zarvo::fuzz
{
namespace
{
struct Environment
{
    Environment()
    {
        settingsRoot.createDirectory();
        setApplicationDataFolderOverride (settingsRoot);
        processor = std::make_unique<SubtractiveProcessor>();
        processor->getStateInformation (constructedState);
        processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    }

    // Never torn down: libFuzzer leaves through exit(), and the processor's parameter
    // listeners must not outlive the message manager in a static destructor race.
    juce::ScopedJuceInitialiser_GUI juce;
    juce::File settingsRoot = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getChildFile ("zarvo-fuzz-" + juce::Uuid().toString());
    std::unique_ptr<SubtractiveProcessor> processor;
    juce::MemoryBlock constructedState;
};

Environment& environment()
{
    static auto* env = new Environment();
    return *env;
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
} // namespace

SubtractiveProcessor& freshProcessor()
{
    auto& env = environment();
    auto& processor = *env.processor;
    processor.setStateInformation (env.constructedState.getData(), static_cast<int> (env.constructedState.getSize()));
    // A host's prepare silences every voice and empties the note lists.
    processor.prepareToPlay (sampleRate, blockSize);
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
