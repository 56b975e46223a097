/*
 * Decides whether a painted image matches a stored PNG and leaves pictures behind when it does
 * not. matchesReference brings both images to one pixel format, has compareImages count the pixels
 * beyond the channel tolerance and weighs that count against the permitted share; only on failure
 * does it write the two pictures and build a message. compareImages and makeDifferenceImage share
 * one pixel measure, so a pixel counted as outside is also painted red.
 */
#include "ui/SnapshotComparison.h"

#include <cstdlib>

namespace zarvo::test
{

namespace
{
int channelDifference (juce::PixelARGB a, juce::PixelARGB b)
{
    return juce::jmax (std::abs ((int) a.getAlpha() - (int) b.getAlpha()), std::abs ((int) a.getRed() - (int) b.getRed()),
                       std::abs ((int) a.getGreen() - (int) b.getGreen()),
                       std::abs ((int) a.getBlue() - (int) b.getBlue()));
}

juce::PixelARGB premultipliedPixel (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getPixelARGB();
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    // FileOutputStream appends to an existing file, so an older picture must go first or the new
    // PNG would land behind its bytes.
    file.deleteFile();
    juce::FileOutputStream stream (file);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
}
} // namespace

ImageDifference compareImages (const juce::Image& actual, const juce::Image& reference, int channelTolerance)
{
    ImageDifference result;
    // Two invalid images both have empty bounds and would count as equal in size, hence the
    // validity checks. On a mismatch the counts stay 0, so callers must look at sameSize before
    // pixelsOutside.
    result.sameSize = actual.isValid() && reference.isValid() && actual.getBounds() == reference.getBounds();
    if (! result.sameSize)
        return result;

    result.totalPixels = actual.getWidth() * actual.getHeight();
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto difference = channelDifference (premultipliedPixel (actual, x, y), premultipliedPixel (reference, x, y));
            // The largest gap is recorded for pixels inside the tolerance too. A gap equal to the
            // tolerance is still inside: with 8, a gap of 8 passes and 9 counts.
            result.largestChannelDifference = juce::jmax (result.largestChannelDifference, difference);
            if (difference > channelTolerance)
                ++result.pixelsOutside;
        }

    return result;
}

juce::Image makeDifferenceImage (const juce::Image& actual, const juce::Image& reference, int channelTolerance)
{
    const auto width = juce::jmax (actual.getWidth(), reference.getWidth());
    const auto height = juce::jmax (actual.getHeight(), reference.getHeight());
    // At least one pixel each way, so even two invalid images yield a picture that can be written.
    juce::Image difference (juce::Image::ARGB, juce::jmax (width, 1), juce::jmax (height, 1), true,
                            juce::SoftwareImageType());

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto inBoth = x < actual.getWidth() && y < actual.getHeight() && x < reference.getWidth()
                                && y < reference.getHeight();
            // The inBoth test comes first so that pixels are compared only where both images have
            // one; area covered by just one of them turns red, which with a missing reference is
            // the whole picture.
            const auto outside = ! inBoth
                                 || channelDifference (premultipliedPixel (actual, x, y), premultipliedPixel (reference, x, y))
                                        > channelTolerance;
            difference.setPixelAt (x, y, outside ? juce::Colours::red
                                                 : reference.getPixelAt (x, y).withMultipliedAlpha (0.25f));
        }

    return difference;
}

juce::File getSnapshotFailureFolder()
{
    if (const auto* folder = std::getenv ("ZARVO_UI_SNAPSHOTS"))
        return juce::File (folder);
    return juce::File (ZARVO_TESTS_BINARY_DIR).getChildFile ("snapshot-failures");
}

::testing::AssertionResult matchesReference (const juce::Image& actualImage, const juce::String& referenceName,
                                             SnapshotTolerance tolerance)
{
    const auto actual = actualImage.convertedToFormat (juce::Image::ARGB);
    const auto referenceFile = juce::File (ZARVO_TESTS_SOURCE_DIR).getChildFile (referenceName + ".png");
    const auto reference = juce::ImageFileFormat::loadFrom (referenceFile).convertedToFormat (juce::Image::ARGB);

    const auto difference = compareImages (actual, reference, tolerance.channel);
    // The cast rounds down: at a share of 0.005, 400 pixels allow 2, 399 allow 1 and fewer than
    // 200 allow none.
    const auto allowed = (int) (tolerance.outsideShare * (double) difference.totalPixels);
    if (difference.sameSize && difference.pixelsOutside <= allowed)
        return ::testing::AssertionSuccess();

    // Slashes become underscores so that the pictures land directly in the failure folder:
    // "ui/keyboard/reference/on" gives "ui_keyboard_reference_on.actual.png".
    const auto stem = referenceName.replaceCharacter ('/', '_');
    const auto folder = getSnapshotFailureFolder();
    const auto actualFile = folder.getChildFile (stem + ".actual.png");
    const auto differenceFile = folder.getChildFile (stem + ".difference.png");
    writePng (actual, actualFile);
    writePng (makeDifferenceImage (actual, reference, tolerance.channel), differenceFile);

    // A missing reference also leaves sameSize false, so it has to be tested first to get its own
    // message.
    auto failure = ::testing::AssertionFailure();
    if (! reference.isValid())
        failure << "no reference image " << referenceFile.getFullPathName();
    else if (! difference.sameSize)
        failure << "size " << actual.getWidth() << " x " << actual.getHeight() << " differs from the reference's "
                << reference.getWidth() << " x " << reference.getHeight();
    else
        failure << difference.pixelsOutside << " of " << difference.totalPixels << " pixels differ by more than "
                << tolerance.channel << " (at most " << allowed << " may; largest difference "
                << difference.largestChannelDifference << ")";

    return failure << "; actual: " << actualFile.getFullPathName() << ", difference: " << differenceFile.getFullPathName();
}

ChangedPixels countChangedPixels (const juce::Image& actual, const juce::Image& before, juce::Rectangle<int> inside)
{
    ChangedPixels changed;
    // Walks the area of actual, so both images need the same size. Colours are compared exactly,
    // without a tolerance.
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
            if (actual.getPixelAt (x, y) != before.getPixelAt (x, y))
            {
                ++changed.total;
                changed.outside += inside.contains (x, y) ? 0 : 1;
            }
    return changed;
}

} // namespace zarvo::test
