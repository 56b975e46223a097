#pragma once

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

// Compares what a component painted with a reference PNG kept under tests/. Pixels are
// compared premultiplied (a faint anti-aliased edge has no exact colour to compare), each
// channel within a tolerance; a small share of pixels may differ (font rasterising varies
// a little between machines). A failing comparison writes the actual image and a difference
// image (red where a pixel is outside, the reference dimmed elsewhere) and names them; a
// missing reference fails the same way, so the first actual image can be looked at and kept.
namespace zarvo::test
{

struct SnapshotTolerance
{
    int channel = 8;
    double outsideShare = 0.005;
};

struct ImageDifference
{
    bool sameSize = false;
    int pixelsOutside = 0;
    int totalPixels = 0;
    int largestChannelDifference = 0;
};

ImageDifference compareImages (const juce::Image& actual, const juce::Image& reference, int channelTolerance);

// Pixels that differ between two images of one size, in all and outside `inside`.
struct ChangedPixels
{
    int total = 0;
    int outside = 0;
};
ChangedPixels countChangedPixels (const juce::Image& actual, const juce::Image& before, juce::Rectangle<int> inside);

// Red where a pixel is outside the tolerance, the reference dimmed elsewhere.
juce::Image makeDifferenceImage (const juce::Image& actual, const juce::Image& reference, int channelTolerance);

// referenceName is relative to the tests folder, without ".png" ("ui/keyboard/reference/on").
::testing::AssertionResult matchesReference (const juce::Image& actual, const juce::String& referenceName,
                                             SnapshotTolerance tolerance = {});

// Where failing comparisons leave their images: $ZARVO_UI_SNAPSHOTS when set, else a folder
// in the build tree.
juce::File getSnapshotFailureFolder();

} // namespace zarvo::test
