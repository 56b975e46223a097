#pragma once

#include "presets/PresetFormat.h"
#include "presets/PresetReader.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

namespace zarvo
{

// Loading a preset into the processor: checks, migration of older effect-slot layouts and
// the merge with the default state, the player's settings and the groups kept on request.
// Message thread only; the apply under the processor lock is the processor's.

// The groups that a preset load leaves at their current values.
struct KeptParameterGroups
{
    bool effects = false;
    bool performance = false;
    // The engine's own effect parameters, kept with the effect group; empty means none.
    std::function<bool (const juce::String&)> isEngineEffectParameter;
};

// Effect group first, then the performance group. Prefixes and ids compare letter case included.
bool isKeptParameterId (const juce::String& parameterId, const KeptParameterGroups& kept);

// A parameter's legal value nearest to `value`: clamped into its range, then snapped to its step.
float snapToParameterValue (const juce::RangedAudioParameter& parameter, float value);

// Sets "value" of the first "PARAM" with this id, or appends one. The number is written in
// JUCE's double text form, which reads back as the same value.
void setPresetParamValue (juce::XmlElement& preset, const juce::String& parameterId, float value);

// Brings each effect slot of a preset to the layout its kernels read: the slot's stored
// (or default) model and letters go through the slot normaliser, and only the model and
// letters that it changes are written back. Absent values stay absent.
void migrateEffectSlotLayout (juce::XmlElement& preset);

// The checked, stamped and migrated copy of a preset, or null when it must be refused: a
// root other than "PARAMETERS", a malformed tree, another instrument or sound version, or
// a value that its parameter cannot take. The caller's element is never changed.
std::unique_ptr<juce::XmlElement> prepareIncomingPreset (const juce::XmlElement& preset,
                                                         const PresetFormat& format,
                                                         const PresetParameterResolver& resolver);

// The same, handing back why a preset was refused: the message of the check that failed,
// shown to the user as it is; empty when the preset was accepted.
std::unique_ptr<juce::XmlElement> prepareIncomingPreset (const juce::XmlElement& preset,
                                                         const PresetFormat& format,
                                                         const PresetParameterResolver& resolver,
                                                         juce::String& refusal);

// The combined tree a load applies: the default state with the preset's values (snapped to
// each parameter), then the current global settings and kept groups over it. Invalid when
// `incoming` or `defaultState` is. The root attributes are those of `defaultState`.
juce::ValueTree mergePresetTrees (const juce::ValueTree& incoming,
                                  const juce::ValueTree& defaultState,
                                  const juce::ValueTree& current,
                                  const PresetParameterResolver& resolver,
                                  const KeptParameterGroups& kept);

// Sets the kept groups back to a captured state, telling the host. Nothing happens while
// neither group is kept.
void reapplyKeptGroups (const juce::ValueTree& captured, const PresetParameterResolver& resolver, const KeptParameterGroups& kept);

// What the readiness test for a sound switch looks at.
struct SoundSwitchClock
{
    bool outputSilent = false;
    juce::int64 blockTimestamp = 0; // high-resolution ticks at the last block's start; 0: none since release
    bool suspended = false;
    juce::int64 nowTicks = 0;
    juce::int64 ticksPerSecond = 1;
    int blockSize = 0;
    double sampleRate = 0.0;
};

// True when a new sound can be applied without a click: the output is silent, no block is
// running (none yet, suspended, or blocks stopped for longer than one block plus 100 ms).
bool isSoundSwitchSafe (const SoundSwitchClock& clock);

} // namespace zarvo
