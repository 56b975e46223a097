#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include <memory>

namespace zarvo::test
{

// A fresh folder below the system's temporary folder, removed with everything in it.
struct TemporaryFolder
{
    TemporaryFolder()
        // ctest runs tests as parallel processes: a name that is merely free now could be
        // taken by another process before createDirectory, so make it unique outright.
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getChildFile ("zarvo-preset-test-" + juce::Uuid().toDashedString()))
    {
        folder.createDirectory();
    }

    ~TemporaryFolder() { folder.deleteRecursively(); }

    juce::File folder;
};

inline std::unique_ptr<juce::XmlElement> xml (const char* text)
{
    auto element = juce::parseXML (juce::String::fromUTF8 (text));
    EXPECT_NE (element, nullptr) << text;
    return element;
}

inline juce::StringArray attributeNames (const juce::XmlElement& element)
{
    juce::StringArray names;

    for (int i = 0; i < element.getNumAttributes(); ++i)
        names.add (element.getAttributeName (i));

    return names;
}

} // namespace zarvo::test
