#pragma once

#include "support/SynthEngineAccess.h"

#include <array>
#include <vector>

namespace zarvo::test
{

// The engine with a stand-in voice whose output is a constant level chosen per note.
// Records the size of every rendered piece and counts parameter updates.
struct StandInVoiceEngine : SubtractiveEngine
{
    using SubtractiveEngine::SubtractiveEngine;

    StereoSample renderVoiceSample (SynthVoice& voice, double, double) noexcept
    {
        const auto level = noteLevels[static_cast<std::size_t> (juce::jlimit (0, 127, voice.noteNumber))];
        return { level, level };
    }

    void updateBlockParameters() noexcept { ++updates; }
    void smoothTrackedExpression (int numSamples) noexcept
    {
        if (pieces.size() < pieces.capacity())
            pieces.push_back (numSamples);
    }

    std::array<double, 128> noteLevels {};
    std::vector<int> pieces;
    int updates = 0;
};

// The processor running the stand-in engine, driven through the voice engine's functions
// directly, at 44.1 kHz.
struct VoiceTestProcessor : SubtractiveProcessor
{
    static constexpr double rate = 44100.0;
    static constexpr int maxBlock = 4096;

    VoiceTestProcessor() : SubtractiveProcessor (&makeEngine<StandInVoiceEngine>)
    {
        noteLevels.fill (0.5);
        pieces.reserve (1 << 16);
        setRateAndBufferSizeDetails (rate, maxBlock);
        prepareToPlay (rate, maxBlock);
        buffer.setSize (2, maxBlock);
    }

    // Block processing reaches the renderer through this, so blocks use the stand-in too.
    void renderSubBlock (juce::AudioBuffer<float>& target, int start, int count) noexcept override
    {
        zarvo::renderSubBlock (synth, target, start, count);
    }

    void setMode (int playMode)
    {
        synth.engine.monoMode = playMode != 0;
        synth.engine.retrigger = playMode == 1;
        synth.engine.glideOn = playMode != 0;
    }

    void play (int key, int velocity = 100, int channel = 1) { zarvo::requestNoteOn (synth, velocity, key, channel); }
    void release (int key, int channel = 1) { zarvo::releaseNote (synth, key, channel); }

    // Renders numSamples into the scratch buffer, in calls of at most maxBlock samples.
    void render (int numSamples)
    {
        for (int done = 0; done < numSamples;)
        {
            const auto n = juce::jmin (maxBlock, numSamples - done);
            buffer.clear();
            zarvo::renderSubBlock (synth, buffer, 0, n);
            done += n;
        }
    }

    // The slot holding the key, not released, or -1.
    int heldSlot (int key) const
    {
        for (int slot = 0; slot < numVoiceSlots; ++slot)
        {
            const auto& voice = synth.engine.voices[static_cast<std::size_t> (slot)];
            if (voice.active && ! voice.released && voice.noteNumber == key)
                return slot;
        }
        return -1;
    }

    int activeCount() const
    {
        int count = 0;
        for (const auto& voice : synth.engine.voices)
            count += voice.active ? 1 : 0;
        return count;
    }

    SynthVoice& voice (int slot) { return synth.engine.voices[static_cast<std::size_t> (slot)]; }
    std::int32_t& fadeOut (int slot) { return synth.voiceBookkeeping.voiceFadeOut[static_cast<std::size_t> (slot)]; }
    std::int32_t& fadeOutLength (int slot) { return synth.voiceBookkeeping.voiceFadeOutLength[static_cast<std::size_t> (slot)]; }
    std::int32_t& fadeIn (int slot) { return synth.voiceBookkeeping.voiceFadeIn[static_cast<std::size_t> (slot)]; }
    float& level (int slot) { return synth.voiceBookkeeping.voiceLevel[static_cast<std::size_t> (slot)]; }
    std::uint32_t& stamp (int slot) { return synth.voiceBookkeeping.voiceStartStamp[static_cast<std::size_t> (slot)]; }

    // The processor's own engine, which is the stand-in.
    StandInVoiceEngine& synth { static_cast<StandInVoiceEngine&> (engineOf (*this)) };
    std::array<double, 128>& noteLevels { synth.noteLevels };
    std::vector<int>& pieces { synth.pieces };
    int& updates { synth.updates };
    juce::AudioBuffer<float> buffer;
};

} // namespace zarvo::test
