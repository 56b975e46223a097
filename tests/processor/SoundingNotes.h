#pragma once

#include "processor/ScopeTap.h"

#include <set>

namespace zarvo::test
{

// The notes that the first 16 voices' snapshots show sounding, as the editor reads them: a
// level above 0.001. The processor writes the snapshots only while its tap captures.
inline std::set<int> soundingNotes (const ScopeTap& tap)
{
    std::set<int> notes;
    for (const auto& voice : tap.voices)
        if (voice.level.load() > 0.001f)
            notes.insert (static_cast<int> (voice.noteNumber.load()));
    return notes;
}

} // namespace zarvo::test
