#pragma once

#include "support/AllocationGuard.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace zarvo::test
{

// Drives a processor block by block the way a host does and collects the output.
// MIDI events carry absolute sample positions across the whole render; each block
// receives the ones that fall inside it, re-based to the block start.
struct RenderOptions
{
    double sampleRate = 48000.0;
    int blockSize = 256;
    bool prepare = true;
    bool guardAllocations = true;  // arm an AllocationGuard around every processBlock
};

inline juce::AudioBuffer<float> render (juce::AudioProcessor& processor,
                                        int numSamples,
                                        const juce::MidiBuffer& midi = {},
                                        RenderOptions options = {},
                                        const std::function<void (int blockStart)>& beforeBlock = {})
{
    const int channels = juce::jmax (2, processor.getTotalNumOutputChannels());
    if (options.prepare)
    {
        processor.setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
        processor.prepareToPlay (options.sampleRate, options.blockSize);
    }

    juce::AudioBuffer<float> out (channels, numSamples);
    juce::AudioBuffer<float> block (channels, options.blockSize);
    juce::MidiBuffer blockMidi;
    blockMidi.ensureSize (4096);

    for (int start = 0; start < numSamples; start += options.blockSize)
    {
        const int n = juce::jmin (options.blockSize, numSamples - start);
        if (beforeBlock)
            beforeBlock (start);

        blockMidi.clear();
        for (const auto meta : midi)
            if (meta.samplePosition >= start && meta.samplePosition < start + n)
                blockMidi.addEvent (meta.getMessage(), meta.samplePosition - start);

        block.setSize (channels, n, false, false, true);
        block.clear();
        {
            AllocationGuard guard;
            if (! options.guardAllocations)
                guard.expectAllocations();
            processor.processBlock (block, blockMidi);
        }
        for (int c = 0; c < channels; ++c)
            out.copyFrom (c, start, block, c, 0, n);
    }
    return out;
}

} // namespace zarvo::test
