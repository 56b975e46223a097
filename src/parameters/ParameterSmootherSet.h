#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace zarvo
{

// One linear ramp per continuously-valued host parameter, so knob moves reach the sound
// without zipper noise. Built on the message thread; everything after build() is
// audio-thread work that never allocates (the active list is reserved for every entry).
class ParameterSmootherSet
{
public:
    struct Entry
    {
        std::atomic<float>* source = nullptr;
        float current = 0.0f;
        float target = 0.0f;
        float step = 0.0f;
        std::int32_t remaining = 0;
        bool active = false;
    };

    static constexpr int defaultRampLength = 960;  // 20 ms at 48 kHz, until the first prepare

    // Whether a parameter of the host-visible tree gets a ramp: floats with a fine step,
    // except the effect-slot, pattern-step and lane values and the two output levels,
    // which have their own handling or must follow their value at once.
    static bool isSmoothed (const juce::RangedAudioParameter& parameter);

    void build (juce::AudioProcessorValueTreeState& mainTree);

    // 20 ms of the rate, halves rounding to even, then every ramp snaps to its value.
    void prepare (double sampleRate) noexcept;

    // Snaps every ramp to its parameter's current value.
    void reset() noexcept;

    // Starts a full-length ramp for every parameter whose value moved away from its target.
    void retarget() noexcept;

    // Moves every running ramp on by n samples.
    void advance (int numSamples) noexcept;

    // The ramped value for a cell, or the cell's own value when it has no ramp.
    float valueFor (const std::atomic<float>* source) const noexcept;

    int getRampLength() const noexcept { return rampLength; }
    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    const std::vector<int>& getActiveList() const noexcept { return activeList; }
    const Entry* findEntry (const std::atomic<float>* source) const noexcept;

private:
    // Where each source's entry is: an open-addressed table of a power-of-two size at least
    // twice the entries, probed linearly from the source's hash. Every block looks several
    // dozen sources up, and a general map's division and node hops cost more than the ramps.
    struct Slot
    {
        const std::atomic<float>* source = nullptr;
        int index = -1;
    };
    std::size_t slotFor (const std::atomic<float>* source) const noexcept;

    std::vector<Entry> entries;
    std::vector<Slot> slots;
    int slotShift = 64;
    std::vector<int> activeList;
    int rampLength = defaultRampLength;
};

} // namespace zarvo
