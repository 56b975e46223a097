// Compiled on its own with JUCE_GUI_BASICS_INCLUDE_XHEADERS (CMakeLists.txt), which gives JUCE's
// display connection and its table of Xlib functions; their macros stay inside this file.

#include "ui/native/DisplayErrorGuard.h"

#include <juce_gui_basics/juce_gui_basics.h>

#if (JUCE_LINUX || JUCE_BSD) && ! JUCE_GUI_BASICS_INCLUDE_XHEADERS
 #error "DisplayErrorGuard.cpp needs JUCE_GUI_BASICS_INCLUDE_XHEADERS=1"
#endif

#if JUCE_LINUX || JUCE_BSD

#include <atomic>

namespace zarvo
{
namespace
{
// Read by the handler, which runs on whichever thread meets the error.
std::atomic<::Display*> guardedDisplay { nullptr };
std::atomic<XErrorHandler> nextHandler { nullptr };
// Whether the handler may be reached from the installed one. Outlives a shut-down of JUCE: a
// handler left in another's chain must never be chained in a second time. Message thread only.
bool chained = false;

int dropJuceDisplayErrors (::Display* display, XErrorEvent* event)
{
    if (display == guardedDisplay.load())
        return 0;
    const auto next = nextHandler.load();
    return next != nullptr ? next (display, event) : 0;
}

// The chained handler's installation: made by the first guard, after JUCE's window system, so
// that JUCE deletes it at shut-down before its display connection closes. Message thread only.
class HandlerChain final : public juce::DeletedAtShutdown,
                           private juce::AsyncUpdater
{
public:
    static HandlerChain& get()
    {
        if (instance == nullptr)
        {
            juce::XWindowSystem::getInstance();
            instance = new HandlerChain();
        }
        return *instance;
    }

    static HandlerChain* getIfExists() noexcept { return instance; }

    ~HandlerChain() override
    {
        cancelPendingUpdate();
        unchain();
        // The connection closes next; its address may be reused by another.
        guardedDisplay = nullptr;
        instance = nullptr;
    }

    void hold()
    {
        ++holders;
        cancelPendingUpdate();

        auto* display = juce::XWindowSystem::getInstance()->getDisplay();
        if (display == nullptr)
            return;
        guardedDisplay = display;
        if (! chained)
        {
            nextHandler = juce::X11Symbols::getInstance()->xSetErrorHandler (dropJuceDisplayErrors);
            chained = true;
        }
    }

    void release()
    {
        if (--holders == 0 && chained)
            triggerAsyncUpdate();
    }

private:
    HandlerChain() = default;

    void handleAsyncUpdate() override
    {
        if (holders == 0)
            unchain();
    }

    void unchain()
    {
        if (! chained)
            return;

        auto* x = juce::X11Symbols::getInstance();
        {
            // The errors of every request made so far arrive now, while they are still dropped.
            const juce::XWindowSystemUtilities::ScopedXLock lock;
            x->xSync (guardedDisplay.load(), False);
        }
        // Xlib offers no look at the installed handler without replacing it.
        const auto installed = x->xSetErrorHandler (nextHandler.load());
        if (installed == dropJuceDisplayErrors)
            chained = false;
        else
            x->xSetErrorHandler (installed);
    }

    static inline HandlerChain* instance = nullptr;
    int holders = 0;
};
} // namespace

DisplayErrorGuard::DisplayErrorGuard (bool inHost) : holding (inHost)
{
    if (holding)
        HandlerChain::get().hold();
}

DisplayErrorGuard::~DisplayErrorGuard()
{
    if (auto* chain = HandlerChain::getIfExists(); holding && chain != nullptr)
        chain->release();
}

} // namespace zarvo

#else

namespace zarvo
{

DisplayErrorGuard::DisplayErrorGuard (bool) {}
DisplayErrorGuard::~DisplayErrorGuard() = default;

} // namespace zarvo

#endif
