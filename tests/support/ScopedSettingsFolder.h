#pragma once

#include "parameters/SettingsFiles.h"

#include <set>
#include <vector>

namespace zarvo::test
{

// Writes the MIDI-learn file as an instance writes every binding of the entries' parameters
// that it changed: over no file, the file holds these entries alone.
inline bool writeMidiLearnBindings (const std::vector<MidiLearnEntry>& entries)
{
    std::set<juce::String> changed;
    for (const auto& entry : entries)
        changed.insert (entry.parameterId);
    return updateMidiLearnSettings (changed, entries);
}

// Points the per-user settings at a fresh temporary folder for the life of the object, so a
// test starts with no settings files and never sees the user's. The folder stands in for the
// application-data folder; the files themselves live below it in "Zarvo Audio/Settings".
class ScopedSettingsFolder
{
public:
    ScopedSettingsFolder()
    {
        root.createDirectory();
        setApplicationDataFolderOverride (root);
    }

    ~ScopedSettingsFolder()
    {
        setApplicationDataFolderOverride (std::nullopt);
        root.deleteRecursively();
    }

    const juce::File& getRoot() const noexcept { return root; }
    juce::File getSettingsFolder() const { return root.getChildFile ("Zarvo Audio").getChildFile ("Settings"); }

    // Writes the bytes as given: no line-end conversion.
    static void writeRaw (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithData (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    static juce::String readRaw (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes.toString();
    }

    ScopedSettingsFolder (const ScopedSettingsFolder&) = delete;
    ScopedSettingsFolder& operator= (const ScopedSettingsFolder&) = delete;

private:
    // A unique name: ctest runs tests as parallel processes, and a name picked as "not there
    // yet" can be picked by two of them at once, one deleting the other's files.
    juce::File root = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getChildFile ("zarvo-settings-test-" + juce::Uuid().toString());
};

} // namespace zarvo::test
