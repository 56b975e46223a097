// A host restoring states on a thread of its own while the same parameters change elsewhere:
// a preset load by id on the message thread, or another thread writing one value again and
// again. No order of the two may touch a tree that is being replaced, and a state saved
// afterwards holds what the parameters play. Run by the ThreadSanitizer stage too.

#include "parameters/PluginState.h"
#include "processor/SubtractiveProcessor.h"

#include "parameters/ParameterTestSupport.h"
#include "presets/PresetLibraryTestSupport.h"
#include "support/ScopedSettingsFolder.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace zarvo
{
namespace
{
namespace pluginStateThreadsTest
{

using Clock = std::chrono::steady_clock;
using test::setPlain;
using test::saveState;
using test::restoreState;

constexpr auto stressTime = std::chrono::seconds (3);
constexpr int minimumRounds = 3;  // however slow the machine
constexpr auto hangLimit = std::chrono::seconds (120);

// Every value of the saved state against what its parameter holds: the value cell the audio
// thread reads and the parameter's own value. Stops at the first difference.
::testing::AssertionResult savedStateHoldsWhatPlays (SubtractiveProcessor& processor, const juce::MemoryBlock& saved)
{
    const auto root = readPluginStateXml (saved.getData(), static_cast<int> (saved.getSize()));
    if (root == nullptr)
        return ::testing::AssertionFailure() << "the saved state does not read back";

    int compared = 0;
    for (const auto* child : root->getChildIterator())
    {
        const auto id = child->getStringAttribute ("id");
        auto* parameter = processor.findParameter (id);
        if (parameter == nullptr)
            return ::testing::AssertionFailure() << "the saved state names no parameter " << id;

        const auto stored = static_cast<float> (child->getDoubleAttribute ("value"));
        const auto played = processor.findRawParameterValue (id)->load();
        const auto own = parameter->convertFrom0to1 (parameter->getValue());
        if (stored != played || stored != own)
            return ::testing::AssertionFailure() << id << ": saved " << stored << ", playing " << played
                                                 << ", the parameter's own " << own;
        ++compared;
    }
    return ::testing::AssertionSuccess() << compared << " values";
}

// A: what the restored state holds; B: what the other thread writes, to a parameter whose
// cell holds B already. Both trees, continuous and stepped values.
struct RacedValue
{
    const char* id;
    float restored;
    float written;
};

constexpr RacedValue racedValues[] {
    { "filterCutoff", 69.0f, 10.0f },    { "glideMs", 250.0f, 60.0f },     { "effectSlot1Mix", 100.0f, 49.2f },
    { "reverbMix", 40.0f, 12.5f },       { "arpStep3Velocity", 20.0f, 110.0f },
};

// A state that holds the raced parameters only, at their restored values, as a host's
// restore of an earlier state changes those and nothing else.
juce::MemoryBlock makeRestoredState()
{
    juce::ValueTree tree ("PARAMETERS");
    for (const auto& value : racedValues)
        tree.appendChild (juce::ValueTree ("PARAM", { { "id", value.id }, { "value", value.restored } }), nullptr);
    juce::MemoryBlock block;
    writePluginState (tree, {}, block);
    return block;
}

TEST (PluginStateThreads, SavedStateHoldsWhatPlaysAfterARestoreRacingAWriteOfTheHeldValue)
{
    const test::ScopedSettingsFolder settings;
    SubtractiveProcessor processor;
    const auto stateA = makeRestoredState();

    const test::Watchdog watchdog ("restoring states while another thread writes the same parameters", hangLimit);
    std::atomic<int> round { 0 };
    std::atomic<int> finishedRound { 0 };
    std::atomic<bool> restoring { false };
    std::atomic<bool> stopping { false };

    std::thread writer ([&]
    {
        for (int next = 1;; ++next)
        {
            while (round.load() < next)
            {
                if (stopping.load())
                    return;
                std::this_thread::yield();
            }
            // B again and again for as long as the restore runs, then once more.
            do
            {
                for (const auto& value : racedValues)
                    setPlain (processor, value.id, value.written);
            } while (restoring.load());
            finishedRound.store (next);
        }
    });

    int rounds = 0;
    juce::MemoryBlock saved;
    for (const auto end = Clock::now() + stressTime; Clock::now() < end || rounds < minimumRounds;)
    {
        for (const auto& value : racedValues)
            setPlain (processor, value.id, value.written);

        ++rounds;
        restoring.store (true);
        round.store (rounds);
        restoreState (processor, stateA);
        restoring.store (false);
        while (finishedRound.load() < rounds)
            std::this_thread::yield();

        saved = saveState (processor);
        EXPECT_TRUE (savedStateHoldsWhatPlays (processor, saved)) << "round " << rounds;
        if (::testing::Test::HasFailure())
            break;
    }

    stopping.store (true);
    writer.join();

    // A project reopened from the last state plays what played when it was saved.
    SubtractiveProcessor reopened;
    restoreState (reopened, saved);
    for (const auto& value : racedValues)
        EXPECT_EQ (reopened.findRawParameterValue (value.id)->load(), processor.findRawParameterValue (value.id)->load()) << value.id;
}

TEST (PluginStateThreads, PresetLoadByIdWhileAnotherThreadRestoresStates)
{
    const test::ScopedPresetLibrary library;
    SubtractiveProcessor processor;

    struct Stored
    {
        juce::String presetId, bankId;
        float cutoff;
    };
    std::vector<Stored> presets;
    for (const auto cutoff : { 30.0f, 80.0f })
    {
        setPlain (processor, "filterCutoff", cutoff);
        ASSERT_EQ (processor.saveCurrentStateAsUserPreset ("Cutoff " + juce::String (cutoff), "Leads", false, "", "Mine",
                                                         "44444444-4444-4444-8444-444444444444", {}),
                   userPresetSaved);
        const auto identity = processor.currentPreset.get();
        presets.push_back ({ identity.presetId, identity.bankId, cutoff });
    }

    // Host states with other sounds, arpeggiator and sequencer switches included.
    std::vector<juce::MemoryBlock> hostStates;
    for (const auto cutoff : { 12.0f, 55.0f })
    {
        setPlain (processor, "filterCutoff", cutoff);
        setPlain (processor, "glideMs", cutoff * 3.0f);
        setPlain (processor, cutoff < 50.0f ? "arpOn" : "seqOn", 1.0f);
        hostStates.push_back (saveState (processor));
    }

    const test::Watchdog watchdog ("loading presets by id while a host restores states", hangLimit);
    std::atomic<bool> stopping { false };
    std::atomic<int> restores { 0 };
    std::thread host ([&]
    {
        for (int i = 0; ! stopping.load(); ++i)
        {
            restoreState (processor, hostStates[static_cast<std::size_t> (i % 2)]);
            restores.fetch_add (1);
            // Pacing only, as a host restores now and then: the restores counted are what the
            // test waits for.
            std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }
    });

    int loads = 0;
    for (const auto end = Clock::now() + stressTime; Clock::now() < end || restores.load() < minimumRounds; ++loads)
    {
        const auto& preset = presets[static_cast<std::size_t> (loads % 2)];
        EXPECT_EQ (processor.loadPresetById (preset.presetId, preset.bankId), "");
    }

    stopping.store (true);
    host.join();

    // Once the host is done, a load gives the preset's sound and identity, and a save holds it.
    const auto& last = presets.back();
    ASSERT_EQ (processor.loadPresetById (last.presetId, last.bankId), "");
    EXPECT_EQ (processor.findRawParameterValue ("filterCutoff")->load(), last.cutoff);
    EXPECT_EQ (processor.currentPreset.get().presetId, last.presetId);
    EXPECT_TRUE (savedStateHoldsWhatPlays (processor, saveState (processor)));
    EXPECT_GT (loads, 2);
}

} // namespace pluginStateThreadsTest
} // namespace
} // namespace zarvo
