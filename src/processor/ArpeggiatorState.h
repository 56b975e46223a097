#pragma once

#include "processor/GeneratedNote.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace zarvo
{

// The arpeggiator's held notes, step clock and generator. Audio thread only, except
// currentStep, which the editor reads.
struct ArpeggiatorState
{
    struct HeldNote
    {
        int key = -1;
        int velocity = 0;
        std::uint64_t pressOrder = 0;
    };

    static constexpr int maxHeldNotes = 16;
    static constexpr int maxPatternNotes = 4;

    std::array<HeldNote, maxHeldNotes> heldNotes {};  // sorted by key, lowest first
    int heldCount = 0;
    std::uint64_t pressCounter = 0;

    std::array<int, maxHeldNotes> stepNotes {};
    int stepNoteCount = 0;

    std::array<GeneratedNote, maxPatternNotes> patternNotes {};

    int position = -1;
    int direction = 1;
    int lastMode = -1;
    std::uint32_t randomState = 0x9E3779B9u;  // seeded once; survives stops and prepares
    std::atomic<int> currentStep { -1 };
    bool started = false;
    double samplesToNextStep = 0.0;
};

} // namespace zarvo
