#pragma once

#include "processor/SubtractiveProcessor.h"
#include "support/WorstPatch.h"

#include <memory>

namespace zarvo::bench
{

// A processor after its first block, holding sixteen notes two semitones apart: the default
// patch, or every route in use.
inline std::unique_ptr<SubtractiveProcessor> processorHoldingSixteenVoices (double sampleRate, int blockSize, bool worstCase)
{
    auto processor = std::make_unique<SubtractiveProcessor>();
    processor->setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    if (worstCase)
        test::routeEverything (*processor);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int i = 0; i < 16; ++i)
        midi.addEvent (juce::MidiMessage::noteOn (1, 40 + 2 * i, static_cast<juce::uint8> (100)), i);
    buffer.clear();
    processor->processBlock (buffer, midi);
    return processor;
}

} // namespace zarvo::bench
