/*
 * Names the engine's parameters in one place and declares what creates them. Each control has an
 * id and a companion id made of the same text plus "Mode"; the table behind
 * addSubtractiveEngineParameters pairs them, adding the parameter and passing the Mode id to the
 * modulation adder. Three pairs, for drive, filter cutoff and filter resonance, have no row in
 * that table, so the function does not create them.
 */
#pragma once

#include "parameters/HostParameters.h"
#include "parameters/ParameterIds.h"

namespace zarvo
{

// The subtractive engine's identifiers and their Mode ids, shared by the layout, the engine
// snapshot, the editor and the random-sound generator. Built once, before any processor.
namespace engineIds
{
// Inline, so that every source file sees the same String objects; the engine table binds
// references to them. The text is the parameter's identity: changing it would make saved states
// miss the parameter.
inline const juce::String subtractiveFilterType { "subtractiveFilterType" };
inline const juce::String subtractiveFilterTypeMode { "subtractiveFilterTypeMode" };
inline const juce::String subtractiveFilterSlope { "subtractiveFilterSlope" };
inline const juce::String subtractiveFilterSlopeMode { "subtractiveFilterSlopeMode" };
inline const juce::String drive { "drive" };
inline const juce::String driveMode { "driveMode" };
// Runs from -100 to 100 percent, unlike the envelope's sustain, which runs from 0 to 100, so code
// that reads it must handle negative amounts.
inline const juce::String filterEnvelope { "filterEnvelope" };
inline const juce::String filterEnvelopeMode { "filterEnvelopeMode" };
// Holds a position in "1|3|5|7", not the number of voices: index 2 stands for 5 voices, which is 2
// * index + 1.
inline const juce::String subtractiveUnisonVoices { "subtractiveUnisonVoices" };
inline const juce::String subtractiveUnisonVoicesMode { "subtractiveUnisonVoicesMode" };
inline const juce::String subtractiveUnisonDetune { "subtractiveUnisonDetune" };
inline const juce::String subtractiveUnisonDetuneMode { "subtractiveUnisonDetuneMode" };
inline const juce::String subtractiveUnisonWidth { "subtractiveUnisonWidth" };
inline const juce::String subtractiveUnisonWidthMode { "subtractiveUnisonWidthMode" };
inline const juce::String subtractiveOsc1Wave { "subtractiveOsc1Wave" };
inline const juce::String subtractiveOsc1WaveMode { "subtractiveOsc1WaveMode" };
inline const juce::String subtractiveOsc2Wave { "subtractiveOsc2Wave" };
inline const juce::String subtractiveOsc2WaveMode { "subtractiveOsc2WaveMode" };
// Whole semitones from -24 to 24; subtractiveDetune adds the finer range, -50 to 50 cents in steps
// of 0.1.
inline const juce::String subtractiveInterval { "subtractiveInterval" };
inline const juce::String subtractiveIntervalMode { "subtractiveIntervalMode" };
inline const juce::String subtractiveDetune { "subtractiveDetune" };
inline const juce::String subtractiveDetuneMode { "subtractiveDetuneMode" };
inline const juce::String subtractiveSubLevel { "subtractiveSubLevel" };
inline const juce::String subtractiveSubLevelMode { "subtractiveSubLevelMode" };
inline const juce::String subtractiveSubWave { "subtractiveSubWave" };
inline const juce::String subtractiveSubWaveMode { "subtractiveSubWaveMode" };
// Index 0 is "-1 Oct" and index 1 is "-2 Oct", so the index grows as the octave falls.
inline const juce::String subtractiveSubOctave { "subtractiveSubOctave" };
inline const juce::String subtractiveSubOctaveMode { "subtractiveSubOctaveMode" };
inline const juce::String subtractiveNoiseLevel { "subtractiveNoiseLevel" };
inline const juce::String subtractiveNoiseLevelMode { "subtractiveNoiseLevelMode" };
inline const juce::String subtractiveNoiseColour { "subtractiveNoiseColour" };
inline const juce::String subtractiveNoiseColourMode { "subtractiveNoiseColourMode" };
inline const juce::String subtractiveEnvelopeCurve { "subtractiveEnvelopeCurve" };
inline const juce::String subtractiveEnvelopeCurveMode { "subtractiveEnvelopeCurveMode" };
// Attack, decay and release are in seconds, on skewed ranges that start above zero: 0.001 s for
// the attack, 0.005 s for the other two. Sustain is a percentage.
inline const juce::String filterEnvelopeAttack { "filterEnvelopeAttack" };
inline const juce::String filterEnvelopeAttackMode { "filterEnvelopeAttackMode" };
inline const juce::String filterEnvelopeDecay { "filterEnvelopeDecay" };
inline const juce::String filterEnvelopeDecayMode { "filterEnvelopeDecayMode" };
inline const juce::String filterEnvelopeSustain { "filterEnvelopeSustain" };
inline const juce::String filterEnvelopeSustainMode { "filterEnvelopeSustainMode" };
inline const juce::String filterEnvelopeRelease { "filterEnvelopeRelease" };
inline const juce::String filterEnvelopeReleaseMode { "filterEnvelopeReleaseMode" };
inline const juce::String filterKeyTracking { "filterKeyTracking" };
inline const juce::String filterKeyTrackingMode { "filterKeyTrackingMode" };
// Signed semitones like subtractiveInterval, but without steps, so a value such as 3.5 is kept.
inline const juce::String pitchEnvelope { "pitchEnvelope" };
inline const juce::String pitchEnvelopeMode { "pitchEnvelopeMode" };
inline const juce::String pitchEnvelopeDecay { "pitchEnvelopeDecay" };
inline const juce::String pitchEnvelopeDecayMode { "pitchEnvelopeDecayMode" };
inline const juce::String subtractiveDrift { "subtractiveDrift" };
inline const juce::String subtractiveDriftMode { "subtractiveDriftMode" };
inline const juce::String edge { "edge" };
inline const juce::String edgeMode { "edgeMode" };
inline const juce::String filterCutoff { "filterCutoff" };
inline const juce::String filterCutoffMode { "filterCutoffMode" };
inline const juce::String filterResonance { "filterResonance" };
inline const juce::String filterResonanceMode { "filterResonanceMode" };
inline const juce::String subtractiveMix { "subtractiveMix" };
inline const juce::String subtractiveMixMode { "subtractiveMixMode" };
inline const juce::String subtractivePwm { "subtractivePwm" };
inline const juce::String subtractivePwmMode { "subtractivePwmMode" };
inline const juce::String sync { "sync" };
inline const juce::String syncMode { "syncMode" };
inline const juce::String detuneSpread { "detuneSpread" };
inline const juce::String detuneSpreadMode { "detuneSpreadMode" };
inline const juce::String panSpread { "panSpread" };
inline const juce::String panSpreadMode { "panSpreadMode" };
inline const juce::String stereoWidth { "stereoWidth" };
inline const juce::String stereoWidthMode { "stereoWidthMode" };
inline const juce::String crossMod { "crossMod" };
inline const juce::String crossModMode { "crossModMode" };
// The host sees this one as "Low Cut". Its value runs from 0 to 100 like the percent controls, but
// it has its own text conversion in both directions.
inline const juce::String highPass { "highPass" };
inline const juce::String highPassMode { "highPassMode" };
} // namespace engineIds

// Counts the table's rows, not the modulation companions, and sizes the table. A new engine
// parameter needs an id pair above, a row in the table and this number raised by one.
constexpr int numSubtractiveEngineParameters = 33;

// The caller owns the result and can move it into a ParameterList. Typed text is read with
// readLeadingNumber unless another parser is given.
std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::String& id,
                                                               const juce::String& name,
                                                               juce::NormalisableRange<float> range,
                                                               float defaultValue,
                                                               const juce::AudioParameterFloatAttributes& attributes,
                                                               TextToValue textToValue = readLeadingNumber);

// Appends the engine's own parameters, each followed by its modulation companions.
void addSubtractiveEngineParameters (ParameterList& list,
                                     const ModulationParameterAdder& addModulationParameters,
                                     const FloatAttributesMaker& oneDecimalAttributes);

} // namespace zarvo
