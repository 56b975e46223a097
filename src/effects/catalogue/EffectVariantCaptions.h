#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace zarvo
{

// Captions that change with the model or algorithm. Each function names a fixed list of letters
// (entry i belongs to the i-th letter given beside it); an empty entry marks a control the model
// does not use, and an index outside the rows, negative ones included, gives all entries empty.
// The eight-caption lists skip "F". Chorus and Tremolo take a model index although they also
// have algorithm lists. Message thread only: they build juce::Strings.
template <size_t N>
using VariantCaptions = std::array<juce::String, N>;

VariantCaptions<3> getDelayVariantControlNames (int model); // G, H, I; 8 models
VariantCaptions<3> getPhaserVariantControlNames (int algorithm); // H, I, J; 8 algorithms
VariantCaptions<3> getFlangerVariantControlNames (int algorithm); // I, J, K; 7 algorithms
VariantCaptions<6> getChorusVariantControlNames (int model); // C, D, E, F, G, H; 5 models
VariantCaptions<3> getDoublerVariantControlNames (int algorithm); // D, E, F; 7 algorithms
VariantCaptions<3> getRotarySpeakerVariantControlNames (int algorithm); // D, E, F; 7 algorithms
VariantCaptions<10> getTremoloVariantControlNames (int model); // G to P; 4 models
VariantCaptions<3> getRingModVariantControlNames (int algorithm); // G, H, I; 7 algorithms
VariantCaptions<6> getPitchShiftVariantControlNames (int model); // C, D, E, G, H, I; 4 models
VariantCaptions<8> getCompressorVariantControlNames (int model); // A, B, C, D, E, G, H, I; 5 models
VariantCaptions<8> getDistortionVariantControlNames (int model); // A, B, C, D, E, G, H, I; 5 models
VariantCaptions<9> getFilterVariantControlNames (int model); // A to I; 6 models
VariantCaptions<8> getNoiseGateVariantControlNames (int model); // A, B, C, D, E, G, H, I; 5 models
VariantCaptions<8> getLimiterVariantControlNames (int model); // A, B, C, D, E, G, H, I; 5 models
VariantCaptions<3> getVibratoVariantControlNames (int algorithm); // G, H, I; 7 algorithms
VariantCaptions<3> getFrequencyShifterVariantControlNames (int algorithm); // G, H, I; 7 algorithms
VariantCaptions<3> getScannerVariantControlNames (int algorithm); // G, H, I; 6 algorithms
VariantCaptions<3> getDopplerOrbitVariantControlNames (int model); // G, H, I; 7 models
VariantCaptions<3> getPhaseModulatorVariantControlNames (int algorithm); // G, H, I; 6 algorithms
VariantCaptions<3> getCombModulatorVariantControlNames (int algorithm); // G, H, I; 7 algorithms
VariantCaptions<8> getPitchHarmonyVariantControlNames (int model); // A, B, C, D, E, G, H, I; 4 models
VariantCaptions<8> getOctaverVariantControlNames (int model); // A, B, C, D, E, G, H, I; 4 models
VariantCaptions<8> getSaturationVariantControlNames (int model); // A, B, C, D, E, G, H, I; 4 models
VariantCaptions<8> getAmpPreampVariantControlNames (int model); // A, B, C, D, E, G, H, I; 4 models
VariantCaptions<8> getExciterVariantControlNames (int model); // A, B, C, D, E, G, H, I; 3 models
VariantCaptions<8> getPitchCorrectionVariantControlNames (int model); // A, B, C, D, E, G, H, I; 4 models
VariantCaptions<9> getCreativeVariantControlNames (int model); // A to I; 6 models
VariantCaptions<16> getEqVariantControlNames (int algorithm); // A to P; 8 EQ algorithms
VariantCaptions<16> getLoFiVariantControlNames (int algorithm); // A to P; 10 lo-fi algorithms
VariantCaptions<16> getUtilityVariantControlNames (int algorithm); // A to P; 13 utility algorithms

} // namespace zarvo
