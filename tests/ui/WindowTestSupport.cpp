#include "ui/WindowTestSupport.h"

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace juce
{
// JUCE's own one-message step of the message loop (JUCE's plug-in client and file chooser
// call it the same way); the modal loops that would offer it publicly are switched off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace zarvo::test
{

namespace
{
#if JUCE_LINUX
// Under a bare virtual X server (no window manager) JUCE sets a window property through an
// atom nobody has created yet. JUCE installs its own X error handler only in a standalone
// application; in the test binary Xlib's default handler would end the whole process for
// that harmless error. The handler is set in the same libX11 that JUCE loads.
int ignoreXError (void*, void*) { return 0; }

void keepXErrorsFromEndingTheProcess()
{
    static const bool installed = []
    {
        using ErrorHandler = int (*) (void*, void*);
        using SetErrorHandler = ErrorHandler (*) (ErrorHandler);

        auto* library = dlopen ("libX11.so.6", RTLD_LAZY);
        if (library == nullptr)
            return false;

        if (auto* set = reinterpret_cast<SetErrorHandler> (dlsym (library, "XSetErrorHandler")))
            set (&ignoreXError);
        return true;
    }();
    juce::ignoreUnused (installed);
}
#endif
} // namespace

bool canOpenWindows()
{
   #if JUCE_LINUX
    keepXErrorsFromEndingTheProcess();
   #endif
    return ! juce::Desktop::getInstance().getDisplays().displays.isEmpty();
}

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

} // namespace zarvo::test
