#pragma once

#include <array>

namespace zarvo
{

// One step of a factory arpeggiator pattern; the defaults are a rest.
struct ArpPatternPresetStep
{
    int note = 0;  // 0 rest, n plays the n-th held note
    int velocity = 100;
    float length = 0.5f;  // gate length in steps
    int octave = 0;
};

struct ArpPatternPreset
{
    const char* name;
    int length;  // steps in use, 1..32
    std::array<ArpPatternPresetStep, 32> steps;  // steps past the listed ones are rests
};

constexpr int numArpPatternPresets = 8;

// The factory patterns in menu order (menu ids 100 to 107).
extern const std::array<ArpPatternPreset, numArpPatternPresets> arpPatternPresets;

} // namespace zarvo
