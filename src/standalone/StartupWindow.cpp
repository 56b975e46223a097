#include "standalone/StartupWindow.h"

#include "ui/native/XlibLibrary.h"

#include <cstring>
#include <system_error>

#if JUCE_LINUX || JUCE_BSD
 #include <fcntl.h>
 #include <poll.h>
 #include <unistd.h>
#endif

namespace zarvo
{

namespace
{
constexpr const char* startupText = "Initializing audio...";

#if JUCE_LINUX || JUCE_BSD

// Core fonts, first found wins; a bare X server has at least "fixed".
constexpr const char* fontNames[] = { "-*-helvetica-medium-r-normal--12-*-*-*-*-*-iso8859-1",
                                      "-*-dejavu sans-medium-r-normal--12-*-*-*-*-*-*-*", "6x13", "fixed" };

unsigned long allocatePixel (const XlibLibrary& x, ::Display* display, int screen, int red, int green, int blue,
                             unsigned long fallback)
{
    XColor colour {};
    colour.red = (unsigned short) (red * 257);
    colour.green = (unsigned short) (green * 257);
    colour.blue = (unsigned short) (blue * 257);
    colour.flags = DoRed | DoGreen | DoBlue;
    return x.allocColor (display, DefaultColormap (display, screen), &colour) != 0 ? colour.pixel : fallback;
}

// Everything below runs on the window thread and is the only code that touches its display.
class StartupWindowLoop
{
public:
    StartupWindowLoop (const XlibLibrary& xlib, ::Display* d, StartupWindow::State& s) : x (xlib), display (d), state (s)
    {
    }

    bool create()
    {
        const auto screen = DefaultScreen (display);
        const auto root = RootWindow (display, screen);
        background = allocatePixel (x, display, screen, 25, 30, 33, BlackPixel (display, screen));
        foreground = allocatePixel (x, display, screen, 220, 226, 228, WhitePixel (display, screen));

        // Centred on the first screen.
        const int left = (DisplayWidth (display, screen) - StartupWindow::width) / 2;
        const int top = (DisplayHeight (display, screen) - StartupWindow::height) / 2;
        window = x.createSimpleWindow (display, root, left, top, StartupWindow::width, StartupWindow::height, 0,
                                       foreground, background);
        if (window == 0)
            return false;

        x.storeName (display, window, state.title.toRawUTF8());
        x.selectInput (display, window, ExposureMask | StructureNotifyMask);

        // A caption with a close box only: the window manager may not resize it.
        XSizeHints hints {};
        hints.flags = PPosition | PMinSize | PMaxSize;
        hints.x = left;
        hints.y = top;
        hints.min_width = hints.max_width = StartupWindow::width;
        hints.min_height = hints.max_height = StartupWindow::height;
        x.setWMNormalHints (display, window, &hints);

        protocolsAtom = x.internAtom (display, "WM_PROTOCOLS", 0);
        deleteAtom = x.internAtom (display, "WM_DELETE_WINDOW", 0);
        x.setWMProtocols (display, window, &deleteAtom, 1);

        for (const auto* name : fontNames)
            if ((font = x.loadQueryFont (display, name)) != nullptr)
                break;

        XGCValues values {};
        gc = x.createGC (display, window, 0, &values);
        if (font != nullptr)
            x.setFont (display, gc, font->fid);

        state.window = (unsigned long) window;
        // The owner may have asked to close before the window existed: it never shows then.
        if (state.closeRequested)
        {
            destroy();
            return false;
        }

        x.mapWindow (display, window);
        x.flush (display);
        return true;
    }

    void run (int wakeReadEnd)
    {
        while (window != 0)
        {
            while (window != 0 && x.pending (display) > 0)
            {
                XEvent event {};
                x.nextEvent (display, &event);
                handle (event);
            }

            if (window != 0 && state.closeRequested)
                destroy();

            if (window == 0)
                break;

            pollfd fds[2] = { { ConnectionNumber (display), POLLIN, 0 }, { wakeReadEnd, POLLIN, 0 } };
            const auto count = wakeReadEnd >= 0 ? 2 : 1;
            // Without a pipe the close request is still seen within a tenth of a second.
            if (poll (fds, (nfds_t) count, wakeReadEnd >= 0 ? -1 : 100) > 0 && count == 2 && (fds[1].revents & POLLIN))
            {
                char drained[16];
                while (read (wakeReadEnd, drained, sizeof (drained)) > 0)
                {
                }
            }
        }
    }

    ~StartupWindowLoop()
    {
        if (window != 0)
            destroy();
        if (gc != nullptr)
            x.freeGC (display, gc);
        if (font != nullptr)
            x.freeFont (display, font);
    }

private:
    void handle (const XEvent& event)
    {
        switch (event.type)
        {
            case Expose:
                if (event.xexpose.count == 0)
                    paint();
                break;

            case ConfigureNotify:
                currentWidth = event.xconfigure.width;
                currentHeight = event.xconfigure.height;
                break;

            case ClientMessage:
                if (event.xclient.message_type == protocolsAtom && (Atom) event.xclient.data.l[0] == deleteAtom)
                {
                    state.userClosed = true;
                    destroy();
                }
                break;

            default:
                break;
        }
    }

