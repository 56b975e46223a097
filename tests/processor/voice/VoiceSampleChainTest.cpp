/*
 * Checks one voice's sample renderer and the pieces it is built from: glide, pitch envelope,
 * vibrato, amplitude, low cut, pan, phase reset and modulation routing. Tests of a single voice go
 * through a fixture that owns an engine block and a voice; they set the block, start the voice and
 * step it a sample at a time, then read either the output or the voice's own state. Two tests
 * render MIDI through the whole processor instead, and a few call the evaluation functions
 * directly. The expected values are mostly closed formulas, so a changed time constant, update
 * interval or rounding rule shows up as a number.
 */
#include "processor/SubtractiveProcessor.h"
#include "processor/voice/VoiceSampleChain.h"
#include "processor/voice/VoiceSignalMeasures.h"
#include "support/MidiBuilder.h"
#include "support/RenderHelper.h"
#include "support/SynthEngineAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace zarvo
{
namespace
{

// One voice on its own engine block, started the way the note start does it.
struct VoiceFixture
{
    std::unique_ptr<EngineParameters> engine = std::make_unique<EngineParameters>();
    SynthVoice voice;
    double sampleRate = 48000.0;
    // Samples rendered since the last start. It is also the clock: step divides it by the sample
    // rate to get the time it passes on.
    double samples = 0.0;

    // Leaves the engine block alone, so settings made before one start still hold after the next.
    // Current and target frequency start equal, as do the two velocity gains, so neither moves
    // unless a test sets one of them apart after this call.
    void start (int note, std::uint32_t randomWord = 2)
    {
        voice.noteNumber = note;
        voice.targetFrequency = voice.currentFrequency = 440.0 * std::pow (2.0, (note - 69) / 12.0);
        voice.velocityGain = voice.smoothedVelocityGain = 1.0;
        voice.randomWord = randomWord;
        voice.active = true;
        voice.released = false;
        // Comes after the random word is set, because the reset draws the unison phases from it.
        resetVoiceDsp (voice);
        samples = 0.0;
    }

    StereoSample step()
    {
        const auto out = renderVoiceSample (*engine, voice, samples / sampleRate, sampleRate);
        samples += 1.0;
        return out;
    }

    // A pulse at its widest on oscillator 1 alone: steadySourceLevel (the pulse's high part
    // less its mean, 2 − 2 × 0.95) for 95 % of a slow period, so the output follows the
    // voice's gain.
    static constexpr double steadySourceLevel = 0.1;
    // Works only while the pulse stays in its high part. Note 0 is about 8.18 Hz, a period of some
    // 5871 samples at 48 kHz, of which 95 % is about 5577; a test that renders longer than that
    // would meet the low part.
    void useSteadySource()
    {
        engine->oscillatorMix = 0.0f;
        engine->pulseWidth = 1.0f;
        setTarget (targetOsc1Wave, wavePulse);
        setTarget (targetSubLevel, 0.0f);
        setTarget (targetDrift, 0.0f);
    }

    // Clears the target's routes and level, then sets both ends to the same value. Both are
    // needed: a target without any source evaluates to its minimum end, not to its value.
    void setTarget (int index, float value)
    {
        auto& target = engine->targets[static_cast<std::size_t> (index)];
        target = {};
        target.value = target.minimumEnd = value;
    }
};

// Scans upwards in steps of 0.25 Hz, which binary floating point holds exactly, so 220 Hz is
// itself one of the points tried. Amplitudes start from -1 so that the first frequency is taken
// even in silence, and on a tie the lower one stays.
double peakFrequency (const std::vector<double>& x, double low, double high, double sampleRate)
{
    double best = low, bestAmplitude = -1.0;
    for (double f = low; f <= high; f += 0.25)
    {
        const auto a = test::toneAmplitude (x, f, sampleRate);
        if (a > bestAmplitude)
        {
            bestAmplitude = a;
            best = f;
        }
    }
    return best;
}

//==============================================================================
// Through the real processor: a note sounds at its pitch, finite at every rate, and a
// busy block allocates nothing (the render helper arms the guard around every block).
TEST (VoiceSampleChain, NoteSoundsAtItsPitchAtEveryRate)
{
    for (const double rate : { 8000.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        SCOPED_TRACE (rate);
        SubtractiveProcessor processor;
        test::RenderOptions options;
        options.sampleRate = rate;
        const auto length = static_cast<int> (rate * 0.6);
        const auto out = test::render (processor, length, test::MidiBuilder().noteOn (1, 57, 100, 0), options);

        std::vector<double> left;
        // Leaves out the first 0.1 s, where the note starts, and measures the remaining half
        // second.
        for (int i = static_cast<int> (rate * 0.1); i < length; ++i)
        {
            ASSERT_TRUE (std::isfinite (out.getSample (0, i)) && std::isfinite (out.getSample (1, i)));
            left.push_back (out.getSample (0, i));
        }
        EXPECT_NEAR (peakFrequency (left, 160.0, 300.0, rate), 220.0, 1.0);
        EXPECT_GT (test::toneAmplitude (left, 220.0, rate), 0.02);
    }
}

// Sets the engine block directly so that every target and slot is routed from pressure, slide and
// velocity at once. The notes start 13 samples apart, the last at sample 195, and the wheel moves
// at 300 when all sixteen have begun.
TEST (VoiceSampleChain, SixteenVoicesWithEveryRouteStayFiniteWithoutAllocation)
{
    SubtractiveProcessor processor;
    auto& engine = test::engineOf (processor).engine;
    for (auto& target : engine.targets)
    {
        target.pressure = target.slide = target.velocity = true;
        target.level = 0.5f;
    }
    engine.targets[targetUnisonVoices].value = 3.0f;
    engine.targets[targetNoiseLevel].value = 50.0f;
    engine.targets[targetFilterSlope].value = 1.0f;
    for (auto& slot : engine.routeSlots)
    {
        slot.pressure = slot.slide = slot.velocity = true;
        slot.baseValue = 60.0f;
    }
    engine.highPass = 30.0f;
    engine.filterCutoff = 40.0f;
    engine.filterResonance = 90.0f;

    test::MidiBuilder midi;
    for (int i = 0; i < 16; ++i)
        midi.noteOn (1, 36 + 3 * i, 20 + 6 * i, i * 13);
    midi.controller (1, 1, 127, 300);
    const auto out = test::render (processor, 48000, midi);

    auto peak = 0.0f;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
        {
            // Needs its own check: std::max keeps the old peak when compared with a NaN, so the
            // peak alone would hide one.
            ASSERT_TRUE (std::isfinite (out.getSample (c, i)));
            peak = std::max (peak, std::abs (out.getSample (c, i)));
        }
    EXPECT_GT (peak, 0.01f);
}

//==============================================================================
TEST (VoiceSampleChain, GlideFollowsItsTargetExponentially)
{
    VoiceFixture f;
    f.start (69);
    for (int i = 0; i < 100; ++i)
    {
        f.step();
        ASSERT_EQ (f.voice.currentFrequency, 440.0) << "glide off";
    }

    struct Case { float glideTime; double timeConstant; };
    // A glide time of 0 still glides, with a time constant of 1 ms. After 240 samples, or 5 ms,
    // the remaining distance is e^-0.5, about 0.61, for 10 ms and e^-5, about 0.007, for 1 ms.
    for (const auto& c : { Case { 0.01f, 0.01 }, Case { 0.0f, 0.001 } })
    {
        f.engine->glideOn = true;
        f.engine->glideTime = c.glideTime;
        f.start (69);
        // Has to follow start, which puts the current frequency on the target. One octave up makes
        // the distance 440 Hz, so the ratio below begins at 1.
        f.voice.currentFrequency = 880.0;
        const int n = 240;
        for (int i = 0; i < n; ++i)
            f.step();
        EXPECT_NEAR ((f.voice.currentFrequency - 440.0) / 440.0, std::exp (-n / (c.timeConstant * f.sampleRate)), 1.0e-6);
    }
}

TEST (VoiceSampleChain, PitchEnvelopeStartsHighAndFallsInEightSampleSegments)
{
    VoiceFixture f;
    f.setTarget (targetPitchEnvelope, 12.0f);
    f.setTarget (targetPitchEnvelopeDecay, 0.1f);
    f.start (69);

    // Index 0 is the value straight after the reset and index i the value after i steps, so the
    // first segment is 1 to 8 and segment s runs from 8s to 8s + 8.
    std::vector<double> values { f.voice.pitchEnvelopeValue };
    for (int i = 0; i < 48000; ++i)
    {
        f.step();
        values.push_back (f.voice.pitchEnvelopeValue);
    }
    // The first segment holds the octave; each later one is a straight line.
    for (int i = 1; i <= 8; ++i)
        EXPECT_DOUBLE_EQ (values[static_cast<std::size_t> (i)], 2.0);
    // Takes the first difference of a segment as its slope and compares the other seven with it.
    // The slope may differ from one segment to the next.
    for (int segment = 1; segment < 5; ++segment)
    {
        const auto base = static_cast<std::size_t> (segment * 8);
        const auto d = values[base + 1] - values[base];
        EXPECT_LT (d, 0.0);
        for (std::size_t k = 1; k < 8; ++k)
            EXPECT_NEAR (values[base + k + 1] - values[base + k], d, 1.0e-15);
    }
    EXPECT_NEAR (values.back(), 1.0, 1.0e-4);
}

TEST (VoiceSampleChain, VibratoSwingsAboutAQuarterSemitoneStartingUpwards)
{
    VoiceFixture f;
    auto& slot = f.engine->routeSlots[slotVibrato];
    slot.baseValue = 100.0f;
    slot.staticSwitch = true;
    f.engine->vibratoRate = 5.0f;
    f.start (69);

    double low = 2.0, high = 0.0;
    // 9600 samples are 0.2 s, one whole period at 5 Hz, so both extremes are met. The swing is
    // 0.28 × 0.057762265, about 0.0162, to either side of 1.
    for (int i = 0; i < 9600; ++i)
    {
        const auto frame = buildVoiceModulationFrame (*f.engine, f.voice, i / f.sampleRate);
        if (i == 10)
        {
            EXPECT_GT (frame.pitchMultiplier, 1.0) << "upwards from phase 0";
        }
        low = std::min (low, frame.pitchMultiplier);
        high = std::max (high, frame.pitchMultiplier);
        // The sine the chain takes may round differently from the library's, nothing more.
        ASSERT_NEAR (frame.pitchMultiplier, 1.0 + 0.28 * 0.057762265 * std::sin (2.0 * 3.141592653589793 * 5.0 * i / f.sampleRate),
                     1.0e-14)
            << i;
    }
    EXPECT_NEAR (high, 1.0162, 1.0e-4);
    EXPECT_NEAR (low, 0.9838, 1.0e-4);

    slot.staticSwitch = false;
    // Time 0.05 s is a quarter period, where the sine peaks, so a result of exactly 1 comes from
    // the route being off and not from a zero crossing.
    EXPECT_EQ (buildVoiceModulationFrame (*f.engine, f.voice, 0.05).pitchMultiplier, 1.0) << "depth route off";
}

// The output of a steady +1 source is the voice's gain: a 2 ms ramp from 0 under a 1 ms
// attack, then 0.35, and a release of 0 lasting 50 ms.
TEST (VoiceSampleChain, ClickGuardEnvelopeAndReleaseShapeTheGain)
{
    VoiceFixture f;
    f.useSteadySource();
    f.engine->ampAttack = 0.0f;
    f.engine->ampSustain = 1.0f;
    f.engine->ampRelease = 0.0f;
    f.engine->filterOn = false;
    f.start (0);

    std::vector<double> out;
    for (int i = 0; i < 960; ++i)
        out.push_back (f.step().left / VoiceFixture::steadySourceLevel);
    const int settled = 40;  // the decimator's delay is 16 samples
    // At 48 kHz the 2 ms ramp takes 96 samples and the 1 ms attack 48. At i = 40 that gives 0.35 ×
    // 40/96 × 41/48, about 0.125. The index has no shift for the decimator's delay: the gain
    // counts from the note's first sample, and only the source arrives late.
    for (int i = settled; i < 96; i += 8)
        EXPECT_NEAR (out[static_cast<std::size_t> (i)], 0.35 * (i / 96.0) * std::min (1.0, (i + 1) / 48.0), 0.005) << i;
    EXPECT_NEAR (out[200], 0.35, 0.005);
    EXPECT_NEAR (out[959], 0.35, 0.005);

    f.voice.released = true;
    std::vector<double> tail;
    for (int i = 0; i < 2600; ++i)
        tail.push_back (f.step().left / VoiceFixture::steadySourceLevel);
    // 50 ms are 2400 samples and the fall is a straight line, so after 1201 of them about half of
    // 0.35 is left. The later check at 2450 lies past the end of the release.
    EXPECT_NEAR (tail[1200], 0.35 * (1.0 - 1201.0 / 2400.0), 0.01) << "half way through 50 ms";
    EXPECT_NEAR (tail[2450], 0.0, 1.0e-3);
}

TEST (VoiceSampleChain, LowCutPassesAtZeroJumpsOnFirstUseThenRamps)
{
    VoiceFixture f;
    f.start (45);
    VoiceFixture plain;
    plain.start (45);
    for (int i = 0; i < 200; ++i)
    {
        const auto a = f.step();
        const auto b = plain.step();
        ASSERT_EQ (a.left, b.left);
    }

    // The setting maps exponentially to a corner frequency: 0 gives 20 Hz, 50 about 283 Hz and 100
    // gives 4000 Hz. The coefficients for 50 and 100 are about 0.964 and 0.592.
    const auto coefficient = [&f] (double h) { return std::exp (-2.0 * 3.141592653589793 * 20.0 * std::pow (200.0, h * 0.01) / f.sampleRate); };
    f.engine->highPass = 50.0f;
    f.step();
    EXPECT_DOUBLE_EQ (f.voice.highPassCoefficient, coefficient (50.0)) << "at once";

    f.engine->highPass = 100.0f;
    // The setting is taken up every 32 samples, counted from the first use and not from the note's
    // start. These 31 samples complete the interval begun by the jump, so the coefficient has not
    // moved yet; the next sample makes the first of 32 equal steps, and 31 more reach the new
    // value.
    for (int i = 0; i < 31; ++i)
        f.step();
    EXPECT_DOUBLE_EQ (f.voice.highPassCoefficient, coefficient (50.0));
    f.step();
    const auto step = (coefficient (100.0) - coefficient (50.0)) / 32.0;
    EXPECT_NEAR (f.voice.highPassCoefficient, coefficient (50.0) + step, 1.0e-12);
    for (int i = 0; i < 31; ++i)
        f.step();
    EXPECT_NEAR (f.voice.highPassCoefficient, coefficient (100.0), 1.0e-12);
}

TEST (VoiceSampleChain, PanSpreadModesPlaceTheVoice)
{
    struct Case { int mode; int note; std::uint32_t word; double pitchOrder; double expectedPan; };
    // Mode 0 goes by the parity of the random word, mode 1 takes the pitch order as given, and
    // modes 2 and 3 go by the note in opposite directions. In mode 2 the notes 60, 72 and 84 land
    // on -1, 0 and 1.
    const Case cases[] = {
        { 0, 60, 2, 0.0, 1.0 },   // even word hard right
        { 0, 60, 3, 0.0, -1.0 },  // odd word hard left
        { 2, 84, 3, 0.0, 1.0 },
        { 2, 60, 2, 0.0, -1.0 },
        { 2, 72, 2, 0.0, 0.0 },
        { 3, 84, 2, 0.0, -1.0 },
        { 3, 48, 2, 0.0, 1.0 },
        { 1, 60, 2, -0.5, -0.5 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mode " << c.mode << " note " << c.note);
        VoiceFixture f;
        f.engine->panSpreadMode = c.mode;
        auto& slot = f.engine->routeSlots[slotPanSpread];
        slot.baseValue = 100.0f;
        slot.staticSwitch = true;
        f.start (c.note, c.word);
        f.voice.pitchOrderPan = c.pitchOrder;

        f.step();
        if (c.mode == 0)
        {
            EXPECT_EQ (f.voice.pan, c.expectedPan) << "no smoothing";
        }
        // 200 ms are eight time constants of the 25 ms smoother, which leaves e^-8, about 0.0003,
        // of the distance: inside the tolerance.
        for (int i = 0; i < 9600; ++i)
            f.step();
        EXPECT_NEAR (f.voice.pan, c.expectedPan, 1.0e-3);

        if (c.mode == 1)
        {
            // 25 ms smoother: 1 - e^-1 of the way after 25 ms.
            f.start (c.note, c.word);
            // Gives the smoother the whole way to go again. The pitch order set earlier still
            // applies, so after 25 ms the pan is near -0.5 × 0.632, about -0.316.
            f.voice.pan = 0.0;
            for (int i = 0; i < 1200; ++i)
                f.step();
            EXPECT_NEAR (f.voice.pan, c.expectedPan * (1.0 - std::exp (-1.0)), 1.0e-3);
        }
    }

    // The pan law: hard right leaves the left side silent.
    VoiceFixture f;
    f.engine->routeSlots[slotPanSpread].baseValue = 100.0f;
    f.engine->routeSlots[slotPanSpread].staticSwitch = true;
    f.start (60, 2);
    double left = 0.0, right = 0.0;
    for (int i = 0; i < 4800; ++i)
    {
        const auto s = f.step();
        left += std::abs (s.left);
        right += std::abs (s.right);
    }
    // Exact zero asks for a pan that is hard right from the very first sample; one that was still
    // gliding there would leak into the left side.
    EXPECT_EQ (left, 0.0);
    EXPECT_GT (right, 1.0);
}

TEST (VoiceSampleChain, ResetDrawsUnisonPhasesFromTheRandomWord)
{
    for (const std::uint32_t word : { 1015568748u, 0xDEADBEEFu })
    {
        SCOPED_TRACE (word);
        SynthVoice voice;
        // Leftovers from an earlier note: the phases must be overwritten by the reset, while the
        // noise word must survive it.
        voice.oscillators.osc1Phase.fill (0.3);
        voice.noise.word = 12345u;
        voice.randomWord = word;
        resetVoiceDsp (voice);

        // Repeats the generator in 32-bit unsigned arithmetic, where overflow wraps by definition.
        // Unison voice 0 stays at phase 0 and uses up no draw, so voice 1 gets the seed itself.
        // The order matters: each further voice draws for oscillator 1, then for oscillator 2.
        std::uint32_t s = word * 0xAF490A95u - 775096599u;
        EXPECT_EQ (voice.oscillators.osc1Phase[0], 0.0);
        EXPECT_EQ (voice.oscillators.osc2Phase[0], 0.0);
        for (std::size_t k = 1; k < maxUnisonVoices; ++k)
        {
            EXPECT_DOUBLE_EQ (voice.oscillators.osc1Phase[k], s / 4294967295.0);
            s = s * 1664525u + 1013904223u;
            EXPECT_DOUBLE_EQ (voice.oscillators.osc2Phase[k], s / 4294967295.0);
            s = s * 1664525u + 1013904223u;
            EXPECT_EQ (voice.oscillators.syncedOsc2Phase[k], 0.0);
        }
        EXPECT_EQ (voice.noise.word, 12345u) << "the noise word runs on";
        EXPECT_EQ (voice.pitchEnvelopeValue, 1.0);
        EXPECT_EQ (voice.glideCachedTime, -1.0);
    }
}

TEST (VoiceSampleChain, DiscreteTargetsRoundHalvesToEvenAndClamp)
{
    struct Case { float value; int maximum; int expected; };
    // Rounding comes before clamping: 3.5 goes to 4 and is then held to its maximum of 3, while
    // 2.5 and 1.5 both go to 2.
    const Case cases[] = { { 2.5f, 4, 2 }, { 1.5f, 4, 2 }, { 3.5f, 3, 3 }, { 7.0f, 4, 4 }, { -1.0f, 2, 0 }, { 0.5f, 1, 0 } };
    for (const auto& c : cases)
    {
        ModulatedTarget target;
        target.value = target.minimumEnd = c.value;
        EXPECT_EQ (evaluateVoiceChoice (target, {}, c.maximum), c.expected) << c.value;
    }
}

TEST (VoiceSampleChain, TargetsAndSlotsFollowTheVoicesSources)
{
    VoiceModulationFrame frame;
    frame.pressure = 0.5;
    frame.velocity = 0.25;

    struct Case { bool pressure, velocity, invert; float level; double expected; };
    // value 80, minimum end 20
    const Case cases[] = {
        { false, false, false, 0.0f, 20.0 },
        { true, false, false, 0.0f, 50.0 },
        { true, true, false, 0.0f, 50.0 },
        { false, true, false, 0.75f, 65.0 },
        { true, false, true, 0.0f, 50.0 },
        { false, true, true, 0.0f, 65.0 },
    };
    for (const auto& c : cases)
    {
        ModulatedTarget t { 80.0f, 20.0f, c.pressure, false, c.velocity, c.invert, c.level };
        EXPECT_DOUBLE_EQ (evaluateVoiceTarget (t, frame), c.expected);
    }

    VoiceRouteSlot slot;
    slot.fromValue = 10.0f;
    EXPECT_EQ (voiceRouteValue (slot, 60.0, frame), 60.0) << "no per-voice source";
    // With a source the result runs from the slot's from value to the base: 10 + 50 × 0.5 = 35.
    // The static switch matters only when no source is set; then it chooses between the base value
    // and 0.
    slot.pressure = true;
    EXPECT_DOUBLE_EQ (voiceRouteValue (slot, 60.0, frame), 35.0);
    slot.baseValue = 60.0f;
    EXPECT_DOUBLE_EQ (voiceRouteSlotValue (slot, frame), 35.0);
    slot.pressure = false;
    EXPECT_EQ (voiceRouteSlotValue (slot, frame), 0.0) << "static switch clear";
    slot.staticSwitch = true;
    EXPECT_EQ (voiceRouteSlotValue (slot, frame), 60.0);
}

TEST (ExpressionTracker, WheelAndExpressionFollowTheirControllers)
{
    ExpressionTracker tracker;
    trackExpressionMessage (tracker, juce::MidiMessage::controllerEvent (1, 1, 127));
    for (int n = 0; n < 1000; ++n)
        smoothExpression (tracker);
    // Each call covers 0.0015 of what is left, so after 1000 calls the wheel stands at about 0.777
    // of its target.
    EXPECT_NEAR (tracker.wheel, 1.0 - std::pow (0.9985, 1000), 1.0e-4);
    EXPECT_EQ (tracker.expression, 0.0f);

    const auto before = tracker;
    for (const auto& message : { juce::MidiMessage::controllerEvent (1, 2, 90), juce::MidiMessage::pitchWheel (1, 0),
                                 juce::MidiMessage::noteOn (1, 60, 0.5f), juce::MidiMessage::channelPressureChange (1, 100) })
    {
        trackExpressionMessage (tracker, message);
        EXPECT_EQ (tracker.wheelTarget, before.wheelTarget);
        EXPECT_EQ (tracker.expressionTarget, before.expressionTarget);
    }
    // Sent on channel 3 where the wheel was moved on channel 1: the tracker follows both
    // controllers whichever of these channels they come on.
    trackExpressionMessage (tracker, juce::MidiMessage::controllerEvent (3, 11, 0));
    trackExpressionMessage (tracker, juce::MidiMessage::controllerEvent (3, 1, 0));
    EXPECT_EQ (tracker.expressionTarget, 0.0f);
    EXPECT_EQ (tracker.wheelTarget, 0.0f);
    trackExpressionMessage (tracker, juce::MidiMessage::controllerEvent (3, 11, 64));
    EXPECT_FLOAT_EQ (tracker.expressionTarget, 64.0f / 127.0f);
}

} // namespace
} // namespace zarvo
