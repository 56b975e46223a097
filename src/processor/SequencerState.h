#pragma once

#include "processor/GeneratedNote.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <functional>

namespace zarvo
{

// The step sequencer's held keys, sounding notes, clock and parameter cells. Audio thread
// only, except currentStep, which the editor reads.
struct SequencerState
{
    static constexpr int numSteps = 32;
    static constexpr int maxHeldKeys = 8;
    static constexpr int maxNotes = 48;

    struct StepCells
    {
        std::atomic<float>* enabled = nullptr;
        std::atomic<float>* offset = nullptr;
        std::atomic<float>* octave = nullptr;
        std::atomic<float>* velocity = nullptr;
        std::atomic<float>* length = nullptr;
    };

    std::array<int, maxHeldKeys> heldKeys {};  // oldest first
    int heldKeyCount = 0;
    int latestKey = -1;
    std::array<GeneratedNote, maxNotes> notes {};

    std::atomic<float>* seqOn = nullptr;
    std::atomic<float>* seqLength = nullptr;
    std::atomic<float>* seqRateDivisionIndex = nullptr;
    std::atomic<float>* seqLaneMode = nullptr;
    std::atomic<float>* seqLaneTranspose = nullptr;
    std::array<StepCells, numSteps> steps {};
    int laneCount = 0;
    int baseNote = 60;

    int position = -1;
    bool started = false;
    double samplesToNextStep = 0.0;
    std::atomic<int> currentStep { -1 };

    using RawValueFinder = std::function<std::atomic<float>* (const juce::String&)>;

    // Resolves every cell the sequencer reads; a parameter that no tree holds stays null.
    void bind (const RawValueFinder& findRawParameterValue, int lanes, int baseNoteNumber);

    template <typename Processor>
    void bind (Processor& processor, int lanes, int baseNoteNumber)
    {
        bind ([&processor] (const juce::String& id) { return processor.findRawParameterValue (id); }, lanes, baseNoteNumber);
    }
};

} // namespace zarvo
