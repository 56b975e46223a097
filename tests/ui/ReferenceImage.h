#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdlib>

// Compares what a test paints with a reference PNG kept in the source tree, within a
// tolerance that absorbs anti-aliasing and font-rasteriser noise but not a moved or
// recoloured element: each channel within 8, at most 0.5 % of the pixels outside.
//
// A failing compare writes "<name>-actual.png" and "<name>-difference.png" (red where a
// pixel is outside, the reference dimmed elsewhere) into ZARVO_UI_SNAPSHOTS, or into
// "zarvo-reference-failures" in the temporary folder. ZARVO_UPDATE_REFERENCES=1 writes the
// actual picture as the new reference instead of comparing; look at it before committing.
namespace zarvo::test
{

struct ReferenceTolerance
{
    int channel = 8;
    double outsideFraction = 0.005;
};

struct ImageComparison
{
    int pixelsOutside = 0;
    int maxChannelDifference = 0;
    juce::Image difference;
};

inline ImageComparison compareImages (const juce::Image& actual, const juce::Image& expected, int channelTolerance)
{
    ImageComparison result;
    result.difference = juce::Image (juce::Image::ARGB, expected.getWidth(), expected.getHeight(), true,
                                     juce::SoftwareImageType());
    for (int y = 0; y < expected.getHeight(); ++y)
        for (int x = 0; x < expected.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt (x, y), e = expected.getPixelAt (x, y);
            const auto difference = juce::jmax (std::abs (a.getRed() - e.getRed()), std::abs (a.getGreen() - e.getGreen()),
                                                std::abs (a.getBlue() - e.getBlue()), std::abs (a.getAlpha() - e.getAlpha()));
            result.maxChannelDifference = juce::jmax (result.maxChannelDifference, difference);
            const auto outside = difference > channelTolerance;
            result.pixelsOutside += outside ? 1 : 0;
            result.difference.setPixelAt (x, y, outside ? juce::Colours::red : e.withMultipliedBrightness (0.35f).withAlpha (1.0f));
        }
    return result;
}

// The folder of the source tree at relativePath (from the repository root), found by walking
// up from the test executable; an invalid file when there is none.
inline juce::File findSourceFolder (const juce::String& relativePath)
{
    for (auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getParentDirectory();
         folder != folder.getParentDirectory(); folder = folder.getParentDirectory())
        if (const auto candidate = folder.getChildFile (relativePath); candidate.isDirectory())
            return candidate;
    return {};
}

namespace detail
{
inline void writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat().writeImageToStream (image, stream);
}

inline bool isReferenceUpdate()
{
    const auto* update = std::getenv ("ZARVO_UPDATE_REFERENCES");
    return update != nullptr && juce::String (update) == "1";
}

inline juce::File failureFolder()
{
    if (const auto* folder = std::getenv ("ZARVO_UI_SNAPSHOTS"); folder != nullptr && *folder != 0)
        return juce::File (folder);
    return juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zarvo-reference-failures");
}
} // namespace detail

// Use as EXPECT_TRUE (matchesReference (image, folder, "arp-panel-active")).
inline ::testing::AssertionResult matchesReference (const juce::Image& actual, const juce::File& referenceFolder,
                                                    const juce::String& name, ReferenceTolerance tolerance = {})
{
    const auto referenceFile = referenceFolder.getChildFile (name + ".png");
    if (detail::isReferenceUpdate())
    {
        detail::writePng (actual, referenceFile);
        return ::testing::AssertionSuccess() << "reference written: " << referenceFile.getFullPathName();
    }

    const auto expected = juce::ImageFileFormat::loadFrom (referenceFile);
    const auto failures = detail::failureFolder();
    if (! expected.isValid())
    {
        detail::writePng (actual, failures.getChildFile (name + "-actual.png"));
        return ::testing::AssertionFailure() << "no reference " << referenceFile.getFullPathName() << "; actual written to "
                                             << failures.getFullPathName();
    }

    if (expected.getBounds() != actual.getBounds())
    {
        detail::writePng (actual, failures.getChildFile (name + "-actual.png"));
        return ::testing::AssertionFailure() << name << ": size " << actual.getWidth() << " x " << actual.getHeight()
                                             << ", reference " << expected.getWidth() << " x " << expected.getHeight();
    }

    const auto comparison = compareImages (actual, expected, tolerance.channel);
    const auto allowed = (int) ((double) (expected.getWidth() * expected.getHeight()) * tolerance.outsideFraction);
    if (comparison.pixelsOutside <= allowed)
        return ::testing::AssertionSuccess();

    detail::writePng (actual, failures.getChildFile (name + "-actual.png"));
    detail::writePng (comparison.difference, failures.getChildFile (name + "-difference.png"));
    return ::testing::AssertionFailure() << name << ": " << comparison.pixelsOutside << " pixels differ by more than "
                                         << tolerance.channel << " (at most " << allowed << " allowed; largest difference "
                                         << comparison.maxChannelDifference << "); pictures in " << failures.getFullPathName();
}

} // namespace zarvo::test
