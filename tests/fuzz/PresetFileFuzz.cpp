// Preset file bytes, as a user might download or damage them: the reading chain with its
// checks and, for a preset it accepts, the load into a processor and one block played.
#include "FuzzSupport.h"

#include "presets/PresetReader.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace zarvo;

    juce::MemoryInputStream input (data, size, false);
    const auto preset = readPresetFileBytes (input);

    if (preset == nullptr)
        return 0;

    auto& processor = fuzz::freshProcessor();

    // The checks an import runs on their own, on a copy: the compatibility check stamps it.
    juce::XmlElement imported (*preset);
    if (isValidPresetTree (imported) && findPresetValueError (imported, processor.getParameterResolver()).isEmpty())
        checkPresetCompatibility (imported, processor.getPresetFormat(), false);

    if (processor.loadPresetState (*preset))
        fuzz::playHeldNoteBlock (processor);

    return 0;
}
