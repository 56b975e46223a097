#pragma once

#include "effects/catalogue/EffectMath.h"

#include <algorithm>
#include <array>

namespace zarvo
{

// Free rate limits of one Doppler Orbit path; synced, every path runs one cycle per division.
struct DopplerPathRateRange
{
    double lowHz, highHz;
};

// In path order; shared by the kernels and the rack's rate display.
constexpr std::array<DopplerPathRateRange, 7> dopplerPathRateRanges { {
    { 0.025, 1.8 }, // "Linear Pass"
    { 0.02, 2.8 },  // "Circular Orbit"
    { 0.02, 2.5 },  // "Elliptical Orbit"
    { 0.018, 2.2 }, // "Figure-8"
    { 0.025, 2.0 }, // "Stereo Flyby"
    { 0.025, 1.4 }, // "Random Orbit"
    { 0.02, 3.8 },  // "Extreme Doppler"
} };

// Letter F to path 0..6, halves away from zero.
inline int dopplerPathIndex (float f) noexcept
{
    return std::clamp (roundHalfAwayFromZero (static_cast<double> (clampPercent (f) * 0.01f * 6.0f)), 0, 6);
}

} // namespace zarvo
