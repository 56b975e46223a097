#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace zarvo
{

// The editor's pages, as the page bar and every layout number them. 6 and 9 to 11 belong to
// pages this editor does not have; their component lists stay empty.
namespace EditorPage
{
constexpr int browse = 0;
constexpr int main = 1;
constexpr int instrument = 2;
constexpr int modulation = 3;
constexpr int effects = 4;
constexpr int keyboard = 5;
constexpr int arp = 7;
constexpr int sequencer = 8;
constexpr int sample = 9;
constexpr int kit = 10;
constexpr int layer2 = 11;
constexpr int settings = 12;
} // namespace EditorPage

// The numbers that tie the editor's frame together. Widgets are placed in layout units on a
// 726-unit-wide layout that one scale factor maps to pixels.
namespace EditorFrame
{
constexpr int contentWidth = 726;
constexpr int pageColumnX = 14;
constexpr int pageColumnWidth = 698;
constexpr int headerRightEdge = 708;
constexpr int headerWidth = 698;

constexpr int pluginBarHeight = 81;
constexpr int standaloneBarHeight = 95;
// Added to the content height to give the height the scale is fitted to.
constexpr int pluginContentAllowance = 73;
constexpr int standaloneContentAllowance = 87;

constexpr int contentFloor = 420;
constexpr int contentMinimum = 440;
// Content at most this much taller than the page area is shrunk to it rather than scrolled.
constexpr int contentShrinkTolerance = 16;

// The standalone program's performance keys strip, in layout units.
constexpr int keysStripHeight = 110;
// Pixels; the window never gets lower than this by a keys strip toggle.
constexpr int minimumHeightAfterKeysToggle = 100;

constexpr float minimumHeightScale = 0.5f;
constexpr float maximumHeightScale = 4.0f;
constexpr float minimumFirstScale = 0.25f;

// Kept free below the editor on the main display when it is first sized.
constexpr int displayMargin = 60;
const juce::Rectangle<int> fallbackDisplayArea { 0, 0, 1280, 800 };

constexpr int standaloneMinimumWidth = 600;
constexpr int standaloneMinimumHeight = 400;
constexpr int standaloneMaximumWidth = 4096;
constexpr int standaloneMaximumHeight = 2160;

// Where the two rows of page tabs end (row 2 at y 48, 31 high): what the frame measures
// against while no tab is shown.
constexpr int tabRowsBottom = 79;

inline int barHeight (bool standalone) noexcept { return standalone ? standaloneBarHeight : pluginBarHeight; }
} // namespace EditorFrame

// The standalone editor's constrainer. JUCE's own keeps a fixed aspect ratio by growing one
// side to match the other, so a request to fill a 1920 x 1080 screen came out 1920 x 1393, its
// bottom off the screen. This one answers a request inside the area asked for, with the ratio
// kept; a drag of a single edge grows the other side as JUCE's does. Either way the editor
// stays within the largest size its display allows, unless the smallest size allowed is
// larger. Message thread only.
class EditorBoundsConstrainer : public juce::ComponentBoundsConstrainer
{
public:
    // The largest size the editor may take on its display; nothing when it is not known.
    std::function<std::optional<juce::Point<int>>()> largestSize;

    void checkBounds (juce::Rectangle<int>& bounds, const juce::Rectangle<int>& previousBounds,
                      const juce::Rectangle<int>& limits, bool isStretchingTop, bool isStretchingLeft,
                      bool isStretchingBottom, bool isStretchingRight) override;
};

// The largest size of the ratio (width over height) inside the room, at least 1 x 1.
juce::Point<int> fitAspectInside (juce::Point<int> room, double ratio);

// The largest size a component may take on the display its window is on: the display's user
// area less the window's frame and what the window draws around the component (its title bar
// and border above and at the left, the same border at the right and below). Nothing while the
// component is on no display.
std::optional<juce::Point<int>> getLargestSizeOnDisplay (const juce::Component& component);

// The display scale of a size option: 1 gives 1.5, 2 gives 2.0, every other option 1.0.
float scaleForSizeOption (int option) noexcept;

// The user area of the main display, from the source below; the fallback area when there is
// no main display. Message thread only.
juce::Rectangle<int> getMainDisplayUserArea();

// Where the user area comes from: by default JUCE's main display. Tests hand in their own
// (nothing stands for "no main display"); an empty function restores the default.
using DisplayAreaSource = std::function<std::optional<juce::Rectangle<int>>()>;
void setMainDisplayAreaSource (DisplayAreaSource source);

} // namespace zarvo
