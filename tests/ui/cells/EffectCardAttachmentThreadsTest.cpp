// The rack's cards rebuilt on the message thread while a host's automation thread moves their
// parameters and restores the whole state, as a host does while the user edits the rack.
// Every attachment is whole before any thread can reach it. Run by the ThreadSanitizer stage,
// where any race ends the program.

#include "processor/EffectSlotOperations.h"
#include "ui/SubtractiveEditor.h"
#include "ui/rack/SlotNaming.h"

#include "support/Watchdog.h"
#include "ui/UiTestSupport.h"
#include "ui/editor/EditorTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <iterator>
#include <thread>

namespace zarvo
{
namespace
{
namespace effectCardAttachmentThreadsTest
{

using Clock = std::chrono::steady_clock;

// A card with a sync switch, the graphic EQ's card and a plain one.
constexpr InstrumentEffectType slotTypes[] { InstrumentEffectType::Delay, InstrumentEffectType::ParametricEQ,
                                             InstrumentEffectType::Chorus };

// What an automation lane moves on a card: its Mix, its letters and the Mix's route flags.
juce::Array<juce::RangedAudioParameter*> cardParameters (SubtractiveProcessor& processor)
{
    juce::Array<juce::RangedAudioParameter*> found;
    for (int slot = 0; slot < static_cast<int> (std::size (slotTypes)); ++slot)
    {
        const auto prefix = makeEffectSlotId (slot);
        for (const juce::String suffix : { "Mix", "MixModeOn", "MixModeLfo", "MixModeMin", "A", "B", "C", "D", "E", "F",
                                           "G", "H", "I", "J", "K", "L", "M", "N", "O", "P" })
            if (auto* parameter = processor.findParameter (prefix + suffix))
                found.add (parameter);
    }
    return found;
}

TEST (EffectCardAttachmentThreads, CardsRebuiltWhileAnotherThreadSetsTheirParametersAndRestoresTheState)
{
    test::EditorRig rig;
    auto& processor = *rig.processor;
    for (int slot = 0; slot < static_cast<int> (std::size (slotTypes)); ++slot)
        processor.setEffectType (slot, static_cast<int> (slotTypes[slot]));
    juce::MemoryBlock savedState;
    processor.getStateInformation (savedState);

    auto& editor = rig.open();
    editor.currentPage = EditorPage::effects;
    const auto parameters = cardParameters (processor);
    ASSERT_GT (parameters.size(), 40);

    const test::Watchdog watchdog ("rebuilding effect cards during automation", std::chrono::seconds (120));
    std::atomic<bool> stopping { false };
    std::thread automation ([&]
    {
        // A restore every 200 ms, as a host's state round trips come. Far more often, the
        // strings it shares with the message thread would order the two threads for the
        // sanitizer and hide the races it is here to find.
        juce::Random random (85);
        auto nextRestore = Clock::now();
        while (! stopping.load())
        {
            if (Clock::now() >= nextRestore)
            {
                processor.setStateInformation (savedState.getData(), static_cast<int> (savedState.getSize()));
                nextRestore = Clock::now() + std::chrono::milliseconds (200);
            }
            auto& parameter = *parameters[random.nextInt (parameters.size())];
            parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (random.nextFloat());
            parameter.endChangeGesture();
        }
    });

    for (const auto end = Clock::now() + std::chrono::seconds (2); Clock::now() < end;)
    {
        editor.rebuildEffectRack();
        test::deliverPendingMessages();
        deliverPendingParameterValues();
    }

    stopping.store (true);
    automation.join();

    // Once the automation stops, the cards show what the parameters hold.
    test::deliverPendingMessages();
    deliverPendingParameterValues();
    int knobs = 0;
    for (const auto& group : editor.effectGroups)
        for (const auto& cell : group->cells)
            if (auto* parameter = processor.findParameter (cell.parameterId); parameter != nullptr && cell.knob != nullptr)
            {
                EXPECT_NEAR (cell.knob->getValue(), parameter->convertFrom0to1 (parameter->getValue()), 1.0e-3) << cell.parameterId;
                ++knobs;
            }
    EXPECT_GT (knobs, 0);
}

} // namespace effectCardAttachmentThreadsTest
} // namespace
} // namespace zarvo
