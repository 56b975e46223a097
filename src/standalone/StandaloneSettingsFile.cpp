#include "standalone/StandaloneSettingsFile.h"

#include "presets/FileReplacement.h"
#include "presets/RegularFileRead.h"
#include "presets/XmlTextWriter.h"

namespace zarvo
{
namespace
{
// A file the program wrote nests four deep (a value holding the device setup with its MIDI
// inputs) and holds a few dozen elements with two or three attributes each. JUCE searches its
// list of values for every key it adds, so many thousands of values would cost time with the
// square of their number.
const XmlTextLimits settingsLimits { static_cast<std::size_t> (maximumStandaloneSettingsBytes), maximumXmlNesting, 1024,
                                     maximumXmlDistinctNames, 4 * 1024, maximumStandaloneSettingsReferenceWork };

// What JUCE's reader makes of a text the guard has passed. Under another root it starts empty
// and its next save replaces the file. Each value's text is parsed again whenever it begins
// with '<' after white space (the device setup at start-up, every value at a save). A value
// held as an element is kept as that element written out anew on a single line, where every
// '>' and every character outside ASCII in its attributes has become a reference: its text is
// checked as JUCE will parse it, not as the file holds it.
//
// JUCE's single-line writer fails on an element that follows a text inside its parent and
// itself holds an element or long attributes (juceWriterCanWrite): JUCE's reader would crash
// on such a value at every start, and the device setup, parsed from its text and kept by the
// device manager, is written that way again at every save. So neither a value held as an
// element nor the tree its text makes may hold one.
bool readsAsSettings (const juce::XmlElement& root)
{
    if (! root.getTagName().equalsIgnoreCase ("PROPERTIES"))
        return false;

    const auto singleLine = juce::XmlElement::TextFormat().singleLine().withoutHeader();

    for (const auto* value : root.getChildWithTagNameIterator ("VALUE"))
    {
        const auto* element = value->getFirstChildElement();

        if (element != nullptr && ! juceWriterCanWrite (*element, singleLine))
            return false;

        const auto valueText = element != nullptr ? juce::String::fromUTF8 (xmlText (*element, singleLine).c_str())
                                                  : value->getStringAttribute ("val");

        if (! valueText.trimStart().startsWithChar ('<'))
            continue;

        const auto* bytes = valueText.toRawUTF8();
        const auto size = valueText.getNumBytesAsUTF8();

        if (! passesXmlTextGuard (bytes, size, settingsLimits))
            return false;

        if (const auto parsed = parseGuardedXml (bytes, size, settingsLimits); parsed != nullptr && ! juceWriterCanWrite (*parsed, singleLine))
            return false;
    }

    return true;
}
} // namespace

StandaloneSettingsCheck checkStandaloneSettingsFile (const juce::File& file, juce::File* keptAside)
{
    std::unique_ptr<juce::XmlElement> root;
    const auto read = readGuardedXmlFile (file, settingsLimits, root);

    if (read == RegularFileRead::missing || (read == RegularFileRead::read && readsAsSettings (*root)))
        return StandaloneSettingsCheck::readable;

    const auto aside = keepUnreadableFileAside (file);

    if (keptAside != nullptr)
        *keptAside = aside;

    return aside == juce::File() ? StandaloneSettingsCheck::refused : StandaloneSettingsCheck::keptAside;
}

} // namespace zarvo
