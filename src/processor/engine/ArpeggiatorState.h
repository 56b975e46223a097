#pragma once

#include "processor/engine/GeneratedNote.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

namespace zarvo
{

// The arpeggiator's held notes, step clock and generator. Audio thread only, except
// currentStep, which the editor reads.
struct ArpeggiatorState
{
    struct HeldNote
    {
        int key = -1;
        int velocity = 0;
        std::uint64_t pressOrder = 0;
    };

    struct StepCells
    {
        std::atomic<float>* note = nullptr;
        std::atomic<float>* velocity = nullptr;
        std::atomic<float>* length = nullptr;
        std::atomic<float>* octave = nullptr;
    };

    static constexpr int maxHeldNotes = 16;
    static constexpr int maxPatternNotes = 4;
    static constexpr int numPatternSteps = 32;
    static constexpr int numModes = 9;
    static constexpr int patternMode = 8;

    std::array<HeldNote, maxHeldNotes> heldNotes {};  // sorted by key, lowest first
    int heldCount = 0;
    std::uint64_t pressCounter = 0;

    std::array<int, maxHeldNotes> stepNotes {};
    int stepNoteCount = 0;

    std::array<GeneratedNote, maxPatternNotes> patternNotes {};

    int position = -1;
    int direction = 1;
    int lastMode = -1;
    std::uint32_t randomState = 0x9E3779B9u;  // seeded once; survives stops and prepares
    std::atomic<int> currentStep { -1 };
    bool started = false;
    double samplesToNextStep = 0.0;

    // Raw value cells, resolved once so that no step builds a parameter id. A null cell
    // reads as the parameter's layout default.
    std::atomic<float>* arpOn = nullptr;
    std::atomic<float>* arpMode = nullptr;
    std::atomic<float>* arpRatePercent = nullptr;
    std::atomic<float>* arpPatternLength = nullptr;
    std::array<StepCells, numPatternSteps> steps {};

    using RawValueFinder = std::function<std::atomic<float>* (const juce::String&)>;

    void bind (const RawValueFinder& findRawParameterValue);

    template <typename Processor>
    void bind (Processor& processor)
    {
        bind ([&processor] (const juce::String& id) { return processor.findRawParameterValue (id); });
    }

    // A captured press: the key moves to the newest press order; a seventeenth key is dropped.
    void addHeldNote (int key, int velocity) noexcept;
    void removeHeldNote (int key) noexcept;

    // Writes this block's notes (channel 16) into midi at sample-accurate positions.
    void run (double tempoBpm, int numSamples, double sampleRate, juce::MidiBuffer& midi) noexcept;

private:
    void stop (juce::MidiBuffer& midi) noexcept;
    void step (int mode, int samplePosition, double stepSamples, juce::MidiBuffer& midi) noexcept;
    void playHeldNote (int index, int samplePosition, juce::MidiBuffer& midi) noexcept;
    void patternStep (int samplePosition, double stepSamples, juce::MidiBuffer& midi) noexcept;
};

// Samples per step of a division of the given beats; the tempo is held to 30 ... 300 BPM.
double generatorStepSamples (double tempoBpm, double beats, double sampleRate) noexcept;

// Channel-16 note messages of the generators.
void writeGeneratedNoteOn (juce::MidiBuffer& midi, int key, int velocity, int samplePosition) noexcept;
void writeGeneratedNoteOff (juce::MidiBuffer& midi, int key, int samplePosition) noexcept;

} // namespace zarvo
