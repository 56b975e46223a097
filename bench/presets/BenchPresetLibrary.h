#pragma once

// User preset libraries of full-sized presets for the benchmarks: each file holds the whole
// parameter set, as a save writes it.

#include "BenchSupport.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetLibrary.h"
#include "presets/PresetWriter.h"
#include "presets/UserPresetLibrary.h"
#include "processor/SubtractiveProcessor.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace zarvo::bench
{

inline constexpr int benchPresetsPerBank = 50;

// Writes `presets` presets of the processor's state below the user folder, 50 to a bank, each
// bank with a title of its own and its presets in the category "Pads"; returns the files.
inline std::vector<juce::File> writePresetLibrary (SubtractiveProcessor& processor, const juce::File& userFolder, int presets)
{
    const auto model = userFolder.getSiblingFile ("model.xml");
    writeUserPresetFile (model, processor.copyCombinedState(), processor.getPresetFormat(), "Model", "Pads", {},
                         presetCpuNotMeasured, presetOutputDbNotMeasured, {}, "Bank", defaultUserBankId, makeRandomPresetUuid());
    const auto text = model.loadFileAsString();
    const auto modelId = juce::XmlDocument::parse (text)->getStringAttribute ("presetId");
    model.deleteFile();
    std::vector<juce::File> files;

    for (int bank = 0; bank * benchPresetsPerBank < presets; ++bank)
    {
        const auto bankId = makeRandomPresetUuid();

        for (int preset = 0; preset < benchPresetsPerBank && bank * benchPresetsPerBank + preset < presets; ++preset)
        {
            const auto presetId = makeRandomPresetUuid();
            const auto file = userFolder.getChildFile (presetFileFor (bankId, presetId));
            file.getParentDirectory().createDirectory();
            file.replaceWithText (text.replace (modelId, presetId)
                                      .replace (defaultUserBankId, bankId)
                                      .replace ("name=\"Model\"", "name=\"Preset " + juce::String (preset) + "\"")
                                      .replace ("bank=\"Bank\"", "bank=\"Bank " + juce::String (bank) + "\""));
            files.push_back (file);
        }
    }

    return files;
}

// A library the user built earlier: no file changed in the last seconds.
inline void waitUntilLibrarySettles()
{
    juce::Thread::sleep (3500);
}

// The worst of the timed passes of a run, in milliseconds, next to the mean Google Benchmark
// reports; and what the passes cost the calling thread itself (the message thread's share,
// whatever else the machine runs): its mean and its worst.
class WorstPass
{
public:
    void start()
    {
        begun = std::chrono::steady_clock::now();
        cpuBegun = threadCpuSeconds();
    }

    void stop()
    {
        const auto taken = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - begun).count();
        const auto cpu = (threadCpuSeconds() - cpuBegun) * 1000.0;
        worst = std::max (worst, taken);
        worstCpu = std::max (worstCpu, cpu);
        totalCpu += cpu;
        ++passes;
    }

    void report (benchmark::State& state) const
    {
        state.counters["worstMs"] = worst;
        state.counters["threadCpuMs"] = passes > 0 ? totalCpu / passes : 0.0;
        state.counters["worstThreadCpuMs"] = worstCpu;
    }

private:
    std::chrono::steady_clock::time_point begun;
    double cpuBegun = 0.0, worst = 0.0, worstCpu = 0.0, totalCpu = 0.0;
    int passes = 0;
};

} // namespace zarvo::bench
