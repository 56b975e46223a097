#pragma once

// Stand-ins for catalogue and processor services that the slot engine needs before
// those land; fold each into its owner (src/effects/catalogue/, src/processor/) and
// delete this file. Signatures and field orders are the owners' published ones.

#include "effects/catalogue/EffectTypes.h"

#include <cstdint>

namespace zarvo
{

// The per-block record of one effect slot, copied by value. Letters are percent values,
// 0 to 100 when normalised.
struct EffectSlotParameters
{
    InstrumentEffectType type = InstrumentEffectType::None;
    std::int32_t model = 0; // the slot's "Device"
    float mix = 0.0f;
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f, e = 0.0f, f = 0.0f, g = 0.0f, h = 0.0f;
    float i = 0.0f, j = 0.0f, k = 0.0f, l = 0.0f, m = 0.0f, n = 0.0f, o = 0.0f, p = 0.0f;
    std::int32_t tempoSync = 0; // 1 when the slot's E is at least 50
};

// EQ algorithm 0..7 of an EQ-family type (14, 30 to 34).
int getEqAlgorithm (InstrumentEffectType type, int model) noexcept;
// Lo-fi algorithm 0..9 of a lo-fi type (17, 35 to 38).
int getLoFiAlgorithm (InstrumentEffectType type, int model) noexcept;
// Utility algorithm 0..10 of a utility type (18, 39 to 43); the model is clamped to 0..12
// so the meter models 11 and 12 stay reachable.
int getUtilityAlgorithm (InstrumentEffectType type, int model) noexcept;

// The per-block summary of the playing voices that the processor hands to every slot.
struct NoteActivityInfo
{
    std::int32_t heldCount = 0;
    std::uint64_t noteOnCounter = 0;
    float newestFrequency = -1.0f;
    float newestVelocity = 0.0f;
    float newestPressure = 0.0f;
    float newestSlide = 0.0f;
    float pitchBend = 0.0f;
    float heldTime = 0.0f;
    float timeSinceNoteOn = 1000.0f;
    float timeSinceRelease = 1000.0f;
    bool noteStarted = false;
    bool allReleased = false;
};

} // namespace zarvo
