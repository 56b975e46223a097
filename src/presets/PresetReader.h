#pragma once

#include "presets/PresetFormat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace zarvo
{

// Every preset file or text that enters the program passes this chain before anything
// uses it. Message thread only; nothing here touches shared state.

inline constexpr juce::int64 maximumPresetFileBytes = 2097152;
// A preset holds an element for each parameter, some two and a half thousand, as a state does;
// the rest is room for what later versions add, which an import keeps. Every element costs each
// step of a load or an import more (a check, a copy, a write and its read-back): tens of
// thousands would keep the editor waiting.
inline constexpr int maximumPresetElements = 8192;
// Element and attribute names together, counted per file.
inline constexpr int maximumPresetDistinctNames = 64;
// A parameter has two attributes, the root some fifteen.
inline constexpr int maximumPresetAttributes = 4 * maximumPresetElements;

// The longest texts a preset may carry, in characters. The save and the rename hold a name to
// 64 characters and a bank title to 40 (presets/UserPresetLibrary.h), an import and the save a
// category to 128 (isSafeFileName); a preset imported from an archive or a file may bring a
// longer name, bank title or author, up to the label limit. The description is the one of the
// preset saved over, or the automatic one. Every reader refuses a preset beyond these, so every
// writer refuses it before it writes anything, and a state that carries a preset's name,
// category and author always fits its own reader.
inline constexpr int maximumPresetLabelLength = 1024;
inline constexpr int maximumPresetDescriptionLength = 65536;

// Maps a parameter id to the processor's parameter, or null when no parameter has that id.
using PresetParameterResolver = std::function<juce::RangedAudioParameter* (const juce::String&)>;

// None for anything but a regular file (presets/RegularFileRead.h), a file above the size
// limit, an unreadable file or contents that fail readPresetFileBytes.
std::unique_ptr<juce::XmlElement> loadPresetXmlFile (const juce::File& file);

// Reads at most one byte more than the limit; refuses empty or oversized input, NUL bytes
// and invalid UTF-8, then hands the text to parsePresetXmlText.
std::unique_ptr<juce::XmlElement> readPresetFileBytes (juce::InputStream& input);

// readPresetFileBytes of bytes already in memory, read where they lie.
std::unique_ptr<juce::XmlElement> readPresetBytes (const void* data, std::size_t size);

// Structural pre-scan (no declarations, no character data, depth 2, element count, no
// element but "PARAMETERS" and "PARAM"), then the XML guard (at most 64 distinct names), which
// builds the element as JUCE's parser would in time linear in the text's size
// (parseGuardedXml), then isValidPresetTree.
std::unique_ptr<juce::XmlElement> parsePresetXmlText (const juce::String& text);

// The tree check: the root and its "PARAM" children, the numbers the root carries and the
// lengths of its texts.
bool isValidPresetTree (const juce::XmlElement& element);

// A preset's parameter element, "PARAM" in any letter case.
bool isPresetParamElement (const juce::XmlElement& element);

// Strict, locale-independent number reading: trimmed, not empty, consumed whole by the
// C locale's strtod without a range error, finite. `result` is only written on success.
bool parsePresetNumber (const juce::String& text, double& result);

// First value that the parameters cannot take, as the message shown to the user; empty
// when every value is acceptable. Ids the resolver does not know are skipped.
juce::String findPresetValueError (const juce::XmlElement& element, const PresetParameterResolver& resolver);

// Empty when the preset belongs to this instrument and its sound version is understood;
// the element is then stamped with the current identity. On failure it is left unchanged.
juce::String checkPresetCompatibility (juce::XmlElement& element, const PresetFormat& format, bool acceptLegacy);

// The same after the tree check, for an element whose tree passed isValidPresetTree already
// (or a copy of it that holds only some of its children): instrument, sound version, upgrade
// and stamp.
juce::String checkPresetIdentity (juce::XmlElement& element, const PresetFormat& format, bool acceptLegacy);

// Messages of the compatibility and value checks, shown to the user unchanged.
namespace presetMessages
{
    inline constexpr const char* invalidFormat = "Invalid preset XML or unsupported file format.";
    inline constexpr const char* otherInstrument = "This preset belongs to a different instrument.";
    inline constexpr const char* noIdentity = "This old preset has no instrument identifier. Export it from its original instrument first.";
    inline constexpr const char* invalidSoundVersion = "Invalid preset sound version.";
    inline constexpr const char* newerSoundVersion = "This preset needs a newer version of the instrument. Nothing was imported.";
} // namespace presetMessages

} // namespace zarvo
