#pragma once

#include "ui/cells/SynthProcessorRef.h"

namespace zarvo
{

// Reads a slot's current model back from its parameters, for a card's title, its preset list
// and its caption refresh. Each getter takes the slot index 0..7 and returns the model's
// index in the type's model list (families: the family algorithm). A missing parameter, or a
// value that is NaN or infinite, reads as model 0 (families: the type's starting algorithm);
// values beyond the range clamp to the nearer end. Nearest values round halves to even, as
// juce::roundToInt does. The editor's model getters forward here. Message thread only: values
// are read without a lock.
class EffectModelReader
{
public:
    explicit EffectModelReader (SynthProcessorRef processorToRead) noexcept : processor (processorToRead) {}

    // "Device" holds the model.
    int getDelayDevice (int slot) const;
    int getReverbDevice (int slot) const;
    int getPitchShiftDevice (int slot) const;
    int getDistortionDevice (int slot) const;
    int getFilterDevice (int slot) const;
    int getNoiseGateDevice (int slot) const;
    int getLimiterDevice (int slot) const;
    int getPitchHarmonyDevice (int slot) const;
    int getOctaverDevice (int slot) const;
    int getSaturationDevice (int slot) const;
    int getAmpPreampDevice (int slot) const;
    int getExciterDevice (int slot) const;
    int getPitchCorrectionDevice (int slot) const;
    int getCreativeDevice (int slot) const;

    // A choice control holds the model: F of 5 and of 7 choices, one model per choice.
    int getCompressorDevice (int slot) const;
    int getDopplerOrbitDevice (int slot) const;

    // A choice control whose choices map onto fewer models: F, F, C, H, I and G.
    int getVibratoDevice (int slot) const;
    int getTremoloDevice (int slot) const;
    int getDoublerDevice (int slot) const;
    int getFlangerDevice (int slot) const;
    int getChorusDevice (int slot) const;
    int getPhaserDevice (int slot) const;

    // 1 (Single Rotor) only on C's second choice.
    int getRotarySpeakerDevice (int slot) const;

    // Comb Modulator and Frequency Shifter: 1 only on F's fifth choice ("Tuned Comb",
    // "Barberpole").
    int getTwoDeviceChoice (int slot) const;

    // The family algorithm in force for the slot's type and stored "Device".
    int getSlotEqAlgorithm (int slot, int type) const;
    int getSlotLoFiAlgorithm (int slot, int type) const;
    int getSlotUtilityAlgorithm (int slot, int type) const;

private:
    SynthProcessorRef processor;
};

// The model a choice of Chorus's "I" or Tremolo's "F" selects; 0 for a choice outside 0..6.
int getChorusModelOfChoice (int choice) noexcept;
int getTremoloModelOfChoice (int choice) noexcept;

} // namespace zarvo
