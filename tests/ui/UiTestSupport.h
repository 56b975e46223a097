#pragma once

#include "support/MessageLoop.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

namespace juce
{
// JUCE's own message pump step (declared inside juce_events' sources only).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

// Headless helpers for widget tests: paint into images, probe pixels, make synthetic mouse
// events. No display is needed; set ZARVO_UI_SNAPSHOTS to a folder to keep PNGs of what the
// tests paint.
namespace zarvo::test
{

inline juce::Image makeCanvas (int width, int height)
{
    return juce::Image (juce::Image::ARGB, juce::jmax (width, 1), juce::jmax (height, 1), true,
                        juce::SoftwareImageType());
}

// Buttons of the kit make paintButton public.
template <typename ButtonType>
juce::Image paintButtonImage (ButtonType& button, bool isHighlighted = false, bool isDown = false)
{
    auto image = makeCanvas (button.getWidth(), button.getHeight());
    juce::Graphics g (image);
    button.paintButton (g, isHighlighted, isDown);
    return image;
}

// The component and its children, as the software renderer draws them.
inline juce::Image paintComponentImage (juce::Component& component)
{
    auto image = makeCanvas (component.getWidth(), component.getHeight());
    juce::Graphics g (image);
    component.paintEntireComponent (g, true);
    return image;
}

template <typename PaintFunction>
juce::Image paintWith (int width, int height, PaintFunction&& paint)
{
    auto image = makeCanvas (width, height);
    juce::Graphics g (image);
    paint (g);
    return image;
}

inline void keepSnapshot (const juce::Image& image, const juce::String& name)
{
    const auto* folder = std::getenv ("ZARVO_UI_SNAPSHOTS");
    if (folder == nullptr)
        return;

    const auto file = juce::File (folder).getChildFile (name + ".png");
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

inline bool coloursNear (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
           && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

inline ::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected,
                                             int tolerance = 2)
{
    const auto actual = image.getPixelAt (x, y);
    if (coloursNear (actual, expected, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << actual.toString()
                                         << ", expected " << expected.toString();
}

inline bool imagesEqual (const juce::Image& a, const juce::Image& b)
{
    if (a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;
    return true;
}

// Smallest rectangle holding every pixel with alpha above the threshold; empty when none.
inline juce::Rectangle<int> paintedBounds (const juce::Image& image, int alphaThreshold = 0)
{
    juce::Rectangle<int> bounds;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > alphaThreshold)
            {
                const juce::Rectangle<int> pixel (x, y, 1, 1);
                bounds = any ? bounds.getUnion (pixel) : pixel;
                any = true;
            }
    return bounds;
}

struct MouseEventOptions
{
    juce::ModifierKeys modifiers = juce::ModifierKeys::leftButtonModifier;
    int clicks = 1;
    juce::Point<float> downPosition { -1.0f, -1.0f }; // negative: the event's own position
    bool dragged = false;
};

inline juce::MouseEvent makeMouseEvent (juce::Component& component, juce::Point<float> position,
                                        MouseEventOptions options = {})
{
    const auto down = options.downPosition.x < 0.0f ? position : options.downPosition;
    const auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(), position, options.modifiers,
             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, down, now,
             options.clicks, options.dragged };
}

inline void click (juce::Component& component, juce::Point<float> position, MouseEventOptions options = {})
{
    const auto event = makeMouseEvent (component, position, options);
    component.mouseDown (event);
    component.mouseUp (event);
}

// Counts repaint requests of a visible component (the component owns it; keep the pointer).
// While attached it replaces the component's painting, so count and paint in separate steps.
struct RepaintCounter : juce::CachedComponentImage
{
    static RepaintCounter& attachTo (juce::Component& component)
    {
        auto* counter = new RepaintCounter();
        component.setVisible (true);
        component.setCachedComponentImage (counter);
        counter->count = 0; // attaching repaints once
        return *counter;
    }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; return false; }
    bool invalidate (const juce::Rectangle<int>&) override { ++count; return false; }
    void releaseResources() override {}

    int count = 0;
};

// Delivers the messages posted so far (asynchronous slider notifications among them), then
// what those posted in turn while any is pending.
inline void deliverPendingMessages()
{
    runPostedMessages();
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

} // namespace zarvo::test
