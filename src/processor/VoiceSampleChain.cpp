/*
 * Renders one voice, one stereo sample per call. renderVoiceSample advances the glide and builds a
 * modulation frame, from which the later routes and targets of that sample are evaluated, then
 * runs pitch, oscillators, low cut, filter, gain and pan in that order. Smoothed values, ramps and
 * countdowns live in SynthVoice and advance with each call, so a voice must be rendered once per
 * sample in time order. resetVoiceDsp returns much of that state to its start values.
 * trackExpressionMessage stands apart and only sets controller targets.
 */
#include "processor/VoiceSampleChain.h"

#include "processor/Rounding.h"
#include "processor/voice/FilterSettings.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{

namespace
{

constexpr double twoPi = 6.283185307179586;
constexpr double clickGuardSeconds = 0.002;
constexpr double minimumAmpRelease = 0.05;
constexpr double voiceHeadroom = 0.35;
// Share of the remaining distance covered per sample: about 667 samples, or 14 ms at 48 kHz, to
// cover 63 percent of a step.
constexpr double expressionSmoothing = 0.0015;
// Tied to the factor 0.125 in updatePitchEnvelope, which is 1 / 8; change both together.
constexpr int pitchEnvelopeInterval = 8;
constexpr int highPassRampLength = 32;

const VoiceRouteSlot& slotAt (const EngineParameters& engine, int slot) noexcept
{
    return engine.routeSlots[static_cast<std::size_t> (slot)];
}

const ModulatedTarget& targetAt (const EngineParameters& engine, int target) noexcept
{
    return engine.targets[static_cast<std::size_t> (target)];
}

bool rangeSlotInUse (const VoiceRouteSlot& slot) noexcept
{
    return slot.hasVoiceSource() || slot.staticSwitch;
}

double percentToUnit (double value) noexcept
{
    return std::clamp (value * 0.01, 0.0, 1.0);
}

void updateSmoothingCoefficients (SynthVoice& voice, double sampleRate) noexcept
{
    // The two exponentials depend on the sample rate alone, so they are worked out again only when
    // it changes.
    if (voice.smoothingRate == sampleRate)
        return;
    voice.smoothingRate = sampleRate;
    // Time constants of 8 ms for velocity and 25 ms for pan: at 48 kHz 384 and 1200 samples, which
    // gives factors of about 0.0026 and 0.00083.
    voice.velocitySmoothing = 1.0 - std::exp (-1.0 / (0.008 * sampleRate));
    voice.panSmoothing = 1.0 - std::exp (-1.0 / (0.025 * sampleRate));
}

void updateGlide (const EngineParameters& engine, SynthVoice& voice, double sampleRate) noexcept
{
    // The floor of 1 ms keeps the division below away from zero.
    const double time = std::max (engine.glideTime, 0.001f);
    if (engine.glideOn != voice.glideCachedOn || std::abs (time - voice.glideCachedTime) > 1.0e-9
        || std::abs (sampleRate - voice.glideCachedRate) > 1.0e-9)
    {
        // With glide off the factor is 0 and the frequency lands on its target in this very
        // sample. With 0.1 s at 48 kHz, 37 percent of the distance is left after 4800 samples.
        voice.glideCoefficient = engine.glideOn ? std::exp (-1.0 / (time * sampleRate)) : 0.0;
        voice.glideCachedOn = engine.glideOn;
        voice.glideCachedTime = time;
        voice.glideCachedRate = sampleRate;
    }
    voice.currentFrequency = voice.targetFrequency + (voice.currentFrequency - voice.targetFrequency) * voice.glideCoefficient;
}

void updatePan (const EngineParameters& engine, SynthVoice& voice, const VoiceModulationFrame& frame) noexcept
{
    const auto& slot = slotAt (engine, slotPanSpread);
    const double r = voice.panSmoothing;
    if (! rangeSlotInUse (slot))
    {
        // Without a source, mode 0 centres the voice at once, while the other modes drift back to
        // the centre at the pan smoothing rate.
        voice.pan = engine.panSpreadMode == 0 ? 0.0 : voice.pan - voice.pan * r;
        return;
    }

    const double s = voiceRouteSlotValue (slot, frame) / 100.0;
    switch (engine.panSpreadMode)
    {
        case 1:
            voice.pan += (s * voice.pitchOrderPan - voice.pan) * r;
            break;
        case 2:
        case 3:
        {
            // Note 72 sits in the centre, and an octave away reaches the full spread. Note 78 with
            // s = 0.5 gives k = 0.5 and aims at a pan of 0.25; mode 3 mirrors this to -0.25.
            auto k = std::clamp ((voice.noteNumber - 72) / 12.0, -1.0, 1.0);
            if (engine.panSpreadMode == 3)
                k = -k;
            voice.pan += (s * k - voice.pan) * r;
            break;
        }
        default:
            // The lowest bit of the voice's random word picks the side, so a voice keeps its side
            // as long as the word stays. This mode sets the pan directly, without smoothing.
            voice.pan = (voice.randomWord & 1u) == 0 ? s : -s;
            break;
    }
}

// Works out the envelope's pitch factor once every 8 samples and leaves a linear step for the
// samples between. The caller applies the step and counts down, after using the current value.
void updatePitchEnvelope (const EngineParameters& engine, SynthVoice& voice, const VoiceModulationFrame& frame,
                          double time) noexcept
{
    if (voice.pitchEnvelopeCountdown > 0)
        return;
    const double decay = std::max (evaluateVoiceTarget (targetAt (engine, targetPitchEnvelopeDecay), frame), 0.001);
    const double amount = evaluateVoiceTarget (targetAt (engine, targetPitchEnvelope), frame);
    // The amount is in semitones and decays exponentially: 12 semitones at time = decay have
    // fallen to about 4.4, a factor of 1.29.
    const double p = std::exp2 (amount * std::exp (-time / decay) / 12.0);
    if (! voice.pitchEnvelopeStarted)
    {
        // The first value is taken over whole and held for one interval, since a ramp from the
        // reset value of 1 would blunt the start of the envelope.
        voice.pitchEnvelopeValue = p;
        voice.pitchEnvelopeStep = 0.0;
        voice.pitchEnvelopeStarted = true;
    }
    else
    {
        // Spreads the way to p over the next 8 samples, so the value arrives at p when the next
        // one is due.
        voice.pitchEnvelopeStep = (p - voice.pitchEnvelopeValue) * 0.125;
    }
    voice.pitchEnvelopeCountdown = pitchEnvelopeInterval;
}

void applyHighPass (const EngineParameters& engine, SynthVoice& voice, const VoiceModulationFrame& frame,
                    StereoSample& sample, double sampleRate) noexcept
{
    const auto h = static_cast<double> (static_cast<float> (voiceRouteValue (slotAt (engine, slotHighPass), engine.highPass, frame)));
    if (h <= 0.0)
    {
        // While the low cut is off, the previous input still follows the signal, so switching it
        // on starts from the difference between two neighbouring samples instead of a jump. The
        // zero coefficient marks the next start as fresh.
        voice.highPassPreviousInLeft = sample.left;
        voice.highPassPreviousInRight = sample.right;
        voice.highPassPreviousOutLeft = voice.highPassPreviousOutRight = 0.0;
        voice.highPassCoefficient = voice.highPassStep = 0.0;
        voice.highPassCountdown = 0;
        return;
    }

    // The costly exponential runs once per 32 samples and the coefficient ramps in between. A
    // setting of 50 gives about 283 Hz, a coefficient of about 0.964 at 48 kHz.
    if (voice.highPassCountdown <= 0)
    {
        // 20 Hz to 4 kHz.
        const double c = std::exp (-twoPi * 20.0 * std::pow (200.0, percentToUnit (h)) / sampleRate);
        // After a spell switched off there is no old coefficient to ramp from, so the first one
        // applies at once and its step is 0.
        if (voice.highPassCoefficient <= 0.0)
            voice.highPassCoefficient = c;
        voice.highPassStep = (c - voice.highPassCoefficient) / highPassRampLength;
        voice.highPassCountdown = highPassRampLength;
    }
    voice.highPassCoefficient += voice.highPassStep;
    --voice.highPassCountdown;

    const double a = voice.highPassCoefficient;
    // Both outputs need the input of the sample before, so the previous inputs may be overwritten
    // only after these two lines.
    voice.highPassPreviousOutLeft = a * (voice.highPassPreviousOutLeft + sample.left - voice.highPassPreviousInLeft);
    voice.highPassPreviousOutRight = a * (voice.highPassPreviousOutRight + sample.right - voice.highPassPreviousInRight);
    voice.highPassPreviousInLeft = sample.left;
    voice.highPassPreviousInRight = sample.right;
    sample.left = voice.highPassPreviousOutLeft;
    sample.right = voice.highPassPreviousOutRight;
}

} // namespace

