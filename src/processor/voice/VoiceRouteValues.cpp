/*
 * Evaluates the modulated engine settings for one voice and numbers the engine inputs behind them,
 * so that held results can be reused. updateRouteInputs compares the engine block with a snapshot
 * and returns a generation; the piece renderer stores that number with a voice's values and calls
 * evaluateRouteValues again once the number or the voice's source levels differ. The two functions
 * must cover the same engine fields: one that is read in the evaluation but missing from the
 * snapshot would leave voices on stale values.
 */
#include "processor/voice/VoiceSampleChain.h"

#include "processor/voice/FilterSettings.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace zarvo
{

namespace
{
// The index is not checked here, so it must be one of the slot constants.
const VoiceRouteSlot& slotAt (const EngineParameters& engine, int slot) noexcept
{
    return engine.routeSlots[static_cast<std::size_t> (slot)];
}

const ModulatedTarget& targetAt (const EngineParameters& engine, int target) noexcept
{
    return engine.targets[static_cast<std::size_t> (target)];
}

// A slot with neither a voice source nor its static switch counts as off, and the range it would
// give is not evaluated.
bool rangeSlotInUse (const VoiceRouteSlot& slot) noexcept
{
    return slot.hasVoiceSource() || slot.staticSwitch;
}

} // namespace

// Every value the chain takes from the engine block's targets and route slots, for the
// frame's per-note source levels.
void evaluateRouteValues (const EngineParameters& engine, const VoiceModulationFrame& frame, VoiceRouteValues& values) noexcept
{
    const auto target = [&engine, &frame] (int index) { return evaluateVoiceTarget (targetAt (engine, index), frame); };
    // A choice is rounded half to even and then clamped to 0..maximum, so 2.5 picks 2 and a
    // negative result picks 0.
    const auto choice = [&engine, &frame] (int index, int maximum)
    { return evaluateVoiceChoice (targetAt (engine, index), frame, maximum); };

    // Kept as the key of this evaluation: sourcesDiffer and routeValuesFor compare these levels
    // with a later frame's to decide whether the values still hold.
    values.pressure = frame.pressure;
    values.slide = frame.slide;
    values.velocity = frame.velocity;

    // For these four ranges the number is written only while the slot is in use; otherwise it
    // keeps its old value, so readers must test the flag first.
    const auto& vibrato = slotAt (engine, slotVibrato);
    values.vibratoOn = rangeSlotInUse (vibrato);
    if (values.vibratoOn)
        values.vibratoDepth = voiceRouteSlotValue (vibrato, frame) / 100.0;
    const auto& bendUp = slotAt (engine, slotBendUp);
    values.bendUpOn = rangeSlotInUse (bendUp);
    // Semitones to a frequency ratio: 12 gives 2, and the same 12 on the bend down gives 0.5.
    if (values.bendUpOn)
        values.bendUpMultiplier = std::exp2 (voiceRouteSlotValue (bendUp, frame) / 12.0);
    const auto& bendDown = slotAt (engine, slotBendDown);
    values.bendDownOn = rangeSlotInUse (bendDown);
    if (values.bendDownOn)
        values.bendDownMultiplier = std::exp2 (-voiceRouteSlotValue (bendDown, frame) / 12.0);
    const auto& panSpread = slotAt (engine, slotPanSpread);
    values.panSpreadOn = rangeSlotInUse (panSpread);
    if (values.panSpreadOn)
        values.panSpread = voiceRouteSlotValue (panSpread, frame) / 100.0;

    // The floor keeps updatePitchEnvelope, which divides the time by this decay, away from a
    // division by zero.
    values.pitchEnvelopeDecay = std::max (target (targetPitchEnvelopeDecay), 0.001);
    values.pitchEnvelopeAmount = target (targetPitchEnvelope);

    // Frequency, sample rate and noise are not set here; the sample chain writes them into the
    // same record.
    auto& settings = values.oscillator;
    // Maps 0..1 onto 0.05..0.95, so the pulse never closes entirely; 0.5 stays 0.5.
    settings.pulseWidth = std::clamp (voiceRouteValue (slotAt (engine, slotPulseWidth), engine.pulseWidth, frame), 0.0, 1.0) * 0.9 + 0.05;
    settings.sync = percentToUnit (voiceRouteValue (slotAt (engine, slotSync), engine.sync, frame));
    settings.crossMod = voiceRouteValue (slotAt (engine, slotCrossMod), engine.crossMod, frame) * 0.01;
    // The stored mix is a fraction while the slot works in percent: 0.25 goes in as 25.
    settings.mix = percentToUnit (voiceRouteValue (slotAt (engine, slotOscillatorMix), engine.oscillatorMix * 100.0, frame));
    settings.stereoWidth = percentToUnit (voiceRouteSlotValue (slotAt (engine, slotStereoWidth), frame));
    settings.unisonIndex = choice (targetUnisonVoices, maxUnisonIndex);
    settings.osc1Wave = choice (targetOsc1Wave, wavePulse);
    settings.osc2Wave = choice (targetOsc2Wave, wavePulse);
    settings.subLevel = percentToUnit (target (targetSubLevel));
    settings.subWave = choice (targetSubWave, subWaveSquare);
    settings.subOctave = choice (targetSubOctave, 1);
    settings.edge = percentToUnit (target (targetEdge));
    values.noiseLevel = percentToUnit (target (targetNoiseLevel));
    values.noiseColour = choice (targetNoiseColour, noiseDark);
    values.envelopeCurve = percentToUnit (target (targetEnvelopeCurve));

    // The random word and the time belong to the voice and the sample, and are filled in on a copy
    // of this record when a unison update is due.
    auto& unison = values.unison;
    unison.interval = target (targetInterval);
    unison.detune = target (targetDetune);
    unison.drift = target (targetDrift);
    unison.unisonDetune = target (targetUnisonDetune);
    unison.detuneSpread = voiceRouteSlotValue (slotAt (engine, slotDetuneSpread), frame);
    unison.unisonWidth = target (targetUnisonWidth);

    // Rounded through single precision. A result of 0 or below turns the low cut off in the sample
    // chain.
    values.highPass = static_cast<double> (static_cast<float> (voiceRouteValue (slotAt (engine, slotHighPass), engine.highPass, frame)));

    auto& filter = values.filter;
    // The switches are passed on beside the values, which are evaluated even when their switch is
    // off.
    filter.filterOn = engine.filterOn;
    filter.resonanceOn = engine.resonanceOn;
    filter.driveOn = engine.driveOn;
    filter.resonance = voiceRouteValue (slotAt (engine, slotFilterResonance), engine.filterResonance, frame);
    filter.drive = target (targetDrive);
    filter.mode = choice (targetFilterType, filterNotch);
    filter.slope = choice (targetFilterSlope, filterSlope24);
    // The note number and target frequency in this cutoff record come from the voice and are added
    // by the sample chain.
    filter.cutoff.cutoffPercent = voiceRouteValue (slotAt (engine, slotFilterCutoff), engine.filterCutoff, frame);
    filter.cutoff.keyTracking = target (targetFilterKeyTracking);
    filter.cutoff.envelopeAmount = target (targetFilterEnvelope);
    filter.envelopeAttack = target (targetFilterEnvelopeAttack);
    filter.envelopeDecay = target (targetFilterEnvelopeDecay);
    filter.envelopeSustain = target (targetFilterEnvelopeSustain);
    filter.envelopeRelease = target (targetFilterEnvelopeRelease);
}

// Returns the generation of the engine block's route inputs: unchanged while they match the
// snapshot, otherwise the next number.
std::uint32_t updateRouteInputs (RouteInputSnapshot& snapshot, const EngineParameters& engine) noexcept
{
    // Holds the fields evaluateRouteValues reads outside the targets and route slots, with
    // switches as 1 or 0 so that one comparison covers them all.
    const std::array<float, RouteInputSnapshot::numPlainValues> plain { engine.pulseWidth,
                                                                         engine.sync,
                                                                         engine.crossMod,
                                                                         engine.oscillatorMix,
                                                                         engine.highPass,
                                                                         engine.filterResonance,
                                                                         engine.filterCutoff,
                                                                         engine.filterOn ? 1.0f : 0.0f,
                                                                         engine.resonanceOn ? 1.0f : 0.0f,
                                                                         engine.driveOn ? 1.0f : 0.0f };
    // Byte for byte: a NaN or a signed zero compares as what it is, and a change that
    // makes no difference costs no more than one evaluation per voice.
    if (snapshot.generation == 0 || std::memcmp (&snapshot.targets, &engine.targets, sizeof (engine.targets)) != 0
        || std::memcmp (&snapshot.routeSlots, &engine.routeSlots, sizeof (engine.routeSlots)) != 0
        || std::memcmp (&snapshot.plainValues, &plain, sizeof (plain)) != 0)
    {
        // All three parts are copied whichever one differed, so the next call compares against
        // this whole block.
        std::memcpy (&snapshot.targets, &engine.targets, sizeof (engine.targets));
        std::memcpy (&snapshot.routeSlots, &engine.routeSlots, sizeof (engine.routeSlots));
        snapshot.plainValues = plain;
        // Skips 0 on wrapping round, because 0 marks an unfilled snapshot here and values that
        // routeValuesCurrent must not reuse. The first call goes from 0 to 1.
        snapshot.generation = snapshot.generation == std::numeric_limits<std::uint32_t>::max() ? 1 : snapshot.generation + 1;
    }
    return snapshot.generation;
}

} // namespace zarvo
