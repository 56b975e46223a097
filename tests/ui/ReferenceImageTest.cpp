/*
 * Checks matchesReference against a PNG the test writes itself: a nearly equal image passes, one
 * with too many changed pixels fails and leaves pictures behind, and a wrong size or an absent
 * file fails too. ZARVO_UI_SNAPSHOTS points at a temporary folder meanwhile, so it is changed
 * before the first comparison and put back after the last.
 */
#include "ui/ReferenceImage.h"

#include <cstdlib>

namespace zarvo
{
namespace
{
juce::Image filled (juce::Colour colour)
{
    auto image = test::makeCanvas (20, 20);
    image.clear (image.getBounds(), colour);
    return image;
}

TEST (ReferenceImage, ToleratesSmallDriftAndReportsRealDifferences)
{
    const juce::TemporaryFile reference (".png");
    const juce::File folder = juce::File::createTempFile ("failures");
    folder.createDirectory();
    // The value is copied into a String before setenv runs, because changing the variable may
    // invalidate the text getenv returned; afterwards the pointer only tells whether it was set.
    const auto* previous = std::getenv ("ZARVO_UI_SNAPSHOTS");
    const juce::String kept (previous != nullptr ? previous : "");
    ::setenv ("ZARVO_UI_SNAPSHOTS", folder.getFullPathName().toRawUTF8(), 1);

    {
        // The inner block closes the stream, so the whole PNG is on disk before a comparison reads
        // it.
        juce::FileOutputStream stream (reference.getFile());
        juce::PNGImageFormat().writeImageToStream (filled (juce::Colour (0xff2f9aff)), stream);
    }

    // Each channel within 8 passes.
    EXPECT_TRUE (test::matchesReference (filled (juce::Colour (0xff3797f7)), reference.getFile()));

    // Two of 400 pixels (0.5 %) may differ; three may not.
    auto image = filled (juce::Colour (0xff2f9aff));
    image.setPixelAt (0, 0, juce::Colours::white);
    image.setPixelAt (1, 0, juce::Colours::white);
    EXPECT_TRUE (test::matchesReference (image, reference.getFile()));
    image.setPixelAt (2, 0, juce::Colours::white);
    EXPECT_FALSE (test::matchesReference (image, reference.getFile()));

    const auto stem = reference.getFile().getFileNameWithoutExtension();
    EXPECT_TRUE (folder.getChildFile (stem + "-actual.png").existsAsFile());
    const auto difference = juce::ImageFileFormat::loadFrom (folder.getChildFile (stem + "-difference.png"));
    ASSERT_TRUE (difference.isValid());
    EXPECT_EQ (difference.getPixelAt (2, 0), juce::Colours::red);
    EXPECT_NE (difference.getPixelAt (5, 5), juce::Colours::red);

    EXPECT_FALSE (test::matchesReference (test::makeCanvas (10, 20), reference.getFile()));
    EXPECT_FALSE (test::matchesReference (image, reference.getFile().getSiblingFile ("missing-reference.png")));

    if (previous != nullptr)
        ::setenv ("ZARVO_UI_SNAPSHOTS", kept.toRawUTF8(), 1);
    else
        ::unsetenv ("ZARVO_UI_SNAPSHOTS");
    folder.deleteRecursively();
}

} // namespace
} // namespace zarvo
