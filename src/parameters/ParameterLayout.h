#pragma once

#include "parameters/ParameterIds.h"

namespace zarvo
{

constexpr int numEffectSlots = 8;
constexpr int numEffectSlotLetters = 16; // "A" to "P"
// Reaches the utility family's last two algorithms (the meters), not only 0..10.
constexpr int effectSlotDeviceMaximum = 12;
inline const juce::String effectSlotIdPrefix { "effectSlot" };

constexpr int numHostParameters = 112;
constexpr int numInternalParameters = 2364;
constexpr int numModeIds = 194;

// The engine's parameter group, supplied by the engine traits.
using EngineParameterBuilder = void (*) (ParameterList&, const ModulationParameterAdder&, const FloatAttributesMaker&);

// "Linear", "Ease In", "Ease Out", "Ease In-Out": shared by "atCurve" and "wheelCurve".
const juce::StringArray& getResponseCurveNames();

// A frequency's place on a logarithmic 20 Hz .. 20 kHz scale, in percent, single precision.
float frequencyToSlotPosition (float hz);

void addEffectSlotParameters (ParameterList& list,
                              const ModulationParameterAdder& addModulationParameters,
                              const FloatAttributesMaker& oneDecimalAttributes,
                              const juce::String& prefix);

void addVirtualKeyboardParameters (ParameterList& list);

// Every parameter of both trees, in the order hosts and saved state rely on.
ParameterList buildFullParameterList (EngineParameterBuilder addEngineParameters);

// Keeps, in order, the half of the full list that belongs to the tree being built.
juce::AudioProcessorValueTreeState::ParameterLayout buildParameterLayout (bool internalTree,
                                                                          EngineParameterBuilder addEngineParameters);

} // namespace zarvo
