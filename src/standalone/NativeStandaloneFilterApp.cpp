/*
 * Runs the standalone program from settings to exit. The constructor sets the storage options and
 * picks one settings object, which the window or the bare holder then uses without owning it.
 * Start-up builds the window hidden behind a splash, shows it, or falls back to a holder alone,
 * and then switches two parameters on. On the way out the holders' states go into the settings
 * first, then the holder and window are destroyed, and the settings are written or closed last.
 */
#include "standalone/NativeStandaloneFilterApp.h"

#include "standalone/StandaloneSettingsFile.h"
#include "standalone/StartupWindow.h"
#include "ui/look/Palettes.h"

namespace juce
{

namespace
{
const String productName = "Zarvo Kestan";
}

NativeStandaloneFilterApp::NativeStandaloneFilterApp()
{
    appProperties.setStorageParameters (makeSettingsOptions());
    settings = openSettings (appProperties, unsavedSettings);
}

NativeStandaloneFilterApp::~NativeStandaloneFilterApp()
{
    // Both work on the settings that appProperties owns, and the window stores its position there
    // while it is destroyed, so they must be gone before the files close.
    pluginHolder = nullptr;
    mainWindow = nullptr;
    appProperties.closeFiles();
}

PropertiesFile::Options NativeStandaloneFilterApp::makeSettingsOptions()
{
    PropertiesFile::Options options;
    options.applicationName = productName;
    options.filenameSuffix = ".settings";
    options.folderName = "";
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = PropertiesFile::storeAsXML;
    // Two copies of the program share the file; the last one to write wins.
    options.processLock = nullptr;
    return options;
}

PropertySet* NativeStandaloneFilterApp::openSettings (ApplicationProperties& properties, PropertySet& unsaved)
{
    // Working out the path does not open the file; getUserSettings() below is what reads it, so
    // the check has to come first. The path depends on the storage parameters being set already.
    const auto file = properties.getStorageParameters().getDefaultFile();

    if (zarvo::checkStandaloneSettingsFile (file) == zarvo::StandaloneSettingsCheck::refused)
        return &unsaved;

    return properties.getUserSettings();
}

const String NativeStandaloneFilterApp::getApplicationName()
{
    return productName;
}

// The plug-in's own version, so the program and a host never name two.
const String NativeStandaloneFilterApp::getApplicationVersion()
{
    return JucePlugin_VersionString;
}

bool NativeStandaloneFilterApp::moreThanOneInstanceAllowed()
{
    return true;
}

void NativeStandaloneFilterApp::anotherInstanceStarted (const String&)
{
}

void NativeStandaloneFilterApp::initialise (const String&)
{
    zarvo::StartupWindow splash (productName);

    mainWindow = createWindow();

    splash.close();
    // A user who closes the splash ends start-up here: the window exists by now but has not been
    // shown.
    if (splash.wasClosedByUser())
    {
        quit();
        return;
    }

    StandalonePluginHolder* holder = nullptr;
    if (mainWindow != nullptr)
    {
        mainWindow->setVisible (true);
        holder = mainWindow->getPluginHolder();
    }
    else
    {
        pluginHolder = createPluginHolder();
        holder = pluginHolder.get();
    }

    // Runs after the holder exists, so that a saved state with either parameter off is overridden.
    switchOnPowerAndEffects (holder != nullptr ? holder->processor.get() : nullptr);
}

std::unique_ptr<NativeStandaloneFilterWindow> NativeStandaloneFilterApp::createWindow()
{
    if (Desktop::getInstance().getDisplays().displays.isEmpty())
        return nullptr;

    return std::make_unique<NativeStandaloneFilterWindow> (productName, zarvo::getSynthPalette().windowBackground, settings);
}

std::unique_ptr<StandalonePluginHolder> NativeStandaloneFilterApp::createPluginHolder()
{
    // The first false leaves ownership of the settings with the application; the last true lets
    // the holder open MIDI devices by itself.
    return std::make_unique<StandalonePluginHolder> (settings, false, String(), nullptr,
                                                     Array<StandalonePluginHolder::PluginInOuts>(), true);
}

void NativeStandaloneFilterApp::switchOnPowerAndEffects (AudioProcessor* processor)
{
    if (processor == nullptr)
        return;

    for (auto* parameter : processor->getParameters())
        if (auto* ranged = dynamic_cast<RangedAudioParameter*> (parameter))
            if ((ranged->getParameterID() == "power" || ranged->getParameterID() == "effectsEnabled")
                && ranged->getValue() < 0.5f)
                ranged->setValueNotifyingHost (1.0f);
}

void NativeStandaloneFilterApp::saveHolderStates()
{
    for (auto* holder : { pluginHolder.get(), mainWindow != nullptr ? mainWindow->getPluginHolder() : nullptr })
    {
        if (holder == nullptr)
            continue;

        holder->saveAudioDeviceState();
        holder->savePluginState();
    }
}

void NativeStandaloneFilterApp::shutdown()
{
    saveHolderStates();

    pluginHolder = nullptr;
    mainWindow = nullptr;
    // Comes last so that the position the window stored while closing reaches the file too.
    appProperties.saveIfNeeded();
}

void NativeStandaloneFilterApp::systemRequestedQuit()
{
    saveHolderStates();

    if (ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        // The dismissed components go on the next message loop turns; ask again once they have.
        Timer::callAfterDelay (100, []
        {
            // The application is looked up again because it may be gone when the delay ends. Each
            // retry repeats the whole request until no modal component is left to cancel.
            if (auto* app = JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
    }
    else
    {
        quit();
    }
}

} // namespace juce

// The application factory JUCE's standalone entry calls (custom standalone application).
juce::JUCEApplicationBase* juce_CreateApplication();
juce::JUCEApplicationBase* juce_CreateApplication()
{
    return new juce::NativeStandaloneFilterApp();
}
