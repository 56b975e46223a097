#pragma once

#include "parameters/ParameterIds.h"

namespace zarvo
{

constexpr int numSequencerRates = 12;
constexpr int numSequencerSteps = 32;

const juce::StringArray& getSequencerRateNames();

// "seqLane" + n; the layout creates no lane parameters, so look-ups of these find nothing.
juce::String makeSeqLaneId (int laneNumber);

// The three host-visible sequencer controls, then the 32 steps (internal).
void addSequencerParameters (ParameterList& list);

} // namespace zarvo
