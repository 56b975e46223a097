#pragma once

#include <array>

namespace zarvo
{

// One step of a factory sequencer pattern; the defaults are a disabled step.
struct SequencerPatternPresetStep
{
    int offset = 0;  // semitones above the played note, 0..11
    int octave = 0;
    int velocity = 100;
    float length = 0.5f;  // gate length in steps
    bool enabled = false;
};

struct SequencerPatternPreset
{
    const char* name;
    int length;               // steps in use, 1..32
    int rateDivisionIndex;    // index into getSequencerRateNames()
    std::array<SequencerPatternPresetStep, 32> steps;  // steps past the listed ones are disabled
};

constexpr int numSequencerPatternPresets = 15;

// The factory patterns in menu order (menu ids 1 to 15).
extern const std::array<SequencerPatternPreset, numSequencerPatternPresets> sequencerPatternPresets;

} // namespace zarvo
