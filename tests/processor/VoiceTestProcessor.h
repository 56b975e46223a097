#pragma once

#include "processor/SubtractiveProcessor.h"

#include <array>
#include <vector>

namespace zarvo::test
{

// The processor with a stand-in voice whose output is a constant level chosen per note,
// driven through the voice engine's functions directly, at 44.1 kHz. Records the size of
// every rendered piece and counts parameter updates.
struct VoiceTestProcessor : SubtractiveProcessor
{
    static constexpr double rate = 44100.0;
    static constexpr int maxBlock = 4096;

    VoiceTestProcessor()
    {
        noteLevels.fill (0.5);
        pieces.reserve (1 << 16);
        setRateAndBufferSizeDetails (rate, maxBlock);
        prepareToPlay (rate, maxBlock);
        buffer.setSize (2, maxBlock);
    }

    StereoSample renderVoiceSample (SynthVoice& voice, double, double) noexcept
    {
        const auto level = noteLevels[static_cast<std::size_t> (juce::jlimit (0, 127, voice.noteNumber))];
        return { level, level };
    }

    // Block processing reaches the renderer through this, so blocks use the stand-in too.
    void renderSubBlock (juce::AudioBuffer<float>& target, int start, int count) noexcept override
    {
        zarvo::renderSubBlock (*this, target, start, count);
    }

    void updateBlockParameters() noexcept { ++updates; }
    void smoothTrackedExpression (int numSamples) noexcept
    {
        if (pieces.size() < pieces.capacity())
            pieces.push_back (numSamples);
    }

    void setMode (int playMode)
    {
        engine.monoMode = playMode != 0;
        engine.retrigger = playMode == 1;
        engine.glideOn = playMode != 0;
    }

    void play (int key, int velocity = 100, int channel = 1) { zarvo::requestNoteOn (*this, velocity, key, channel); }
    void release (int key, int channel = 1) { zarvo::releaseNote (*this, key, channel); }

    // Renders numSamples into the scratch buffer, in calls of at most maxBlock samples.
    void render (int numSamples)
    {
        for (int done = 0; done < numSamples;)
        {
            const auto n = juce::jmin (maxBlock, numSamples - done);
            buffer.clear();
            zarvo::renderSubBlock (*this, buffer, 0, n);
            done += n;
        }
    }

    // The slot holding the key, not released, or -1.
    int heldSlot (int key) const
    {
        for (int slot = 0; slot < numVoiceSlots; ++slot)
        {
            const auto& voice = engine.voices[static_cast<std::size_t> (slot)];
            if (voice.active && ! voice.released && voice.noteNumber == key)
                return slot;
        }
        return -1;
    }

    int activeCount() const
    {
        int count = 0;
        for (const auto& voice : engine.voices)
            count += voice.active ? 1 : 0;
        return count;
    }

    SynthVoice& voice (int slot) { return engine.voices[static_cast<std::size_t> (slot)]; }
    std::int32_t& fadeOut (int slot) { return voiceBookkeeping.voiceFadeOut[static_cast<std::size_t> (slot)]; }
    std::int32_t& fadeOutLength (int slot) { return voiceBookkeeping.voiceFadeOutLength[static_cast<std::size_t> (slot)]; }
    std::int32_t& fadeIn (int slot) { return voiceBookkeeping.voiceFadeIn[static_cast<std::size_t> (slot)]; }
    float& level (int slot) { return voiceBookkeeping.voiceLevel[static_cast<std::size_t> (slot)]; }
    std::uint32_t& stamp (int slot) { return voiceBookkeeping.voiceStartStamp[static_cast<std::size_t> (slot)]; }

    std::array<double, 128> noteLevels {};
    std::vector<int> pieces;
    int updates = 0;
    juce::AudioBuffer<float> buffer;
};

} // namespace zarvo::test
