#include "processor/SubtractiveProcessor.h"
#include "ui/keyboard/VirtualKeyboard.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

namespace zarvo
{
namespace
{

constexpr int blockSize = 256;

void settle() { std::this_thread::sleep_for (std::chrono::milliseconds (3)); }

// The keyboard reaches the audio thread only through the note queue: a real processor renders
// blocks on its own thread under the allocation guard while the message thread plays ten
// pointers, moves the strips and ends everything.
TEST (VirtualKeyboardAudioThread, BlocksAllocateNothingWhileTenPointersAndTheStripsPlay)
{
    auto processor = std::make_unique<SubtractiveProcessor>();
    processor->setRateAndBufferSizeDetails (48000.0, blockSize);
    processor->prepareToPlay (48000.0, blockSize);

    // MPE input, so that each pointer plays on a member channel of its own.
    auto* mode = processor->getParameterTree().getParameter ("expressionMode");
    ASSERT_NE (mode, nullptr);
    mode->setValueNotifyingHost (mode->convertTo0to1 (1.0f));

    VirtualKeyboard keyboard (juce::Colours::orange);
    keyboard.setSize (1000, 320);
    keyboard.attachRowParameters (processor->getParameterTree());
    keyboard.onMidiMessage = [&processor] (const juce::MidiMessage& message) { processor->noteQueue.push (message); };
    keyboard.channelForPointer = [&processor] (int source) { return processor->getMemberChannelForNote (source); };
    keyboard.pointerBendRange = [&processor] { return processor->getPitchBendRange(); };
    keyboard.slideControllerNumber = [&processor] { return processor->getSlideControllerNumber(); };
    keyboard.isComputerKeyDown = [] (int) { return false; };
    keyboard.setPlayingEnabled (true);

    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    std::atomic<std::size_t> allocations { 0 };
    std::atomic<float> loudest { 0.0f };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);

        test::AllocationGuard guard;
        guard.expectAllocations();   // counted here, judged on the test's thread
        while (! stop.load())
        {
            buffer.clear();
            midi.clear();
            processor->processBlock (buffer, midi);
            loudest.store (juce::jmax (loudest.load(), buffer.getMagnitude (0, 0, blockSize)));
            blocks.fetch_add (1);
        }
        allocations.store (guard.count());
    });

    while (blocks.load() < 4)
        settle();

    const auto rows = VirtualKeyboard::getRowAreas (keyboard.getKeyboardArea());
    const auto pointOn = [&rows] (int position)
    {
        const auto& key = VirtualKeyboard::lowerRowKeys[(size_t) position];
        const auto r = VirtualKeyboard::getKeyRectangle (key, rows.lower);
        return juce::Point<float> (VirtualKeyboard::getKeyCentre (key, rows.lower),
                                   r.getY() + (key.black ? 0.5f : 0.85f) * r.getHeight());
    };

    for (int round = 0; round < 3; ++round)
    {
        for (int source = 0; source < 10; ++source)
        {
            keyboard.pointerPressed (source, pointOn (source));
            settle();
        }
        for (int step = 1; step <= 8; ++step)
        {
            for (int source = 0; source < 10; ++source)
                keyboard.pointerDragged (source, pointOn (source) + juce::Point<float> (3.0f * (float) step, -4.0f * (float) step));
            auto& w = keyboard.getWidgets();
            w.bend.setValue ((double) step / 8.0 - 0.5, juce::sendNotificationSync);
            w.wheel.setValue ((double) step / 8.0, juce::sendNotificationSync);
            w.expression.setValue (1.0 - (double) step / 8.0, juce::sendNotificationSync);
            settle();
        }
        for (int source = 0; source < 10; source += 2)
            keyboard.pointerReleased (source, pointOn (source));
        settle();
        keyboard.releaseAllNotes();
        settle();
    }

    const auto blocksBefore = blocks.load();
    while (blocks.load() < blocksBefore + 4)
        settle();
    stop.store (true);
    audio.join();

    EXPECT_EQ (allocations.load(), 0u);
    EXPECT_EQ (processor->noteQueue.getNumReady(), 0) << "every message was taken by a block";
    EXPECT_FALSE (processor->noteQueue.overflow.load());
    EXPECT_GT (loudest.load(), 0.0f) << "the notes sounded";
}

} // namespace
} // namespace zarvo
