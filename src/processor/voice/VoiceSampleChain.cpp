#include "processor/voice/VoiceSampleChain.h"

#include "dsp/Inlining.h"
#include "dsp/MathConstants.h"
#include "dsp/Rounding.h"
#include "processor/voice/FilterSettings.h"
#include "processor/voice/VoiceLanePlan.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace zarvo
{

namespace
{

constexpr double clickGuardSeconds = 0.002;
constexpr double minimumAmpRelease = 0.05;
constexpr double voiceHeadroom = 0.35;
constexpr double expressionSmoothing = 0.0015;
constexpr int pitchEnvelopeInterval = 8;
constexpr int highPassRampLength = 32;

// Both sides into one register without a trip through memory: two narrow stores read back
// as one wide load defeat the store forwarding and stall every sample.
inline DoublePair pairOf (double left, double right) noexcept
{
#if ZARVO_SSE2
    return DoublePair (_mm_unpacklo_pd (_mm_set_sd (left), _mm_set_sd (right)));
#else
    return DoublePair (left, right);
#endif
}

inline StereoSample stereoOf (DoublePair pair) noexcept
{
#if ZARVO_SSE2
    return { _mm_cvtsd_f64 (pair.v), _mm_cvtsd_f64 (_mm_unpackhi_pd (pair.v, pair.v)) };
#else
    return { pair.left(), pair.right() };
#endif
}

void updateSmoothingCoefficients (SynthVoice& voice, double sampleRate) noexcept
{
    if (voice.smoothingRate == sampleRate)
        return;
    voice.smoothingRate = sampleRate;
    voice.velocitySmoothing = 1.0 - std::exp (-1.0 / (0.008 * sampleRate));
    voice.panSmoothing = 1.0 - std::exp (-1.0 / (0.025 * sampleRate));
}

void updateGlideCoefficient (const EngineParameters& engine, SynthVoice& voice, double sampleRate) noexcept
{
    const double time = std::max (engine.glideTime, 0.001f);
    if (engine.glideOn != voice.glideCachedOn || std::abs (time - voice.glideCachedTime) > 1.0e-9
        || std::abs (sampleRate - voice.glideCachedRate) > 1.0e-9)
    {
        voice.glideCoefficient = engine.glideOn ? std::exp (-1.0 / (time * sampleRate)) : 0.0;
        voice.glideCachedOn = engine.glideOn;
        voice.glideCachedTime = time;
        voice.glideCachedRate = sampleRate;
    }
}

inline void stepGlide (SynthVoice& voice) noexcept
{
    voice.currentFrequency = voice.targetFrequency + (voice.currentFrequency - voice.targetFrequency) * voice.glideCoefficient;
}

void updatePan (const EngineParameters& engine, SynthVoice& voice, const VoiceRouteValues& values) noexcept
{
    const double r = voice.panSmoothing;
    if (! values.panSpreadOn)
    {
        voice.pan = engine.panSpreadMode == 0 ? 0.0 : voice.pan - voice.pan * r;
        return;
    }

    const double s = values.panSpread;
    switch (engine.panSpreadMode)
    {
        case 1:
            voice.pan += (s * voice.pitchOrderPan - voice.pan) * r;
            break;
        case 2:
        case 3:
        {
            auto k = std::clamp ((voice.noteNumber - 72) / 12.0, -1.0, 1.0);
            if (engine.panSpreadMode == 3)
                k = -k;
            voice.pan += (s * k - voice.pan) * r;
            break;
        }
        default:
            voice.pan = (voice.randomWord & 1u) == 0 ? s : -s;
            break;
    }
}

void updatePitchEnvelope (SynthVoice& voice, const VoiceRouteValues& values, double time) noexcept
{
    if (voice.pitchEnvelopeCountdown > 0)
        return;
    const double decay = values.pitchEnvelopeDecay;
    const double amount = values.pitchEnvelopeAmount;
    // With no amount the power is exactly 2^0.
    const double p = amount == 0.0 ? 1.0 : std::exp2 (amount * std::exp (-time / decay) / 12.0);
    if (! voice.pitchEnvelopeStarted)
    {
        voice.pitchEnvelopeValue = p;
        voice.pitchEnvelopeStep = 0.0;
        voice.pitchEnvelopeStarted = true;
    }
    else
    {
        voice.pitchEnvelopeStep = (p - voice.pitchEnvelopeValue) * 0.125;
    }
    voice.pitchEnvelopeCountdown = pitchEnvelopeInterval;
}

// The low cut's coefficient for this sample, for a value above 0: worked out every 32
// samples and ramped in between.
ZARVO_FORCE_INLINE void stepHighPassCoefficient (SynthVoice& voice, double h, double sampleRate) noexcept
{
    if (voice.highPassCountdown <= 0)
    {
        if (h != voice.highPassTargetFor || sampleRate != voice.highPassTargetRate)
        {
            // 20 Hz to 4 kHz.
            voice.highPassTarget = std::exp (-MathConstants<double>::twoPi * 20.0 * std::pow (200.0, percentToUnit (h)) / sampleRate);
            voice.highPassTargetFor = h;
            voice.highPassTargetRate = sampleRate;
        }
        const double c = voice.highPassTarget;
        if (voice.highPassCoefficient <= 0.0)
            voice.highPassCoefficient = c;
        voice.highPassStep = (c - voice.highPassCoefficient) / highPassRampLength;
        voice.highPassCountdown = highPassRampLength;
    }
    voice.highPassCoefficient += voice.highPassStep;
    --voice.highPassCountdown;
}

// The low cut's one-pole on both sides with this sample's coefficient.
ZARVO_FORCE_INLINE DoublePair runHighPass (SynthVoice& voice, DoublePair x) noexcept
{
    // Both sides at once, each rounded as on its own.
    const DoublePair previousOut { voice.highPassPreviousOutLeft, voice.highPassPreviousOutRight };
    const DoublePair previousIn { voice.highPassPreviousInLeft, voice.highPassPreviousInRight };
    const DoublePair out = voice.highPassCoefficient * (previousOut + x - previousIn);
    voice.highPassPreviousOutLeft = out.left();
    voice.highPassPreviousOutRight = out.right();
    voice.highPassPreviousInLeft = x.left();
    voice.highPassPreviousInRight = x.right();
    return out;
}

// The low cut for a value above 0.
ZARVO_FORCE_INLINE DoublePair stepHighPass (SynthVoice& voice, double h, DoublePair x, double sampleRate) noexcept
{
    stepHighPassCoefficient (voice, h, sampleRate);
    return runHighPass (voice, x);
}

DoublePair applyHighPass (SynthVoice& voice, double h, DoublePair x, double sampleRate) noexcept
{
    if (h <= 0.0)
    {
        voice.highPassPreviousInLeft = x.left();
        voice.highPassPreviousInRight = x.right();
        voice.highPassPreviousOutLeft = voice.highPassPreviousOutRight = 0.0;
        voice.highPassCoefficient = voice.highPassStep = 0.0;
        voice.highPassCountdown = 0;
        return x;
    }
    return stepHighPass (voice, h, x, sampleRate);
}

// Moves the voice's pressure and slide one sample on and returns the frame's source levels,
// without the pitch multiplier.
inline double smoothedTowards (double value, double target) noexcept
{
    return value + (target - value) * expressionSmoothing;
}

// The frame's source levels for the voice's pressure and slide as given.
VoiceModulationFrame frameSources (const EngineParameters& engine, const SynthVoice& voice, double pressure, double slide) noexcept
{
    VoiceModulationFrame frame;
    frame.pressure = std::max (0.0, pressure);
    frame.slide = engine.slideBipolar ? std::clamp ((slide - 0.5) * 2.0, 0.0, 1.0) : slide;
    frame.velocity = voice.velocityGain;
    frame.released = voice.released;
    return frame;
}

VoiceModulationFrame advanceFrameSources (const EngineParameters& engine, SynthVoice& voice) noexcept
{
    voice.pressure = smoothedTowards (voice.pressure, voice.pressureTarget);
    voice.slide = smoothedTowards (voice.slide, voice.slideTarget);
    return frameSources (engine, voice, voice.pressure, voice.slide);
}

// The route values for this sample: held ones while the renderer's hold lasts and the
// sources stand still, else evaluated afresh.
VoiceRouteValues& routeValuesFor (const EngineParameters& engine, SynthVoice& voice, const VoiceModulationFrame& frame) noexcept
{
    auto& values = voice.routeValues;
    const bool held = values.heldSamples > 0;
    if (held)
        --values.heldSamples;
    if (! held || ! values.current || values.pressure != frame.pressure || values.slide != frame.slide
        || values.velocity != frame.velocity)
    {
        evaluateRouteValues (engine, frame, values);
        values.current = held;
        values.routeInputsGeneration = 0;
    }
    return values;
}

// Vibrato (from the time since note start, so every note's vibrato starts at phase 0) and
// the bend ranges.
double pitchMultiplier (const EngineParameters& engine, const VoiceRouteValues& values, double time) noexcept
{
    double multiplier = 1.0;
    // The phase in turns goes to the inline sine; a depth of 0 gives exactly 1 without it.
    if (values.vibratoOn && values.vibratoDepth != 0.0)
        multiplier = 1.0 + values.vibratoDepth * 0.28 * sinTurns (engine.vibratoRate * time) * 0.057762265;
    if (values.bendUpOn)
        multiplier *= values.bendUpMultiplier;
    if (values.bendDownOn)
        multiplier *= values.bendDownMultiplier;
    return multiplier;
}

double noteBendMultiplier (SynthVoice& voice) noexcept
{
    if (voice.noteBend != voice.noteBendFor)
    {
        voice.noteBendFor = voice.noteBend;
        voice.noteBendMultiplier = std::exp2 (voice.noteBend / 12.0);
    }
    return voice.noteBendMultiplier;
}

// Whether x + (t - x) * c leaves x exactly as it is, for any finite c: once x equals t
// the difference is +0, and adding it changes nothing but a -0 (which turns +0).
inline bool settledAt (double x, double target) noexcept
{
    return x == target && std::isfinite (x) && ! (x == 0.0 && std::signbit (x));
}

// Whether updatePan only assigns (the same value on every sample of a piece) rather than
// smoothing towards a target.
bool panIsAssigned (const EngineParameters& engine, const VoiceRouteValues& values) noexcept
{
    const int mode = engine.panSpreadMode;
    return values.panSpreadOn ? (mode < 1 || mode > 3) : mode == 0;
}

// Where updatePan's smoothing heads, for the modes that smooth.
double panTarget (const EngineParameters& engine, const SynthVoice& voice, const VoiceRouteValues& values) noexcept
{
    if (! values.panSpreadOn)
        return 0.0;
    const double s = values.panSpread;
    if (engine.panSpreadMode == 1)
        return s * voice.pitchOrderPan;
    auto k = std::clamp ((voice.noteNumber - 72) / 12.0, -1.0, 1.0);
    if (engine.panSpreadMode == 3)
        k = -k;
    return s * k;
}

// What a voice's samples share while its route values hold, worked out from them once.
// No initialisers: preparePieceValues writes every field a piece reads (the pitch multiplier
// only where there is no vibrato, which is the only case that reads it), so a piece's
// set-up does not clear the whole record first.
struct PieceValues
{
    bool vibrato;           // the pitch multiplier moves with time
    double pitchMultiplier; // else this
    bool panSettled;        // updatePan leaves the pan as it is
    double leftPanGain;     // the pan law while it is settled
    double rightPanGain;
    bool silentWhiteNoise;  // only the noise's sign is needed
    bool highPassOff;       // the low cut passes the signal
    PreparedOscillators oscillators;
};

void setPanGains (PieceValues& piece, double pan) noexcept
{
    const double p = std::clamp (pan, -1.0, 1.0);
    piece.leftPanGain = std::min (1.0, 1.0 - p);
    piece.rightPanGain = std::min (1.0, 1.0 + p);
}

// Works the piece's shared values out from the route values; does for the pan and the low
// cut what each sample would do to them while the values hold.
void preparePieceValues (const EngineParameters& engine, SynthVoice& voice, const VoiceRouteValues& values,
                         double sampleRate, PieceValues& piece) noexcept
{
    piece.vibrato = values.vibratoOn && values.vibratoDepth != 0.0;
    if (! piece.vibrato)
        piece.pitchMultiplier = pitchMultiplier (engine, values, 0.0);

    if (panIsAssigned (engine, values))
    {
        updatePan (engine, voice, values);
        piece.panSettled = true;
    }
    else
    {
        piece.panSettled = settledAt (voice.pan, panTarget (engine, voice, values));
    }
    setPanGains (piece, voice.pan);

    piece.silentWhiteNoise = values.noiseLevel == 0.0 && values.noiseColour <= noiseWhite;
    if (values.noiseColour > noiseWhite)
        updateNoiseColouring (voice.noise, sampleRate);

    piece.highPassOff = values.highPass <= 0.0;
    if (piece.highPassOff)
    {
        voice.highPassPreviousOutLeft = voice.highPassPreviousOutRight = 0.0;
        voice.highPassCoefficient = voice.highPassStep = 0.0;
        voice.highPassCountdown = 0;
    }

    prepareOscillators (voice.oscillators, values.oscillator, piece.oscillators);
}

bool sourcesDiffer (const VoiceRouteValues& values, const VoiceModulationFrame& frame) noexcept
{
    return values.pressure != frame.pressure || values.slide != frame.slide || values.velocity != frame.velocity;
}

// This sample's noise times its level. Silent white noise needs only its sign: the
// product is a signed zero.
ZARVO_FORCE_INLINE double pieceNoise (SynthVoice& voice, const VoiceRouteValues& values, const PieceValues& piece) noexcept
{
    const double noise = piece.silentWhiteNoise ? nextWhiteNoiseSign (voice.noise)
                                                : nextNoiseSampleAtItsRate (voice.noise, values.noiseColour);
    return noise * values.noiseLevel;
}

// 6-9 of one sample: the unison set-up when due, the oscillators with this sample's noise
// and decimation, and the unison ramps. The sample's time (its index over the rate) is only
// needed for the set-up.
ZARVO_FORCE_INLINE DoublePair renderSourceSample (SynthVoice& voice, VoiceRouteValues& values, PieceValues& piece, double noise,
                                                  double sampleIndex, double sampleRate) noexcept
{
    auto& settings = values.oscillator;
    if (isUnisonUpdateDue (voice.oscillators, settings.unisonIndex))
    {
        auto unison = values.unison;
        unison.randomWord = voice.randomWord;
        unison.time = sampleIndex / sampleRate;
        updateUnison (voice.oscillators, unison, settings.unisonIndex);
    }

    settings.noise = noise;
    const auto source = renderPreparedSubSamples (voice.oscillators, voice.decimator, settings, piece.oscillators);
    // Both sides into one register before the ramps, which would otherwise park them in
    // memory one by one and read them back as one.
    const auto sample = pairOf (source.left, source.right);
    stepUnisonRamps (voice.oscillators, piece.oscillators.voices);
    return sample;
}

// The sample loop of a piece in which the envelopes sit on their sustain levels (the note
// not released), the click guard is over, the pitch, pan and smoothers stand still and the
// low cut is off: a sustained envelope gives the same level on every step, so each is
// stepped once and the gain made from it holds; the low cut's inputs are only needed after
// the last sample.
void renderSteadyPiece (SynthVoice& voice, VoiceRouteValues& values, PieceValues& piece, double firstSample,
                        double sampleRate, double ampAttack, double ampDecay, double ampSustain, double ampRelease,
                        int numSamples, StereoSample* out) noexcept
{
    const auto& filter = values.filter;

    const double ampLevel = stepEnvelope (voice.ampEnvelope, false, sampleRate, ampAttack, ampDecay, ampSustain, ampRelease,
                                          values.envelopeCurve);
    const double clickGuard = 1.0;
    const double gain = clickGuard * ampLevel * voice.smoothedVelocityGain * voiceHeadroom;
    const auto panGains = pairOf (piece.leftPanGain, piece.rightPanGain);

    const double envelopeLevel = stepEnvelope (voice.filterEnvelope, false, sampleRate, 0.0, 0.0,
                                               filter.envelopeSustain * 0.01, 0.0, 0.0);
    const bool filterOn = filter.filterOn;
    const double resonance = filter.resonanceOn ? std::clamp (filter.resonance * 0.01, 0.0, 1.0) : 0.0;
    const double drive = filter.driveOn ? filter.drive : 0.0;
    const int mode = filter.mode;
    const int slope = filter.slope;

    // The sound source of sample j.
    const auto renderSource = [&] (int j) noexcept
    { return renderSourceSample (voice, values, piece, pieceNoise (voice, values, piece), firstSample + j, sampleRate); };

    // Filter, gain and pan of sample j.
    const auto finish = [&] (int j, DoublePair sample) noexcept
    {
        if (filterOn)
        {
            if (filterCoefficientsDue (voice.filter))
                updateFilterTangents (voice.filter, filter.cutoff, envelopeLevel, sampleRate);
            advanceFilterCoefficients (voice.filter);
            sample = processVoiceFilter (sample, voice.filter, resonance, drive, mode, slope, sampleRate);
        }

        const auto scaled = (sample * gain).roundedToFloat();
        const auto panned = scaled * panGains;
        out[j] = { panned.left(), panned.right() };
    };

    // The source runs one sample ahead of the filter. The two share no state, so the order
    // changes nothing, but the filter's long chain from input to output then starts on a
    // sample that is long finished and overlaps the next sample's oscillators, instead of
    // waiting for the decimation at the end of every sample.
    auto source = pairOf (voice.highPassPreviousInLeft, voice.highPassPreviousInRight);
    if (numSamples > 0)
    {
        source = renderSource (0);
        for (int j = 1; j < numSamples; ++j)
        {
            const auto next = renderSource (j);
            finish (j - 1, source);
            source = next;
        }
        finish (numSamples - 1, source);
    }
    voice.highPassPreviousInLeft = source.left();
    voice.highPassPreviousInRight = source.right();
}

// What a piece works out before its first sample; the same for a voice rendered on its own
// and for one in lanes. No initialisers: setUpPiece writes every field before anything reads
// it, and clearing the whole record first cost more than some of the set-up.
struct PieceSetup
{
    double firstSample;
    double sampleRate;
    std::uint32_t routeInputsGeneration;

    // What moves over the piece: a smoother that has reached its target stays there.
    bool glideMoving;
    bool sourcesMoving;
    bool bendMoving;
    bool velocityMoving;
    bool smoothing;
    bool clickGuardDone;  // the click guard only ever grows with time
    bool pitchSteady;
    bool heldSteady;   // a held note on its sustain levels with nothing moving but its sources
    bool steadyPiece;  // the same with the low cut off

    double ampAttack;
    double ampDecay;
    double ampSustain;
    double ampRelease;

    VoiceModulationFrame frame;
    PieceValues piece;
    double noteBend;
    FilterStageRequest filterRequest;

    double timeAt (int j) const noexcept { return (firstSample + j) / sampleRate; }
};

// Route values made from this engine block for the frame's sources are what evaluating
// them again would give.
bool routeValuesCurrent (const VoiceRouteValues& values, const VoiceModulationFrame& frame, std::uint32_t routeInputsGeneration) noexcept
{
    return routeInputsGeneration != 0 && values.routeInputsGeneration == routeInputsGeneration && ! sourcesDiffer (values, frame);
}

void evaluateForPiece (const EngineParameters& engine, VoiceRouteValues& values, const VoiceModulationFrame& frame,
                       std::uint32_t routeInputsGeneration) noexcept
{
    evaluateRouteValues (engine, frame, values);
    values.routeInputsGeneration = routeInputsGeneration;
}

void setUpPiece (const EngineParameters& engine, SynthVoice& voice, double firstSample, double sampleRate,
                 std::uint32_t routeInputsGeneration, PieceSetup& s) noexcept
{
    s.firstSample = firstSample;
    s.sampleRate = sampleRate;
    s.routeInputsGeneration = routeInputsGeneration;

    updateSmoothingCoefficients (voice, sampleRate);
    updateGlideCoefficient (engine, voice, sampleRate);

    auto& values = voice.routeValues;
    values.heldSamples = 0;
    values.current = false;

    s.glideMoving = ! settledAt (voice.currentFrequency, voice.targetFrequency);
    s.sourcesMoving = ! settledAt (voice.pressure, voice.pressureTarget) || ! settledAt (voice.slide, voice.slideTarget);
    s.bendMoving = ! settledAt (voice.noteBend, voice.bendTarget);
    s.velocityMoving = ! settledAt (voice.smoothedVelocityGain, voice.velocityGain);
    s.clickGuardDone = firstSample / sampleRate >= clickGuardSeconds;
    s.ampAttack = engine.ampAttack;
    s.ampDecay = engine.ampDecay;
    s.ampSustain = engine.ampSustain;
    s.ampRelease = std::max (static_cast<double> (engine.ampRelease), minimumAmpRelease);

    // The first sample's sources; still ones give every sample the same frame, moving ones
    // are stepped and compared sample by sample.
    s.frame = advanceFrameSources (engine, voice);
    if (! routeValuesCurrent (values, s.frame, routeInputsGeneration))
        evaluateForPiece (engine, values, s.frame, routeInputsGeneration);

    preparePieceValues (engine, voice, values, sampleRate, s.piece);

    s.noteBend = noteBendMultiplier (voice);
    auto& settings = values.oscillator;
    settings.sampleRate = sampleRate;
    auto& filter = values.filter;
    filter.cutoff.noteNumber = voice.noteNumber;
    filter.cutoff.targetFrequency = voice.targetFrequency;
    filter.released = s.frame.released;
    s.filterRequest = filterStageRequest (filter);

    s.smoothing = s.glideMoving || s.sourcesMoving || s.bendMoving || s.velocityMoving;

    // A pitch that holds over the piece: no glide, bend, vibrato or source moves it, and the
    // pitch envelope rests at exactly 1 with no amount, so its updates give a step of +0
    // and only its countdown runs. The increment is then made once.
    s.pitchSteady = ! s.glideMoving && ! s.bendMoving && ! s.sourcesMoving && ! s.piece.vibrato
                    && values.pitchEnvelopeAmount == 0.0 && voice.pitchEnvelopeStarted && voice.pitchEnvelopeValue == 1.0
                    && voice.pitchEnvelopeStep == 0.0 && ! std::signbit (voice.pitchEnvelopeStep);
    if (s.pitchSteady)
    {
        settings.frequency = s.noteBend * s.piece.pitchMultiplier * voice.currentFrequency * voice.pitchEnvelopeValue;
        updateOscillatorIncrement (voice.oscillators, settings);
    }

    // A held note with nothing moving but its sources: both envelopes rest on their
    // sustain and the gain and pan hold; with the low cut off too, only the oscillators, the
    // noise and the filter run per sample.
    s.heldSteady = s.pitchSteady && ! s.smoothing && s.piece.panSettled && s.clickGuardDone && ! s.frame.released
                   && voice.ampEnvelope.stage == envelopeSustain && voice.filterEnvelope.stage == envelopeSustain;
    s.steadyPiece = s.heldSteady && s.piece.highPassOff;
}

// One sample's control: the smoothers, the glide and the per-note sources with what follows
// from them, the pitch into the oscillators' increment, the low cut's and the filter's
// coefficients, both envelopes; returns the gain. Each step reads and writes only its own
// state, so the sound that follows may run later (and the noise, which is all its own,
// anywhere in the sample).
ZARVO_FORCE_INLINE double stepPieceControl (const EngineParameters& engine, SynthVoice& voice, PieceSetup& s, int j) noexcept
{
    auto& values = voice.routeValues;
    auto& settings = values.oscillator;
    auto& piece = s.piece;

    if (s.smoothing || ! piece.panSettled)
    {
        if (s.glideMoving)
            stepGlide (voice);
        // The first sample's sources were stepped by the set-up.
        if (s.sourcesMoving && j > 0)
        {
            s.frame = advanceFrameSources (engine, voice);
            if (sourcesDiffer (values, s.frame))
            {
                evaluateForPiece (engine, values, s.frame, s.routeInputsGeneration);
                preparePieceValues (engine, voice, values, s.sampleRate, piece);
                s.filterRequest = filterStageRequest (values.filter);
            }
        }
        if (! piece.panSettled)
        {
            updatePan (engine, voice, values);
            setPanGains (piece, voice.pan);
        }
        if (s.bendMoving)
        {
            voice.noteBend += (voice.bendTarget - voice.noteBend) * expressionSmoothing;
            s.noteBend = noteBendMultiplier (voice);
        }
        if (s.velocityMoving)
            voice.smoothedVelocityGain += voice.velocitySmoothing * (voice.velocityGain - voice.smoothedVelocityGain);
    }

    // Vibrato and bend ranges, pitch envelope and note bend into the increment.
    if (! s.pitchSteady)
    {
        const double pitch = piece.vibrato ? pitchMultiplier (engine, values, s.timeAt (j)) : piece.pitchMultiplier;
        if (voice.pitchEnvelopeCountdown <= 0)
            updatePitchEnvelope (voice, values, s.timeAt (j));
        settings.frequency = s.noteBend * pitch * voice.currentFrequency * voice.pitchEnvelopeValue;
        voice.pitchEnvelopeValue += voice.pitchEnvelopeStep;
        --voice.pitchEnvelopeCountdown;
        updateOscillatorIncrement (voice.oscillators, settings);
    }

    if (! piece.highPassOff)
        stepHighPassCoefficient (voice, values.highPass, s.sampleRate);

    stepFilterControl (voice.filterEnvelope, voice.filter, values.filter, s.filterRequest, s.sampleRate);

    // Amp envelope, click guard and velocity.
    const double ampLevel = stepEnvelope (voice.ampEnvelope, s.frame.released, s.sampleRate, s.ampAttack, s.ampDecay,
                                          s.ampSustain, s.ampRelease, values.envelopeCurve);
    double clickGuard = 1.0;
    if (! s.clickGuardDone)
    {
        const double time = s.timeAt (j);
        clickGuard = time >= clickGuardSeconds ? 1.0 : std::clamp (time / clickGuardSeconds, 0.0, 1.0);
    }
    return clickGuard * ampLevel * voice.smoothedVelocityGain * voiceHeadroom;
}

// A steady pitch's envelope ran only its countdown, which each sample takes down by one
// after restarting it at 8 where it had run out.
void finishPiece (SynthVoice& voice, const PieceSetup& s, int numSamples) noexcept
{
    if (s.pitchSteady)
        voice.pitchEnvelopeCountdown = countdownAfter (voice.pitchEnvelopeCountdown, numSamples, pitchEnvelopeInterval);
}
} // namespace

void renderVoicePiece (const EngineParameters& engine, SynthVoice& voice, double firstSample, double sampleRate,
                       std::uint32_t routeInputsGeneration, int numSamples, StereoSample* out) noexcept
{
    // The set-up already steps the first sample's sources.
    if (numSamples <= 0)
        return;

    PieceSetup s;
    setUpPiece (engine, voice, firstSample, sampleRate, routeInputsGeneration, s);
    auto& values = voice.routeValues;

    if (s.steadyPiece)
    {
        renderSteadyPiece (voice, values, s.piece, firstSample, sampleRate, s.ampAttack, s.ampDecay, s.ampSustain, s.ampRelease,
                           numSamples, out);
        finishPiece (voice, s, numSamples);
        return;
    }

    for (int j = 0; j < numSamples; ++j)
    {
        const double gain = stepPieceControl (engine, voice, s, j);

        // Unison set-up, oscillators with this sample's noise and decimation, unison ramps.
        auto sample = renderSourceSample (voice, values, s.piece, pieceNoise (voice, values, s.piece), firstSample + j, sampleRate);

        // Low cut.
        if (s.piece.highPassOff)
        {
            voice.highPassPreviousInLeft = sample.left();
            voice.highPassPreviousInRight = sample.right();
        }
        else
        {
            sample = runHighPass (voice, sample);
        }

        sample = runFilterStage (sample, voice.filter, values.filter, s.filterRequest, sampleRate);

        // Gain in single precision, then the pan law.
        const auto scaled = stereoOf ((sample * gain).roundedToFloat());
        out[j] = { scaled.left * s.piece.leftPanGain, scaled.right * s.piece.rightPanGain };
    }
    finishPiece (voice, s, numSamples);
}

VoicePieceShape prepareVoicePiece (const EngineParameters& engine, SynthVoice& voice, std::uint32_t routeInputsGeneration) noexcept
{
    VoicePieceShape shape;
    // Sources that move evaluate the route values again within the piece, which may change
    // its form on any sample: such a piece renders on its own.
    if (! settledAt (voice.pressure, voice.pressureTarget) || ! settledAt (voice.slide, voice.slideTarget))
        return shape;

    // Still sources: the frame of the piece's set-up is that of the sources as they stand.
    const auto frame = frameSources (engine, voice, voice.pressure, voice.slide);
    auto& values = voice.routeValues;
    if (! routeValuesCurrent (values, frame, routeInputsGeneration))
        evaluateForPiece (engine, values, frame, routeInputsGeneration);

    // The lanes write the decimator's history four entries at a time.
    if ((voice.decimator.writeIndex & 3) != 0)
        return shape;

    const auto& settings = values.oscillator;
    shape.osc1Wave = std::clamp (settings.osc1Wave, 0, static_cast<int> (wavePulse));
    shape.osc2Wave = std::clamp (settings.osc2Wave, 0, static_cast<int> (wavePulse));
    shape.unisonIndex = std::clamp (settings.unisonIndex, 0, maxUnisonIndex);
    shape.sync = settings.sync != 0.0;
    shape.crossMod = crossModAmountFor (voice.oscillators, settings.crossMod) != 0.0;
    shape.subMode = settings.subLevel == 0.0 ? 0 : (settings.subWave == subWaveSine ? 1 : 2);
    shape.edge = settings.edge > 0.0;
    shape.highPass = ! (values.highPass <= 0.0);

    const auto request = filterStageRequest (values.filter);
    if (request.filterOn)
    {
        const int mode = values.filter.mode;
        const int slope = values.filter.slope;
        // A filter that starts, changes or crossfades renders on its own.
        if (! filterRunsSteady (voice.filter, mode, slope))
            return {};
        const double r = std::clamp (request.resonance, 0.0, 1.0);
        shape.filter = { true, slope, request.drive * 0.01 > 0.0, r != 0.0, std::clamp (mode, 0, 3) };
    }

    shape.lanes = true;
    return shape;
}

void planVoicePiece (const EngineParameters& engine, SynthVoice& voice, double firstSample, double sampleRate,
                     std::uint32_t routeInputsGeneration, int numSamples, VoiceLanePlan& plan, int lane) noexcept
{
    PieceSetup s;
    setUpPiece (engine, voice, firstSample, sampleRate, routeInputsGeneration, s);
    auto& values = voice.routeValues;
    const auto& settings = values.oscillator;
    const auto& filter = values.filter;
    const auto& context = s.piece.oscillators.context;
    const auto set = [lane] (LaneRow& row, double value) { row.lane[lane] = value; };

    set (plan.pulseWidth, context.pulseWidth);
    set (plan.sync, context.sync);
    set (plan.crossMod, context.crossMod);
    set (plan.mix, context.mix);
    set (plan.width, context.width);
    set (plan.subLevel, settings.subLevel);
    set (plan.subFactor, settings.subOctave == 0 ? 0.5 : 0.25);
    set (plan.edge, settings.edge);
    plan.unison[lane] = values.unison;
    plan.unison[lane].randomWord = voice.randomWord;
    plan.unisonIndex[lane] = settings.unisonIndex;
    plan.firstSample[lane] = firstSample;

    if (s.filterRequest.filterOn)
    {
        const auto terms = steadyFilterTerms (voice.filter, s.filterRequest.resonance, s.filterRequest.drive, filter.slope);
        set (plan.resonance, std::clamp (s.filterRequest.resonance, 0.0, 1.0));
        set (plan.drive, s.filterRequest.drive);
        set (plan.inputFeedback, terms.inputFeedback);
        set (plan.damping, terms.damping);
        set (plan.driveGain, terms.driveGain);
        set (plan.driveNormaliser, terms.driveNormaliser);
    }

    const auto setFilter = [&] (int j)
    {
        set (plan.filterLeft[j], voice.filter.leftCoefficient);
        set (plan.filterRight[j], voice.filter.rightCoefficient);
    };

    // The noise first, all of it: silent white noise (the most common) needs only its signs,
    // which need not wait for each other; coloured noise gives its white values, which the
    // lanes colour side by side.
    plan.noiseColour[lane] = values.noiseColour > noiseWhite ? values.noiseColour : noiseWhite;
    set (plan.noiseLevel, values.noiseLevel);
    if (s.piece.silentWhiteNoise)
        nextWhiteNoiseSigns (voice.noise, numSamples, values.noiseLevel, &plan.noise[0].lane[lane], maxVoiceLanes);
    else if (values.noiseColour > noiseWhite)
        nextWhiteNoiseValues (voice.noise, numSamples, &plan.noise[0].lane[lane], maxVoiceLanes);
    else
        for (int j = 0; j < numSamples; ++j)
            set (plan.noise[j], pieceNoise (voice, values, s.piece));

    if (s.heldSteady)
    {
        // What renderSteadyPiece works out: the envelopes' sustained levels once, then the
        // noise and the filter's coefficient rhythm per sample; and the low cut's
        // coefficient per sample where it is on.
        if (! s.piece.highPassOff)
            for (int j = 0; j < numSamples; ++j)
            {
                stepHighPassCoefficient (voice, values.highPass, sampleRate);
                set (plan.highPass[j], voice.highPassCoefficient);
            }
        const double ampLevel = stepEnvelope (voice.ampEnvelope, false, sampleRate, s.ampAttack, s.ampDecay, s.ampSustain,
                                              s.ampRelease, values.envelopeCurve);
        const double clickGuard = 1.0;
        const double gain = clickGuard * ampLevel * voice.smoothedVelocityGain * voiceHeadroom;
        const double envelopeLevel = stepEnvelope (voice.filterEnvelope, false, sampleRate, 0.0, 0.0,
                                                   filter.envelopeSustain * 0.01, 0.0, 0.0);
        // Mostly the filter's coefficients stand still too, and then every row but the
        // noise holds one value over the piece: the first row says it for all.
        const bool filterStill = ! filter.filterOn || filterCoefficientsStandStill (voice.filter, filter.cutoff, envelopeLevel, sampleRate);
        const int rows = filterStill ? 1 : numSamples;
        plan.steadyRows[lane] = filterStill;
        for (int j = 0; j < rows; ++j)
        {
            set (plan.increment[j], voice.oscillators.perSubSample);
            set (plan.gain[j], gain);
            set (plan.panLeft[j], s.piece.leftPanGain);
            set (plan.panRight[j], s.piece.rightPanGain);
        }
        if (filter.filterOn && filterStill)
        {
            passStillFilterCoefficients (voice.filter, numSamples);
            setFilter (0);
        }
        else if (filter.filterOn)
        {
            for (int j = 0; j < numSamples; ++j)
            {
                if (filterCoefficientsDue (voice.filter))
                    updateFilterTangents (voice.filter, filter.cutoff, envelopeLevel, sampleRate);
                advanceFilterCoefficients (voice.filter);
                setFilter (j);
            }
        }
    }
    else
    {
        plan.steadyRows[lane] = false;
        for (int j = 0; j < numSamples; ++j)
        {
            const double gain = stepPieceControl (engine, voice, s, j);
            set (plan.increment[j], voice.oscillators.perSubSample);
            set (plan.highPass[j], voice.highPassCoefficient);
            if (s.filterRequest.filterOn)
                setFilter (j);
            set (plan.gain[j], gain);
            set (plan.panLeft[j], s.piece.leftPanGain);
            set (plan.panRight[j], s.piece.rightPanGain);
        }
    }
    finishPiece (voice, s, numSamples);
}

VoiceModulationFrame buildVoiceModulationFrame (const EngineParameters& engine, SynthVoice& voice, double time) noexcept
{
    auto frame = advanceFrameSources (engine, voice);
    voice.routeValues.heldSamples = 0;
    const auto& values = routeValuesFor (engine, voice, frame);
    frame.pitchMultiplier = pitchMultiplier (engine, values, time);
    updatePan (engine, voice, values);
    return frame;
}

int evaluateVoiceChoice (const ModulatedTarget& target, const VoiceModulationFrame& frame, int maximum) noexcept
{
    return std::clamp (roundHalfEven (evaluateVoiceTarget (target, frame)), 0, maximum);
}

StereoSample renderVoiceSample (const EngineParameters& engine, SynthVoice& voice, double time, double sampleRate) noexcept
{
    // Within a hold whose route values are already current, the engine block and the rate
    // are those of the previous sample: the coefficients made from them still hold.
    if (voice.routeValues.heldSamples <= 0 || ! voice.routeValues.current)
    {
        updateSmoothingCoefficients (voice, sampleRate);
        updateGlideCoefficient (engine, voice, sampleRate);
    }

    // 1-2: glide and this sample's per-note sources.
    stepGlide (voice);
    auto frame = advanceFrameSources (engine, voice);
    auto& values = routeValuesFor (engine, voice, frame);
    frame.pitchMultiplier = pitchMultiplier (engine, values, time);
    updatePan (engine, voice, values);

    // 3-4: pitch envelope and note bend.
    updatePitchEnvelope (voice, values, time);
    voice.noteBend += (voice.bendTarget - voice.noteBend) * expressionSmoothing;
    const double frequency = noteBendMultiplier (voice) * frame.pitchMultiplier * voice.currentFrequency
                             * voice.pitchEnvelopeValue;
    voice.pitchEnvelopeValue += voice.pitchEnvelopeStep;
    --voice.pitchEnvelopeCountdown;

    // 5: the per-sample values of the sound source (the held values with this sample's own).
    auto& settings = values.oscillator;
    settings.frequency = frequency;
    settings.sampleRate = sampleRate;

    // 6: unison set-up, only when due.
    if (isUnisonUpdateDue (voice.oscillators, settings.unisonIndex))
    {
        auto unison = values.unison;
        unison.randomWord = voice.randomWord;
        unison.time = time;
        updateUnison (voice.oscillators, unison, settings.unisonIndex);
    }

    // 7-9: noise, oscillators with decimation, unison ramps.
    // Silent white noise needs only its sign: the product is a signed zero.
    const double noise = values.noiseLevel == 0.0 && values.noiseColour <= noiseWhite
                             ? nextWhiteNoiseSign (voice.noise)
                             : nextNoiseSample (voice.noise, values.noiseColour, sampleRate);
    settings.noise = noise * values.noiseLevel;
    const auto source = renderOscillators (voice.oscillators, voice.decimator, settings);

    // 10: low cut.
    auto sample = applyHighPass (voice, values.highPass, pairOf (source.left, source.right), sampleRate);

    // 11: filter envelope, resonance, drive and filter.
    auto& filter = values.filter;
    filter.cutoff.noteNumber = voice.noteNumber;
    filter.cutoff.targetFrequency = voice.targetFrequency;
    filter.released = frame.released;
    sample = processFilterStage (sample, voice.filterEnvelope, voice.filter, filter, sampleRate);

    // 12: amp envelope, click guard and velocity.
    const double ampLevel = stepEnvelope (voice.ampEnvelope, frame.released, sampleRate, engine.ampAttack, engine.ampDecay,
                                          engine.ampSustain, std::max (static_cast<double> (engine.ampRelease), minimumAmpRelease),
                                          values.envelopeCurve);
    // A note never starts with a click, whatever its attack.
    const double clickGuard = time >= clickGuardSeconds ? 1.0 : std::clamp (time / clickGuardSeconds, 0.0, 1.0);
    voice.smoothedVelocityGain += voice.velocitySmoothing * (voice.velocityGain - voice.smoothedVelocityGain);
    const double gain = clickGuard * ampLevel * voice.smoothedVelocityGain * voiceHeadroom;

    // 13: gain in single precision, then the pan law.
    const double p = std::clamp (voice.pan, -1.0, 1.0);
    // The pan law on each side on its own: the result leaves in two registers.
    const auto scaled = stereoOf ((sample * gain).roundedToFloat());
    return { scaled.left * std::min (1.0, 1.0 - p), scaled.right * std::min (1.0, 1.0 + p) };
}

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

    voice.glideCachedTime = -1.0;
    voice.glideCoefficient = 0.0;
    voice.glideCachedRate = 0.0;
    voice.glideCachedOn = false;

    voice.pitchEnvelopeValue = 1.0;
    voice.pitchEnvelopeStep = 0.0;
    voice.pitchEnvelopeCountdown = 0;
    voice.pitchEnvelopeStarted = false;

    voice.oscillators.reset (voice.randomWord);
    voice.routeValues.heldSamples = 0;
    voice.routeValues.current = false;
    voice.routeValues.routeInputsGeneration = 0;
}

void trackExpressionMessage (ExpressionTracker& tracker, const juce::MidiMessage& message) noexcept
{
    if (! message.isController())
        return;
    const auto level = std::clamp (static_cast<float> (message.getControllerValue()) / 127.0f, 0.0f, 1.0f);
    if (message.getControllerNumber() == 1)
        tracker.wheelTarget = level;
    else if (message.getControllerNumber() == 11)
        tracker.expressionTarget = level;
}

} // namespace zarvo
