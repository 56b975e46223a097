/*
 * Plays a keyboard wired to a real processor while that processor renders on a second thread.
 * Presses, drags and strip moves become MIDI messages pushed into the processor's note queue, with
 * settle() called between the steps. After three rounds the render thread is stopped, and its
 * returned count, the queue and the loudest output are checked.
 */
#include "ui/keyboard/BlockRenderingThread.h"
#include "ui/keyboard/VirtualKeyboard.h"

#include <gtest/gtest.h>

namespace zarvo
{
namespace
{

constexpr int blockSize = 256;

// The keyboard reaches the audio thread only through the note queue: a real processor renders
// blocks on its own thread under the allocation guard while the message thread plays ten
// pointers, moves the strips and ends everything.
TEST (VirtualKeyboardAudioThread, BlocksAllocateNothingWhileTenPointersAndTheStripsPlay)
{
    auto processor = test::makeMpeProcessor (blockSize);

    VirtualKeyboard keyboard (juce::Colours::orange);
    keyboard.setSize (1000, 320);
    keyboard.attachRowParameters (processor->getParameterTree());
    keyboard.onMidiMessage = [&processor] (const juce::MidiMessage& message) { processor->noteQueue.push (message); };
    keyboard.channelForPointer = [&processor] (int source) { return processor->getMemberChannelForNote (source); };
    keyboard.pointerBendRange = [&processor] { return processor->getPitchBendRange(); };
    keyboard.slideControllerNumber = [&processor] { return processor->getSlideControllerNumber(); };
    keyboard.isComputerKeyDown = [] (int) { return false; };
    keyboard.setPlayingEnabled (true);

    // Declared after the processor and the keyboard, so it is destroyed before either of them.
    test::BlockRenderingThread audio (*processor, blockSize);

    const auto rows = VirtualKeyboard::getRowAreas (keyboard.getKeyboardArea());
    // The first ten keys of the lower row get one pointer each. White keys are touched at 0.85 of
    // their height, below the black keys that overlap their upper part, and black keys at half of
    // their own height.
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
            audio.settle();
        }
        for (int step = 1; step <= 8; ++step)
        {
            for (int source = 0; source < 10; ++source)
                keyboard.pointerDragged (source, pointOn (source) + juce::Point<float> (3.0f * (float) step, -4.0f * (float) step));
            auto& w = keyboard.getWidgets();
            w.bend.setValue ((double) step / 8.0 - 0.5, juce::sendNotificationSync);
            w.wheel.setValue ((double) step / 8.0, juce::sendNotificationSync);
            w.expression.setValue (1.0 - (double) step / 8.0, juce::sendNotificationSync);
            audio.settle();
        }
        // The even pointers are lifted one by one while the odd ones stay down, which leaves
        // releaseAllNotes five held notes to end. It also forgets those pointers, so the next
        // round can press all ten again.
        for (int source = 0; source < 10; source += 2)
            keyboard.pointerReleased (source, pointOn (source));
        audio.settle();
        keyboard.releaseAllNotes();
        audio.settle();
    }

    EXPECT_EQ (audio.stop(), 0u);
    EXPECT_EQ (processor->noteQueue.getNumReady(), 0) << "every message was taken by a block";
    EXPECT_FALSE (processor->noteQueue.overflow.load());
    EXPECT_GT (audio.loudestOutput(), 0.0f) << "the notes sounded";
}

} // namespace
} // namespace zarvo