// Advances the voice's pressure, slide and pan smoothing as well as filling the frame; a second
// call for the same sample would move them twice.
VoiceModulationFrame buildVoiceModulationFrame (const EngineParameters& engine, SynthVoice& voice, double time) noexcept
{
    voice.pressure += (voice.pressureTarget - voice.pressure) * expressionSmoothing;
    voice.slide += (voice.slideTarget - voice.slide) * expressionSmoothing;

    VoiceModulationFrame frame;
    frame.pressure = std::max (0.0, voice.pressure);
    // In bipolar mode only the upper half of the slide counts: 0.75 gives 0.5, and anything up to
    // the rest position of 0.5 gives 0.
    frame.slide = engine.slideBipolar ? std::clamp ((voice.slide - 0.5) * 2.0, 0.0, 1.0) : voice.slide;
    frame.velocity = voice.velocityGain;
    frame.released = voice.released;

    const auto& vibrato = slotAt (engine, slotVibrato);
    if (rangeSlotInUse (vibrato))
    {
        // From the time since note start, so every note's vibrato starts at phase 0.
        const double depth = voiceRouteSlotValue (vibrato, frame) / 100.0;
        // At full depth the pitch factor swings by about 1.6 percent to either side of 1.
        frame.pitchMultiplier = 1.0 + depth * 0.28 * std::sin (twoPi * engine.vibratoRate * time) * 0.057762265;
    }
    const auto& bendUp = slotAt (engine, slotBendUp);
    // The bends multiply onto the vibrato. A bend up of 12 doubles the pitch, a bend down of 12
    // halves it, and equal bends cancel out.
    if (rangeSlotInUse (bendUp))
        frame.pitchMultiplier *= std::exp2 (voiceRouteSlotValue (bendUp, frame) / 12.0);
    const auto& bendDown = slotAt (engine, slotBendDown);
    if (rangeSlotInUse (bendDown))
        frame.pitchMultiplier *= std::exp2 (-voiceRouteSlotValue (bendDown, frame) / 12.0);

    // Comes after the sources are filled in, because the pan spread route reads them from the
    // frame.
    updatePan (engine, voice, frame);
    return frame;
}

