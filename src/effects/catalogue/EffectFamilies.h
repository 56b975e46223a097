#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

// The EQ, lo-fi and utility families number the models of their types in one sequence each
// (the family algorithm), and a slot of a family type stores that number in "Device", not the
// position in its type's list.

// The type's model list, or one shared empty list for a type outside the family. The first call
// builds every list of the family.
const juce::StringArray& getEqDeviceNames (int type);
const juce::StringArray& getLoFiDeviceNames (int type);
const juce::StringArray& getUtilityDeviceNames (int type);

bool isEqFamilyType (int type) noexcept;
bool isLoFiFamilyType (int type) noexcept;
bool isUtilityFamilyType (int type) noexcept;

// The algorithm in force for a stored "Device" value (already rounded). Pure, allocation-free
// and lock-free: the effect signal path calls them per block.
int getEqAlgorithm (int type, int device) noexcept;
int getLoFiAlgorithm (int type, int device) noexcept;
int getUtilityAlgorithm (int type, int device) noexcept;

// The position of an algorithm in its type's model list, for showing the model's name.
int getEqDeviceChoice (int type, int algorithm) noexcept;
int getLoFiDeviceChoice (int type, int algorithm) noexcept;
int getUtilityDeviceChoice (int type, int algorithm) noexcept;

// The algorithm at a position of a utility type's model list, for writing a chosen model.
int getUtilityAlgorithmForChoice (int type, int choice) noexcept;

// The "Device" value a type starts with: its family's first algorithm of the type, else 0.
int getDefaultFamilyAlgorithm (int type) noexcept;

} // namespace zarvo
