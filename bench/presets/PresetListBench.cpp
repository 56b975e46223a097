#include "presets/ApplicationDataFolder.h"
#include "presets/BenchPresetLibrary.h"
#include "presets/PresetFolderIndex.h"
#include "presets/PresetLibrary.h"
#include "presets/UserPresetLibrary.h"
#include "processor/PresetListCache.h"
#include "processor/SubtractiveProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <memory>

namespace
{
using namespace zarvo;

// A user library of presets of the full parameter set (what a save writes), 50 to a bank, below
// a temporary application-data folder, and an empty factory folder. Built once per size for the
// whole run; the first list is read before any timing starts.
class PresetLibraryRig
{
public:
    explicit PresetLibraryRig (int presets)
    {
        use();
        processor = std::make_unique<SubtractiveProcessor>();
        files = bench::writePresetLibrary (*processor, userPresetFolder(), presets);
        bench::waitUntilLibrarySettles();
        waitForList (static_cast<std::size_t> (presets));
    }

    ~PresetLibraryRig()
    {
        processor.reset();
        setApplicationDataFolderOverride (std::nullopt);
        setFactoryPresetFolderOverride (std::nullopt);
        root.deleteRecursively();
    }

    // Points the preset folders at this rig's library.
    void use() const
    {
        setApplicationDataFolderOverride (root.getChildFile ("data"));
        setFactoryPresetFolderOverride (root.getChildFile ("factory"));
    }

    // The list once it holds the given number of presets.
    std::vector<PresetListEntry> waitForList (std::size_t presets)
    {
        for (;;)
        {
            auto list = processor->getPresetList();
            if (list.size() == presets)
                return list;
            juce::Thread::sleep (5);
        }
    }

    const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("zarvo-preset-bench-" + juce::Uuid().toString());
    std::unique_ptr<SubtractiveProcessor> processor;
    std::vector<juce::File> files;
};

PresetLibraryRig& rig (int presets = 1000)
{
    static std::map<int, std::unique_ptr<PresetLibraryRig>> libraries;

    if (libraries.empty())
        bench::cleanUpsBeforeShutdown().push_back ([] { libraries.clear(); });
    auto& library = libraries[presets];

    if (library == nullptr)
        library = std::make_unique<PresetLibraryRig> (presets);

    library->use();
    return *library;
}

void reportList (benchmark::State& state, std::size_t listed, std::uint64_t readsBefore)
{
    state.counters["presets"] = static_cast<double> (listed);
    state.counters["filesParsedPerCall"] = static_cast<double> (presetListEntryReadCount() - readsBefore)
                                         / static_cast<double> (state.iterations());
}

// What the browser and the switch pay at every redraw: two folder walks, no parsing.
void PresetListUnchangedLibrary (benchmark::State& state)
{
    auto& processor = *rig().processor;
    auto listed = processor.getPresetList().size();
    const auto readsBefore = presetListEntryReadCount();

    for (auto _ : state)
    {
        auto list = processor.getPresetList();
        listed = list.size();
        benchmark::DoNotOptimize (list.data());
    }

    reportList (state, listed, readsBefore);
}
BENCHMARK (PresetListUnchangedLibrary)->Unit (benchmark::kMillisecond);

// The first call of a session: every preset file parsed.
void PresetListFirstBuild (benchmark::State& state)
{
    auto& library = rig();
    juce::CriticalSection lock;
    std::size_t listed = 0;
    const auto readsBefore = presetListEntryReadCount();

    for (auto _ : state)
    {
        // Nothing remembered of an earlier scan.
        forgetPresetFolderScans();
        PresetListCache cache;
        auto list = readPresetList (cache, lock, factoryPresetFolder(), userPresetFolder());
        listed = list.size();
        benchmark::DoNotOptimize (list.data());
    }

    reportList (state, listed, readsBefore);
    benchmark::DoNotOptimize (library.processor.get());
}
BENCHMARK (PresetListFirstBuild)->Unit (benchmark::kMillisecond);

// The save-as flow with the library of the argument's size: the preset written and read back,
// then the list the browser shows refreshed. The saved file is taken out again untimed, so
// every save meets the same library.
void PresetSaveIntoLibrary (benchmark::State& state)
{
    const auto presets = static_cast<std::size_t> (state.range (0));
    auto& library = rig (static_cast<int> (presets));
    auto& processor = *library.processor;
    const auto bankId = library.waitForList (presets).front().bankId;
    const auto readsBefore = presetListEntryReadCount();
    std::size_t listed = 0;
    int saves = 0;

    for (auto _ : state)
    {
        const auto name = "Bench Save " + juce::String (++saves);

        if (processor.saveCurrentStateAsUserPreset (name, "Pads", false, {}, "Bench", bankId, {}) != userPresetSaved)
            state.SkipWithError ("save failed");

        auto list = processor.getPresetList();
        listed = list.size();
        benchmark::DoNotOptimize (list.data());

        state.PauseTiming();
        const auto saved = std::find_if (list.begin(), list.end(), [&processor] (const PresetListEntry& entry) { return processor.isCurrentPreset (entry); });
        if (saved != list.end())
            saved->file.deleteFile();
        library.waitForList (presets);
        state.ResumeTiming();
    }

    reportList (state, listed, readsBefore);
}
BENCHMARK (PresetSaveIntoLibrary)->Arg (500)->Arg (2000)->Unit (benchmark::kMillisecond)->UseRealTime();

// The list refreshed after the argument's number of presets of a 2,000-preset library were
// edited behind its back (another instance, a sync tool), the same ones every time: the cost
// follows the files changed.
void PresetListAfterExternalEdits (benchmark::State& state)
{
    constexpr int presets = 2000;
    auto& library = rig (presets);
    auto& processor = *library.processor;
    const auto edited = static_cast<std::size_t> (state.range (0));
    const auto readsBefore = presetListEntryReadCount();
    std::size_t listed = 0;
    int round = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        ++round;
        for (std::size_t i = 0; i < edited; ++i)
        {
            const auto& file = library.files[i];
            const auto text = file.loadFileAsString();
            file.replaceWithText (text.replaceFirstOccurrenceOf ("Bank", "Bank" + juce::String (round % 10)));
        }
        state.ResumeTiming();

        auto list = processor.getPresetList();
        listed = list.size();
        benchmark::DoNotOptimize (list.data());
    }

