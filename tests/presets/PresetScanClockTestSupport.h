#pragma once

#include "presets/PresetFolderIndex.h"

namespace zarvo::test
{

// Moves the clock the preset scans judge settling by, so that every file counts as older than
// the settling time, as in a library the user built earlier; back to the real clock at the end.
struct ScopedSettledScanClock
{
    explicit ScopedSettledScanClock (juce::int64 ahead = 10 * presetSettleMilliseconds) { setPresetScanTimeOffset (ahead); }
    ~ScopedSettledScanClock() { setPresetScanTimeOffset (0); }

    ScopedSettledScanClock (const ScopedSettledScanClock&) = delete;
    ScopedSettledScanClock& operator= (const ScopedSettledScanClock&) = delete;
};

} // namespace zarvo::test
