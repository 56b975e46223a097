#pragma once

#include <juce_core/juce_core.h>

namespace zarvo
{

// π, 2π and π/2 in every floating-point type, exactly as JUCE rounds them:
// MathConstants<double>::twoPi, MathConstants<float>::pi.
using juce::MathConstants;

} // namespace zarvo
