// The standalone program's own settings file, opened the way the program opens it at start-up,
// with what a damaged or hostile file holds: JUCE's reader never sees what would crash, stall or
// hold it; the program starts with defaults, and what the user had stays aside, byte for byte,
// where the next save cannot replace it. A file the program wrote reads exactly as before.

#include "standalone/NativeStandaloneFilterApp.h"
#include "standalone/StandaloneSettingsFile.h"

#include "processor/SubtractiveProcessor.h"
#include "support/DisplayCheck.h"
#include "support/ReaderTime.h"
#include "support/Watchdog.h"
#include "ui/look/Palettes.h"

#include <gtest/gtest.h>

#include <string>

#if JUCE_LINUX
 #include <sys/stat.h>
#endif

namespace zarvo
{
namespace standalone_settings_file
{
using test::hostileReadBoundMilliseconds;
using test::threadMilliseconds;

const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n";
const std::string footer = "</PROPERTIES>\n";

std::string repeated (const std::string& piece, int count)
{
    std::string text;
    text.reserve (piece.size() * static_cast<std::size_t> (count));
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

std::string numbered (const std::string& before, const std::string& after, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += before + std::to_string (i) + after;
    return text;
}

// A settings file of exactly `bytes`, well formed, its state padded out.
std::string settingsOfSize (std::size_t bytes)
{
    const std::string head = header + "  <VALUE name=\"windowX\" val=\"40\"/>\n  <VALUE name=\"filterState\" val=\"";
    const std::string tail = "\"/>\n" + footer;
    return head + std::string (bytes - head.size() - tail.size(), 'A') + tail;
}

bool isFifo (const juce::File& file)
{
   #if JUCE_LINUX
    struct stat info {};
    return lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
   #else
    juce::ignoreUnused (file);
    return false;
   #endif
}

juce::MemoryBlock contentOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

class StandaloneSettingsFileTest : public ::testing::Test
{
protected:
    void TearDown() override { folder.deleteRecursively(); }

    // The program's own options with the file in this test's folder: an absolute folder name
    // stands for the whole folder, so the home folder is never touched.
    juce::PropertiesFile::Options options() const
    {
        auto result = juce::NativeStandaloneFilterApp::makeSettingsOptions();
        result.folderName = folder.getFullPathName();
        return result;
    }

    juce::File settingsFile() const { return options().getDefaultFile(); }

    juce::File keptAside (int number) const
    {
        return folder.getChildFile (number == 1 ? "Zarvo Kestan - unreadable.settings"
                                                : "Zarvo Kestan - unreadable (" + juce::String (number) + ").settings");
    }

    void write (const std::string& bytes) const
    {
        folder.createDirectory();
        ASSERT_TRUE (settingsFile().replaceWithData (bytes.data(), bytes.size()));
    }

    // A file as the program writes it: through JUCE's properties file.
    juce::MemoryBlock writeAsTheProgramDoes (const juce::StringPairArray& values) const
    {
        folder.createDirectory();
        {
            juce::PropertiesFile file (settingsFile(), options());
            for (const auto& key : values.getAllKeys())
                file.setValue (key, values[key]);
            EXPECT_TRUE (file.save());
        }
        return contentOf (settingsFile());
    }

    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zarvo-standalone-settings-test-" + juce::Uuid().toString());
};

// A processor state with the synthesizer switched off, so that its arrival shows.
juce::String stateWithPowerOff()
{
    SubtractiveProcessor processor;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == "power")
                ranged->setValueNotifyingHost (0.0f);

    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state.toBase64Encoding();
}

juce::StringPairArray programValues()
{
    juce::StringPairArray values;
    values.set ("audioSetup", juce::String (juce::CharPointer_UTF8 (
                                  "<DEVICESETUP deviceType=\"ALSA\" audioOutputDeviceName=\"Caf\xc3\xa9 &amp; &quot;Out&quot; &lt;2&gt;\" "
                                  "audioDeviceRate=\"48000.0\"><MIDIINPUT name=\"Keys&#9;A\" identifier=\"hw:1,0\"/></DEVICESETUP>")));
    values.set ("shouldMuteInput", "1");
    values.set ("filterState", stateWithPowerOff());
    values.set ("windowX", "100");
    values.set ("windowY", "80");
    values.set ("lastStateFile", juce::String (juce::CharPointer_UTF8 ("/home/someone/Klang & Ton/\xc3\xbc.state")));
    return values;
}

TEST_F (StandaloneSettingsFileTest, AHostileFileIsKeptAsideAndTheProgramStartsWithDefaults)
{
    const test::Watchdog watchdog ("opening hostile standalone settings", std::chrono::seconds (120));
    const auto limit = static_cast<std::size_t> (maximumStandaloneSettingsBytes);
    const char garbage[] = "this is not a settings file \x01\x02 <<< \xff\xfe\0\0 PROP";

    enum class Outcome
    {
        keptAside,   // moved to the next free name beside the path; a fresh file is saved there
        leftInPlace  // stays untouched; the program runs on settings it never writes
    };
    struct Case
    {
        const char* what;
        std::string bytes;
        bool fifo = false;
        bool folderInstead = false;
        Outcome outcome = Outcome::keptAside;
    };
    const Case cases[] = {
        { "deep nesting", header + repeated ("<a>", 40000) + repeated ("</a>", 40000) + footer },
        { "many distinct element names", header + numbered ("<T", "/>", 400000) + footer },
        { "many distinct attribute names", header + "<VALUE name=\"windowX\" val=\"1\"" + numbered (" a", "=\"\"", 400000) + "/>" + footer },
        // Within the element limit of the other readers' files, and still seconds for JUCE's list.
        { "many values", header + numbered ("<VALUE name=\"k", "\" val=\"1\"/>", 30000) + footer },
        { "a value nesting deep", header + "<VALUE name=\"audioSetup\" val=\"" + repeated ("&lt;a&gt;", 40000)
                                      + repeated ("&lt;/a&gt;", 40000) + "\"/>" + footer },
        // Each character reference costs JUCE's parser a copy of the value as far as it has read it.
        { "a value of references", header + "<VALUE name=\"filterState\" val=\"" + repeated ("&amp;", 400000) + "\"/>" + footer },
        { "one reference more than JUCE's reader may copy", header + "<VALUE name=\"lastStateFile\" val=\"" + repeated ("&amp;", 8193)
                                                                + "\"/>" + footer },
        { "a long value with some references", header + "<VALUE name=\"filterState\" val=\""
                                                   + repeated (std::string (6000, 'A') + "&amp;", 1024) + "\"/>" + footer },
        // JUCE keeps a value held as an element written out anew, each '>' in it now a reference.
        { "a value element with many '>'", header + "<VALUE name=\"audioSetup\"><DEVICESETUP deviceType=\""
                                               + std::string (1000000, '>') + "\"/></VALUE>" + footer },
        // JUCE's reader writes a value held as an element on a single line, and its writer fails
        // on an element that follows a text inside its parent and holds an element or long
        // attributes; the device setup's text, parsed and kept by the device manager, is
        // written that way at every save.
        { "an element after a text, holding an element", header + "<VALUE name=\"audioSetup\"><X>t<Y><Z/></Y></X></VALUE>" + footer },
        { "an element after a text, ending with an element", header + "<VALUE name=\"audioSetup\"><X>t<Y>u<Z/></Y>v</X></VALUE>"
                                                                 + footer },
        { "an element after a text, its attributes wrapping", header + "<VALUE name=\"windowX\"><X>t<Y a=\"" + std::string (70, 'a')
                                                                   + "\" b=\"1\"/>u</X></VALUE>" + footer },
        { "deep inside another value", header + "<VALUE name=\"other\"><A><B>t<C><D/></C>u</B></A></VALUE>" + footer },
        { "the device setup's text making such a tree", header + "<VALUE name=\"audioSetup\" val=\"&lt;X&gt;t&lt;Y&gt;&lt;Z/&gt;"
                                                                 "&lt;/Y&gt;&lt;/X&gt;\"/>" + footer },
        { "one byte over the limit", settingsOfSize (limit + 1) },
        { "garbage", std::string (garbage, sizeof (garbage) - 1) },
        // JUCE's conversion reads a byte past these.
        { "a byte-order mark alone", "\xef\xbb\xbf" },
        { "a byte-order mark cut short", "\xef\xbb" },
        { "another root", "<SETTINGS><VALUE name=\"windowX\" val=\"12\"/></SETTINGS>" },
       #if JUCE_LINUX
        { "FIFO", {}, true },
       #endif
        { "folder", {}, false, true, Outcome::leftInPlace },
    };

    auto kept = 0;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        folder.createDirectory();
        const auto file = settingsFile();

        if (c.fifo)
        {
           #if JUCE_LINUX
            ASSERT_EQ (mkfifo (file.getFullPathName().toRawUTF8(), 0644), 0);
           #endif
        }
        else if (c.folderInstead)
        {
            ASSERT_TRUE (file.createDirectory().wasOk());
            file.getChildFile ("inside").replaceWithText ("mine");
        }
        else
        {
            write (c.bytes);
        }

        juce::ApplicationProperties properties;
        properties.setStorageParameters (options());
        juce::PropertySet unsaved;

        // The device setup is read at start-up as well.
        const auto start = threadMilliseconds();
        auto* settings = juce::NativeStandaloneFilterApp::openSettings (properties, unsaved);
        ASSERT_NE (settings, nullptr);
        const auto setup = settings->getXmlValue ("audioSetup");
        EXPECT_LT (threadMilliseconds() - start, hostileReadBoundMilliseconds);

        EXPECT_EQ (settings->getAllProperties().size(), 0) << "defaults";
        EXPECT_EQ (setup, nullptr);

        if (c.outcome == Outcome::keptAside)
        {
            const auto aside = keptAside (++kept);
            EXPECT_EQ (settings, properties.getUserSettings());
            EXPECT_FALSE (file.exists()) << "the path is free";
            ASSERT_TRUE (aside.exists()) << aside.getFullPathName();
            const auto keptAsItWas = [&c, &aside]
            {
                return c.fifo ? isFifo (aside) : contentOf (aside) == juce::MemoryBlock (c.bytes.data(), c.bytes.size());
            };
            EXPECT_TRUE (keptAsItWas());

            // The program's shut-down: its save makes a fresh file and leaves the kept one be.
            settings->setValue ("windowX", 12);
            EXPECT_TRUE (properties.saveIfNeeded());
            properties.closeFiles();
            EXPECT_TRUE (file.existsAsFile() && ! isFifo (file));
            EXPECT_TRUE (contentOf (file).toString().contains ("windowX"));
            EXPECT_TRUE (keptAsItWas());

            EXPECT_TRUE (file.deleteFile());
        }
        else
        {
            EXPECT_EQ (settings, &unsaved);
            settings->setValue ("windowX", 12);
            properties.closeFiles();
            EXPECT_TRUE (file.isDirectory());
            EXPECT_EQ (file.getChildFile ("inside").loadFileAsString(), "mine");
            EXPECT_FALSE (keptAside (kept + 1).exists());
            EXPECT_TRUE (file.deleteRecursively());
        }
    }

