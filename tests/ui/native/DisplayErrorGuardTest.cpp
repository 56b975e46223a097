// The editor inside a host's window that the host destroys without telling the editor, as a
// host closing its plug-in window may: the errors JUCE's display connection then meets must not
// reach the host's X error handler (hosts end the process there), while the host's own errors
// still do.

#include "support/DisplayCheck.h"
#include "support/DisplayConnection.h"
#include "support/MessageLoop.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/native/JuceDisplayProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#if JUCE_LINUX || JUCE_BSD

// Last: Xlib's macros would clash with the headers above.
#include <X11/Xlib.h>

namespace zarvo::test
{
namespace
{
namespace displayErrorGuardTest
{

struct SeenError
{
    ::Display* display;
    int request;
};

// Errors reach a handler on the thread that reads their connection: here always this one.
std::vector<SeenError> seenByHost;

int hostErrorHandler (::Display* display, XErrorEvent* event)
{
    seenByHost.push_back ({ display, event->request_code });
    return 0;
}

// Another handler the host may install on top of the first, handing errors on to the one
// installed before it.
XErrorHandler handlerBelowTheSecond = nullptr;
int secondHostErrors = 0;
// Errors that came back to it from below: the handlers then chain in a circle.
int errorsComeRound = 0;

int secondHostErrorHandler (::Display* display, XErrorEvent* event)
{
    static bool handing = false;
    if (handing)
    {
        ++errorsComeRound;
        return 0;
    }
    ++secondHostErrors;
    handing = true;
    const auto result = handlerBelowTheSecond (display, event);
    handing = false;
    return result;
}

XErrorHandler installedErrorHandler()
{
    const auto installed = XSetErrorHandler (hostErrorHandler);
    XSetErrorHandler (installed);
    return installed;
}

// Stands in for the host: a display connection of its own, whose error handler is installed
// before any editor opens, and windows of its own to put editors in.
class Host
{
public:
    Host()
    {
        seenByHost.clear();
        previousHandler = XSetErrorHandler (hostErrorHandler);
    }

    ~Host() { XSetErrorHandler (previousHandler); }

    bool connected() const noexcept { return display != nullptr; }
    juce::String problem() const { return connection.getProblem(); }

    ::Window createWindow (int width, int height)
    {
        const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 40, 40, (unsigned) width,
                                                 (unsigned) height, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
        return window;
    }

    void focus (::Window window)
    {
        XSetInputFocus (display, window, RevertToParent, CurrentTime);
        XSync (display, False);
    }

    void destroy (::Window window)
    {
        XDestroyWindow (display, window);
        XSync (display, False);
    }

    // An error of the host's own: a request about a window it has destroyed.
    void provokeError (::Window destroyedWindow)
    {
        XUnmapWindow (display, destroyedWindow);
        XSync (display, False);
    }

    int errorsOfOwnConnection() const
    {
        return (int) std::count_if (seenByHost.begin(), seenByHost.end(),
                                    [this] (const SeenError& error) { return error.display == display; });
    }

    // The request codes of the errors of JUCE's connection that reached the host.
    static std::vector<int> errorsOfJuceConnection()
    {
        std::vector<int> requests;
        for (const auto& error : seenByHost)
            if (error.display == getJuceDisplay())
                requests.push_back (error.request);
        return requests;
    }

private:
    DisplayConnection connection;
    ::Display* display = connection.get();
    XErrorHandler previousHandler = nullptr;
};

// A plug-in editor as a host's plug-in wrapper shows it: in a frame component that JUCE puts
// into the host's window. Closing deletes the editor first, then the frame and with it JUCE's
// window, as JUCE's plug-in wrapper does.
class EmbeddedEditor
{
public:
    EmbeddedEditor (Host& hostToUse, bool standalone = false) : host (hostToUse), rig (standalone)
    {
        auto& editor = rig.open();
        window = host.createWindow (editor.getWidth(), editor.getHeight());
        frame = std::make_unique<juce::Component>();
        frame->setOpaque (true);
        frame->setSize (editor.getWidth(), editor.getHeight());
        frame->addAndMakeVisible (editor);
        frame->addToDesktop (0, reinterpret_cast<void*> (window));
        frame->setVisible (true);
        showing = runMessageLoopUntil ([&editor] { return editor.isShowing(); });
    }

    ~EmbeddedEditor() { close(); }

    // The host gives its window the keyboard focus, and the editor takes it inside, as on a
    // click. Every window another test shows on the display takes the focus: asked again now
    // and then until the editor holds it.
    bool focusHostWindow()
    {
        juce::uint32 lastAsked = 0;
        return runMessageLoopUntil ([&]
        {
            if (rig.editor->hasKeyboardFocus (true))
                return true;
            if (const auto now = juce::Time::getMillisecondCounter(); now - lastAsked >= 250)
            {
                host.focus (window);
                rig.editor->grabKeyboardFocus();
                lastAsked = now;
            }
            return false;
        });
    }

    void destroyHostWindow()
    {
        host.destroy (window);
        windowDestroyed = true;
    }

    // What JUCE asks when its window loses the focus, about the window that held it: here the
    // host's, destroyed.
    void askAboutTheFocusedWindowAsJuceDoes()
    {
        const auto juceWindow = reinterpret_cast<juce::pointer_sized_uint> (frame->getPeer()->getNativeHandle());
        juceAsksWhetherInside ((unsigned long) juceWindow, window);
    }

    void provokeHostError() { host.provokeError (window); }

    void close()
    {
        rig.close();
        frame.reset();
        if (! windowDestroyed)
            destroyHostWindow();
    }

