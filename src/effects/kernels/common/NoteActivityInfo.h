#pragma once

#include <cstdint>

namespace zarvo
{

// The per-block summary of the held notes that the voice engine fills and the output stage
// hands, read only, to every effect slot.
struct NoteActivityInfo
{
    std::int32_t heldCount = 0;
    std::uint64_t noteOnCounter = 0;
    float newestFrequency = -1.0f; // Hz; kept from the previous block while no voice is held
    float newestVelocity = 0.0f;
    float newestPressure = 0.0f;
    float newestSlide = 0.0f;
    float pitchBend = 0.0f;
    float heldTime = 0.0f;          // seconds
    float timeSinceNoteOn = 1000.0f;
    float timeSinceRelease = 1000.0f;
    bool noteStarted = false;       // one-shot: first sample of the block only
    bool allReleased = false;       // one-shot: first sample of the block only
};

} // namespace zarvo
