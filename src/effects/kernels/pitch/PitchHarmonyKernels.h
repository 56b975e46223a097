#pragma once

#include "effects/kernels/common/EffectKernelTypes.h"
#include "effects/kernels/pitch/GrainPitchShifters.h"

#include <cstdint>

namespace zarvo
{

// Two pitch-shifted harmony voices over the input, placed across the stereo field. The
// musical models harmonise the synth's last started note rather than analysing the audio.

// The shifts a musical model derived from its last inputs (note frequency, letters, previous
// target): they change at most once per block, so the scale searches run only then.
struct HarmonyShiftMemo
{
    bool valid = false;
    float inputs[5] {};
    std::int32_t previousTarget = -1;
    float shift1 = 0.0f, shift2 = 0.0f;
    std::int32_t target = -1;
};

struct HarmonyModelState
{
    HarmonyVoiceState voices;
    HarmonyShiftMemo memo;
};

struct AdaptiveHarmonyState
{
    HarmonyVoiceState voices;
    std::int32_t previousTarget = -1; // −1: none yet
    HarmonyShiftMemo memo;
};

struct PitchHarmonyState
{
    int model = 0; // 0 Classic, 1 Diatonic, 2 Chord Aware, 3 Adaptive; written by the engine
    HarmonyVoiceState classic;
    HarmonyModelState diatonic;
    HarmonyModelState chordAware;
    AdaptiveHarmonyState adaptive;
};

// Clears every model's rings at their prepared sizes and forgets the Adaptive target;
// never allocates (the sleep path calls it).
void resetPitchHarmonyState (PitchHarmonyState& state, double sampleRate) noexcept;
// Sizes every ring for the rate (allocates; prepare path only), then resets.
void preparePitchHarmonyState (PitchHarmonyState& state, double sampleRate);
// The rings of all four models.
void listPitchHarmonyLongBuffers (PitchHarmonyState& state, LongBufferVisitor& visitor) noexcept;

// Writes the input into the rings, renders both voices (levels 0..1, shifts in semitones,
// window and spread as percent letters) and returns their placed sum.
void renderHarmonyVoices (HarmonyVoiceState& state, float inLeft, float inRight,
                          float shift1, float shift2, float level1, float level2,
                          float windowLetter, float spreadLetter,
                          float& outLeft, float& outRight) noexcept;

// The note the musical models harmonise: the last note's frequency rounded to a MIDI note
// (halves away from zero), 57 when there is none.
int harmonyPlayedNote (float lastNoteHz) noexcept;

void processClassicHarmony (HarmonyVoiceState& state, float& left, float& right,
                            const EffectSlotParameters& p, float mix) noexcept;
void processDiatonicHarmony (HarmonyModelState& state, float& left, float& right,
                             const EffectSlotParameters& p, float mix, float lastNoteHz) noexcept;
void processChordAwareHarmony (HarmonyModelState& state, float& left, float& right,
                               const EffectSlotParameters& p, float mix, float lastNoteHz) noexcept;
void processAdaptiveHarmony (AdaptiveHarmonyState& state, float& left, float& right,
                             const EffectSlotParameters& p, float mix, float lastNoteHz) noexcept;

// Model 0.
void processPitchHarmonyClassic (PitchHarmonyState& state, float& left, float& right,
                                 const EffectSlotParameters& p, float mix) noexcept;
// Models 1 to 3, by state.model.
void processPitchHarmony (PitchHarmonyState& state, float& left, float& right,
                          const EffectSlotParameters& p, float mix, float lastNoteHz) noexcept;

} // namespace zarvo
