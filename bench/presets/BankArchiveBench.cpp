#include "presets/BankArchive.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetWriter.h"
#include "processor/SubtractiveProcessor.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{
using namespace zarvo;

// A valid bank archive of `presets` presets of the full parameter set, each root carrying
// `names` attributes whose names no other root or earlier run uses: what a hostile bank hands
// the import's validation. Each preset stays under the preset size limit.
juce::MemoryBlock bankWithDistinctAttributeNames (SubtractiveProcessor& processor, int presets, int names, int run)
{
    const juce::TemporaryFile model (".xml");
    const auto bankId = makeRandomPresetUuid();
    writeUserPresetFile (model.getFile(), processor.copyCombinedState(), processor.getPresetFormat(), "Model", "Pads", {},
                         presetCpuNotMeasured, presetOutputDbNotMeasured, {}, "Bank", bankId, makeRandomPresetUuid());
    const auto modelText = model.getFile().loadFileAsString();
    const auto modelId = juce::XmlDocument::parse (modelText)->getStringAttribute ("presetId");

    juce::ZipFile::Builder builder;

    for (int preset = 0; preset < presets; ++preset)
    {
        juce::MemoryOutputStream attributes;
        const auto prefix = juce::String::charToString (static_cast<juce::juce_wchar> ('a' + (run * presets + preset) % 26));

        for (int i = 0; i < names; ++i)
            attributes << " " << prefix << juce::String::toHexString (i) << "=\"\"";

        const auto text = modelText.replace (modelId, makeRandomPresetUuid())
                              .replace ("name=\"Model\"", "name=\"Preset " + juce::String (preset) + "\"")
                              .replaceFirstOccurrenceOf ("<PARAMETERS", "<PARAMETERS" + attributes.toString());
        juce::MemoryBlock bytes (text.toRawUTF8(), text.getNumBytesAsUTF8());
        builder.addEntry (new juce::MemoryInputStream (std::move (bytes)), 6, "Pads/Preset " + juce::String (preset) + ".xml",
                          juce::Time::getCurrentTime());
    }

    juce::MemoryBlock archive;
    juce::MemoryOutputStream out (archive, false);
    builder.writeToStream (out, nullptr);
    out.flush();
    return archive;
}
} // namespace

// The import's check of a bank whose presets carry many distinct attribute names: it must
// stay linear in the size of the archive.
static void BankValidationWithDistinctAttributeNames (benchmark::State& state)
{
    SubtractiveProcessor processor;
    static auto run = 0;
    std::size_t bytes = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        const auto archive = bankWithDistinctAttributeNames (processor, 2, static_cast<int> (state.range (0)), ++run);
        bytes = archive.getSize();
        std::vector<ImportedPreset> presets;
        state.ResumeTiming();

        juce::MemoryInputStream input (archive, false);
        benchmark::DoNotOptimize (validatePresetBackupZip (input, true, "PARAMETERS", processor.getPresetFormat(), acceptAnyParameterId, presets));
    }

    state.counters["archiveBytes"] = static_cast<double> (bytes);
}
BENCHMARK (BankValidationWithDistinctAttributeNames)->Arg (47500)->Arg (95000)->Arg (142500)->Arg (190000)->Iterations (1)->Unit (benchmark::kMillisecond);
