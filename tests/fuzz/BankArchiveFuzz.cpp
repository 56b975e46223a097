// Bank archives as a user might download or damage them: the whole validation an import runs
// before anything is written, with the processor's parameters as the known ids and its value
// check. Whatever it accepts must be one bank of user presets with well-formed ids.
#include "FuzzSupport.h"

#include "presets/BankArchive.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetReader.h"

#include <cstdio>
#include <cstdlib>

namespace
{
void requireImportable (const std::vector<zarvo::ImportedPreset>& presets)
{
    const auto bankId = presets.empty() ? juce::String() : presets.front().preset->getStringAttribute ("bankId");

    for (const auto& imported : presets)
    {
        const auto& preset = *imported.preset;

        if (! zarvo::isPresetUuid (preset.getStringAttribute ("presetId")) || preset.getStringAttribute ("bankId") != bankId
            || ! zarvo::isPresetUuid (bankId) || preset.getStringAttribute ("factory") != "0")
        {
            std::fprintf (stderr, "validation accepted a preset the import cannot take\n");
            std::abort();
        }
    }

    if (presets.empty())
    {
        std::fprintf (stderr, "validation succeeded without presets\n");
        std::abort();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace zarvo;

    // Validation never changes the processor, so one instance serves every input as it is.
    static auto& processor = fuzz::freshProcessor();
    static const auto resolver = processor.getParameterResolver();

    juce::MemoryInputStream input (data, size, false);
    std::vector<ImportedPreset> presets;
    const auto error = validatePresetBackupZip (
        input, true, "PARAMETERS", processor.getPresetFormat(),
        [] (const juce::String& id) { return resolver (id) != nullptr; }, presets,
        [] (const juce::XmlElement& preset) { return findPresetValueError (preset, resolver); });

    if (error.isEmpty())
        requireImportable (presets);

    return 0;
}
