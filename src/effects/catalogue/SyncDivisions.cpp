#include "effects/catalogue/SyncDivisions.h"

#include "effects/catalogue/EffectMath.h"

namespace zarvo
{

const juce::StringArray& getSyncDivisionNames()
{
    static const juce::StringArray names { "Free", "1/16T", "1/16", "1/16.", "1/8T", "1/8",
                                           "1/8.", "1/4T", "1/4", "1/4.", "1/2", "1 bar" };
    return names;
}

int percentToSyncDivisionIndex (float percent) noexcept
{
    // Single precision on purpose: only positions where p / 100 × 10 is exact land on .5,
    // and those round to even (25 % gives "1/16.", 75 % gives "1/4.").
    const float p = clampPercent (percent);
    const float v = static_cast<float> (numSyncDivisions - 2) * (p / 100.0f);
    return std::clamp (roundHalfToEven (static_cast<double> (v)) + 1, 1, numSyncDivisions - 1);
}

float syncDivisionIndexToPercent (int index) noexcept
{
    const int b = index <= 0 ? 1 : std::min (index, numSyncDivisions - 1);
    return static_cast<float> (b - 1) / static_cast<float> (numSyncDivisions - 2) * 100.0f;
}

} // namespace zarvo
