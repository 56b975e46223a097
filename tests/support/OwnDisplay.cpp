// Compiled on its own with JUCE_GUI_BASICS_INCLUDE_XHEADERS (tests/CMakeLists.txt): whether JUCE
// has opened its display connection is a question for its X11 window system.

#include "support/OwnDisplay.h"

#include "support/DisplayConnection.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <cstdlib>

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <signal.h>
 #include <sys/prctl.h>
 #include <sys/wait.h>
 #include <unistd.h>
#endif

namespace zarvo::test
{
namespace
{
struct Server
{
    bool tried = false;
    pid_t pid = 0;
    pid_t owner = 0;  // the test process; a forked copy of it leaves the server alone
};

Server& server()
{
    static Server s;
    return s;
}

#if JUCE_LINUX || JUCE_BSD
// Starts Xvfb with a screen as large as scripts/test's; its display name, or empty. The server
// picks a free display number and writes it to the pipe once it takes connections.
juce::String startServer (pid_t& pid, juce::String& problem)
{
    int ends[2];
    if (pipe2 (ends, O_CLOEXEC) != 0)
    {
        problem = "no pipe";
        return {};
    }
    const auto parent = getpid();
    pid = fork();
    if (pid < 0)
    {
        close (ends[0]);
        close (ends[1]);
        problem = "no fork";
        return {};
    }
    if (pid == 0)
    {
        // The server goes when the test process goes, however it ends (a crash, ctest's
        // time limit); and only the pipe's write end is left open to it.
        prctl (PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent)
            _exit (1);
        setpgid (0, 0);  // a keyboard break at the terminal reaches the test, which ends it
        fcntl (ends[1], F_SETFD, 0);
        char fd[16];
        std::snprintf (fd, sizeof (fd), "%d", ends[1]);
        if (const auto devNull = open ("/dev/null", O_RDWR); devNull >= 0)
        {
            dup2 (devNull, 0);
            dup2 (devNull, 1);
            dup2 (devNull, 2);
        }
        // -noreset: tests connect and leave all the time; -nolisten tcp: local only.
        execlp ("Xvfb", "Xvfb", "-displayfd", fd, "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset",
                (char*) nullptr);
        _exit (127);
    }
    close (ends[1]);

    // The server writes its number once it listens, or ends without writing.
    char number[32] = {};
    size_t length = 0;
    while (length + 1 < sizeof (number))
    {
        const auto got = read (ends[0], number + length, sizeof (number) - 1 - length);
        if (got <= 0 || number[length + (size_t) got - 1] == '\n')
        {
            length += got > 0 ? (size_t) got : 0;
            break;
        }
        length += (size_t) got;
    }
    close (ends[0]);

    const auto text = juce::String (number, length).trim();
    if (text.isEmpty() || ! text.containsOnly ("0123456789"))
    {
        kill (pid, SIGTERM);
        waitpid (pid, nullptr, 0);
        pid = 0;
        problem = "Xvfb did not start (is it installed?)";
        return {};
    }
    return ":" + text;
}
#endif
} // namespace

bool moveToDisplayOfOwn()
{
    auto& s = server();
    if (s.tried)
        return s.pid != 0;
    s.tried = true;

   #if JUCE_LINUX || JUCE_BSD
    const auto* shared = std::getenv ("DISPLAY");
    if (shared == nullptr || *shared == 0)
        return false;
    // JUCE opens one connection and keeps it: a program whose JUCE already talks to the shared
    // display stays there.
    if (juce::XWindowSystem::getInstanceWithoutCreating() != nullptr)
        return false;

    juce::String problem;
    pid_t pid = 0;
    const auto name = startServer (pid, problem);
    if (name.isEmpty())
    {
        std::fprintf (stderr, "no display of the test's own (%s): its windows share %s with other tests\n",
                      problem.toRawUTF8(), shared);
        return false;
    }
    s.pid = pid;
    s.owner = getpid();
    setenv ("DISPLAY", name.toRawUTF8(), 1);
    moveDisplayForTheRun();
    return true;
   #else
    return false;
   #endif
}

bool isOnDisplayOfOwn()
{
    return server().pid != 0;
}

void endDisplayOfOwn()
{
   #if JUCE_LINUX || JUCE_BSD
    auto& s = server();
    if (s.pid == 0 || getpid() != s.owner)
        return;
    // The program's own connection goes first: the server has no client left to drop.
    releaseDisplayForTheRun();
    kill (s.pid, SIGTERM);
    waitpid (s.pid, nullptr, 0);
    s.pid = 0;
   #endif
}

} // namespace zarvo::test
