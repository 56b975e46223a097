// Parameter attachments that a change from another thread (a learned controller on the audio
// thread) reaches through a flag and the polling timer, never through a posted message.

#include "support/AllocationGuard.h"
#include "support/MessageLoop.h"
#include "support/ParameterTreeProcessor.h"
#include "ui/cells/PolledParameterAttachment.h"

#include <gtest/gtest.h>

#include <thread>

namespace zarvo::test
{
namespace
{
juce::AudioProcessorValueTreeState::ParameterLayout makeLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "cutoff", 1 }, "Cutoff",
                                                             juce::NormalisableRange<float> (0.0f, 100.0f), 50.0f));
    layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "power", 1 }, "Power", true));
    return layout;
}

// Sets the parameter on a thread of its own, as the audio thread does for a learned
// controller; returns how many allocations that thread made meanwhile.
std::size_t setFromAnotherThread (juce::RangedAudioParameter& parameter, float normalised)
{
    std::size_t allocations = 0;
    std::thread audio ([&]
    {
        AllocationGuard guard;
        guard.expectAllocations();
        parameter.setValueNotifyingHost (normalised);
        allocations = guard.count();
    });
    audio.join();
    return allocations;
}
} // namespace

TEST (PolledParameterAttachment, OtherThreadsOnlyRaiseAFlagThatThePollDelivers)
{
    ParameterTreeProcessor processor (makeLayout());
    auto& cutoff = *processor.tree.getParameter ("cutoff");
    // The message queue drained: JUCE's own attachment would allocate to post now.
    runPostedMessages();

    std::vector<float> seen;
    PolledParameterAttachment attachment (cutoff, [&seen] (float value) { seen.push_back (value); });

    attachment.sendInitialUpdate();
    ASSERT_EQ (seen, std::vector<float> { 50.0f });

    // The message thread's own changes arrive at once.
    cutoff.setValueNotifyingHost (0.25f);
    ASSERT_EQ (seen.back(), 25.0f);

    // Another thread's: nothing allocated, nothing delivered until the poll, then only the latest.
    EXPECT_EQ (setFromAnotherThread (cutoff, 0.6f), 0u);
    EXPECT_EQ (setFromAnotherThread (cutoff, 0.7f), 0u);
    EXPECT_EQ (seen.size(), 2u);
    deliverPendingParameterValues();
    ASSERT_EQ (seen.size(), 3u);
    EXPECT_NEAR (seen.back(), 70.0f, 1.0e-3f);
    deliverPendingParameterValues();
    EXPECT_EQ (seen.size(), 3u);

    // A change pending when an attachment goes is dropped with it; the others still get theirs.
    int late = 0;
    {
        PolledParameterAttachment shortLived (cutoff, [&late] (float) { ++late; });
        setFromAnotherThread (cutoff, 0.1f);
        deliverPendingParameterValues();
        EXPECT_EQ (late, 1);
        setFromAnotherThread (cutoff, 0.2f);
    }
    seen.clear();
    deliverPendingParameterValues();
    EXPECT_EQ (late, 1);
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_NEAR (seen.back(), 20.0f, 1.0e-3f);
}

// A writer's notification can arrive after another thread has set the parameter again (a
// learned controller switching back what a click just switched): the callback shows what the
// parameter holds, not the overtaken value, and nothing is left waiting with the wrong one.
TEST (PolledParameterAttachment, ALateNotificationShowsTheValueTheParameterHolds)
{
    ParameterTreeProcessor processor (makeLayout());
    auto& cutoff = *processor.tree.getParameter ("cutoff");
    std::vector<float> seen;
    PolledParameterAttachment attachment (cutoff, [&seen] (float value) { seen.push_back (value); });

    setFromAnotherThread (cutoff, 0.2f);
    cutoff.sendValueChangedMessageToListeners (0.9f);
    ASSERT_EQ (seen.size(), 1u);
    EXPECT_NEAR (seen.back(), 20.0f, 1.0e-3f);

    deliverPendingParameterValues();
    EXPECT_NEAR (seen.back(), 20.0f, 1.0e-3f);
}

TEST (PolledParameterAttachment, SliderAndButtonFollowAndWriteTheirParameter)
{
    ParameterTreeProcessor processor (makeLayout());
    auto& cutoff = *processor.tree.getParameter ("cutoff");
    auto& power = *processor.tree.getParameter ("power");

    juce::Slider slider;
    juce::ToggleButton button;
    button.setClickingTogglesState (true);
    PolledSliderAttachment sliderAttachment (cutoff, slider);
    PolledButtonAttachment buttonAttachment (power, button);

    EXPECT_EQ (slider.getValue(), 50.0);
    EXPECT_EQ (slider.getMaximum(), 100.0);
    EXPECT_EQ (slider.getDoubleClickReturnValue(), 50.0);
    EXPECT_TRUE (button.getToggleState());

    // The widgets write through.
    slider.setValue (80.0, juce::sendNotificationSync);
    EXPECT_NEAR (cutoff.getValue(), 0.8f, 1.0e-6f);
    button.triggerClick();
    runMessageLoopUntil ([&power] { return power.getValue() < 0.5f; });
    EXPECT_FALSE (button.getToggleState());
    EXPECT_LT (power.getValue(), 0.5f);

    // Changes from another thread move them at the next poll.
    setFromAnotherThread (cutoff, 0.3f);
    setFromAnotherThread (power, 1.0f);
    EXPECT_EQ (slider.getValue(), 80.0);
    deliverPendingParameterValues();
    EXPECT_NEAR (slider.getValue(), 30.0, 1.0e-3);
    EXPECT_TRUE (button.getToggleState());
    // Moving the widget from the parameter writes nothing back.
    EXPECT_NEAR (cutoff.getValue(), 0.3f, 1.0e-6f);
}

} // namespace zarvo::test
