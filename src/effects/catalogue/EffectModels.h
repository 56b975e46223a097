#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

// Model lists of the types outside the EQ, lo-fi and utility families, indexed by the slot's
// stored "Device" value. Each is built once on first use and kept for the program's life.
const juce::StringArray& getDelayDeviceNames();
const juce::StringArray& getReverbDeviceNames();
const juce::StringArray& getPhaserDeviceNames();
const juce::StringArray& getFlangerDeviceNames();
const juce::StringArray& getChorusDeviceNames();
const juce::StringArray& getDoublerDeviceNames();
const juce::StringArray& getRotarySpeakerDeviceNames();
const juce::StringArray& getTremoloDeviceNames();
const juce::StringArray& getRingModDeviceNames();
const juce::StringArray& getPitchShiftDeviceNames();
const juce::StringArray& getCompressorDeviceNames();
const juce::StringArray& getDistortionDeviceNames();
const juce::StringArray& getFilterDeviceNames();
const juce::StringArray& getNoiseGateDeviceNames();
const juce::StringArray& getLimiterDeviceNames();
const juce::StringArray& getVibratoDeviceNames();
const juce::StringArray& getFrequencyShifterDeviceNames();
const juce::StringArray& getScannerDeviceNames();
const juce::StringArray& getDopplerOrbitDeviceNames();
const juce::StringArray& getPhaseModulatorDeviceNames();
const juce::StringArray& getCombModulatorDeviceNames();
const juce::StringArray& getPitchHarmonyDeviceNames();
const juce::StringArray& getOctaverDeviceNames();
const juce::StringArray& getSaturationDeviceNames();
const juce::StringArray& getAmpPreampDeviceNames();
const juce::StringArray& getExciterDeviceNames();
const juce::StringArray& getPitchCorrectionDeviceNames();
const juce::StringArray& getCreativeDeviceNames();

} // namespace zarvo
