/*
 * Tests four ways of turning preset rows into lists: one list per model, one list tagged with
 * model numbers, blocks of ten, and a list built on every call. Small fixture functions bind each
 * getter to a lambda that supplies the rows, and describe reduces the results to names and model
 * numbers for comparison. Two further tests cover a build that throws and eight threads making the
 * first call together. The build counters expect the rows to be fetched on a fixture's first call
 * and kept, so a counted fixture must not be called from another test.
 */
#include "effects/presets/EffectPresetStorage.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <new>
#include <string>
#include <thread>
#include <utility>

namespace zarvo
{
namespace
{
namespace effectPresetStorageTest
{

using NamesAndModels = std::vector<std::pair<std::string, int>>;

// Keeps the order and drops the values, so comparisons show which presets came back and under
// which model. Values are checked separately where they matter.
NamesAndModels describe (const std::vector<EffectFactoryPreset>& presets)
{
    NamesAndModels result;
    for (const auto& preset : presets)
        result.emplace_back (preset.name.toStdString(), preset.model);
    return result;
}

struct SelectionCase
{
    int index;
    NamesAndModels expected;
};

// Changes every part of a result, then checks that a fresh call still gives the original.
template <typename Table>
void expectResultsAreIndependent (Table table, int index)
{
    const auto original = table (index);
    // The steps below take front() and pop_back(), which need at least one preset. The first
    // preset must hold at least one value as well.
    ASSERT_FALSE (original.empty());

    auto changed = table (index);
    EXPECT_EQ (changed, original);
    // Equal content is not enough. Both results are alive here, so differing addresses show that
    // each call allocated its own list of values.
    EXPECT_NE (changed.front().values.data(), original.front().values.data());

    changed.front().name = "renamed";
    changed.front().values.front().value += 1.0f;
    changed.front().values.push_back ({ "P", 1.0f });
    changed.front().model = 99;
    changed.pop_back();

    EXPECT_EQ (table (index), original);
}

// ---- Form 1 ---------------------------------------------------------------------------------

constexpr EffectPresetRow perModelRows[] = {
    { "Slow", 0, { { "Mix", 55 }, { "A", 18 } } },
    { "Fast", 0, { { "Mix", 65 }, { "A", 82 } } },
    { "Slow", 1, { { "A", 22 }, { "C", 16.6667f } } },
    { "Wide", 1, { { "A", 58 }, { "C", 16.6667f } } },
    { "Only", 2, { { "B", 3 } } },
};

// Counts how often the row supplier runs. It lives at namespace scope because the supplier
// captures nothing, and it must stay at 1 whatever indexes are asked for.
std::atomic<int> perModelBuilds { 0 };

std::vector<EffectFactoryPreset> getPerModelFixture (int model)
{
    return getOneListPerModelPresets (model, [] {
        ++perModelBuilds;
        return EffectPresetRows (perModelRows);
    });
}

// The stored model number chooses the list but does not appear in the result, where each entry has
// -1. "Slow" of model 0 and "Slow" of model 1 therefore look alike to describe and differ only in
// their values.
TEST (EffectPresetStorage, OneListPerModelGivesThatModelsListWithAnyModelEntries)
{
    // The first call asks for nothing and still builds every list.
    EXPECT_TRUE (getPerModelFixture (-1).empty());
    EXPECT_EQ (perModelBuilds.load(), 1);

    const SelectionCase cases[] = {
        { -1, {} },
        { INT_MIN, {} },
        { 0, { { "Slow", -1 }, { "Fast", -1 } } },
        { 1, { { "Slow", -1 }, { "Wide", -1 } } },
        { 2, { { "Only", -1 } } },
        { 3, {} },
        { INT_MAX, {} },
    };

    for (const auto& c : cases)
        EXPECT_EQ (describe (getPerModelFixture (c.index)), c.expected) << c.index;

    EXPECT_EQ (perModelBuilds.load(), 1);

    // Model 1 owns the third and fourth rows, so index 1 is "Wide". Its whole number 58 must
    // arrive as 58.0f and its fraction exactly as written.
    const auto wide = getPerModelFixture (1)[1];
    EXPECT_EQ (wide.values, (std::vector<EffectPresetValue> { { "A", 58.0f }, { "C", 16.6667f } }));

    expectResultsAreIndependent (getPerModelFixture, 0);
}

// ---- Form 2 ---------------------------------------------------------------------------------

constexpr EffectPresetRow taggedRows[] = {
    { "Clean", 0, { { "Mix", 35 }, { "A", 50 } } },
    { "Slap", 0, { { "Mix", 28 }, { "A", 8 } } },
    { "Warm", 1, { { "A", 10 } } },
    { "Grain", 2, { { "G", 35 } } },
    { "Slap", 2, { { "G", 40 } } },
};

std::vector<EffectFactoryPreset> getTaggedFixture (int model)
{
    return getModelTaggedPresets (model, [] { return EffectPresetRows (taggedRows); });
}

// The last argument names a model to leave out of the full list. Asking for that model by its own
// index must still return it.
std::vector<EffectFactoryPreset> getTaggedFixtureWithoutModel2 (int model)
{
    return getModelTaggedPresets (model, [] { return EffectPresetRows (taggedRows); }, 2);
}

// In this form the results keep their stored model number, and an index that matches no row gives
// an empty list instead of the nearest model.
TEST (EffectPresetStorage, ModelTaggedListSelectsByStoredModel)
{
    const NamesAndModels all { { "Clean", 0 }, { "Slap", 0 }, { "Warm", 1 }, { "Grain", 2 }, { "Slap", 2 } };
    const NamesAndModels allBut2 { { "Clean", 0 }, { "Slap", 0 }, { "Warm", 1 } };

    // Holds the expected result of both fixtures for one index. The two differ only for negative
    // indexes, where the full list is requested.
    struct Case
    {
        int index;
        NamesAndModels whole;
        NamesAndModels leavingOut2;
    };
    const Case cases[] = {
        { -1, all, allBut2 },
        { INT_MIN, all, allBut2 },
        { 0, { { "Clean", 0 }, { "Slap", 0 } }, { { "Clean", 0 }, { "Slap", 0 } } },
        { 2, { { "Grain", 2 }, { "Slap", 2 } }, { { "Grain", 2 }, { "Slap", 2 } } }, // asked for directly
        { 3, {}, {} },
        { INT_MAX, {}, {} },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (describe (getTaggedFixture (c.index)), c.whole) << c.index;
        EXPECT_EQ (describe (getTaggedFixtureWithoutModel2 (c.index)), c.leavingOut2) << c.index;
    }

    expectResultsAreIndependent (getTaggedFixture, -1);
    expectResultsAreIndependent (getTaggedFixture, 2);
}

// ---- Form 3 ---------------------------------------------------------------------------------

constexpr int blockFixtureBlocks = 3;
// The expected positions in the block test are written for a size of 30, with blocks starting at
// 0, 10 and 20.
constexpr int blockFixtureSize = blockFixtureBlocks * effectPresetsPerModel;

std::string blockName (int position) { return "p" + std::to_string (position); }

// Three blocks of ten rows, stored with model -1; row p holds ("A", p).
EffectPresetRows blockFixtureRows()
{
    // The rows below are given c_str() pointers into these strings, so the names must be complete
    // before the first pointer is taken: a vector that still grew could move them. Being static,
    // the strings also outlive the call.
    static const auto names = [] {
        std::vector<std::string> list;
        for (int p = 0; p < blockFixtureSize; ++p)
            list.push_back (blockName (p));
        return list;
    }();
    static const auto rows = [] {
        std::vector<EffectPresetRow> list;
        for (int p = 0; p < blockFixtureSize; ++p)
            list.push_back ({ names[(size_t) p].c_str(), -1, { { "A", (float) p } } });
        return list;
    }();
    // Hands out a pointer and a count, which stay valid after the return only because rows is
    // static.
    return { rows.data(), rows.size() };
}

std::vector<EffectFactoryPreset> getNumberedBlocks (int model)
{
    return getBlockPresets (model, [] { return blockFixtureRows(); }, PresetBlockNumbering::numberByBlock);
}

std::vector<EffectFactoryPreset> getUnnumberedBlocks (int model)
{
    return getBlockPresets (model, [] { return blockFixtureRows(); }, PresetBlockNumbering::keepStoredModel);
}

// Builds the expected result for count positions from firstPosition on. A numbered copy takes its
// model from integer division, so position 23 gives 23 / 10 = 2, while an unnumbered one keeps the
// stored -1.
NamesAndModels blockPresets (int firstPosition, int count, bool numbered)
{
    NamesAndModels result;
    for (int p = firstPosition; p < firstPosition + count; ++p)
        result.emplace_back (blockName (p), numbered ? p / effectPresetsPerModel : -1);
    return result;
}

TEST (EffectPresetStorage, BlockListGivesAClampedBlockAndNumbersOnlyTheCopies)
{
    // Each row gives the slice of the 30 rows expected for an index. Index 2 and all larger ones
    // start at position 20, and negative ones cover the whole list.
    const struct
    {
        int index;
        int firstPosition;
        int count;
    } cases[] = {
        { -1, 0, blockFixtureSize },
        { INT_MIN, 0, blockFixtureSize },
        { 0, 0, 10 },
        { 1, 10, 10 },
        { 2, 20, 10 },
        { 3, 20, 10 },
        { 1000, 20, 10 },
        { INT_MAX, 20, 10 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (describe (getNumberedBlocks (c.index)), blockPresets (c.firstPosition, c.count, true)) << c.index;
        EXPECT_EQ (describe (getUnnumberedBlocks (c.index)), blockPresets (c.firstPosition, c.count, false)) << c.index;
    }

    // Values travel with their presets, and numbering a copy never reaches the stored list.
    EXPECT_EQ (getNumberedBlocks (2)[3].values, (std::vector<EffectPresetValue> { { "A", 23.0f } }));
    // Numbered copies of equal rows were handed out before this call, and the stored -1 must still
    // come back here.
    EXPECT_EQ (getUnnumberedBlocks (1).front().model, -1);

    expectResultsAreIndependent (getNumberedBlocks, 1);
    expectResultsAreIndependent (getNumberedBlocks, -1);
    expectResultsAreIndependent (getUnnumberedBlocks, INT_MAX);
}

// ---- Form 4 ---------------------------------------------------------------------------------

constexpr EffectPresetRow everyCallRows[] = {
    { "Pan Gentle", -1, { { "Mix", 100 }, { "A", 35 } } },
    { "Pan Wide", -1, { { "Mix", 100 }, { "A", 48 } } },
};

TEST (EffectPresetStorage, BuiltOnEveryCallGivesEqualListsInSeparateStorage)
{
    const auto first = getPresetsBuiltOnEveryCall (everyCallRows);
    EXPECT_EQ (describe (first), (NamesAndModels { { "Pan Gentle", -1 }, { "Pan Wide", -1 } }));
    EXPECT_EQ (first[1].values, (std::vector<EffectPresetValue> { { "Mix", 100.0f }, { "A", 48.0f } }));

    // The lambda accepts an index only to fit the helper and ignores it, so the 0 selects nothing.
    expectResultsAreIndependent ([] (int) { return getPresetsBuiltOnEveryCall (everyCallRows); }, 0);
}

// ---- One-time build -------------------------------------------------------------------------

constexpr EffectPresetRow retryRows[] = {
    { "One", 0, { { "A", 1 } } },
};

std::atomic<int> retryBuilds { 0 };
// Starts as true, so the first build fails and the ones after it succeed.
std::atomic<bool> failNextRetryBuild { true };

std::vector<EffectFactoryPreset> getRetryFixture (int model)
{
    return getOneListPerModelPresets (model, [] {
        ++retryBuilds;
        // exchange reads and clears the flag in one atomic step, so a single build throws. The
        // counter was raised before this point, so the failed attempt is counted too.
        if (failNextRetryBuild.exchange (false))
            throw std::bad_alloc();
        return EffectPresetRows (retryRows);
    });
}

// The first call raises the count to 1 and throws. The second must build again, giving 2, and the
// third must use the kept table, so the count stays at 2.
TEST (EffectPresetStorage, AFailedBuildLeavesTheTableUnbuiltAndTheNextCallBuildsIt)
{
    EXPECT_THROW (getRetryFixture (0), std::bad_alloc);
    EXPECT_EQ (retryBuilds.load(), 1);

    EXPECT_EQ (describe (getRetryFixture (0)), (NamesAndModels { { "One", -1 } }));
    EXPECT_EQ (retryBuilds.load(), 2);

    EXPECT_EQ (getRetryFixture (0).size(), 1u);
    EXPECT_EQ (retryBuilds.load(), 2);
}

constexpr EffectPresetRow concurrentRows[] = {
    { "First", 0, { { "A", 1 } } },
    { "Second", 1, { { "A", 2 } } },
};

std::atomic<int> concurrentBuilds { 0 };

std::vector<EffectFactoryPreset> getConcurrentFixture (int model)
{
    return getModelTaggedPresets (model, [] {
        ++concurrentBuilds;
        // A slow build widens the window in which the other threads arrive.
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
        return EffectPresetRows (concurrentRows);
    });
}

TEST (EffectPresetStorage, ConcurrentFirstCallsBuildTheTableOnce)
{
    constexpr int threadCount = 8;
    // Each thread raises ready and then spins on go. Without this gate the first thread could
    // finish the build before the last one had started, and the test would show nothing about
    // concurrent calls.
    std::atomic<int> ready { 0 };
    std::atomic<bool> go { false };
    // Sized before the threads start, so the vector never reallocates and each thread writes just
    // its own element. No lock is needed for that reason.
    std::vector<std::vector<EffectFactoryPreset>> results (threadCount);
    std::vector<std::thread> threads;

    // The lambda captures t by value because the loop goes on changing it while the threads run.
    for (int t = 0; t < threadCount; ++t)
        threads.emplace_back ([&, t] {
            ++ready;
            while (! go.load())
                std::this_thread::yield();
            results[(size_t) t] = getConcurrentFixture (-1);
        });

    while (ready.load() < threadCount)
        std::this_thread::yield();
    go = true;

    // Joining comes before the checks because it guarantees that the threads have finished writing
    // and that their results are visible here.
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (concurrentBuilds.load(), 1);
    for (const auto& result : results)
        EXPECT_EQ (describe (result), (NamesAndModels { { "First", 0 }, { "Second", 1 } }));
}

} // namespace effectPresetStorageTest
} // namespace
} // namespace zarvo
