#include "presets/ApplicationDataFolder.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetWriter.h"
#include "presets/UserPresetLibrary.h"
#include "processor/PresetListCache.h"
#include "processor/SubtractiveProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using namespace zarvo;

constexpr int numBanks = 20;
constexpr int presetsPerBank = 50;

// A user library of 1,000 presets of the full parameter set in 20 banks, below a temporary
// application-data folder, and an empty factory folder. Built once for the whole run.
class PresetLibraryRig
{
public:
    PresetLibraryRig()
    {
        setApplicationDataFolderOverride (root.getChildFile ("data"));
        setFactoryPresetFolderOverride (root.getChildFile ("factory"));
        processor = std::make_unique<SubtractiveProcessor>();

        const auto userFolder = userPresetFolder();
        const auto model = root.getChildFile ("model.xml");
        writeUserPresetFile (model, processor->copyCombinedState(), processor->getPresetFormat(), "Model", "Pads", {},
                             presetCpuNotMeasured, presetOutputDbNotMeasured, {}, "Bank", defaultUserBankId, makeRandomPresetUuid());
        const auto text = model.loadFileAsString();
        const auto modelId = juce::XmlDocument::parse (text)->getStringAttribute ("presetId");

        for (int bank = 0; bank < numBanks; ++bank)
        {
            const auto bankId = makeRandomPresetUuid();

            for (int preset = 0; preset < presetsPerBank; ++preset)
            {
                const auto presetId = makeRandomPresetUuid();
                const auto file = userFolder.getChildFile (presetFileFor (bankId, presetId));
                file.getParentDirectory().createDirectory();
                file.replaceWithText (text.replace (modelId, presetId)
                                          .replace (defaultUserBankId, bankId)
                                          .replace ("name=\"Model\"", "name=\"Preset " + juce::String (preset) + "\"")
                                          .replace ("bank=\"Bank\"", "bank=\"Bank " + juce::String (bank) + "\""));
            }
        }
    }

    ~PresetLibraryRig()
    {
        processor.reset();
        setApplicationDataFolderOverride (std::nullopt);
        setFactoryPresetFolderOverride (std::nullopt);
        root.deleteRecursively();
    }

    const juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("zarvo-preset-bench-" + juce::Uuid().toString());
    std::unique_ptr<SubtractiveProcessor> processor;
};

PresetLibraryRig& rig()
{
    static PresetLibraryRig library;
    return library;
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
        PresetListCache cache;
        auto list = readPresetList (cache, lock, factoryPresetFolder(), userPresetFolder());
        listed = list.size();
        benchmark::DoNotOptimize (list.data());
    }

    reportList (state, listed, readsBefore);
    benchmark::DoNotOptimize (library.processor.get());
}
BENCHMARK (PresetListFirstBuild)->Unit (benchmark::kMillisecond);

} // namespace