// The strongest enabled source wins; sources don't add up. With level 0.2, pressure 0.6 enabled, a
// minimum end of 100 and a value of 500, the result is 100 + 400 * 0.6 = 340. Inverted, the level
// is 0.4 and the result 260.
double evaluateVoiceTarget (const ModulatedTarget& target, const VoiceModulationFrame& frame) noexcept
{
    double level = target.level;
    if (target.pressure)
        level = std::max (level, frame.pressure);
    if (target.slide)
        level = std::max (level, frame.slide);
    if (target.velocity)
        level = std::max (level, frame.velocity);
    if (target.invert)
        level = 1.0 - level;
    // Clamped after the inversion, so the result stays between the minimum end and the value,
    // whichever of them is larger.
    level = std::clamp (level, 0.0, 1.0);
    const double from = target.minimumEnd;
    return from + (static_cast<double> (target.value) - from) * level;
}

int evaluateVoiceChoice (const ModulatedTarget& target, const VoiceModulationFrame& frame, int maximum) noexcept
{
    // Rounds before clamping, so a modulated choice moves in whole steps and stays a valid index
    // from 0 to maximum.
    return std::clamp (roundHalfEven (evaluateVoiceTarget (target, frame)), 0, maximum);
}

StereoSample renderVoiceSample (const EngineParameters& engine, SynthVoice& voice, double time, double sampleRate) noexcept
{
    // Has to run before the frame is built, since the pan update in there uses panSmoothing.
    updateSmoothingCoefficients (voice, sampleRate);

    // 1-2: glide and this sample's per-note sources.
    updateGlide (engine, voice, sampleRate);
    const auto frame = buildVoiceModulationFrame (engine, voice, time);

    // 3-4: pitch envelope and note bend.
    updatePitchEnvelope (engine, voice, frame, time);
    voice.noteBend += (voice.bendTarget - voice.noteBend) * expressionSmoothing;
    const double frequency = std::exp2 (voice.noteBend / 12.0) * frame.pitchMultiplier * voice.currentFrequency
                             * voice.pitchEnvelopeValue;
    // Stepped after the frequency has used the value, so a freshly computed envelope point sounds
    // for one sample before the ramp moves on.
    voice.pitchEnvelopeValue += voice.pitchEnvelopeStep;
    --voice.pitchEnvelopeCountdown;

    // 5: the per-sample values of the sound source.
    const auto target = [&engine, &frame] (int index) { return evaluateVoiceTarget (targetAt (engine, index), frame); };
    const auto choice = [&engine, &frame] (int index, int maximum)
    { return evaluateVoiceChoice (targetAt (engine, index), frame, maximum); };

    OscillatorSettings settings;
    settings.frequency = frequency;
    settings.sampleRate = sampleRate;
    // Maps 0..1 to 0.05..0.95, so the pulse never closes completely; 0.5 stays 0.5.
    settings.pulseWidth = std::clamp (voiceRouteValue (slotAt (engine, slotPulseWidth), engine.pulseWidth, frame), 0.0, 1.0) * 0.9 + 0.05;
    settings.sync = percentToUnit (voiceRouteValue (slotAt (engine, slotSync), engine.sync, frame));
    settings.crossMod = voiceRouteValue (slotAt (engine, slotCrossMod), engine.crossMod, frame) * 0.01;
    // The mix is held as 0..1 but its route works in percent, hence the factor of 100 here and the
    // way back in percentToUnit.
    settings.mix = percentToUnit (voiceRouteValue (slotAt (engine, slotOscillatorMix), engine.oscillatorMix * 100.0, frame));
    settings.stereoWidth = percentToUnit (voiceRouteSlotValue (slotAt (engine, slotStereoWidth), frame));
    const int filterMode = choice (targetFilterType, filterNotch);
    const int filterSlope = choice (targetFilterSlope, filterSlope24);
    settings.unisonIndex = choice (targetUnisonVoices, maxUnisonIndex);
    settings.osc1Wave = choice (targetOsc1Wave, wavePulse);
    settings.osc2Wave = choice (targetOsc2Wave, wavePulse);
    settings.subLevel = percentToUnit (target (targetSubLevel));
    settings.subWave = choice (targetSubWave, subWaveSquare);
    settings.subOctave = choice (targetSubOctave, 1);
    const double noiseLevel = percentToUnit (target (targetNoiseLevel));
    const int noiseColour = choice (targetNoiseColour, noiseDark);
    const double envelopeCurve = percentToUnit (target (targetEnvelopeCurve));
    settings.edge = percentToUnit (target (targetEdge));

    // 6: unison set-up, only when due.
    if (isUnisonUpdateDue (voice.oscillators, settings.unisonIndex))
    {
        // These targets are evaluated only in samples where an update is due, which spares the
        // work in the others. The update comes before renderOscillators, so this sample already
        // uses it.
        UnisonSettings unison;
        unison.interval = target (targetInterval);
        unison.detune = target (targetDetune);
        unison.drift = target (targetDrift);
        unison.unisonDetune = target (targetUnisonDetune);
        unison.detuneSpread = voiceRouteSlotValue (slotAt (engine, slotDetuneSpread), frame);
        unison.unisonWidth = target (targetUnisonWidth);
        unison.randomWord = voice.randomWord;
        unison.time = time;
        updateUnison (voice.oscillators, unison, settings.unisonIndex);
    }

    // 7-9: noise, oscillators with decimation, unison ramps.
    settings.noise = nextNoiseSample (voice.noise, noiseColour, sampleRate) * noiseLevel;
    // Takes the noise as part of the settings, so settings.noise has to be filled in first. The
    // noise generator is stepped even at level 0.
    auto sample = renderOscillators (voice.oscillators, voice.decimator, settings);

    // 10: low cut.
    applyHighPass (engine, voice, frame, sample, sampleRate);

    // 11: filter envelope, resonance, drive and filter.
    VoiceFilterSettings filter;
    // The switches are handed on rather than tested here: the filter stage is called for every
    // sample, with its envelope settings, whatever they say.
    filter.filterOn = engine.filterOn;
    filter.resonanceOn = engine.resonanceOn;
    filter.driveOn = engine.driveOn;
    filter.resonance = voiceRouteValue (slotAt (engine, slotFilterResonance), engine.filterResonance, frame);
    filter.drive = target (targetDrive);
    filter.mode = filterMode;
    filter.slope = filterSlope;
    filter.cutoff.cutoffPercent = voiceRouteValue (slotAt (engine, slotFilterCutoff), engine.filterCutoff, frame);
    filter.cutoff.noteNumber = voice.noteNumber;
    filter.cutoff.targetFrequency = voice.targetFrequency;
    filter.cutoff.keyTracking = target (targetFilterKeyTracking);
    filter.cutoff.envelopeAmount = target (targetFilterEnvelope);
    filter.envelopeAttack = target (targetFilterEnvelopeAttack);
    filter.envelopeDecay = target (targetFilterEnvelopeDecay);
    filter.envelopeSustain = target (targetFilterEnvelopeSustain);
    filter.envelopeRelease = target (targetFilterEnvelopeRelease);
    filter.released = frame.released;
    processFilterStage (sample.left, sample.right, voice.filterEnvelope, voice.filter, filter, sampleRate);

    // 12: amp envelope, click guard and velocity.
    const double ampLevel = stepEnvelope (voice.ampEnvelope, frame.released, sampleRate, engine.ampAttack, engine.ampDecay,
                                          engine.ampSustain, std::max (static_cast<double> (engine.ampRelease), minimumAmpRelease),
                                          envelopeCurve);
    // A note never starts with a click, whatever its attack.
    const double clickGuard = std::clamp (time / clickGuardSeconds, 0.0, 1.0);
    // Follows velocity changes over about 8 ms, so a new velocity on a sounding voice doesn't step
    // the gain.
    voice.smoothedVelocityGain += voice.velocitySmoothing * (voice.velocityGain - voice.smoothedVelocityGain);
    const double gain = clickGuard * ampLevel * voice.smoothedVelocityGain * voiceHeadroom;

    // 13: gain in single precision, then the pan law.
    const double left = static_cast<float> (sample.left * gain);
    const double right = static_cast<float> (sample.right * gain);
    const double p = std::clamp (voice.pan, -1.0, 1.0);
    // A linear balance that only turns the far side down: the centre leaves both at full gain, and
    // p = 0.5 halves the left and keeps the right.
    return { left * std::min (1.0, 1.0 - p), right * std::min (1.0, 1.0 + p) };
}

