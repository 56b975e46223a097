#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace zarvo
{

constexpr int numSyncDivisions = 12;

// Quarter-note beats of each division, indexed like getSyncDivisionNames(); index 0 "Free"
// has none. Audio-thread code uses this table only.
constexpr std::array<float, numSyncDivisions> syncDivisionBeats {
    0.0f, 1.0f / 6.0f, 0.25f, 0.375f, 1.0f / 3.0f, 0.5f, 0.75f, 2.0f / 3.0f, 1.0f, 1.5f, 2.0f, 4.0f
};

// "Free", "1/16T", ... "1 bar": built on first use, which must not happen on the audio thread.
const juce::StringArray& getSyncDivisionNames();

// Division index 1..11 of a percent position; never 0 ("Free"). Audio-thread safe.
int percentToSyncDivisionIndex (float percent) noexcept;

// Percent position of a division index; 0 and negative indices give 0, indices above 11 give 100.
float syncDivisionIndexToPercent (int index) noexcept;

} // namespace zarvo
