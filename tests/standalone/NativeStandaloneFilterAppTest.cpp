/*
 * Tests the standalone program from its start-up switches through its window to its quit and
 * shutdown. The first tests call static functions of the application class and need no window. The
 * window tests share a fixture that builds the real window on a settings file in a temporary
 * folder, then drive it by key presses, sizes and a fake audio device, running the posted messages
 * before they look at the result. The last tests build the application object itself; the quit
 * request runs in a child process, because a quit message would end the message loop for the tests
 * that follow.
 */
#include "standalone/NativeStandaloneFilterApp.h"
#include "ui/settings/SynthDeviceSettings.h"

#include "FakeAudioDevice.h"
#include "processor/StandaloneWrapper.h"
#include "processor/SubtractiveProcessor.h"
#include "support/DisplayCheck.h"
#include "support/MessageLoop.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace zarvo
{
namespace
{

// Counts what a host hears of parameter changes.
struct HostNotificationCounter : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        changes.push_back ({ index, value });
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::vector<std::pair<int, float>> changes;
};

// Looks a parameter up by its ID, since its index depends on the order in which the processor adds
// its parameters. An unknown ID throws, which GoogleTest reports as a failure of the test instead
// of a crash on a null pointer.
juce::RangedAudioParameter& findHostParameter (juce::AudioProcessor& processor, const juce::String& id)
{
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            if (ranged->getParameterID() == id)
                return *ranged;
    throw std::runtime_error ("no parameter " + id.toStdString());
}

TEST (StandaloneStartUp, PowerAndEffectsAreSwitchedOnWithOneNotificationEach)
{
    struct Case
    {
        float power, effects;
        size_t notifications;
    };
    // The last case pins the threshold: 0.49 counts as off and is switched on with one
    // notification, while 0.5 already counts as on and gets none, which makes one in all.
    for (const auto& c : { Case { 0.0f, 0.0f, 2 }, Case { 1.0f, 0.0f, 1 }, Case { 0.0f, 1.0f, 1 },
                           Case { 1.0f, 1.0f, 0 }, Case { 0.49f, 0.5f, 1 } })
    {
        SCOPED_TRACE ("power " + juce::String (c.power) + ", effects " + juce::String (c.effects));
        SubtractiveProcessor processor;
        auto& power = findHostParameter (processor, "power");
        auto& effects = findHostParameter (processor, "effectsEnabled");
        // setValue changes the value without telling listeners, and the counter is added only
        // afterwards, so the starting values never appear among the counted changes.
        power.setValue (c.power);
        effects.setValue (c.effects);

        HostNotificationCounter host;
        processor.addListener (&host);
        juce::NativeStandaloneFilterApp::switchOnPowerAndEffects (&processor);
        processor.removeListener (&host);

        EXPECT_EQ (host.changes.size(), c.notifications);
        for (auto& [index, value] : host.changes)
        {
            EXPECT_TRUE (index == power.getParameterIndex() || index == effects.getParameterIndex());
            EXPECT_EQ (value, 1.0f);
        }
        // Compared with 0.5 and not with 1: a value of 0.5 that counted as on is left as it was.
        EXPECT_GE (power.getValue(), 0.5f);
        EXPECT_GE (effects.getValue(), 0.5f);
    }

    // A null processor has to be accepted; the check is that the call returns.
    juce::NativeStandaloneFilterApp::switchOnPowerAndEffects (nullptr);
}

TEST (StandaloneStartUp, SettingsFileLivesInTheProductsFolderOfTheHomeFolder)
{
    const auto options = juce::NativeStandaloneFilterApp::makeSettingsOptions();
   #if JUCE_LINUX || JUCE_BSD
    EXPECT_EQ (options.getDefaultFile(),
               juce::File ("~").getChildFile (".Zarvo Kestan").getChildFile ("Zarvo Kestan.settings"));
   #endif
    // The window test for device changes relies on this delay: it demands a write within 2000 ms,
    // which shows that the write did not simply wait for the 3000 ms to pass.
    EXPECT_EQ (options.millisecondsBeforeSaving, 3000);
    EXPECT_EQ (options.storageFormat, juce::PropertiesFile::storeAsXML);
    EXPECT_FALSE (options.ignoreCaseOfKeyNames);
    EXPECT_FALSE (options.commonToAllUsers);
    EXPECT_EQ (options.processLock, nullptr);
}

//==============================================================================
// The real window with its holder, processor and editor, on the display.
class StandaloneWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first, so that without a display no window is attempted. TearDown still runs after
        // a skip and then finds only null pointers and a folder that may not exist.
        ZARVO_SKIP_WITHOUT_DISPLAY();
        settingsFile = std::make_unique<juce::PropertiesFile> (folder.getChildFile ("test.settings"),
                                                               juce::NativeStandaloneFilterApp::makeSettingsOptions());
        // On the desktop but never shown: a shown window takes the display's keyboard focus
        // (with a newer time than older windows can claim it back with), and window tests of
        // other areas run beside these on the same display. Kiosk mode and full screen need
        // only the native window.
        window = std::make_unique<juce::NativeStandaloneFilterWindow> ("Zarvo Kestan", getSynthPalette().windowBackground,
                                                                       settingsFile.get());
        ASSERT_TRUE (window->isOnDesktop());
    }

    void TearDown() override
    {
        // The window works with a plain pointer to the settings file, so it goes first. The folder
        // goes last, because a PropertiesFile saves pending changes when it is destroyed and would
        // otherwise write into a folder just deleted.
        window = nullptr;
        settingsFile = nullptr;
        folder.deleteRecursively();
    }

    juce::TextButton* findOptionsButton() const
    {
        // Searches the window's direct children only and returns null when no button has that
        // text.
        for (auto* child : window->getChildren())
            if (auto* button = dynamic_cast<juce::TextButton*> (child))
                if (button->getButtonText() == "Options")
                    return button;
        return nullptr;
    }

    juce::ComponentBoundsConstrainer& editorConstrainer() const
    {
        // Needs a window whose editor exists and has a constrainer; none of the steps is checked
        // for null.
        return *window->getAudioProcessor()->getActiveEditor()->getConstrainer();
    }

    bool pressF11 (juce::ModifierKeys modifiers = {})
    {
        // The key goes straight to the window, so no keyboard focus is needed. The result is kept
        // before the posted messages run, and the caller sees the window after they have taken
        // effect.
        const auto handled = window->keyPressed (juce::KeyPress (juce::KeyPress::F11Key, modifiers, 0));
        test::runPostedMessages();
        return handled;
    }

    bool inKioskMode() const { return juce::Desktop::getInstance().getKioskModeComponent() == window.get(); }

    // The random part of the name gives each test its own folder, so test programs running side by
    // side do not share settings.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zarvo-standalone-test-" + juce::Uuid().toString());
    // Declared before the window, so that even without TearDown the members are destroyed in the
    // right order, window first.
    std::unique_ptr<juce::PropertiesFile> settingsFile;
    std::unique_ptr<juce::NativeStandaloneFilterWindow> window;
};

