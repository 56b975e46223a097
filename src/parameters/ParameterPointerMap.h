#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace zarvo
{

// Parameter id -> the tree's plain (denormalised) value cell, and the parameter itself.
// Filled once while the processor is built and read-only afterwards, so the audio thread may
// search it; audio code still resolves its ids here up front, because making a juce::String
// id allocates.
class ParameterPointerMap
{
public:
    using Map = std::unordered_map<juce::String, std::atomic<float>*>;

    ParameterPointerMap();

    // Adds every parameter of the tree; ids already present keep their first cell and parameter.
    void addParameterPointers (juce::AudioProcessorValueTreeState& tree);

    std::atomic<float>* find (const juce::String& parameterId) const noexcept;

    // The parameter of this id, for the message thread's look-ups: a preset names each of its
    // thousands of elements by id, some of them ids no parameter has.
    juce::RangedAudioParameter* findParameter (const juce::String& parameterId) const noexcept;

    std::size_t size() const noexcept { return pointers.size(); }
    const Map& entries() const noexcept { return pointers; }

private:
    // By the id's UTF-8 bytes: JUCE's own hash decodes every character, and the ids asked for
    // may be long ones no parameter has.
    struct IdBytesHash
    {
        std::size_t operator() (const juce::String& id) const noexcept
        {
            return std::hash<std::string_view>() (std::string_view (id.toRawUTF8()));
        }
    };

    Map pointers;
    std::unordered_map<juce::String, juce::RangedAudioParameter*, IdBytesHash> parameters;
};

} // namespace zarvo
