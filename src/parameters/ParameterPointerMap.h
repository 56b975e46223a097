#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <unordered_map>

namespace zarvo
{

// Parameter id -> the tree's plain (denormalised) value cell. Filled once while the
// processor is built and read-only afterwards, so the audio thread may search it; audio
// code still resolves its ids here up front, because making a juce::String id allocates.
class ParameterPointerMap
{
public:
    using Map = std::unordered_map<juce::String, std::atomic<float>*>;

    ParameterPointerMap();

    // Adds every parameter of the tree; ids already present keep their first cell.
    void addParameterPointers (juce::AudioProcessorValueTreeState& tree);

    std::atomic<float>* find (const juce::String& parameterId) const noexcept;

    std::size_t size() const noexcept { return pointers.size(); }
    const Map& entries() const noexcept { return pointers; }

private:
    Map pointers;
};

} // namespace zarvo
