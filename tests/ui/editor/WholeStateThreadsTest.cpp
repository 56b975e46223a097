// Changes of many parameters made as one on the message thread (the dice's random sound, an
// effect inserted into the chain, a slot's factory preset, an effect removed) while a host
// saves the state on a thread of its own: every saved state is, byte for byte, the state
// before or after one of the changes, never a mix of two. Run by the ThreadSanitizer stage too.

#include "ui/editor/EditorTestSupport.h"
#include "ui/rack/SlotFactoryPresets.h"

#include "parameters/ParameterTestSupport.h"
#include "support/MessageLoop.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <thread>
#include <vector>

namespace zarvo::test
{
namespace
{
namespace wholeStateThreadsTest
{

using Clock = std::chrono::steady_clock;

constexpr auto stressTime = std::chrono::seconds (3);
constexpr int minimumChanges = 12;  // however slow the machine: each kind three times
constexpr std::size_t keptSaves = 300;
constexpr auto hangLimit = std::chrono::seconds (240);

std::size_t hashOf (const juce::MemoryBlock& block)
{
    return std::hash<std::string_view>() (std::string_view (static_cast<const char*> (block.getData()), block.getSize()));
}

TEST (WholeStateThreads, EverySavedStateIsASoundBeforeOrAfterAChange)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& processor = *rig.processor;
    editor.soundRandom = juce::Random (7);

    const SynthProcessorRef slots (processor);
    const std::vector<std::function<void()>> changes {
        [&] { editor.rollRandomSound ({}, ++editor.presetLoadGeneration); },
        [&] { processor.insertEffect (0, static_cast<int> (InstrumentEffectType::Chorus)); },
        [&]
        {
            if (const auto type = processor.getEffectSlotType (0); type != 0)
                writeSlotFactoryPreset (slots, 0, type, editor.soundRandom.nextInt (8));
        },
        [&] { processor.removeEffect (1); },
    };

    // What the message thread leaves after each change, by its hash.
    std::multimap<std::size_t, juce::MemoryBlock> sounds;
    const auto keepSound = [&]
    {
        auto state = saveState (processor);
        sounds.emplace (hashOf (state), std::move (state));
    };
    keepSound();

    const Watchdog watchdog ("whole-state changes while a host saves states", hangLimit);
    std::atomic<bool> stopping { false };
    std::atomic<int> saves { 0 };
    std::vector<juce::MemoryBlock> saved;
    saved.reserve (keptSaves);
    std::thread host ([&]
    {
        while (! stopping.load())
        {
            auto state = saveState (processor);
            if (saved.size() < keptSaves)
                saved.push_back (std::move (state));
            saves.fetch_add (1);
            // Pacing only, as a host saves now and then: the saves counted above are what the
            // test waits for.
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    int made = 0;
    for (const auto end = Clock::now() + stressTime; Clock::now() < end || made < minimumChanges || saves.load() < 3; ++made)
    {
        changes[static_cast<std::size_t> (made) % changes.size()]();
        keepSound();
    }

    stopping.store (true);
    host.join();
    runPostedMessages();  // the rack's rebuilds hand their old cards to posted tasks

    int mixed = 0;
    for (const auto& state : saved)
    {
        const auto [first, last] = sounds.equal_range (hashOf (state));
        if (std::none_of (first, last, [&state] (const auto& sound) { return sound.second == state; }))
            ++mixed;
    }
    EXPECT_EQ (mixed, 0) << "of " << saved.size() << " saved states, over " << made << " changes";
}

} // namespace wholeStateThreadsTest
} // namespace
} // namespace zarvo::test
