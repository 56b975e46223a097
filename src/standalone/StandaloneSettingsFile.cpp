#include "standalone/StandaloneSettingsFile.h"

#include "presets/FileReplacement.h"
#include "presets/RegularFileRead.h"

namespace zarvo
{
namespace
{
// A file the program wrote nests four deep (a value holding the device setup with its MIDI
// inputs) and holds a few dozen elements. JUCE searches its list of values for every key it
// adds, so many thousands of values would cost time with the square of their number.
const XmlTextLimits settingsLimits { static_cast<std::size_t> (maximumStandaloneSettingsBytes), maximumXmlNesting, 1024,
                                     maximumXmlDistinctNames };

// What JUCE's reader makes of a text the guard has passed. Under another root it starts empty
// and its next save replaces the file. A value held as an attribute is parsed again whenever
// it begins with '<' after white space (the device setup at start-up, every value at a save).
bool readsAsSettings (const juce::File& file)
{
    const auto root = juce::parseXMLIfTagMatches (file, "PROPERTIES");

    if (root == nullptr)
        return false;

    for (const auto* value : root->getChildWithTagNameIterator ("VALUE"))
    {
        if (value->getFirstChildElement() != nullptr)
            continue;

        const auto text = value->getStringAttribute ("val");

        if (text.trimStart().startsWithChar ('<') && ! passesXmlTextGuard (text.toRawUTF8(), text.getNumBytesAsUTF8(), settingsLimits))
            return false;
    }

    return true;
}
} // namespace

StandaloneSettingsCheck checkStandaloneSettingsFile (const juce::File& file, juce::File* keptAside)
{
    juce::String text;
    const auto read = readGuardedXmlFile (file, settingsLimits, text);

    if (read == RegularFileRead::missing || (read == RegularFileRead::read && readsAsSettings (file)))
        return StandaloneSettingsCheck::readable;

    const auto aside = keepUnreadableFileAside (file);

    if (keptAside != nullptr)
        *keptAside = aside;

    return aside == juce::File() ? StandaloneSettingsCheck::refused : StandaloneSettingsCheck::keptAside;
}

} // namespace zarvo
