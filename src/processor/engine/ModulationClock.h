#pragma once

#include "processor/voice/EngineParameters.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace zarvo
{

// Length of one LFO cycle in beats, one entry per rate division, "1/16T" to "4 bars".
extern const std::array<float, 14> lfoRateBeats;

constexpr double minimumTempoBpm = 30.0;
constexpr double maximumTempoBpm = 300.0;

// The four parameters the clock reads, resolved once at construction so that the audio
// thread never looks a parameter up by name. A missing cell reads as its layout default.
struct ModulationClockCells
{
    std::atomic<float>* standaloneTempoBpm = nullptr;
    std::atomic<float>* lfoWaveform = nullptr;
    std::atomic<float>* lfoRatePercent = nullptr;
    std::atomic<float>* swellBars = nullptr;

    template <typename Finder>
    void bind (Finder&& findRawParameterValue)
    {
        standaloneTempoBpm = findRawParameterValue ("standaloneTempoBpm");
        lfoWaveform = findRawParameterValue ("lfoWaveform");
        lfoRatePercent = findRawParameterValue ("lfoRatePercent");
        swellBars = findRawParameterValue ("swellBars");
    }
};

// The host's tempo when its play head reports one, else "standaloneTempoBpm"; clamped to
// 30..300 BPM either way. Audio thread: the play head is only valid inside a block.
double currentTempoBpm (juce::AudioPlayHead* playHead, const ModulationClockCells& cells) noexcept;

// Moves the LFO and the swell on by numSamples. The 54 ms level smoothing is applied once
// per call over the call's whole duration, so callers step in pieces of at most 32 samples.
// A sample rate of 0 or less stands everything still.
void advanceModulationClock (const ModulationClockCells& cells,
                             double tempoBpm,
                             double sampleRate,
                             int numSamples,
                             ModulationClockState& clock) noexcept;

} // namespace zarvo