TEST_F (StandaloneWindowTest, HasNativeTitleBarAllButtonsAResizableBorderAndNoOptionsButton)
{
    EXPECT_EQ (window->getName(), "Zarvo Kestan");
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff1a1d21));
    EXPECT_TRUE (window->isUsingNativeTitleBar());
    const auto flags = window->getDesktopWindowStyleFlags();
    EXPECT_NE (flags & juce::ComponentPeer::windowHasMinimiseButton, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowHasMaximiseButton, 0);
    EXPECT_NE (flags & juce::ComponentPeer::windowHasCloseButton, 0);
    EXPECT_TRUE (window->isResizable());
    // Resizing has to come from the border alone: a corner component among the children would mean
    // a grip drawn over the editor.
    for (auto* child : window->getChildren())
        EXPECT_EQ (dynamic_cast<juce::ResizableCornerComponent*> (child), nullptr);

    auto* options = findOptionsButton();
    ASSERT_NE (options, nullptr);
    EXPECT_FALSE (options->isVisible());
    // Each new size lays the window out again, so the button has to stay hidden after a layout and
    // not just after construction.
    for (const auto& size : { juce::Point<int> (900, 700), juce::Point<int> (700, 520) })
    {
        window->setSize (size.x, size.y);
        EXPECT_FALSE (options->isVisible());
    }

    // The holder is JUCE's, built with the settings and automatic MIDI inputs.
    auto* holder = window->getPluginHolder();
    ASSERT_NE (holder, nullptr);
    // The same object and not a second file with equal options: what the holder saves must arrive
    // in the settings the window was given.
    EXPECT_EQ (holder->settings.get(), settingsFile.get());
    EXPECT_TRUE (holder->autoOpenMidiDevices);
    EXPECT_TRUE (isStandalone (*holder->processor));
}