    // Every refused file is still there, each under a name of its own.
    EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles | juce::File::findDirectories), kept);
}

TEST_F (StandaloneSettingsFileTest, AFileTheProgramWroteReadsExactlyAsBefore)
{
    const auto values = programValues();
    const auto limit = static_cast<std::size_t> (maximumStandaloneSettingsBytes);
    const auto written = writeAsTheProgramDoes (values);
    const auto asWritten = std::string (static_cast<const char*> (written.getData()), written.getSize());
    const auto withoutHeader = asWritten.substr (asWritten.find ("<PROPERTIES>"));

    // Far more MIDI inputs than a studio has, each name full of what becomes a reference.
    juce::XmlElement manyInputsSetup ("DEVICESETUP");
    manyInputsSetup.setAttribute ("deviceType", "ALSA");
    for (int i = 0; i < 256; ++i)
    {
        auto* input = manyInputsSetup.createNewChildElement ("MIDIINPUT");
        input->setAttribute ("name", juce::String (juce::CharPointer_UTF8 ("Caf\xc3\xa9 \"Keys\" <")) + juce::String (i) + "> & Pads");
        input->setAttribute ("identifier", "hw:" + juce::String (i) + ",0");
    }
    auto manyInputs = values;
    manyInputs.set ("audioSetup", manyInputsSetup.toString (juce::XmlElement::TextFormat().singleLine().withoutHeader()));
    const auto writtenWithManyInputs = writeAsTheProgramDoes (manyInputs);
    auto longestPath = values;
    longestPath.set ("lastStateFile", "/" + juce::String::repeatedString ("<", 4095));
    const auto writtenWithLongestPath = writeAsTheProgramDoes (longestPath);

    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        { "as the program writes it", asWritten },
        { "with a byte-order mark", "\xef\xbb\xbf" + asWritten },
        { "without a declaration", withoutHeader },
        { "the device setup held as text", header + "  <VALUE name=\"audioSetup\" val=\"&lt;DEVICESETUP deviceType=&quot;ALSA&quot; "
                                                    "audioOutputDeviceName=&quot;No Such Device&quot;/&gt;\"/>\n" + footer },
        { "a state that is not base64", header + "  <VALUE name=\"filterState\" val=\"!!! not base64 at all !!!\"/>\n" + footer },
        { "exactly at the limit", settingsOfSize (limit) },
        { "a device setup with 256 MIDI inputs", std::string (static_cast<const char*> (writtenWithManyInputs.getData()),
                                                               writtenWithManyInputs.getSize()) },
        // The longest path, every byte of it one that JUCE's writer stores as a reference: the
        // most copies its reader makes of a file the program wrote. Its limit holds four times
        // as many, 8192 references of one byte.
        { "the longest path, all references", std::string (static_cast<const char*> (writtenWithLongestPath.getData()),
                                                            writtenWithLongestPath.getSize()) },
        { "as many references as JUCE's reader may copy", header + "  <VALUE name=\"lastStateFile\" val=\"" + repeated ("&amp;", 8192)
                                                               + "\"/>\n" + footer },
        // Texts and elements mixed as JUCE's single-line writer can write them.
        { "an element after a text, holding texts alone", header + "  <VALUE name=\"audioSetup\"><X>t<Y a=\"1\">u</Y>v<Z/></X></VALUE>\n"
                                                               + footer },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        write (c.bytes);

        // What JUCE's own reader makes of it, unchecked.
        juce::StringPairArray expected;
        {
            juce::PropertiesFile plain (settingsFile(), options());
            expected = plain.getAllProperties();
        }
        ASSERT_GT (expected.size(), 0);

        juce::ApplicationProperties properties;
        properties.setStorageParameters (options());
        juce::PropertySet unsaved;
        auto* settings = juce::NativeStandaloneFilterApp::openSettings (properties, unsaved);

        EXPECT_EQ (settings, properties.getUserSettings());
        EXPECT_TRUE (settings->getAllProperties() == expected);
        properties.closeFiles();

        EXPECT_TRUE (contentOf (settingsFile()) == juce::MemoryBlock (c.bytes.data(), c.bytes.size())) << "the file is as it was";
        EXPECT_EQ (folder.getNumberOfChildFiles (juce::File::findFiles), 1) << "nothing kept aside";
    }

    // The program's values come back as they were set.
    write (asWritten);
    juce::ApplicationProperties properties;
    properties.setStorageParameters (options());
    juce::PropertySet unsaved;
    auto* settings = juce::NativeStandaloneFilterApp::openSettings (properties, unsaved);
    for (const auto& key : values.getAllKeys())
    {
        if (key == "audioSetup")
            continue;
        EXPECT_EQ (settings->getValue (key), values[key]) << key;
    }
    const auto setup = settings->getXmlValue ("audioSetup");
    ASSERT_NE (setup, nullptr);
    EXPECT_TRUE (setup->isEquivalentTo (juce::parseXML (values["audioSetup"]).get(), false));
}