    bool showing = false;

private:
    Host& host;
    EditorRig rig;
    ::Window window = 0;
    bool windowDestroyed = false;
    std::unique_ptr<juce::Component> frame;
};

// Several ticks of the editor's timers, which touch its window.
constexpr int pumpMs = 120;

// The editor's timers due meanwhile have run, and JUCE's connection has read every reply and
// error the display owed it (errors come back some time after their requests; a round trip on
// the connection hands each to the installed handler before it returns).
void pump()
{
    runTimersDueWithin (pumpMs);
    if (auto* juceDisplay = static_cast<::Display*> (getJuceDisplay()))
    {
        XLockDisplay (juceDisplay);
        XSync (juceDisplay, False);
        XUnlockDisplay (juceDisplay);
    }
    runPostedMessages();
}

// The host takes its second handler out again, which leaves the editor's the installed one:
// the next editor to close takes that out too, and leaves the host's first one installed.
void takeOutTheSecondHandler (Host& host)
{
    XSetErrorHandler (handlerBelowTheSecond);
    EmbeddedEditor { host }.close();
    pump();
    EXPECT_EQ (installedErrorHandler(), &hostErrorHandler);
}

TEST (DisplayErrorGuard, HostWindowDestroyedUnderTheEditorNeverReachesTheHostsHandler)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";
    Host host;
    ASSERT_TRUE (host.connected()) << host.problem();

    constexpr int cycles = 25;
    for (int cycle = 0; cycle < cycles; ++cycle)
    {
        SCOPED_TRACE (cycle);
        EmbeddedEditor editor (host);
        ASSERT_TRUE (editor.showing);
        EXPECT_TRUE (editor.focusHostWindow());
        pump();

        editor.destroyHostWindow();
        pump();
        editor.askAboutTheFocusedWindowAsJuceDoes();
        editor.provokeHostError();
        EXPECT_EQ (host.errorsOfOwnConnection(), cycle + 1) << "the host still sees its own errors";

        editor.close();
        pump();
    }

    EXPECT_EQ (Host::errorsOfJuceConnection(), std::vector<int>()) << "request codes of JUCE's errors";
    EXPECT_EQ (host.errorsOfOwnConnection(), cycles);
    EXPECT_EQ (installedErrorHandler(), &hostErrorHandler) << "the host's handler is back once no editor is open";
}

TEST (DisplayErrorGuard, HoldsUntilTheLastEditorCloses)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";
    Host host;
    ASSERT_TRUE (host.connected()) << host.problem();

    auto first = std::make_unique<EmbeddedEditor> (host);
    EmbeddedEditor second (host);
    ASSERT_TRUE (first->showing && second.showing);
    first.reset();
    pump();
    EXPECT_NE (installedErrorHandler(), &hostErrorHandler);

    EXPECT_TRUE (second.focusHostWindow());
    second.destroyHostWindow();
    pump();
    second.close();
    pump();

    EXPECT_EQ (Host::errorsOfJuceConnection(), std::vector<int>());
    EXPECT_EQ (installedErrorHandler(), &hostErrorHandler);
}

// A handler installed after the editor opened may hand errors on to the editor's: that one then
// stays in its chain, and a later editor must not chain itself in a second time (errors would
// go round in a circle). That holds too when JUCE shuts down in between and starts again with a
// new display connection, as when a host deletes the last instance while the plug-in's library
// stays loaded and then makes a new one.
void checkAHandlerInstalledOnTopKeepsItsPlace (bool restartJuceInBetween)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";
    Host host;
    ASSERT_TRUE (host.connected()) << host.problem();

    auto first = std::make_unique<EmbeddedEditor> (host);
    ASSERT_TRUE (first->showing);
    handlerBelowTheSecond = XSetErrorHandler (secondHostErrorHandler);
    secondHostErrors = 0;
    errorsComeRound = 0;
    first.reset();
    pump();
    EXPECT_EQ (installedErrorHandler(), &secondHostErrorHandler);

    if (restartJuceInBetween)
    {
        juce::DeletedAtShutdown::deleteAll();
        ASSERT_EQ (getJuceDisplay(), nullptr);
    }

    EmbeddedEditor second (host);
    ASSERT_TRUE (second.showing);
    second.destroyHostWindow();
    pump();
    second.askAboutTheFocusedWindowAsJuceDoes();
    second.provokeHostError();
    second.close();
    pump();

    EXPECT_GE (secondHostErrors, 1) << "the one on top sees every error first";
    EXPECT_EQ (errorsComeRound, 0);
    EXPECT_EQ (host.errorsOfOwnConnection(), 1);
    EXPECT_EQ (Host::errorsOfJuceConnection(), std::vector<int>());
    EXPECT_EQ (installedErrorHandler(), &secondHostErrorHandler);
    takeOutTheSecondHandler (host);
}

TEST (DisplayErrorGuard, AHandlerInstalledOnTopKeepsItsPlace)
{
    checkAHandlerInstalledOnTopKeepsItsPlace (false);
}

TEST (DisplayErrorGuard, AHandlerLeftInAnotherChainOutlivesARestartOfJuce)
{
    checkAHandlerInstalledOnTopKeepsItsPlace (true);
}

// JUCE has its own handler in the standalone program; the editor adds none there.
TEST (DisplayErrorGuard, TheStandaloneEditorLeavesTheHandlerAlone)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";
    Host host;
    ASSERT_TRUE (host.connected()) << host.problem();

    EmbeddedEditor editor (host, true);
    ASSERT_TRUE (editor.showing);
    EXPECT_EQ (installedErrorHandler(), &hostErrorHandler);
}

} // namespace displayErrorGuardTest
} // namespace
} // namespace zarvo::test

#endif
