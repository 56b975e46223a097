#pragma once

#include "effects/builtin/BuiltInFlanger.h"
#include "effects/builtin/BuiltInPhaser.h"
#include "effects/builtin/BuiltInReverb.h"
#include "parameters/ModulationRoutes.h"
#include "processor/voice/VoiceEngineState.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <vector>

namespace zarvo
{

// The built-in echo's stereo delay lines (2 s, sized by prepareToPlay; empty before it).
struct BuiltInEcho
{
    std::vector<float> left;
    std::vector<float> right;
    int writePosition = 0;

    void prepare (double sampleRate)
    {
        const auto length = static_cast<std::size_t> (juce::jmax (1, static_cast<int> (2.0 * sampleRate)));
        left.assign (length, 0.0f);
        right.assign (length, 0.0f);
        writePosition = 0;
    }
};

// The built-in effects' values as the block update leaves them, after their routes: time in
// ms, rates in Hz, reverb decay in s, everything else in percent. Layout defaults until the
// first update.
struct BuiltInEffectSettings
{
    bool echoOn = false;
    float echoTimeMs = 250.0f;
    float echoFeedback = 35.0f;
    float echoMix = 30.0f;
    bool phaserOn = false;
    float phaserRate = 0.4f;
    float phaserDepth = 60.0f;
    float phaserMix = 50.0f;
    bool flangerOn = false;
    float flangerRate = 0.25f;
    float flangerDepth = 60.0f;
    float flangerMix = 50.0f;
    bool reverbOn = false;
    float reverbSize = 65.0f;
    float reverbDecay = 2.5f;
    float reverbMix = 30.0f;
};

// The engine parameters' layout defaults, unmodulated.
inline ModulatedTargets defaultModulatedTargets() noexcept
{
    constexpr std::array<float, numModulatedTargets> defaults {
        0, 0, 0, 0, 0, 0, 0, waveSaw, waveSaw, 0, 0, 15, 0, 0, 0, 0, 0, 0.01f, 0.3f, 0, 0.2f, 0, 0, 0.15f, 65, 0,
    };
    ModulatedTargets targets {};
    for (std::size_t i = 0; i < targets.size(); ++i)
        targets[i].value = targets[i].minimumEnd = defaults[i];
    return targets;
}

// The engine block: the voices and the built-in effects, rewritten by the per-block
// parameter update and read by the voices and the output stage. Audio thread only once
// the processor is prepared.
struct EngineParameters
{
    std::array<SynthVoice, numVoiceSlots> voices {};
    double referencePitch = 440.0;
    double sampleRate = 44100.0;

    // Play-mode switches: "Poly" is mono off, "Mono" mono with retrigger, "Legato" mono
    // without it.
    bool monoMode = false;
    bool retrigger = false;
    bool glideOn = false;
    float velocitySensitivity = 1.0f;  // 0 to 1, read at note start
    float ampRelease = 2.0f;           // seconds
    int panSpreadMode = 0;             // 0 random side, 1 pitch order, 2 keyboard, 3 keyboard reversed

    // What the voices read, at the layout defaults until the first parameter update.
    float ampAttack = 0.004f;   // seconds
    float ampDecay = 0.4f;
    float ampSustain = 1.0f;    // 0 to 1
    float glideTime = 0.06f;    // seconds
    float vibratoRate = 6.0f;   // Hz
    bool slideBipolar = false;
    bool filterOn = true;
    bool resonanceOn = true;
    bool driveOn = true;
    float filterCutoff = 100.0f;    // 0 to 100, route slot 3
    float filterResonance = 0.0f;   // 0 to 100, route slot 4
    float pulseWidth = 0.3f;        // 0 to 1, route slot 9
    float oscillatorMix = 0.55f;    // 0 to 1, route slot 27
    float sync = 0.0f;              // 0 to 100, route slot 22
    float crossMod = 0.0f;          // 0 to 100, route slot 37
    float highPass = 0.0f;          // 0 to 100, route slot 39
    // The engine snapshot's routed and plain copies, next to the targets the voices read.
    float drive = 0.0f;                  // 0 to 100, route slot 5
    float drift = 0.65f;                 // 0 to 1
    float edge = 0.0f;                   // 0 to 1
    float filterEnvelopeAmount = 0.0f;   // -100 to 100, route slot 38
    float filterEnvelopeAttack = 0.01f;  // seconds
    float filterEnvelopeDecay = 0.3f;
    float filterEnvelopeSustain = 0.0f;  // 0 to 1
    float filterEnvelopeRelease = 0.2f;
    float filterKeyTracking = 0.0f;      // percent
    float pitchEnvelopeAmount = 0.0f;    // semitones
    float pitchEnvelopeDecay = 0.15f;    // seconds
    // The second filter stage stays bypassed: every update clears its switches.
    bool secondFilterCutoffOn = false;
    bool secondFilterResonanceOn = false;
    bool secondFilterDriveOn = false;
    float secondFilterDrive = 0.0f;      // 0 to 100, route slot 5
    ModulatedTargets targets = defaultModulatedTargets();
    VoiceRouteSlots routeSlots {};

    BuiltInEffectSettings builtIn;
    BuiltInEcho echo;
    BuiltInPhaser phaser;
    BuiltInFlanger flanger;
    BuiltInReverb reverb;
};

// The modulation clock's LFO and swell, and the block update's values that the editor
// reads. The levels are atomics because the editor's timer reads them.
struct ModulationClockState
{
    float lfoPhase = 0.0f;
    float swellPhase = 1.0f;
    std::atomic<float> lfoLevel { 0.0f };
    std::atomic<float> swellLevel { 1.0f };

    // The swell has run out and the LFO starts from its beginning.
    void rest() noexcept
    {
        lfoPhase = 0.0f;
        swellPhase = 1.0f;
        lfoLevel.exchange (0.0f);
        swellLevel.exchange (1.0f);
    }
};

} // namespace zarvo
