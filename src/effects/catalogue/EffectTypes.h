#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <vector>

namespace zarvo
{

// Stored in each slot's "Type" parameter as the choice index, so the numbers are part of
// saved state and preset files: never renumber.
enum class InstrumentEffectType : std::int32_t
{
    None = 0,
    Delay = 1,
    Reverb = 2,
    Phaser = 3,
    Flanger = 4,
    Chorus = 5,
    Doubler = 6,
    RotarySpeaker = 7,
    Tremolo = 8,
    RingMod = 9,
    PitchShift = 10,
    Compressor = 11,
    Distortion = 12,
    Filter = 13,
    ParametricEQ = 14,
    NoiseGate = 15,
    Limiter = 16,
    Bitcrusher = 17,
    StereoWidth = 18,
    Vibrato = 19,
    FrequencyShifter = 20,
    Scanner = 21,
    DopplerOrbit = 22,
    PhaseModulator = 23,
    CombModulator = 24,
    PitchHarmony = 25,
    Octaver = 26,
    Saturation = 27,
    AmpPreamp = 28,
    Exciter = 29,
    GraphicEQ = 30,
    DynamicEQ = 31,
    ProgramShelvingEQ = 32,
    TiltEQ = 33,
    ToneStack = 34,
    SampleRateReduction = 35,
    CodecDigitalDegradation = 36,
    NoiseMedia = 37,
    DropoutDamage = 38,
    GainTrim = 39,
    StereoMono = 40,
    PhasePolarity = 41,
    Tuner = 42,
    Metering = 43,
    Panner = 44,
    PitchCorrection = 45,
    Creative = 46
};

constexpr int numEffectTypeValues = 47; // "None" plus 46 effect types

// Every function here takes a type as its int value and answers any value, out-of-range ones
// with an empty text or list.

// The 47 type names in enumeration order; built once on first use. The parameter layout builds
// it before the audio thread reads its size.
const juce::StringArray& getEffectTypeNames();

// The rack's title for a type; the one name that differs is the rotary speaker's.
juce::String getEffectDisplayName (int type);

juce::String getEffectCategory (int type);

// Types whose category matches exactly (case-sensitive), ascending, never None.
std::vector<InstrumentEffectType> getEffectTypesInCategory (const juce::String& category);

// The id prefix of a slot's parameters: prefix + (slotIndex + 1), e.g. "effectSlot1".
juce::String makeSlotParameterPrefix (int slotIndex, const juce::String& prefix);

} // namespace zarvo
