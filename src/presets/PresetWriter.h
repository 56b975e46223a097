#pragma once

#include "presets/PresetFormat.h"

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace zarvo
{

// Writing preset files. Message thread only. A write goes to a temporary file beside the
// target, is read back through the full reading chain and compared, and only then
// replaces the target: a failed write never touches the target's bytes.

// The value as a 32-bit float printed like "%.9g" in the C locale: 0.1 -> "0.100000001".
juce::String formatPresetNumber (float value);

// Checks the element and rewrites every "value" in the canonical form. False when a check
// fails or a value is beyond float range; the element may then be partly rewritten.
bool canonicalisePresetValues (juce::XmlElement& element);

// A preset file's layout: a declaration, one element per line, attributes never wrapped, LF.
juce::XmlElement::TextFormat presetFileTextFormat();

// True when the element, written in the format, reads back through the whole reading chain
// (presets/PresetReader.h) as the same element. A writer asks before it writes anything, so
// a preset that could not be read back is refused up front and no file is touched.
bool readsBackAsWritten (const juce::XmlElement& element, const juce::XmlElement::TextFormat& format);

// Canonicalises the element, checks that its text reads back, writes it through a verified
// temporary file, which must read back from the disk as that text byte for byte, and replaces
// the target. A missing parent folder is created; nothing else is touched when the element is
// refused.
bool writePresetXmlVerified (const juce::File& target, juce::XmlElement& element);

inline constexpr float presetCpuNotMeasured = -1.0f;
inline constexpr float presetOutputDbNotMeasured = -1000.0f;

// Stores a state tree ("PARAMETERS" with "PARAM" children) as a user preset, without the
// settings that belong to the user's setup. The caller's tree is never changed. Empty ids
// get a new random preset id and the default user bank.
// `written`, when given, receives the element the file now holds, as its read-back matched it.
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
                          std::unique_ptr<juce::XmlElement>* written = nullptr);

} // namespace zarvo
