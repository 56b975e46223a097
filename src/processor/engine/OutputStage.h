#pragma once

#include "effects/kernels/common/NoteActivityInfo.h"
#include "processor/voice/EngineParameters.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cmath>
#include <cstddef>

namespace zarvo
{

using LinearRamp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

// A level in decibels as a gain; -100 dB and below are silence.
inline float decibelsToOutputGain (float decibels) noexcept
{
    return decibels > -100.0f ? std::pow (10.0f, decibels * 0.05f) : 0.0f;
}

// The built-in echo's values for one block, worked out once instead of per sample.
struct EchoBlockSettings
{
    int delaySamples = 1;  // 1 .. line length - 1
    float feedback = 0.0f; // 0 .. 0.92: even at 100 % every pass loses a little
    float mix = 0.0f;      // 0 .. 1
};

EchoBlockSettings makeEchoBlockSettings (const BuiltInEcho& echo, float timeMs, float feedbackPercent,
                                         float mixPercent, double sampleRate) noexcept;

// One stereo sample through the echo in place. Lines not yet sized leave it unchanged.
void processEchoSample (BuiltInEcho& echo, const EchoBlockSettings& settings, float& left, float& right) noexcept;

// Heads the ramp for the target (a target within float rounding of the current one is no
// change), advances it by the block and multiplies sample k of every channel by
// s + k * (e - s) / numSamples, s and e being the ramp's values before and after the block.
void applyLevelRamp (LinearRamp& ramp, float target, juce::AudioBuffer<float>& buffer) noexcept;

// Fades towards 0 while a fade is requested, else towards 1, along w = g^2 (3 - 2g).
// Returns true when the fade rests at exactly 0: the block ends in silence.
bool applySoundSwitchFade (LinearRamp& fade, bool fadeRequested, juce::AudioBuffer<float>& buffer) noexcept;

// Raises `value` to `candidate` unless another thread has put something at least as large
// there (the preset library resets the held maxima from the message thread).
void raiseAtomicMaximum (std::atomic<float>& value, float candidate) noexcept;

// The block's peak (0 for a buffer still marked clear) into the decaying and the held meter.
void updatePeakMeters (const juce::AudioBuffer<float>& buffer, std::atomic<float>& peak,
                       std::atomic<float>& peakHold) noexcept;

// The time since startTicks as a share of the block's duration at hostSampleRate, averaged
// over about 2 s into `load`; `loadMax` follows the average upwards.
void updateCpuMeter (std::atomic<float>& load, std::atomic<float>& loadMax, juce::int64 startTicks,
                     int numSamples, double hostSampleRate) noexcept;

//==============================================================================
// The chain after the voices: engine hook, echo, phaser, flanger, reverb per sample, then
// the eight effect slots in turn while effects are enabled. Audio thread only.
template <typename Synth>
void processOutputEffects (Synth& synth, juce::AudioBuffer<float>& buffer, double tempoBpm) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    synth.updateNoteActivity (numSamples);

    // The bus is stereo only; anything else has nothing to run the chain on.
    if (buffer.getNumChannels() >= 2 && numSamples > 0)
    {
        auto& engine = synth.engine;
        const auto& fx = engine.builtIn;
        const auto sampleRate = synth.engineSampleRate;
        const auto tempo = static_cast<float> (tempoBpm);
        const auto lastNoteHz = static_cast<float> (synth.voiceBookkeeping.lastStartedFrequency);
        const auto slotsOn = synth.effectsEnabled;

        const auto echoOn = fx.echoOn && ! engine.echo.left.empty();
        const auto echo = makeEchoBlockSettings (engine.echo, fx.echoTimeMs, fx.echoFeedback, fx.echoMix, sampleRate);
        const auto phaserDepth = fx.phaserDepth * 0.01f, phaserMix = fx.phaserMix * 0.01f;
        const auto flangerDepth = fx.flangerDepth * 0.01f, flangerMix = fx.flangerMix * 0.01f;
        const auto reverbMix = fx.reverbMix * 0.01f;

        // The one-shot flags belong to the block's first sample only.
        const auto firstSampleActivity = synth.noteActivity;
        auto laterSampleActivity = firstSampleActivity;
        laterSampleActivity.noteStarted = false;
        laterSampleActivity.allReleased = false;

        auto* leftChannel = buffer.getWritePointer (0);
        auto* rightChannel = buffer.getWritePointer (1);

        for (int i = 0; i < numSamples; ++i)
        {
            auto left = leftChannel[i];
            auto right = rightChannel[i];

            synth.processExtraSample (left, right);

            if (echoOn)
                processEchoSample (engine.echo, echo, left, right);
            if (fx.phaserOn)
                BuiltInPhaser::processSample (engine.phaser, left, right, static_cast<double> (fx.phaserRate),
                                              phaserDepth, phaserMix, sampleRate);
            if (fx.flangerOn)
                engine.flanger.processSample (left, right, static_cast<double> (fx.flangerRate), flangerDepth,
                                              flangerMix, sampleRate);
            if (fx.reverbOn)
                engine.reverb.processSample (left, right, fx.reverbSize, fx.reverbDecay, reverbMix);

            leftChannel[i] = left;
            rightChannel[i] = right;
        }

        // Slot by slot over the whole block: each slot keeps its own state, so the order gives
        // the same samples as slot after slot per sample, and an idle slot skips the block.
        // Once one idle slot has zeroed the non-finite samples, the idle ones after it find
        // none until a working slot has run.
        if (slotsOn)
        {
            bool finite = false;
            for (std::size_t slot = 0; slot < synth.effectSlots.size(); ++slot)
                finite = synth.effectSlots[slot].processBlock (synth.effectSlotParameters[slot], leftChannel, rightChannel,
                                                               numSamples, sampleRate, tempo, lastNoteHz, firstSampleActivity,
                                                               laterSampleActivity, finite);
        }
    }

    synth.noteActivity.noteStarted = false;
    synth.noteActivity.allReleased = false;
}

// Everything after the voices, in this order: the effects, the instrument level, the main
// volume, the safety limiter, the sound-switch fade, the peak meters, the hand-over to a
// live export, and last the CPU meter, whose time covers the whole block from the
// timestamp block processing took at its start. Audio thread only.
template <typename Synth>
void processOutputStage (Synth& synth, juce::AudioBuffer<float>& buffer, double tempoBpm) noexcept
{
    synth.processOutputEffects (buffer, tempoBpm);

    applyLevelRamp (synth.instrumentLevelRamp, synth.instrumentLevelTarget, buffer);
    applyLevelRamp (synth.mainVolumeRamp, synth.mainVolumeTarget, buffer);

    synth.limiter.process (buffer, synth.limiterEnabled);

    auto& owner = synth.owner;
    owner.outputSilent.exchange (applySoundSwitchFade (synth.soundSwitchFade, owner.fadeRequested.load(), buffer));

    updatePeakMeters (buffer, owner.outputPeak, owner.outputPeakHold);

    owner.liveExportRecorder.handOver (buffer);

    updateCpuMeter (owner.cpuLoad, owner.cpuLoadMax, owner.blockTimestamp.load(), buffer.getNumSamples(),
                    owner.getSampleRate());
}

} // namespace zarvo
