#include "ui/visualisation/VisualizationSettings.h"

#include "support/ScopedSettingsFolder.h"

#include <gtest/gtest.h>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

namespace zarvo
{
// Failures show the settings as their file line.
void PrintTo (const VisualizationSettings& s, std::ostream* os)
{
    *os << s.toText();
}

namespace
{
using test::ScopedSettingsFolder;

const juce::String product { "Zarvo Kestan" };

// POSIX permission bits; elsewhere nothing changes and the cases that need them pass over.
void setMode (const juce::File& file, int mode)
{
   #if JUCE_WINDOWS
    juce::ignoreUnused (file, mode);
   #else
    ::chmod (file.getFullPathName().toRawUTF8(), static_cast<mode_t> (mode));
   #endif
}

VisualizationSettings make (int height, int rate, bool keys, int scene, bool fullRange, int baseNote)
{
    VisualizationSettings settings;
    settings.maxRenderHeight = height;
    settings.frameRate = rate;
    settings.showPerformanceKeys = keys;
    settings.scene = scene;
    settings.fullRange = fullRange;
    settings.baseNote = baseNote;
    return settings;
}

TEST (VisualizationSettings, DefaultsAndTheirLine)
{
    const VisualizationSettings defaults;
    EXPECT_EQ (defaults, make (720, 30, false, 1, false, 48));
    EXPECT_EQ (defaults.toText(), "720 30 0 1 0 48");
}

TEST (VisualizationSettings, ParsingTable)
{
    const VisualizationSettings defaults;
    struct Case
    {
        const char* text;
        VisualizationSettings expected;
    };
    const Case cases[] {
        { "1080 60 1 5 1 36", make (1080, 60, true, 5, true, 36) },
        { "2160 15 0 11 0 60", make (2160, 15, false, 11, false, 60) },
        // Outside their sets: height and rate fall back; four tokens leave the range alone.
        { "1000 45 1 99", make (720, 30, true, 64, false, 48) },
        { "720 30 0 0 0 12", make (720, 30, false, 0, false, 24) },
        { "720 30 0 -4 7 99", make (720, 30, false, 0, true, 60) },
        // Two spaces: an empty token reads 0 and shifts the later fields.
        { "1440  30 1 2 1", make (1440, 30, true, 1, true, 24) },
        { "1440 30  1 2 1 40", make (1440, 30, false, 1, true, 24) },
        // atol: leading white space and a sign, reading stops at the first non-digit.
        { "1080x 60.5 +1 \t3abc 1 40\r\n", make (1080, 60, true, 3, true, 40) },
        { "1440 60 0 3 1 40 99 extra", make (1440, 60, false, 3, true, 40) },
        { "99999999999999999999 60 1", make (720, 60, true, 1, false, 48) },
        { "1080 60", make (1080, 60, false, 1, false, 48) },
        { "1080", defaults },
        { "", defaults },
        { "garbage", defaults },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        EXPECT_EQ (parseVisualizationSettings (c.text), c.expected);
    }
}

TEST (VisualizationSettings, FileNameAndRoundTrip)
{
    ScopedSettingsFolder folder;
    const auto file = visualizationSettingsFile (product);
    EXPECT_EQ (file, folder.getSettingsFolder().getChildFile ("Zarvo Kestan-visualization.txt"));

    ASSERT_TRUE (VisualizationSettings().save (product));
    EXPECT_EQ (ScopedSettingsFolder::readRaw (file), "720 30 0 1 0 48");

    const auto stored = make (1440, 60, true, 0, true, 36);
    ASSERT_TRUE (stored.save (product));
    EXPECT_EQ (ScopedSettingsFolder::readRaw (file), "1440 60 1 0 1 36");
    EXPECT_EQ (loadVisualizationSettings (product), stored);
    // Nothing but the file is left in the folder (the temporary one is gone).
    EXPECT_EQ (folder.getSettingsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}

TEST (VisualizationSettings, UnusableFilesGiveDefaults)
{
    const VisualizationSettings defaults;
    {
        ScopedSettingsFolder folder;
        EXPECT_EQ (loadVisualizationSettings (product), defaults) << "no file";

        visualizationSettingsFile (product).createDirectory();
        EXPECT_EQ (loadVisualizationSettings (product), defaults) << "a folder in its place";
        EXPECT_FALSE (make (1080, 60, true, 3, true, 40).save (product)) << "the folder is not replaced";
        EXPECT_TRUE (visualizationSettingsFile (product).isDirectory());
    }
    {
        ScopedSettingsFolder folder;
        const auto file = visualizationSettingsFile (product);
        ScopedSettingsFolder::writeRaw (file, "1080 60 1 5 1 36");
        setMode (file, 0);
        // Permissions do not bind a privileged user: then the file is simply read.
        if (! juce::FileInputStream (file).openedOk())
        {
            EXPECT_EQ (loadVisualizationSettings (product), defaults) << "unreadable";
        }
        setMode (file, 0644);
    }
    {
        ScopedSettingsFolder folder;
        setApplicationDataFolderOverride (juce::File());
        EXPECT_EQ (visualizationSettingsFile (product), juce::File());
        EXPECT_EQ (loadVisualizationSettings (product), defaults) << "unknown folder";
        EXPECT_FALSE (VisualizationSettings().save (product));
    }
}

TEST (VisualizationSettings, FailedWriteKeepsWhatIsThere)
{
    ScopedSettingsFolder folder;
    const auto stored = make (1080, 60, true, 5, true, 36);
    const auto file = visualizationSettingsFile (product);

    // A folder that cannot be written to: the temporary file cannot be made. Permissions do
    // not bind a privileged user, who skips this part.
    ASSERT_TRUE (stored.save (product));
    const auto settingsFolder = folder.getSettingsFolder();
    setMode (settingsFolder, 0555);
    if (! settingsFolder.hasWriteAccess())
    {
        EXPECT_FALSE (VisualizationSettings().save (product));
        EXPECT_EQ (loadVisualizationSettings (product), stored);
    }
    setMode (settingsFolder, 0755);

    // A non-empty folder where the file goes: the temporary file cannot take its place.
    file.deleteFile();
    file.getChildFile ("inside").createDirectory();
    EXPECT_FALSE (VisualizationSettings().save (product));
    EXPECT_TRUE (file.getChildFile ("inside").isDirectory());
    file.deleteRecursively();

    // A file where the settings folder should be: nothing can be written below it.
    settingsFolder.deleteRecursively();
    ScopedSettingsFolder::writeRaw (settingsFolder, "in the way");
    EXPECT_FALSE (VisualizationSettings().save (product));
    EXPECT_EQ (ScopedSettingsFolder::readRaw (settingsFolder), "in the way");
}

} // namespace
} // namespace zarvo