TEST_F (StandaloneWindowTest, F11TogglesKioskModeAndLeavesFullScreenFirst)
{
    EXPECT_TRUE (pressF11());
    EXPECT_TRUE (inKioskMode());
    EXPECT_TRUE (pressF11());
    EXPECT_FALSE (inKioskMode());

    // With a modifier the key must be reported as not handled, which leaves such combinations free
    // for others, and kiosk mode must stay off.
    for (const auto modifier : { juce::ModifierKeys::shiftModifier, juce::ModifierKeys::ctrlModifier,
                                 juce::ModifierKeys::altModifier })
    {
        EXPECT_FALSE (pressF11 (modifier));
        EXPECT_FALSE (inKioskMode());
    }
    EXPECT_FALSE (window->keyPressed (juce::KeyPress (juce::KeyPress::F10Key)));

    // From full screen, one F11 has to do both steps: leave full screen and enter kiosk mode. The
    // next press then returns to an ordinary window, not to full screen.
    window->setFullScreen (true);
    test::runPostedMessages();
    ASSERT_TRUE (window->isFullScreen());
    EXPECT_TRUE (pressF11());
    EXPECT_FALSE (window->isFullScreen());
    EXPECT_TRUE (inKioskMode());
    EXPECT_TRUE (pressF11());
    EXPECT_FALSE (inKioskMode());
}

TEST_F (StandaloneWindowTest, FillingTheScreenFreesTheEditorsAspectRatioAndLeavingRestoresIt)
{
    // The ratio 0.0 means that no ratio is fixed. It is a case of its own because a saved 0.0
    // looks the same as nothing saved; the separate aspectRatioSuspended flag tells the two apart.
    for (const auto ratio : { 1.375, 0.0 })
    {
        SCOPED_TRACE (ratio);
        editorConstrainer().setFixedAspectRatio (ratio);

        pressF11();
        ASSERT_TRUE (inKioskMode());
        EXPECT_EQ (editorConstrainer().getFixedAspectRatio(), 0.0);
        EXPECT_TRUE (window->aspectRatioSuspended);
        // Further layouts while the screen is filled keep the ratio aside.
        window->resized();
        // If a second layout saved again, it would read the ratio already freed, and 1.375 would
        // be replaced by 0.0 and lost on leaving.
        EXPECT_EQ (window->savedAspectRatio, ratio);

        pressF11();
        EXPECT_EQ (editorConstrainer().getFixedAspectRatio(), ratio);
        EXPECT_FALSE (window->aspectRatioSuspended);
    }

    // The same rule by the other way of filling the screen: full screen without kiosk mode frees
    // the ratio of 1.5 and gives it back.
    editorConstrainer().setFixedAspectRatio (1.5);
    window->setFullScreen (true);
    test::runPostedMessages();
    EXPECT_EQ (editorConstrainer().getFixedAspectRatio(), 0.0);
    window->setFullScreen (false);
    test::runPostedMessages();
    EXPECT_EQ (editorConstrainer().getFixedAspectRatio(), 1.5);
}

