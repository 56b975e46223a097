#pragma once

#include "ui/UiTestSupport.h"

#include <cstdlib>

// Comparison of a snapshot with a reference PNG kept under tests/. A pixel matches when each
// of its four channels is within 8 of the reference; the pictures match when at most 0.5 % of
// the pixels do not (anti-aliasing may move between renderer versions, a wrong colour or a
// moved shape may not). A failing comparison writes the actual picture and a difference
// picture (mismatching pixels in red over a dimmed reference) and names both files.
//
// ZARVO_UPDATE_REFERENCES=1 writes the actual picture as the new reference instead of
// comparing; look at every picture so written before committing it.
namespace zarvo::test
{

inline constexpr int referenceChannelTolerance = 8;
inline constexpr double referenceMismatchFraction = 0.005;

// A file under tests/, e.g. referenceFile ("ui/rack/reference/selector-plain.png").
inline juce::File referenceFile (const juce::String& pathUnderTests)
{
    return juce::File (ZARVO_TEST_SOURCE_DIR).getChildFile (pathUnderTests);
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

inline bool channelsNear (juce::Colour a, juce::Colour b)
{
    return coloursNear (a, b, referenceChannelTolerance);
}

// Where failing comparisons leave their pictures: ZARVO_UI_SNAPSHOTS, else the working folder.
inline juce::File failureFolder()
{
    if (const auto* folder = std::getenv ("ZARVO_UI_SNAPSHOTS"))
        return juce::File (folder);
    return juce::File::getCurrentWorkingDirectory().getChildFile ("reference-failures");
}
} // namespace detail

inline ::testing::AssertionResult matchesReference (const juce::Image& actual, const juce::File& reference)
{
    const auto* update = std::getenv ("ZARVO_UPDATE_REFERENCES");
    if (update != nullptr && juce::String (update) == "1")
    {
        detail::writePng (actual, reference);
        return ::testing::AssertionSuccess();
    }

    const auto expected = juce::ImageFileFormat::loadFrom (reference);
    const auto stem = reference.getFileNameWithoutExtension();
    const auto actualFile = detail::failureFolder().getChildFile (stem + "-actual.png");
    const auto differenceFile = detail::failureFolder().getChildFile (stem + "-difference.png");

    if (! expected.isValid())
    {
        detail::writePng (actual, actualFile);
        return ::testing::AssertionFailure() << "no reference picture " << reference.getFullPathName()
                                             << "; actual written to " << actualFile.getFullPathName();
    }

    if (expected.getBounds() != actual.getBounds())
    {
        detail::writePng (actual, actualFile);
        return ::testing::AssertionFailure() << "size " << actual.getWidth() << " x " << actual.getHeight()
                                             << ", reference " << expected.getWidth() << " x " << expected.getHeight()
                                             << "; actual written to " << actualFile.getFullPathName();
    }

    auto difference = makeCanvas (actual.getWidth(), actual.getHeight());
    int mismatches = 0;
    for (int y = 0; y < actual.getHeight(); ++y)
    {
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt (x, y), e = expected.getPixelAt (x, y);
            const auto near = detail::channelsNear (a, e);
            mismatches += near ? 0 : 1;
            difference.setPixelAt (x, y, near ? e.withMultipliedAlpha (0.3f) : juce::Colours::red);
        }
    }

    const auto allowed = referenceMismatchFraction * actual.getWidth() * actual.getHeight();
    if (mismatches <= allowed)
        return ::testing::AssertionSuccess();

    detail::writePng (actual, actualFile);
    detail::writePng (difference, differenceFile);
    return ::testing::AssertionFailure() << mismatches << " pixels differ from " << reference.getFullPathName()
                                         << " (at most " << allowed << " may); actual " << actualFile.getFullPathName()
                                         << ", difference " << differenceFile.getFullPathName();
}

} // namespace zarvo::test
