#pragma once

#include "processor/SubtractiveProcessor.h"

#include <cstddef>
#include <cstdint>

namespace zarvo::fuzz
{

// What every target shares: JUCE's message manager (parameter trees are timers), the
// settings files pointed at a throw-away folder, and one processor that every input starts
// from in the same state, so a run is repeatable input by input. Building a processor per
// input would spend nearly all the time on its 2,500 parameters.

constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;

// Prepared at 48 kHz, blocks of 256, every parameter back at its value after construction
// and no voice sounding.
SubtractiveProcessor& freshProcessor();

// One block with a held note (note 60 from the block's first sample), as a host would play
// it. The output must be finite; anything else aborts the run as a finding.
void playHeldNoteBlock (SubtractiveProcessor& processor);

// Plays the block's MIDI and checks the output as above.
void playBlock (SubtractiveProcessor& processor, juce::MidiBuffer& midi);

} // namespace zarvo::fuzz