// A maximised window or a size request keeps the editor's ratio inside the area asked for and
// inside the display (a 1920 x 1080 request once made the window 1393 high).
TEST_F (StandaloneWindowTest, ASizeRequestIsAnsweredInsideTheAreaAndTheDisplay)
{
    auto* editor = window->getAudioProcessor()->getActiveEditor();
    const auto ratio = editorConstrainer().getFixedAspectRatio();
    // Without a fixed ratio the shape check below would compare against 0 and say nothing about
    // the layout.
    ASSERT_GT (ratio, 0.0);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());
    ASSERT_NE (display, nullptr);
    const auto userArea = display->userArea;

    // One request wider than it is high, one higher than it is wide, and one meant to exceed the
    // display on both sides, so that width, height and display each get a chance to be the limit.
    for (const auto& request : { juce::Point<int> (1920, 1080), juce::Point<int> (1000, 1300), juce::Point<int> (4000, 3000) })
    {
        SCOPED_TRACE (request.toString());
        window->setSize (request.x, request.y);
        test::runPostedMessages();
        // The smaller of request and display counts. On a user area of 1920 x 1040, the request
        // for 4000 x 3000 may give at most 1920 x 1040.
        EXPECT_LE (window->getWidth(), juce::jmin (request.x, userArea.getWidth()));
        EXPECT_LE (window->getHeight(), juce::jmin (request.y, userArea.getHeight()));
        // Whole pixels cannot hit the ratio exactly: at 1.5, an editor 1000 wide is 667 high,
        // which gives 1.4993. The tolerance covers such rounding.
        EXPECT_NEAR ((double) editor->getWidth() / (double) editor->getHeight(), ratio, 0.01);
        // A lower bound, as a tiny window would pass the checks above. For a request 1920 wide on
        // a display at least that wide, the window must be wider than 960.
        EXPECT_GT (window->getWidth(), juce::jmin (request.x, userArea.getWidth()) / 2) << "the window still fills its room";
    }
}

// A window larger than the editor's shape allows (maximised, or so sized by the window
// manager) keeps its size and shows the editor centred on the window's background: bands of
// equal width at the sides of a wide window, of equal height above and below a tall one.
TEST_F (StandaloneWindowTest, AWindowLargerThanTheEditorsShapeCentresTheEditorOnItsBackground)
{
    auto* editor = window->getAudioProcessor()->getActiveEditor();
    ASSERT_GT (editorConstrainer().getFixedAspectRatio(), 0.0);
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getScreenBounds());
    ASSERT_NE (display, nullptr);
    const auto room = display->userArea;

    struct Case
    {
        int width, height;
        bool sideBands;
    };
    // Sizes are cut to the display's room. As an example with a ratio of 1.375 and borders left
    // out: 1920 x 1080 holds an editor 1485 wide, leaving about 217 at each side; 1000 x 1080
    // holds one 727 high, leaving about 176 above and below.
    for (const auto& c : { Case { juce::jmin (1920, room.getWidth()), juce::jmin (1080, room.getHeight()), true },
                           Case { juce::jmin (1000, room.getWidth()), juce::jmin (1080, room.getHeight()), false } })
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        // As the window manager gives a size: straight, not through the window's constrainer.
        window->setBounds (room.getX(), room.getY(), c.width, c.height);
        test::runPostedMessages();
        EXPECT_EQ (window->getWidth(), c.width);
        EXPECT_EQ (window->getHeight(), c.height);

        // Both rectangles are in the window's coordinates: the content area without its border,
        // and the editor's bounds carried over by getLocalArea, which also takes account of
        // transforms between the two components.
        const auto content = window->getContentComponentBorder().subtractedFrom (window->getLocalBounds());
        const auto shown = window->getLocalArea (editor, editor->getLocalBounds());
        const auto left = shown.getX() - content.getX(), right = content.getRight() - shown.getRight();
        const auto top = shown.getY() - content.getY(), bottom = content.getBottom() - shown.getBottom();
        // When the space left over is an odd number of pixels, the two bands differ by one.
        EXPECT_NEAR (left, right, 1) << shown.toString() << " in " << content.toString();
        EXPECT_NEAR (top, bottom, 1) << shown.toString() << " in " << content.toString();
        // The minimum of 50 shows that there is a real band, and keeps the pixel probed below well
        // away from both the border and the editor.
        EXPECT_GT (c.sideBands ? left : top, 50) << "a band on each side";
        EXPECT_LE (c.sideBands ? top + bottom : left + right, 1) << "the editor fills the other way";

        // The snapshot is painted into an image by the components themselves, so it works although
        // the window is never shown.
        const auto image = window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f);
        if (c.sideBands)
            test::keepSnapshot (image, "standalone-window-wide");
        // The middle of the left band of a wide window, or of the top band of a tall one.
        const auto band = c.sideBands ? juce::Point<int> (content.getX() + left / 2, content.getCentreY())
                                      : juce::Point<int> (content.getCentreX(), content.getY() + top / 2);
        EXPECT_TRUE (test::pixelNear (image, band.x, band.y, window->getBackgroundColour(), 0));
    }
}

