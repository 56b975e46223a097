#pragma once

#include "presets/PresetLibrary.h"

#include <juce_core/juce_core.h>

namespace zarvo
{

// Which preset the current sound came from, as saved with the state and shown by the editor.
struct PresetIdentity
{
    juce::String name { "Init" };
    juce::String presetId;
    juce::String bankId;
    juce::String category;
    juce::String author;
    bool factory = false;
};

// True when the listed entry is the preset the identity names.
inline bool isPresetOf (const PresetListEntry& entry, const PresetIdentity& identity)
{
    return entry.presetId == identity.presetId && entry.bankId == identity.bankId && entry.factory == identity.factory;
}

// The processor's preset identity. Hosts save and restore state on threads of their own
// while the editor reads the name, so every access copies the fields under a small lock of
// their own. The audio thread never touches it.
class CurrentPresetIdentity
{
public:
    PresetIdentity get() const
    {
        const juce::ScopedLock lock (mutex);
        return identity;
    }

    void set (const PresetIdentity& newIdentity)
    {
        const juce::ScopedLock lock (mutex);
        identity = newIdentity;
    }

    juce::String getName() const
    {
        const juce::ScopedLock lock (mutex);
        return identity.name;
    }

    // Changes some fields in one step, e.g. [] (PresetIdentity& p) { p.presetId = {}; }.
    template <typename Function>
    void update (Function&& change)
    {
        const juce::ScopedLock lock (mutex);
        change (identity);
    }

private:
    mutable juce::CriticalSection mutex;
    PresetIdentity identity;
};

} // namespace zarvo
