#include "standalone/StartupWindow.h"

#include "support/DisplayCheck.h"
#include "support/DisplayConnection.h"
#include "support/Polling.h"
#include "ui/UiTestSupport.h"

// Last: Xlib's macros would clash with the headers above (XlibLibrary.h takes back the worst
// of them). The tests link libX11 and call it directly.
#include "ui/native/XlibLibrary.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#if JUCE_LINUX || JUCE_BSD

namespace zarvo
{
namespace
{

// The start-up window lives on a thread of its own: its state is polled, no message loop runs.
using test::pollUntil;

// A display connection of the test's own, standing in for the window manager and a camera.
class Observer
{
public:
    bool isReady() const { return display != nullptr; }
    juce::String problem() const { return connection.getProblem(); }

    bool isViewable (unsigned long window) const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, (::Window) window, &attributes) != 0 && attributes.map_state == IsViewable;
    }

    juce::String title (unsigned long window) const
    {
        char* name = nullptr;
        if (XFetchName (display, (::Window) window, &name) == 0 || name == nullptr)
            return {};
        juce::String result (name);
        XFree (name);
        return result;
    }

    juce::Image capture (unsigned long window) const
    {
        XWindowAttributes attributes {};
        if (XGetWindowAttributes (display, (::Window) window, &attributes) == 0)
            return {};
        auto* image = XGetImage (display, (::Window) window, 0, 0, (unsigned int) attributes.width,
                                (unsigned int) attributes.height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};

        juce::Image result (juce::Image::RGB, attributes.width, attributes.height, false);
        for (int py = 0; py < attributes.height; ++py)
            for (int px = 0; px < attributes.width; ++px)
            {
                const auto pixel = XGetPixel (image, px, py);
                result.setPixelAt (px, py, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff),
                                                         (juce::uint8) (pixel & 0xff)));
            }
        XDestroyImage (image);
        return result;
    }

    // What a window manager sends when the user clicks the close box.
    void sendCloseRequest (unsigned long window) const
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = (::Window) window;
        event.xclient.message_type = XInternAtom (display, "WM_PROTOCOLS", 0);
        event.xclient.format = 32;
        event.xclient.data.l[0] = (long) XInternAtom (display, "WM_DELETE_WINDOW", 0);
        XSendEvent (display, (::Window) window, 0, NoEventMask, &event);
        XFlush (display);
    }

private:
    test::DisplayConnection connection;
    ::Display* display = connection.get();
};

int countPixelsNear (const juce::Image& image, juce::Colour colour, int tolerance)
{
    int count = 0;
    for (int py = 0; py < image.getHeight(); ++py)
        for (int px = 0; px < image.getWidth(); ++px)
            count += test::coloursNear (image.getPixelAt (px, py), colour, tolerance) ? 1 : 0;
    return count;
}

class StartupWindowTest : public ::testing::Test
{
protected:
    // The observer's connection is made with the fixture, before SetUp: the program moves to a
    // display of its own first, where the splash will be.
    static void SetUpTestSuite() { test::moveToDisplayOfOwn(); }

    void SetUp() override
    {
        ZARVO_SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE (observer.isReady()) << observer.problem();
    }

    Observer observer;
};

TEST_F (StartupWindowTest, ShowsItsTextAndTheProgramsCloseIsNotTheUsers)
{
    StartupWindow splash ("Zarvo Kestan");
    const auto& state = *splash.getState();
    ASSERT_TRUE (pollUntil ([&] { return state.window != 0 && observer.isViewable (state.window); }));
    EXPECT_EQ (observer.title (state.window), "Zarvo Kestan");

    const juce::Colour background (25, 30, 33), text (220, 226, 228);
    juce::Image shot;
    // Drawn at the first exposure, on the window thread.
    EXPECT_TRUE (pollUntil ([&]
    {
        shot = observer.capture (state.window);
        return shot.isValid() && countPixelsNear (shot, text, 40) > 20;
    }));
    ASSERT_TRUE (shot.isValid());
    test::keepSnapshot (shot, "startup-window");
    EXPECT_EQ (shot.getWidth(), StartupWindow::width);
    EXPECT_EQ (shot.getHeight(), StartupWindow::height);
    EXPECT_TRUE (test::coloursNear (shot.getPixelAt (5, 5), background, 0));
    // The text sits in the middle: nothing of it near the edges.
    const auto textArea = [&]
    {
        juce::Rectangle<int> area;
        for (int py = 0; py < shot.getHeight(); ++py)
            for (int px = 0; px < shot.getWidth(); ++px)
                if (! test::coloursNear (shot.getPixelAt (px, py), background, 0))
                    area = area.isEmpty() ? juce::Rectangle<int> (px, py, 1, 1) : area.getUnion ({ px, py, 1, 1 });
        return area;
    }();
    EXPECT_NEAR (textArea.getCentreX(), StartupWindow::width / 2, 4);
    EXPECT_NEAR (textArea.getCentreY(), StartupWindow::height / 2, 4);
    EXPECT_LT (textArea.getHeight(), 30);

    splash.close();
    EXPECT_FALSE (splash.wasClosedByUser());
    EXPECT_FALSE (splash.isThreadRunning());
    EXPECT_EQ (state.window.load(), 0u);

    // A second close finds nothing left to do.
    splash.close();
    EXPECT_FALSE (splash.wasClosedByUser());
}

TEST_F (StartupWindowTest, TheWindowManagersCloseMarksItClosedByTheUser)
{
    StartupWindow splash ("Zarvo Kestan");
    const auto& state = *splash.getState();
    ASSERT_TRUE (pollUntil ([&] { return state.window != 0 && observer.isViewable (state.window); }));

    observer.sendCloseRequest (state.window);
    EXPECT_TRUE (pollUntil ([&] { return state.window == 0; }));
    // The thread ends by itself once its window is gone.
    splash.close();
    EXPECT_TRUE (splash.wasClosedByUser());
}

TEST_F (StartupWindowTest, ACloseBeforeTheWindowExistsNeverLeavesItUp)
{
    for (int attempt = 0; attempt < 20; ++attempt)
    {
        StartupWindow splash ("Zarvo Kestan");
        splash.close();
        EXPECT_FALSE (splash.wasClosedByUser());
        EXPECT_EQ (splash.getState()->window.load(), 0u);
        EXPECT_FALSE (splash.isThreadRunning());
    }
}

TEST (StartupWindowWithoutDisplay, RunsOnWithoutASplash)
{
    const juce::String previous (std::getenv ("DISPLAY"));
    // No X server listens on this one.
    setenv ("DISPLAY", ":4093", 1);
    {
        StartupWindow splash ("Zarvo Kestan");
        splash.close();
        EXPECT_FALSE (splash.wasClosedByUser());
        EXPECT_EQ (splash.getState()->window.load(), 0u);
    }
    if (previous.isEmpty())
        unsetenv ("DISPLAY");
    else
        setenv ("DISPLAY", previous.toRawUTF8(), 1);
}

} // namespace
} // namespace zarvo

#endif
