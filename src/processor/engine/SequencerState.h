#pragma once

#include "processor/engine/GeneratedNote.h"

#include <juce_audio_basics/juce_audio_basics.h>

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

    // The target of the sequencer's messages: a block's MIDI, a channel and the offset of
    // the span being run within the block.
    struct NoteWriter
    {
        juce::MidiBuffer& midi;
        int channel = 16;
        int offset = 0;

        void noteOn (int key, int velocity, int samplePosition) const noexcept;
        void noteOff (int key, int samplePosition) const noexcept;
    };

    // A captured press becomes the transposition key; a ninth key is not stored.
    void pushHeldKey (int key) noexcept;
    void removeHeldKey (int key) noexcept;

    // One span of count samples; the clock and sounding notes carry over between spans.
    void run (const NoteWriter& writer, int count, double tempoBpm, double sampleRate) noexcept;
    void playStep (const NoteWriter& writer, int samplePosition, double stepSamples) noexcept;

private:
    void stop (const NoteWriter& writer) noexcept;
};

// Runs the sequencer over a block. The block's own key presses and releases (those that pass
// the channel setting, channel 16 never) cut it into spans, so a key pressed mid-block
// transposes the steps from its sample on. midiChannelSetting is "midiChannel" truncated.
void runSequencerBlock (SequencerState& sequencer, int midiChannelSetting, double tempoBpm,
                        juce::MidiBuffer& midi, int numSamples, double sampleRate) noexcept;

} // namespace zarvo
