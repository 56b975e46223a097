/*
 * Fills a table of Xlib function pointers from the shared library at run time, all or nothing. The
 * first call of get() runs load(), which opens the library and looks up each symbol through
 * bind(). Later calls return that first result, null included, so a failed load is not tried
 * again.
 */
#include "ui/native/XlibLibrary.h"

#if JUCE_LINUX || JUCE_BSD

namespace zarvo
{

namespace
{
// The pointer type is deduced from the table's member, so the cast follows the header's
// declaration. Nothing checks the name against that type: the string must name the same function
// as the member.
template <typename Function>
bool bind (juce::DynamicLibrary& library, Function& function, const char* name)
{
    function = reinterpret_cast<Function> (library.getFunction (name));
    return function != nullptr;
}

std::unique_ptr<XlibLibrary> load()
{
    // Kept open for the life of the process: the window thread may still run at exit.
    static juce::DynamicLibrary library;
    if (! library.open ("libX11.so.6"))
        return nullptr;

    auto x = std::make_unique<XlibLibrary>();
    // The chain stops at the first symbol not found and leaves the members after it null. A member
    // added to the table needs its own line here, or it stays null although the load counts as
    // complete.
    const bool complete = bind (library, x->initThreads, "XInitThreads")
                          && bind (library, x->openDisplay, "XOpenDisplay")
                          && bind (library, x->closeDisplay, "XCloseDisplay")
                          && bind (library, x->createSimpleWindow, "XCreateSimpleWindow")
                          && bind (library, x->destroyWindow, "XDestroyWindow")
                          && bind (library, x->mapWindow, "XMapWindow")
                          && bind (library, x->storeName, "XStoreName")
                          && bind (library, x->internAtom, "XInternAtom")
                          && bind (library, x->setWMProtocols, "XSetWMProtocols")
                          && bind (library, x->setWMNormalHints, "XSetWMNormalHints")
                          && bind (library, x->selectInput, "XSelectInput")
                          && bind (library, x->pending, "XPending")
                          && bind (library, x->nextEvent, "XNextEvent")
                          && bind (library, x->flush, "XFlush")
                          && bind (library, x->sync, "XSync")
                          && bind (library, x->allocColor, "XAllocColor")
                          && bind (library, x->createGC, "XCreateGC")
                          && bind (library, x->freeGC, "XFreeGC")
                          && bind (library, x->setForeground, "XSetForeground")
                          && bind (library, x->setFont, "XSetFont")
                          && bind (library, x->fillRectangle, "XFillRectangle")
                          && bind (library, x->drawString, "XDrawString")
                          && bind (library, x->loadQueryFont, "XLoadQueryFont")
                          && bind (library, x->freeFont, "XFreeFont")
                          && bind (library, x->textWidth, "XTextWidth")
                          && bind (library, x->keysymToKeycode, "XKeysymToKeycode")
                          && bind (library, x->refreshKeyboardMapping, "XRefreshKeyboardMapping")
                          && bind (library, x->xkbQueryExtension, "XkbQueryExtension")
                          && bind (library, x->xkbSelectEvents, "XkbSelectEvents")
                          && bind (library, x->xkbRefreshKeyboardMapping, "XkbRefreshKeyboardMapping");
    // A partly filled table is destroyed here, so callers need to test only the table's pointer,
    // not each function.
    return complete ? std::move (x) : nullptr;
}
} // namespace

const XlibLibrary* XlibLibrary::get()
{
    // Initialisation of a local static runs once even when several threads arrive together; the
    // others wait for its result.
    static const std::unique_ptr<XlibLibrary> instance = load();
    return instance.get();
}

} // namespace zarvo

#endif
