/*
 * Plays the overlay on the message thread while a processor renders blocks on a second thread,
 * then checks that stop() returns zero and that no message was left in the queue or overflowed it.
 * Messages travel from the overlay through onMidiMessage into the processor's noteQueue; the
 * voices come back through readPerformanceVoiceSnapshot into updateFromProcessor. The processor is
 * created first and so destroyed last, because the overlay's callbacks and the rendering thread
 * both refer to it.
 */
#include "processor/ScopeSnapshotReader.h"
#include "ui/keyboard/BlockRenderingThread.h"
#include "ui/keyboard/PerformanceKeysOverlay.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zarvo
{
namespace
{
namespace performanceKeysOverlayAudioThreadTest
{

constexpr int blockSize = 256;

// With capture on, a real processor renders blocks on its own thread under the allocation
// guard while the message thread plays pointer notes and strips on the overlay and feeds it
// the voice snapshot, as the editor's timer does.
TEST (PerformanceKeysOverlayAudioThread, BlocksAllocateNothingWhileTheOverlayPlaysAndReads)
{
    auto processor = test::makeMpeProcessor (blockSize);
    processor->getScopeTap()->captureEnabled = true;

    PerformanceKeysOverlay overlay (juce::Colours::orange);
    overlay.setSize (1280, 220);
    overlay.onMidiMessage = [&processor] (const juce::MidiMessage& message) { processor->noteQueue.push (message); };
    overlay.channelForPointer = [&processor] (int source) { return processor->getMemberChannelForNote (source); };
    overlay.pointerBendRange = [&processor] { return processor->getPitchBendRange(); };
    overlay.slideControllerNumber = [&processor] { return processor->getSlideControllerNumber(); };

    test::BlockRenderingThread audio (*processor, blockSize);

    const auto onKey = [&overlay] (int note)
    {
        const auto key = overlay.keyBounds (note);
        return juce::Point<float> (key.getCentreX(), key.getY() + 0.5f * key.getHeight());
    };
    const auto onStrip = [&overlay] (int strip, float value)
    {
        const auto bar = overlay.stripArea (strip);
        return juce::Point<float> (bar.getCentreX(), bar.getBottom() - value * bar.getHeight());
    };

    int mostSounding = 0;
    for (int round = 0; round < 3; ++round)
    {
        // Source 0 is left for the strips, so the four held notes, 55, 59, 63 and 67, use sources
        // 1 to 4.
        for (int source = 0; source < 4; ++source)
            overlay.pointerPressed (source + 1, onKey (55 + 4 * source));
        for (int step = 1; step <= 8; ++step)
        {
            for (int source = 0; source < 4; ++source)
                overlay.pointerDragged (source + 1, onKey (55 + 4 * source) + juce::Point<float> (4.0f * (float) step, -5.0f * (float) step));
            // step % 5 visits strips 0 to 4. Step 3, for example, presses strip 3 at 0.3 and drags
            // it to 0.7.
            overlay.pointerPressed (0, onStrip (step % 5, 0.1f * (float) step));
            overlay.pointerDragged (0, onStrip (step % 5, 1.0f - 0.1f * (float) step));
            overlay.pointerReleased (0, {});
            audio.settle();
            const auto snapshot = readPerformanceVoiceSnapshot (*processor);
            overlay.updateFromProcessor (snapshot);
            mostSounding = juce::jmax (mostSounding, (int) std::count_if (snapshot.voices.begin(), snapshot.voices.end(),
                                                                          [] (const auto& voice) { return voice.level > 0.001f; }));
        }
        // Ends the held notes so that the next round starts them afresh. The settle after it comes
        // before stop(), as the queue must be empty by then.
        overlay.releaseAllNotes();
        audio.settle();
    }

    // Stopping comes first, so that the queue is read after the rendering has ended.
    EXPECT_EQ (audio.stop(), 0u);
    EXPECT_EQ (processor->noteQueue.getNumReady(), 0) << "every message was taken by a block";
    EXPECT_FALSE (processor->noteQueue.overflow.load());
    EXPECT_GE (mostSounding, 4) << "the snapshot showed the played notes";
}

} // namespace performanceKeysOverlayAudioThreadTest
} // namespace
} // namespace zarvo