    void paint()
    {
        x.setForeground (display, gc, background);
        x.fillRectangle (display, window, gc, 0, 0, (unsigned int) currentWidth, (unsigned int) currentHeight);

        x.setForeground (display, gc, foreground);
        const auto length = (int) std::strlen (startupText);
        const int textWidth = font != nullptr ? x.textWidth (font, startupText, length) : length * 6;
        const int ascent = font != nullptr ? font->ascent : 10;
        const int descent = font != nullptr ? font->descent : 3;
        x.drawString (display, window, gc, (currentWidth - textWidth) / 2, (currentHeight + ascent - descent) / 2,
                      startupText, length);
        x.flush (display);
    }

    void destroy()
    {
        x.destroyWindow (display, window);
        // A round trip: the window is gone on the server before the owner's join returns and
        // the main window shows.
        x.sync (display, 0);
        window = 0;
        state.window = 0;
    }

    const XlibLibrary& x;
    ::Display* display;
    StartupWindow::State& state;
    ::Window window = 0;
    ::GC gc = nullptr;
    XFontStruct* font = nullptr;
    Atom protocolsAtom = 0, deleteAtom = 0;
    unsigned long background = 0, foreground = 0;
    int currentWidth = StartupWindow::width, currentHeight = StartupWindow::height;
};

// Called on the owner's thread, before the window thread starts. XOpenDisplay puts Xlib's
// default error handlers in place when none is set yet, with a check and a set that are not
// one step. On the window thread that could interleave with JUCE installing its tolerant
// handlers on the message thread and put back the default one, which ends the process at the
// first harmless error (a window manager-less server lacks atoms JUCE asks for). Opened here,
// before JUCE's own connection, the defaults come first and JUCE's replace them; XInitThreads
// runs before any other thread uses Xlib, as Xlib requires.
::Display* openStartupDisplay()
{
    const auto* x = XlibLibrary::get();
    if (x == nullptr || x->initThreads() == 0)
        return nullptr;
    return x->openDisplay (nullptr);
}

void closeStartupDisplay (::Display* display)
{
    if (display != nullptr)
        XlibLibrary::get()->closeDisplay (display);
}

// Owns the display from here on.
void runStartupWindowThread (std::shared_ptr<StartupWindow::State> state, ::Display* display)
{
    const auto* x = XlibLibrary::get();
    if (display == nullptr)
        return;

    {
        StartupWindowLoop loop (*x, display, *state);
        if (loop.create())
            loop.run (state->wakeReadEnd);
    }

    state->window = 0;
    x->closeDisplay (display);
}

#else

// Other platforms bring their own window here; until then start-up runs without one.
using Display = void;
Display* openStartupDisplay() { return nullptr; }
void closeStartupDisplay (Display*) {}
void runStartupWindowThread (std::shared_ptr<StartupWindow::State>, Display*) {}

#endif
} // namespace

StartupWindow::State::State (juce::String titleToShow) : title (std::move (titleToShow))
{
   #if JUCE_LINUX || JUCE_BSD
    int ends[2] = { -1, -1 };
    if (pipe (ends) == 0)
    {
        for (auto end : ends)
        {
            fcntl (end, F_SETFL, fcntl (end, F_GETFL) | O_NONBLOCK);
            fcntl (end, F_SETFD, FD_CLOEXEC);
        }
        wakeReadEnd = ends[0];
        wakeWriteEnd = ends[1];
    }
   #endif
}

StartupWindow::State::~State()
{
   #if JUCE_LINUX || JUCE_BSD
    for (auto end : { wakeReadEnd, wakeWriteEnd })
        if (end >= 0)
            ::close (end);
   #endif
}

StartupWindow::StartupWindow (const juce::String& title) : state (std::make_shared<State> (title))
{
    auto* display = openStartupDisplay();
    if (display == nullptr)
        return;

    try
    {
        thread = std::thread (runStartupWindowThread, state, display);
    }
    catch (const std::system_error&)
    {
        // No thread, no splash: start-up goes on without one.
        closeStartupDisplay (display);
    }
}

StartupWindow::~StartupWindow()
{
    close();
}

void StartupWindow::close()
{
    state->closeRequested = true;

   #if JUCE_LINUX || JUCE_BSD
    if (state->wakeWriteEnd >= 0)
    {
        const char wake = 1;
        // A full pipe already holds a wake-up.
        [[maybe_unused]] const auto written = write (state->wakeWriteEnd, &wake, 1);
    }
   #endif

    if (thread.joinable() && thread.get_id() != std::this_thread::get_id())
        thread.join();
}

} // namespace zarvo