// The real window (with its devices, so not among the sanitizer build's tests) on a file the
// program wrote: the position it saved and the state it saved.
class StandaloneSettingsWindowTest : public StandaloneSettingsFileTest
{
};

TEST_F (StandaloneSettingsWindowTest, AWindowOnAFileTheProgramWroteHasItsPositionAndState)
{
    ZARVO_SKIP_WITHOUT_DISPLAY();
    writeAsTheProgramDoes (programValues());

    juce::ApplicationProperties properties;
    properties.setStorageParameters (options());
    juce::PropertySet unsaved;
    auto* settings = juce::NativeStandaloneFilterApp::openSettings (properties, unsaved);
    ASSERT_EQ (settings, properties.getUserSettings());

    {
        juce::NativeStandaloneFilterWindow window ("Zarvo Kestan", getSynthPalette().windowBackground, settings);
        EXPECT_EQ (window.getPosition(), juce::Point<int> (100, 80));

        auto* processor = window.getAudioProcessor();
        ASSERT_NE (processor, nullptr);
        auto power = -1.0f;
        for (auto* parameter : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                if (ranged->getParameterID() == "power")
                    power = ranged->getValue();
        EXPECT_EQ (power, 0.0f) << "the saved state was restored";
    }
    properties.closeFiles();
}

} // namespace standalone_settings_file
} // namespace zarvo
