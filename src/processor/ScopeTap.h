#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

namespace zarvo
{

// Six values of one voice for the visualisation and the performance keys overlay, written
// once per block. Each float is whole on its own; a record may mix two blocks, which only
// affects a display.
struct ScopeVoiceSnapshot
{
    std::atomic<float> noteNumber { 0.0f };
    std::atomic<float> pitchBend { 0.0f };     // semitones
    std::atomic<float> pressure { 0.0f };      // 0..1
    std::atomic<float> slide { 0.5f };         // 0..1, 0.5 at rest
    std::atomic<float> velocityGain { 0.0f };  // 0..1
    std::atomic<float> level { 0.0f };         // amplitude envelope while active, else 0

    // Audio thread only.
    void store (float newNoteNumber, float newPitchBend, float newPressure,
                float newSlide, float newVelocityGain, float newLevel) noexcept
    {
        noteNumber.store (newNoteNumber, std::memory_order_relaxed);
        pitchBend.store (newPitchBend, std::memory_order_relaxed);
        pressure.store (newPressure, std::memory_order_relaxed);
        slide.store (newSlide, std::memory_order_relaxed);
        velocityGain.store (newVelocityGain, std::memory_order_relaxed);
        level.store (newLevel, std::memory_order_relaxed);
    }
};

// The one-way channel from the audio thread to the visualisation: a ring of the newest
// stereo frames of the voice sum, the sample rate, and the first 16 voices. The ring is a
// single-producer (audio thread) single-consumer (message thread) FIFO; juce::AbstractFifo
// publishes each index only after its side has finished with the slots.
struct ScopeTap
{
    static constexpr int ringSize = 8193;  // one slot stays free: 8192 frames usable
    static constexpr int numVoiceSnapshots = 16;

    struct Frame
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    // A change may take effect one block late, so relaxed ordering is enough for both.
    std::atomic<bool> captureEnabled { false };
    std::atomic<double> sampleRate { 48000.0 };
    std::array<Frame, ringSize> ring {};
    juce::AbstractFifo fifo { ringSize };
    std::array<ScopeVoiceSnapshot, numVoiceSnapshots> voices {};

    bool isCapturing() const noexcept { return captureEnabled.load (std::memory_order_relaxed); }
};

// Copies count frames, left[sourceOffset + i] and right[sourceOffset + i], into ring slots
// firstSlot + i; a NaN or infinite sample becomes 0. Moves neither index: the caller
// publishes the write after all its runs.
void copyBlockToScopeRing (ScopeTap& tap, int firstSlot, int count, int sourceOffset,
                           const float* left, const float* right) noexcept;

// Audio thread only. Appends the first frames of the block that fit into the ring's free
// space and drops the rest; a one-channel block feeds left and right alike. Returns the
// number of frames written.
int appendBlockToScopeRing (ScopeTap& tap, const juce::AudioBuffer<float>& block) noexcept;

// Message thread only. Copies the newest frames, at most maximumFrames, oldest first, into
// left (and right when given) and consumes everything that was ready, so the next read
// starts from fresh audio. A null left or a maximum of 0 or less consumes nothing.
// Returns the number of frames copied.
int readLatestScopeSamples (ScopeTap& tap, float* left, int maximumFrames, float* right) noexcept;

} // namespace zarvo
