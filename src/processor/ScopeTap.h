#pragma once

#include <array>
#include <atomic>

namespace zarvo
{

// Six values of one voice for the visualisation, written once per block.
struct ScopeVoiceSnapshot
{
    float noteNumber = 0.0f;
    float pitchBend = 0.0f;
    float pressure = 0.0f;
    float slide = 0.5f;
    float velocity = 0.0f;
    float envelopeLevel = 0.0f;
};

// The exchange record between block processing and the visualisation. The ring is a
// single-producer single-consumer FIFO (juce::AbstractFifo arithmetic); the snapshots are
// read without a lock, where a torn value only affects a display.
struct ScopeTap
{
    static constexpr int ringSize = 8193;  // 8192 usable frames
    static constexpr int numVoiceSnapshots = 16;

    struct Frame
    {
        float left = 0.0f;
        float right = 0.0f;
    };

    std::atomic<bool> captureEnabled { false };
    std::atomic<double> sampleRate { 48000.0 };
    std::array<Frame, ringSize> ring {};
    std::atomic<int> readPosition { 0 };
    std::atomic<int> writePosition { 0 };
    std::array<ScopeVoiceSnapshot, numVoiceSnapshots> voices {};
};

} // namespace zarvo
