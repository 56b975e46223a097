#pragma once

#include "presets/PresetLibrary.h"
#include "presets/PresetTestSupport.h"
#include "support/ScopedSettingsFolder.h"

#include <gtest/gtest.h>

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <sys/stat.h>
#endif

namespace zarvo::test
{

// A preset library of its own for one test: the application-data folder and the factory
// folder both point below fresh temporary folders, so nothing of the user's is seen or
// touched. The user folder is created on first use, as the program does.
class ScopedPresetLibrary
{
public:
    ScopedPresetLibrary() { setFactoryPresetFolderOverride (factoryFolder()); }
    ~ScopedPresetLibrary() { setFactoryPresetFolderOverride (std::nullopt); }

    juce::File userFolder() const { return settings.getRoot().getChildFile ("Zarvo Kestan").getChildFile ("Presets"); }
    juce::File factoryFolder() const { return factory.folder.getChildFile ("Presets"); }

    // Writes the text as given below the folder, creating the folders on the way.
    static juce::File writeFile (const juce::File& folder, const juce::String& relativePath, const juce::String& text)
    {
        const auto file = folder.getChildFile (relativePath);
        ScopedSettingsFolder::writeRaw (file, text);
        return file;
    }

    ScopedPresetLibrary (const ScopedPresetLibrary&) = delete;
    ScopedPresetLibrary& operator= (const ScopedPresetLibrary&) = delete;

private:
    ScopedSettingsFolder settings;
    TemporaryFolder factory;
};

// Writes over the file's own bytes (the same file on the disk) and sets its modification time
// back to what it was: path, size and modification time stay as they were when the text is as
// long as the old one; only the status change time moves.
inline void rewritePresetInPlace (const juce::File& file, const juce::String& text)
{
   #if JUCE_LINUX || JUCE_BSD
    struct stat before {};
    ASSERT_EQ (stat (file.getFullPathName().toRawUTF8(), &before), 0);
   #else
    const auto modified = file.getLastModificationTime();
   #endif
    {
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (out.setPosition (0));
        ASSERT_TRUE (out.truncate().wasOk());
        out.writeText (text, false, false, nullptr);
    }
   #if JUCE_LINUX || JUCE_BSD
    const timespec times[2] = { { 0, UTIME_OMIT }, before.st_mtim };
    ASSERT_EQ (utimensat (AT_FDCWD, file.getFullPathName().toRawUTF8(), times, 0), 0);
   #else
    ASSERT_TRUE (file.setLastModificationTime (modified));
   #endif
}

// A preset file's text: the root attributes as written (e.g. R"(name="Lead")") over
// the given "PARAM" lines, one cutoff value when none are given.
inline juce::String presetXml (const juce::String& rootAttributes, const juce::String& params = R"(<PARAM id="filterCutoff" value="50"/>)")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PARAMETERS " + rootAttributes + ">\n" + params + "\n</PARAMETERS>\n";
}

} // namespace zarvo::test