// Leaves pressure, slide, bend, pan, frequencies and the smoothed velocity gain as they are; a
// caller that wants those fresh sets them itself.
void resetVoiceDsp (SynthVoice& voice) noexcept
{
    voice.ampEnvelope.reset();
    voice.filterEnvelope.reset();
    voice.filter.reset();
    voice.noise.reset();
    voice.decimator.reset();

    voice.highPassPreviousInLeft = voice.highPassPreviousInRight = 0.0;
    voice.highPassPreviousOutLeft = voice.highPassPreviousOutRight = 0.0;
    voice.highPassCoefficient = voice.highPassStep = 0.0;
    voice.highPassCountdown = 0;

    // No glide time below 0.001 reaches the comparison in updateGlide, so -1 forces a new
    // coefficient at the next sample.
    voice.glideCachedTime = -1.0;
    voice.glideCoefficient = 0.0;
    voice.glideCachedRate = 0.0;
    voice.glideCachedOn = false;

    voice.pitchEnvelopeValue = 1.0;
    voice.pitchEnvelopeStep = 0.0;
    // A countdown of 0 with the started flag cleared makes the next sample compute the envelope
    // and take its value without a ramp.
    voice.pitchEnvelopeCountdown = 0;
    voice.pitchEnvelopeStarted = false;

    // Reads the random word, so a new word for the note must be in place before the reset.
    voice.oscillators.reset (voice.randomWord);
}

void trackExpressionMessage (ExpressionTracker& tracker, const juce::MidiMessage& message) noexcept
{
    if (! message.isController())
        return;
    // Controller values of 0 to 127 become 0..1, so 64 gives about 0.504. Controllers other than 1
    // and 11 change nothing.
    const auto level = std::clamp (static_cast<float> (message.getControllerValue()) / 127.0f, 0.0f, 1.0f);
    if (message.getControllerNumber() == 1)
        tracker.wheelTarget = level;
    else if (message.getControllerNumber() == 11)
        tracker.expressionTarget = level;
}

} // namespace zarvo
