#pragma once

#include "standalone/NativeStandaloneFilterWindow.h"

#include <memory>

namespace juce
{

// The standalone program: a start-up splash, JUCE's standalone holder inside the main window
// (or alone when there is no display), its own settings file, checked before JUCE reads it,
// and "power" and "effectsEnabled" switched on at every start. Message thread only.
class NativeStandaloneFilterApp : public JUCEApplication
{
public:
    NativeStandaloneFilterApp();
    ~NativeStandaloneFilterApp() override;

    const String getApplicationName() override;
    const String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const String& commandLine) override;
    void systemRequestedQuit() override;

    // Null when the desktop lists no display.
    std::unique_ptr<NativeStandaloneFilterWindow> createWindow();
    std::unique_ptr<StandalonePluginHolder> createPluginHolder();

    // Sets each of "power" and "effectsEnabled" that is off to on, notifying the host once
    // per parameter changed. Does nothing for a null processor.
    static void switchOnPowerAndEffects (AudioProcessor* processor);

    // The settings file's options; on Linux the file is "~/.Zarvo Kestan/Zarvo Kestan.settings".
    static PropertiesFile::Options makeSettingsOptions();

    // The settings the program runs on, checked before JUCE's reader sees the file
    // (standalone/StandaloneSettingsFile.h): the user settings file of `properties`, or, when a
    // refused file could not be moved aside, `unsaved`, which starts empty and is never written.
    static PropertySet* openSettings (ApplicationProperties& properties, PropertySet& unsaved);

    ApplicationProperties appProperties;
    PropertySet unsavedSettings;
    // Opened with the program; the holder and the window use these.
    PropertySet* settings = nullptr;
    std::unique_ptr<NativeStandaloneFilterWindow> mainWindow;
    // Only without a main window; otherwise the window owns the holder.
    std::unique_ptr<StandalonePluginHolder> pluginHolder;

private:
    // "audioSetup", "shouldMuteInput" and "filterState" of the bare holder, then the window's.
    void saveHolderStates();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NativeStandaloneFilterApp)
};

} // namespace juce