// The desktop keeps a plain pointer to its kiosk component, so a window destroyed without leaving
// kiosk mode would leave that pointer dangling for the next test.
TEST_F (StandaloneWindowTest, ClosingTheWindowInKioskModeLeavesKioskModeFirst)
{
    pressF11();
    ASSERT_TRUE (inKioskMode());
    window = nullptr;
    EXPECT_EQ (juce::Desktop::getInstance().getKioskModeComponent(), nullptr);
}

TEST_F (StandaloneWindowTest, ADeviceChangeOnThePageIsWrittenToTheSettingsFileAtOnce)
{
    auto& manager = window->getDeviceManager();
    manager.addAudioDeviceType (std::make_unique<test::FakeAudioDeviceType>());
    // Makes the fake type the current one, and the messages delivered next let the change reach
    // whoever saves it.
    manager.setCurrentAudioDeviceType (test::FakeAudioDeviceType::typeName, true);
    test::deliverPendingMessages();

    const auto file = settingsFile->getFile();
    // Parses the file anew on each call, so it shows what is on disk and not what the settings
    // hold in memory. A missing file, entry or device setup gives an empty string, which matches
    // neither expected name.
    auto savedOutput = [&file]
    {
        const auto xml = juce::parseXML (file);
        if (xml == nullptr)
            return juce::String();
        for (auto* value : xml->getChildIterator())
            if (value->getStringAttribute ("name") == "audioSetup")
                if (auto* setup = value->getFirstChildElement())
                    return setup->getStringAttribute ("audioOutputDeviceName");
        return juce::String();
    };
    EXPECT_EQ (savedOutput(), "Fake Speakers");

    SynthDeviceSettings page (manager, AccentColours(), [] { return juce::Array<juce::MidiDeviceInfo>(); });
    test::deliverPendingMessages();
    // Taken after the page is built, so only the choice and its saving are timed.
    const auto started = juce::Time::getMillisecondCounter();
    // Item 2 is the second output, "Fake Headphones". The synchronous notification runs the page's
    // handler before the call returns.
    page.outputDeviceBox.setSelectedId (2, juce::sendNotificationSync);
    test::deliverPendingMessages();

    EXPECT_EQ (savedOutput(), "Fake Headphones");
    // Well before the settings' own save delay.
    EXPECT_LT (juce::Time::getMillisecondCounter() - started, 2000u);

    // The device page finds the window's device manager from inside the window.
    juce::Component inside;
    window->getContentComponent()->addAndMakeVisible (inside);
    EXPECT_EQ (findStandaloneDeviceManager (inside), &manager);
    window->getContentComponent()->removeChildComponent (&inside);
    juce::Component outside;
    // A component that is in no window has no device manager to find.
    EXPECT_EQ (findStandaloneDeviceManager (outside), nullptr);
}

} // namespace
} // namespace zarvo

namespace zarvo
{
namespace
{

// JUCE builds application objects only in a program that has an application entry.
struct ScopedApplicationEntry
{
    // JUCE takes a program to be an application when this function pointer is set. The function is
    // there only to be non-null, so it may return nothing. Declare the entry before the
    // application object, which then is destroyed while the pointer is still set.
    ScopedApplicationEntry() { juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return nullptr; }; }
    ~ScopedApplicationEntry() { juce::JUCEApplicationBase::createInstance = nullptr; }
};

// The application object without JUCE's start-up around it: no window, a bare holder.
struct CountingApp : juce::NativeStandaloneFilterApp
{
    void systemRequestedQuit() override
    {
        // Counted before the base class acts, so the first request and the delayed repeat are both
        // seen.
        ++quitRequests;
        juce::NativeStandaloneFilterApp::systemRequestedQuit();
    }

