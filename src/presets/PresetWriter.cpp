#include "presets/PresetWriter.h"

#include "presets/FileReplacement.h"
#include "presets/GlobalParameterIds.h"
#include "presets/PresetDescription.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetReader.h"
#include "presets/RegularFileRead.h"
#include "presets/SettingsParameterStrippers.h"
#include "presets/XmlTextWriter.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace zarvo
{
namespace
{
// Not carried by a preset: the output volume is part of the listening setup.
constexpr const char* volumeParameterIds[] = { "volumeDb", "volumeMode" };

bool isVolumeParameterId (const juce::String& id)
{
    for (const auto* volumeId : volumeParameterIds)
        if (id == volumeId)
            return true;

    return false;
}

std::string presetText (const juce::XmlElement& element, const juce::XmlElement::TextFormat& format)
{
    return xmlText (element, format);
}

bool readsBackAs (const juce::XmlElement& element, const std::string& text)
{
    const auto readBack = readPresetBytes (text.data(), text.size());
    return readBack != nullptr && element.isEquivalentTo (readBack.get(), true);
}

juce::String orIfBlank (const juce::String& text, const juce::String& fallback)
{
    const auto trimmed = text.trim();
    return trimmed.isEmpty() ? fallback : trimmed;
}

bool writeCanonicalPresetXmlVerified (const juce::File& target, const juce::XmlElement& element);
std::unique_ptr<juce::XmlElement> canonicalPresetElement (const juce::ValueTree& state);
std::unique_ptr<juce::XmlElement> presetElementThroughCopy (const juce::ValueTree& state);
} // namespace

juce::String formatPresetNumber (float value)
{
    // to_chars with a precision prints exactly like "%.9g" in the C locale, whatever the
    // user's locale says about decimal points.
    char buffer[32];
    const auto result = std::to_chars (buffer, buffer + sizeof (buffer), value, std::chars_format::general, 9);
    return juce::String (buffer, static_cast<size_t> (result.ptr - buffer));
}

bool canonicalisePresetValues (juce::XmlElement& element)
{
    if (! isValidPresetTree (element))
        return false;

    for (auto* child : element.getChildIterator())
    {
        double value = 0.0;

        if (child->getStringAttribute ("id").isEmpty() || ! child->hasAttribute ("value")
            || ! parsePresetNumber (child->getStringAttribute ("value"), value))
            return false;

        const auto single = static_cast<float> (value);

        if (! std::isfinite (single))
            return false;

        child->setAttribute ("value", formatPresetNumber (single));
    }

    return true;
}

juce::XmlElement::TextFormat presetFileTextFormat()
{
    juce::XmlElement::TextFormat format;
    format.lineWrapLength = 1000000;
    format.newLineChars = "\n";
    return format;
}

bool readsBackAsWritten (const juce::XmlElement& element, const juce::XmlElement::TextFormat& format)
{
    return readsBackAs (element, presetText (element, format));
}

bool writePresetXmlVerified (const juce::File& target, juce::XmlElement& element)
{
    return canonicalisePresetValues (element) && writeCanonicalPresetXmlVerified (target, element);
}

namespace
{
// writePresetXmlVerified for an element whose values are in the canonical form already. The
// element is checked by its own read-back, which refuses what isValidPresetTree refuses.
bool writeCanonicalPresetXmlVerified (const juce::File& target, const juce::XmlElement& element)
{
    if (target == juce::File())
        return false;

    const auto text = presetText (element, presetFileTextFormat());

    if (! readsBackAs (element, text))
        return false;

    const auto parent = target.getParentDirectory();

    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return false;

    const auto write = [&text] (juce::OutputStream& output) { return output.write (text.data(), text.size()); };
    // The text was read back above: the file, read back from the disk, must hold it byte for
    // byte, and then reads back as the element too.
    const auto readsBackTheSame = [&text] (const juce::File& written)
    {
        juce::MemoryBlock bytes;
        return readRegularFile (written, static_cast<juce::int64> (text.size()), bytes) == RegularFileRead::read
            && bytes.getSize() == text.size() && std::memcmp (bytes.getData(), text.data(), text.size()) == 0;
    };

    return replaceFileVerified (target, write, readsBackTheSame) == FileReplaceResult::replaced;
}

// The value's canonical text, straight from the number: only for a finite number a float
// holds exactly, where JUCE's text of it (fifteen or more significant digits) reads back as
// a double that rounds to that very float, so canonicalising that text gives the same.
bool canonicalValueText (const juce::var& value, juce::String& text)
{
    double number = 0.0;

    if (value.isDouble())
        number = static_cast<double> (value);
    else if (value.isInt() || value.isBool())
        number = static_cast<int> (value);
    else
        return false;

    const auto single = static_cast<float> (number);

    if (! std::isfinite (single) || static_cast<double> (single) != number)
        return false;

    text = formatPresetNumber (single);
    return true;
}

// The preset's element as the stripped deep copy's createXml, canonicalised, would give it,
// built from the state itself: one pass, one formatting per number, no copy of the tree.
// Null where it could come out differently (a value canonicalValueText does not take, a
// child with children or binary data, an id that is not text); the copy's route decides those.
std::unique_ptr<juce::XmlElement> canonicalPresetElement (const juce::ValueTree& state)
{
    if (! state.isValid())
        return {};

    // As the strippers take them: the first child of each setup id, every volume child.
    std::vector<juce::String> stripOnce { globalParameterIds::midiChannel };
    for (const auto* id : globalParameterIds::expressionInput)
        stripOnce.emplace_back (id);

    const juce::Identifier idProperty ("id");
    const juce::Identifier valueProperty ("value");
    std::vector<std::unique_ptr<juce::XmlElement>> children;
    children.reserve (static_cast<std::size_t> (state.getNumChildren()));

    for (const auto& child : state)
    {
        const auto& idValue = child.getProperty (idProperty);

        if (child.getNumChildren() != 0 || ! idValue.isString() || ! child.hasProperty (valueProperty))
            return {};

        const auto id = idValue.toString();

        if (const auto strip = std::find (stripOnce.begin(), stripOnce.end(), id); strip != stripOnce.end())
        {
            stripOnce.erase (strip);
            continue;
        }

        if (isVolumeParameterId (id))
            continue;

        auto element = std::make_unique<juce::XmlElement> (child.getType());

        for (int i = 0; i < child.getNumProperties(); ++i)
        {
            const auto name = child.getPropertyName (i);
            const auto& value = child.getProperty (name);
            juce::String text;

            if (value.isBinaryData() || (name == valueProperty && ! canonicalValueText (value, text)))
                return {};

            element->setAttribute (name, name == valueProperty ? text : value.toString());
        }

        children.push_back (std::move (element));
    }

    auto preset = std::make_unique<juce::XmlElement> ("PARAMETERS");

    // Prepending keeps the list's walk to its end out of each addition.
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        preset->prependChildElement (child->release());

    return preset;
}

// The preset's element through a stripped deep copy of the state; its values still need
// canonicalising.
std::unique_ptr<juce::XmlElement> presetElementThroughCopy (const juce::ValueTree& state)
{
    // A ValueTree copy shares its children with the original: strip a deep copy instead.
    auto preset = state.createCopy();
    removeMidiChannelParameter (preset);
    removeExpressionInputParameters (preset);

    for (auto i = preset.getNumChildren(); --i >= 0;)
        if (isVolumeParameterId (preset.getChild (i).getProperty ("id").toString()))
            preset.removeChild (i, nullptr);

    auto element = preset.createXml();

    if (element != nullptr)
    {
        element->setTagName ("PARAMETERS");
        element->removeAllAttributes();
    }

    return element;
}
} // namespace

bool writeUserPresetFile (const juce::File& target,
                          juce::ValueTree state,
                          const PresetFormat& format,
                          const juce::String& name,
                          const juce::String& category,
                          const juce::String& description,
                          float maximumCpuPercent,
                          float maximumOutputDb,
                          const juce::String& author,
                          const juce::String& bankTitle,
                          const juce::String& bankId,
                          const juce::String& presetId,
                          std::unique_ptr<juce::XmlElement>* written)
{
    // A real state takes the direct route; an odd one the copy's, whose text it may not match.
    auto element = canonicalPresetElement (state);
    const auto valuesCanonical = element != nullptr;

    if (! valuesCanonical)
        element = presetElementThroughCopy (state);

    if (element == nullptr)
        return false;

    element->setAttribute ("name", name.trim());
    element->setAttribute ("presetId", presetId.isEmpty() ? makeRandomPresetUuid() : presetId);
    element->setAttribute ("bankId", bankId.isEmpty() ? juce::String (defaultUserBankId) : bankId);

    if (! ensurePresetIdentity (*element, false))
        return false;

    element->setAttribute ("category", category);
    element->setAttribute ("factory", 0);
    element->setAttribute ("bank", orIfBlank (bankTitle, defaultUserBankTitle));
    element->setAttribute ("featured", 0);
    // Described from the values only when the user wrote nothing: that reads every value.
    const auto trimmedDescription = description.trim();
    element->setAttribute ("description", trimmedDescription.isNotEmpty() ? trimmedDescription : describePreset (*element, category));

    if (author.trim().isNotEmpty())
        element->setAttribute ("author", author.trim());

    // A measurement that is not finite (the CPU maximum after a stall, the peak of silence)
    // counts as not measured: the reading checks refuse "inf" and "nan", so writing one would
    // fail the whole save.
    if (std::isfinite (maximumCpuPercent) && maximumCpuPercent >= 0.0f)
        element->setAttribute ("maximumCpuPercent", static_cast<double> (maximumCpuPercent));

    if (std::isfinite (maximumOutputDb) && maximumOutputDb > presetOutputDbNotMeasured)
        element->setAttribute ("maximumOutputDb", static_cast<double> (maximumOutputDb));

    element->setAttribute ("schemaVersion", 1);
    element->setAttribute ("productId", format.pluginIdentifier);
    element->setAttribute ("product", format.productName);
    element->setAttribute ("soundVersion", format.formatVersion);

    if (! (valuesCanonical ? writeCanonicalPresetXmlVerified (target, *element) : writePresetXmlVerified (target, *element)))
        return false;

    if (written != nullptr)
        *written = std::move (element);

    return true;
}

} // namespace zarvo