    reportList (state, listed, readsBefore);
}
BENCHMARK (PresetListAfterExternalEdits)->Arg (1)->Arg (10)->Arg (30)->Unit (benchmark::kMillisecond)->UseRealTime();

// Another program touched every preset of a 2,000-preset library (a sync tool, a restored
// backup): the list's reader reads them all again on its own thread. Meanwhile the message
// thread goes on as the user would; none of its calls may wait for the reader. Each timed pass
// is one call, 20 ms of the reader's work apart; the library is touched again whenever the
// reader's pass is over.
class ReaderAtWork
{
public:
    explicit ReaderAtWork (PresetLibraryRig& libraryToTouch) : library (libraryToTouch) {}

    // Untimed, before each pass.
    void keepReading()
    {
        auto& processor = *library.processor;

        if (! touched || processor.presetListCache.reader.finishedPasses() != passes)
        {
            const auto now = juce::Time::getCurrentTime();
            for (const auto& file : library.files)
                file.setLastModificationTime (now);

            passes = processor.presetListCache.reader.finishedPasses();
            touched = true;
            // Hands the change to the reader.
            processor.getPresetListWithoutWaiting();
        }

        juce::Thread::sleep (20);
    }

private:
    PresetLibraryRig& library;
    std::uint32_t passes = 0;
    bool touched = false;
};

void PresetListWithoutWaitingWhileReaderReads (benchmark::State& state)
{
    constexpr int presets = 2000;
    auto& library = rig (presets);
    auto& processor = *library.processor;
    ReaderAtWork reader (library);
    bench::WorstPass worst;

    for (auto _ : state)
    {
        state.PauseTiming();
        reader.keepReading();
        state.ResumeTiming();

        worst.start();
        auto list = processor.getPresetListWithoutWaiting();
        worst.stop();
        benchmark::DoNotOptimize (list.data());
    }

    worst.report (state);
    state.SetLabel ("budget 50 ms (worstMs)");
    library.waitForList (presets);
}
BENCHMARK (PresetListWithoutWaitingWhileReaderReads)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (30);

// The processor's part of a save; the saved file is taken out again untimed.
void PresetSaveWhileReaderReads (benchmark::State& state)
{
    constexpr int presets = 2000;
    auto& library = rig (presets);
    auto& processor = *library.processor;
    const auto bankId = library.waitForList (presets).front().bankId;
    ReaderAtWork reader (library);
    bench::WorstPass worst;
    int saves = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        reader.keepReading();
        state.ResumeTiming();

        worst.start();
        const auto code = processor.saveCurrentStateAsUserPreset ("Bench Save " + juce::String (++saves), "Pads", false, {},
                                                                  "Bench", bankId, {});
        worst.stop();

        state.PauseTiming();
        if (code != userPresetSaved)
            state.SkipWithError ("save failed");
        userPresetFolder().getChildFile (presetFileFor (bankId, processor.currentPreset.get().presetId)).deleteFile();
        state.ResumeTiming();
    }

    worst.report (state);
    state.SetLabel ("budget 50 ms (worstMs)");
    library.waitForList (presets);
}
BENCHMARK (PresetSaveWhileReaderReads)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (30);

} // namespace