    int quitRequests = 0;
};

// The quit request, from a modal dialogue open to the quit. Prints each check that fails and
// ends the process: 0 when every check held.
[[noreturn]] void runQuitRequest()
{
    int failed = 0;
    // Reports and carries on, so one run shows all the checks that fail. The count decides the
    // exit code, since GoogleTest expectations failing in the child would not reach the parent's
    // result.
    auto check = [&failed] (bool held, const char* what)
    {
        if (! held)
        {
            std::fprintf (stderr, "failed: %s\n", what);
            ++failed;
        }
    };

    {
        ScopedApplicationEntry entry;
        CountingApp app;
        check (app.getApplicationName() == "Zarvo Kestan", "application name");
        check (app.getApplicationVersion() == JucePlugin_VersionString, "version");
        check (app.moreThanOneInstanceAllowed(), "several instances");

        app.pluginHolder = app.createPluginHolder();
        check (app.pluginHolder->settings.get() == app.appProperties.getUserSettings(), "holder uses the user settings");
        auto* settings = app.appProperties.getUserSettings();
        // Removed first, so that finding the key after the request proves the request saved it and
        // not an earlier run.
        settings->removeValue ("filterState");

        juce::Component dialog;
        // An open modal component is what makes the first request dismiss and wait instead of
        // quitting.
        dialog.enterModalState (false);

        app.systemRequestedQuit();
        check (settings->containsKey ("filterState"), "filterState saved");
        check (settings->containsKey ("shouldMuteInput"), "device state saved");
        // Looked at before the loop runs: the request that comes again later may come at any
        // turn of it on a busy machine.
        check (app.quitRequests == 1, "no second request at once");
        check (! juce::MessageManager::getInstance()->hasStopMessageBeenSent(), "no quit while a dialogue was open");
        test::deliverPendingMessages();
        check (! dialog.isCurrentlyModal(), "the dialogue is dismissed");

        // About 100 ms later the request comes again and, nothing being modal, quits.
        check (test::runMessageLoopUntil ([&] { return app.quitRequests == 2; }), "the request comes again");
        // Checked after the second request has been counted; the first must not have sent the stop
        // message, as tested above.
        check (juce::MessageManager::getInstance()->hasStopMessageBeenSent(), "then the program quits");
    }

    // The parent matches the success text as well as the exit code, so the wording here and in
    // EXPECT_EXIT must change together.
    std::fprintf (stderr, failed == 0 ? "quit request: every check held\n" : "quit request: checks failed\n");
    std::fflush (stderr);
    // Ends the process without running static destructors or exit handlers, so JUCE's remaining
    // globals are not torn down in the child. The flush above is explicit because _Exit need not
    // do it.
    std::_Exit (failed == 0 ? 0 : 1);
}

TEST (StandaloneApplication, AQuitRequestSavesClosesModalComponentsAndAsksAgainLater)
{
    // JUCE drops every message posted after its quit message: the request runs in a process
    // of its own, so the tests after it keep their message loop.
    // The child starts afresh: JUCE's threads are already running in this process.
    const auto previousStyle = GTEST_FLAG_GET (death_test_style);
    // The threadsafe style runs the test program again for the child instead of only forking it,
    // as a fork would carry over just the calling thread. The flag is global, so the earlier style
    // is put back for later tests.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (runQuitRequest(), ::testing::ExitedWithCode (0), "quit request: every check held");
    GTEST_FLAG_SET (death_test_style, previousStyle);
}

TEST (StandaloneApplication, ShutDownSavesTheHoldersStateAndWritesTheSettingsFile)
{
    ScopedApplicationEntry entry;
    const auto file = juce::NativeStandaloneFilterApp::makeSettingsOptions().getDefaultFile();
    // The application uses the default location in the home folder. Removing the file first means
    // that its existence after shutdown, and each key in it, comes from this run.
    file.deleteFile();
    juce::NativeStandaloneFilterApp app;
    app.pluginHolder = app.createPluginHolder();

    app.shutdown();

    // Shutdown has to release the holder as well as save it, so that processor and audio device
    // are gone before the application object is.
    EXPECT_EQ (app.pluginHolder, nullptr);
    ASSERT_TRUE (file.existsAsFile());
    const auto xml = juce::parseXML (file);
    ASSERT_NE (xml, nullptr);
    // The names are gathered first and checked together, so the order of entries in the file does
    // not matter.
    juce::StringArray keys;
    for (auto* value : xml->getChildIterator())
        keys.add (value->getStringAttribute ("name"));
    EXPECT_TRUE (keys.contains ("filterState"));
    EXPECT_TRUE (keys.contains ("shouldMuteInput"));
    EXPECT_TRUE (keys.contains ("audioSetup"));
}

} // namespace
} // namespace zarvo
