#pragma once

#include "processor/SubtractiveProcessor.h"

#include "support/AllocationGuard.h"
#include "support/Polling.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace zarvo::test
{

// A prepared processor in MPE input, so that each pointer plays on a member channel of its own.
inline std::unique_ptr<SubtractiveProcessor> makeMpeProcessor (int blockSize)
{
    auto processor = std::make_unique<SubtractiveProcessor>();
    processor->setRateAndBufferSizeDetails (48000.0, blockSize);
    processor->prepareToPlay (48000.0, blockSize);
    auto* mode = processor->getParameterTree().getParameter ("expressionMode");
    mode->setValueNotifyingHost (mode->convertTo0to1 (1.0f));
    return processor;
}

// The processor rendering empty blocks on a thread of its own, as a host's audio thread does,
// with every allocation there counted (and judged on the test's thread).
class BlockRenderingThread
{
public:
    BlockRenderingThread (juce::AudioProcessor& processorToRun, int blockSize)
        : processor (processorToRun),
          thread ([this, blockSize]
          {
              juce::AudioBuffer<float> buffer (2, blockSize);
              juce::MidiBuffer midi;
              midi.ensureSize (1024);

              AllocationGuard guard;
              guard.expectAllocations();
              while (! stopping.load())
              {
                  buffer.clear();
                  midi.clear();
                  processor.processBlock (buffer, midi);
                  loudest.store (juce::jmax (loudest.load(), buffer.getMagnitude (0, 0, blockSize)));
                  blocks.fetch_add (1);
              }
              allocations.store (guard.count());
          })
    {
        waitForMoreBlocks (4);
    }

    ~BlockRenderingThread() { stop(); }

    // Until the thread has rendered that many more blocks: what was queued before has been taken.
    void waitForMoreBlocks (int count)
    {
        const auto target = blocks.load() + count;
        EXPECT_TRUE (pollUntil ([this, target] { return blocks.load() >= target; })) << "the audio thread rendered on";
    }

    // What a player's gesture leaves queued has been taken by a block, and the block after it has
    // rendered what it started.
    void settle() { waitForMoreBlocks (2); }

    // Lets a few more blocks take what is queued, then ends the thread; the allocations counted.
    std::size_t stop()
    {
        if (thread.joinable())
        {
            waitForMoreBlocks (4);
            stopping.store (true);
            thread.join();
        }
        return allocations.load();
    }

    float loudestOutput() const noexcept { return loudest.load(); }

private:
    juce::AudioProcessor& processor;
    std::atomic<bool> stopping { false };
    std::atomic<int> blocks { 0 };
    std::atomic<std::size_t> allocations { 0 };
    std::atomic<float> loudest { 0.0f };
    std::thread thread;
};

} // namespace zarvo::test
