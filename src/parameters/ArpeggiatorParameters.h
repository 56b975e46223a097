#pragma once

#include "parameters/ParameterIds.h"

namespace zarvo
{

constexpr int numArpModes = 9;
constexpr int numArpSteps = 32;

const juce::StringArray& getArpModeNames();

// The four host-visible arpeggiator controls, then the 32 pattern steps (internal).
void addArpeggiatorParameters (ParameterList& list);

} // namespace zarvo
