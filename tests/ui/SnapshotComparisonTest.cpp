/*
 * Pins down compareImages and makeDifferenceImage on small images built in memory: where the
 * tolerance ends, that alpha counts as a channel, and that the marked picture agrees with the
 * count.
 */
#include "ui/SnapshotComparison.h"

namespace zarvo
{
namespace
{

juce::Image filled (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true, juce::SoftwareImageType());
    image.clear (image.getBounds(), colour);
    return image;
}

TEST (SnapshotComparison, CountsPixelsOutsideTheChannelTolerancePremultiplied)
{
    const auto reference = filled (juce::Colour (0xff406080));

    // A plain copy of a juce::Image shares its pixels, so without createCopy the edits below would
    // change the reference as well.
    auto actual = reference.createCopy();
    actual.setPixelAt (0, 0, juce::Colour (0xff486080));   // 8 off: inside
    actual.setPixelAt (1, 0, juce::Colour (0xff406089));   // 9 off: outside
    actual.setPixelAt (2, 0, juce::Colour (0xf6406080));   // alpha 9 off: outside
    auto difference = test::compareImages (actual, reference, 8);
    EXPECT_TRUE (difference.sameSize);
    EXPECT_EQ (difference.totalPixels, 400);
    // Pixels (1, 0) and (2, 0) count; (0, 0) sits exactly on the limit of 8.
    EXPECT_EQ (difference.pixelsOutside, 2);
    EXPECT_EQ (difference.largestChannelDifference, 9);

    // Transparent pixels of any colour are alike.
    EXPECT_EQ (test::compareImages (filled (juce::Colour (0x00ff0000)), filled (juce::Colour (0x0000ff00)), 0).pixelsOutside, 0);
    EXPECT_FALSE (test::compareImages (filled (juce::Colours::red), juce::Image(), 8).sameSize);

    const auto marked = test::makeDifferenceImage (actual, reference, 8);
    EXPECT_EQ (marked.getPixelAt (1, 0), juce::Colours::red);
    EXPECT_NE (marked.getPixelAt (0, 0), juce::Colours::red);
}

} // namespace
} // namespace zarvo
