#include "support/DisplayConnection.h"

#include <memory>

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
 #include <signal.h>
 #include <unistd.h>
#endif

namespace zarvo::test
{
namespace
{
#if JUCE_LINUX || JUCE_BSD
// libX11 as JUCE uses it, loaded at run time: the thread-sanitizer build links no X library.
struct Xlib
{
    using Open = _XDisplay* (*) (const char*);
    using Close = int (*) (_XDisplay*);

    void* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    Open open = library != nullptr ? reinterpret_cast<Open> (dlsym (library, "XOpenDisplay")) : nullptr;
    Close close = library != nullptr ? reinterpret_cast<Close> (dlsym (library, "XCloseDisplay")) : nullptr;

    bool isLoaded() const noexcept { return open != nullptr && close != nullptr; }
};

// Never unloaded: connections may outlive any one user of it.
const Xlib& xlib()
{
    static const Xlib loaded;
    return loaded;
}

// A connection dropped while it is being set up makes its first write fail with SIGPIPE,
// which would end the program; ignored meanwhile, the write fails and the attempt is retried.
class IgnoredBrokenPipes
{
public:
    IgnoredBrokenPipes()
    {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset (&ignore.sa_mask);
        sigaction (SIGPIPE, &ignore, &previous);
    }

    ~IgnoredBrokenPipes() { sigaction (SIGPIPE, &previous, nullptr); }

private:
    struct sigaction previous {};
};
#endif

// Whether a server may be there to answer: a local display with no socket has none, and is
// not waited for (a DISPLAY left over from another session would hold every test).
bool serverMayAnswer (const juce::String& name)
{
    const auto local = name.startsWithChar (':') || name.startsWith ("unix:");
    if (! local)
        return true;

    const auto number = name.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf (".", false, false);
    return juce::File ("/tmp/.X11-unix").getChildFile ("X" + number).exists();
}

std::unique_ptr<DisplayConnection>& connectionForTheRun()
{
    static std::unique_ptr<DisplayConnection> connection;
    return connection;
}

// The first display's connection once the program moved to another.
std::unique_ptr<DisplayConnection>& connectionLeftBehind()
{
    static std::unique_ptr<DisplayConnection> connection;
    return connection;
}
} // namespace

DisplayConnection::DisplayConnection (int patienceMs)
{
    const juce::String name (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}));
    if (name.isEmpty())
    {
        problem = "no DISPLAY";
        return;
    }

   #if JUCE_LINUX || JUCE_BSD
    owner = getpid();
    if (! xlib().isLoaded())
    {
        problem = "no libX11.so.6";
        return;
    }

    const auto deadline = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (patienceMs);
    for (int attempt = 1;; ++attempt)
    {
        {
            const IgnoredBrokenPipes ignored;
            display = xlib().open (name.toRawUTF8());
        }
        if (display != nullptr)
            return;
        if (! serverMayAnswer (name))
        {
            problem = "no X server for the display " + name;
            return;
        }
        if (juce::Time::getMillisecondCounter() >= deadline)
        {
            problem = "no answer from the display " + name + " within " + juce::String (patienceMs / 1000.0) + " s ("
                      + juce::String (attempt) + " attempts)";
            return;
        }
        juce::Thread::sleep (50);  // how often it tries, not how long it waits
    }
   #else
    juce::ignoreUnused (patienceMs);
    problem = "no X11 here";
   #endif
}

DisplayConnection::~DisplayConnection()
{
   #if JUCE_LINUX || JUCE_BSD
    // A forked copy of the program that ends through exit() must not talk on its parent's
    // connection: the socket goes with the process.
    if (display != nullptr && getpid() == owner)
        xlib().close (display);
   #endif
}

void holdDisplayForTheRun()
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
        connectionForTheRun() = std::make_unique<DisplayConnection>();
}

void releaseDisplayForTheRun()
{
    connectionForTheRun().reset();
    connectionLeftBehind().reset();
}

void moveDisplayForTheRun()
{
    if (connectionLeftBehind() == nullptr)
        connectionLeftBehind() = std::move (connectionForTheRun());
    connectionForTheRun() = std::make_unique<DisplayConnection>();
}

_XDisplay* displayForTheRun()
{
    const auto& connection = connectionForTheRun();
    return connection != nullptr ? connection->get() : nullptr;
}

juce::String displayProblemForTheRun()
{
    const auto& connection = connectionForTheRun();
    return connection != nullptr ? connection->getProblem() : juce::String();
}

} // namespace zarvo::test
