// The per-user settings files as a hand edit may leave them. The first byte picks the file,
// the rest is its content; then that file's reader runs, and for the MIDI channel and the
// expression input also the restore into the parameters; the favourites file is read, then
// written once.
#include "FuzzSupport.h"

#include "parameters/SettingsFiles.h"
#include "presets/PresetFavourites.h"

namespace
{
enum SettingsFile : std::uint8_t
{
    midiChannel,
    midiLearn,
    expressionInput,
    favourites,
    numSettingsFiles
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    using namespace zarvo;

    if (size < 1)
        return 0;

    auto& processor = fuzz::freshProcessor();
    const auto which = static_cast<SettingsFile> (data[0] % numSettingsFiles);

    const auto file = which == midiChannel     ? getMidiChannelSettingsFile()
                    : which == midiLearn       ? getMidiLearnSettingsFile()
                    : which == expressionInput ? getExpressionInputSettingsFile()
                                               : favouritesFile();
    file.getParentDirectory().createDirectory();
    file.replaceWithData (data + 1, size - 1);

    switch (which)
    {
        case midiChannel:
            readMidiChannelSetting();
            restoreMidiChannelSetting (processor.getParameterTree());
            break;

        case midiLearn:
            // What the restore does with each entry, without filling the shared processor's
            // table for good.
            for (const auto& entry : readMidiLearnSettings())
            {
                processor.findParameter (entry.parameterId);
                processor.findMidiLearnTargetValue (entry.parameterId, entry.modeId);
            }
            break;

        case expressionInput:
            readExpressionInputSettings();
            restoreExpressionInputSettings (processor.getParameterTree());
            break;

        case favourites:
        {
            constexpr const char* presetId = "11111111-1111-4111-8111-111111111111";
            constexpr const char* bankId = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa";
            PresetListEntry legacy;
            legacy.name = "Pad";
            legacy.presetId = presetId;
            legacy.bankId = bankId;
            isFavouritePreset (presetId, bankId);
            repairLegacyFavourites ({ legacy });
            juce::File keptAside;
            setFavouritePreset (presetId, bankId, true, &keptAside);
            keptAside.deleteFile();
            break;
        }

        case numSettingsFiles:
            break;
    }

    file.deleteFile();
    fuzz::playHeldNoteBlock (processor);
    return 0;
}
