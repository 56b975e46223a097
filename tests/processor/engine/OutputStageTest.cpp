/*
 * Checks the output stage from its single parts up to a whole rendered block. The limiter and the
 * echo are first run alone against sample-exact tables; the rest goes through PreparedProcessor,
 * which prepares a SubtractiveProcessor at 48 kHz with blocks of 256 and calls its engine's stages
 * directly. A signal passes the effects, the instrument and main levels, the limiter and the fade,
 * and then reaches the meters and the live export writer. Limiter delay, ramps, meters and
 * recorder queue keep their state between blocks, so the order of the calls within a test is part
 * of what it checks.
 */
#include "processor/SubtractiveProcessor.h"

#include "effects/catalogue/EffectSlotNormaliser.h"
#include "support/AllocationGuard.h"
#include "support/Polling.h"
#include "support/SynthEngineAccess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

namespace zarvo
{
namespace
{

constexpr float ceiling = OutputLimiter::ceiling;
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The fade's curve: 0 and 1 map to themselves with a flat slope at both ends, and 0.5 gives 0.25 x
// 2 = 0.5.
float smoothstep (float g) { return g * g * (3.0f - 2.0f * g); }

//==============================================================================
// Limiter

struct LimiterOutput
{
    std::vector<float> left, right;
};

// Runs the two channels (or only the left one when `right` is empty) through a limiter
// prepared at 44.1 kHz, in blocks of 64.
LimiterOutput runLimiter (OutputLimiter& limiter, std::vector<float> left, std::vector<float> right, bool enabled)
{
    const auto mono = right.empty();
    const auto length = static_cast<int> (left.size());
    for (int start = 0; start < length; start += 64)
    {
        // The last block may be shorter: 3000 samples make 46 blocks of 64 and one of 56.
        const auto count = std::min (64, length - start);
        juce::AudioBuffer<float> buffer (mono ? 1 : 2, count);
        for (int i = 0; i < count; ++i)
        {
            buffer.setSample (0, i, left[static_cast<std::size_t> (start + i)]);
            if (! mono)
                buffer.setSample (1, i, right[static_cast<std::size_t> (start + i)]);
        }
        limiter.process (buffer, enabled);
        for (int i = 0; i < count; ++i)
        {
            left[static_cast<std::size_t> (start + i)] = buffer.getSample (0, i);
            if (! mono)
                right[static_cast<std::size_t> (start + i)] = buffer.getSample (1, i);
        }
    }
    return { left, right };
}

std::vector<float> signal (int length, const std::function<float (int)>& sampleAt)
{
    std::vector<float> samples (static_cast<std::size_t> (length));
    for (int i = 0; i < length; ++i)
        samples[static_cast<std::size_t> (i)] = sampleAt (i);
    return samples;
}

std::vector<float> hotNoise (int length, unsigned seed)
{
    // A fixed seed gives the same noise on each run, so a failing sample index can be reproduced.
    // The spikes of 30 at multiples of 97 stand far above the ±4 noise and force sudden large gain
    // drops.
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> level (-4.0f, 4.0f);
    return signal (length, [&] (int i) { return i % 97 == 0 ? 30.0f : level (random); });
}

// What the limiter is expected to make of an input sample before delaying it: NaN and both
// infinities become 0, other values stay.
float finiteOrZero (float x) { return std::isfinite (x) ? x : 0.0f; }

TEST (OutputLimiterTable, CeilingDelayAndPassThrough)
{
    constexpr int length = 3000;
    constexpr int lookahead = 44;  // 1 ms at 44.1 kHz

    // Each case checks every output sample against the input at the same index.
    struct Case
    {
        const char* name;
        bool enabled;
        bool mono;
        std::vector<float> left, right;
        std::function<bool (float in, float out)> check;
    };

    const auto underCeiling = [] (float, float out) { return std::abs (out) <= ceiling; };
    // Compared without tolerance: below the ceiling, or switched off, the samples must come out
    // bit for bit, only later.
    const auto delayedExactly = [] (float in, float out) { return out == finiteOrZero (in); };
    // Silence, including the 44 samples before the delayed signal arrives, must stay at 0. Other
    // samples must lie within 1e-6 of the ceiling in size, and the second condition rules out even
    // a rounding error above it.
    const auto onTheCeiling = [] (float in, float out)
    { return std::abs (std::abs (out) - (in == 0.0f ? 0.0f : ceiling)) <= 1.0e-6f && std::abs (out) <= ceiling; };
    const Case cases[] {
        { "hot noise stays under the ceiling", true, false, hotNoise (length, 1), hotNoise (length, 2),
          underCeiling },
        { "hot noise in one channel only", true, false, hotNoise (length, 3), signal (length, [] (int) { return 0.0f; }),
          underCeiling },
        { "0.95 settles on the ceiling", true, false, signal (length, [] (int) { return 0.95f; }), signal (length, [] (int) { return -0.95f; }),
          onTheCeiling },
        { "0.95 mono", true, true, signal (length, [] (int) { return 0.95f; }), {}, onTheCeiling },
        { "0.5 passes unchanged", true, false, signal (length, [] (int) { return 0.5f; }), signal (length, [] (int) { return -0.5f; }),
          delayedExactly },
        { "off: hot noise only delayed", false, false, hotNoise (length, 4), hotNoise (length, 5), delayedExactly },
        { "non-finite samples become 0", true, false,
          signal (length, [] (int i) { return i % 3 == 0 ? nan : (i % 3 == 1 ? 0.5f : inf); }),
          signal (length, [] (int i) { return i % 4 == 0 ? -inf : -0.25f; }), delayedExactly },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OutputLimiter limiter;
        // The second argument sets the state the limiter starts in. Passing the same value as to
        // the blocks means no crossfade runs, so the checks hold from sample 0.
        limiter.prepare (44100.0, c.enabled);
        ASSERT_EQ (limiter.lookahead, lookahead);

        const auto out = runLimiter (limiter, c.left, c.mono ? std::vector<float> {} : c.right, c.enabled);
        for (int i = 0; i < length; ++i)
        {
            const auto index = static_cast<std::size_t> (i);
            // For the first 44 samples this wraps to a huge number. It is not used as an index
            // then, because the conditions below choose 0 first.
            const auto source = static_cast<std::size_t> (i - lookahead);
            const auto inL = i < lookahead ? 0.0f : c.left[source];
            ASSERT_TRUE (c.check (inL, out.left[index])) << "left " << i << ": " << inL << " -> " << out.left[index];
            if (c.mono)
                continue;
            const auto inR = i < lookahead ? 0.0f : c.right[source];
            ASSERT_TRUE (c.check (inR, out.right[index])) << "right " << i << ": " << inR << " -> " << out.right[index];
        }
    }
}

TEST (OutputLimiterTable, TheDelayedPairIsCheckedOnItsOwn)
{
    // Samples the gain never saw (put straight into the delay) still leave at the ceiling.
    OutputLimiter limiter;
    limiter.prepare (44100.0, true);
    // The 20 pairs go in behind the gain's back, and the run then feeds zeros, so the incoming
    // signal gives no reason to turn down. With a delay of 44, the first pair leaves at 44 - 20 =
    // 24 and the last at 43.
    for (int i = 0; i < 20; ++i)
        limiter.delay.push (i % 2 == 0 ? 3.0f : 0.95f, -1.5f);

    const auto out = runLimiter (limiter, signal (64, [] (int) { return 0.0f; }), signal (64, [] (int) { return 0.0f; }), true);
    for (std::size_t i = 0; i < 64; ++i)
    {
        ASSERT_LE (std::abs (out.left[i]), ceiling) << i;
        ASSERT_LE (std::abs (out.right[i]), ceiling) << i;
    }
    // The first of them (3.0, -1.5) leaves at sample 24: both channels scaled together.
    EXPECT_NEAR (out.left[24], ceiling, 1.0e-6f);
    // The louder side of the pair sets one factor, ceiling / 3, for both channels, which keeps the
    // stereo balance: -1.5 becomes -1.5 x ceiling / 3.
    EXPECT_NEAR (out.right[24], -ceiling / 3.0f * 1.5f, 1.0e-6f);
}

TEST (OutputLimiterTable, PeakEstimateAddsTheCurvature)
{
    // The quoted figures are a straight line between two samples plus t(1 - t)/2 times the second
    // difference. For 0.5, 0.9, 0.9 that difference is 0.5 - 1.8 + 0.9 = -0.4, so the midpoint is
    // 0.9 - 0.4 / 8 = 0.85. For 0.88 with the sign turned round it would be 0.88 + 0.38 / 8 =
    // 0.9275.
    struct Case
    {
        const char* name;
        std::vector<float> samples;
        float gain;
    };
    const Case cases[] {
        // Between the last two samples the estimates are 0.8625, 0.85 and 0.8625: the peak is
        // the sample itself.
        { "0.5, 0.9, 0.9", { 0.5f, 0.9f, 0.9f }, ceiling / 0.9f },
        // Subtracting the curvature term would guess 0.9275 here and pull the gain down.
        { "0.5, 0.88, 0.88 stays below the ceiling", { 0.5f, 0.88f, 0.88f }, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        OutputLimiter limiter;
        limiter.prepare (44100.0, true);
        // Three samples are fewer than the delay of 44, so nothing of the signal has come out yet.
        // The gain is therefore read from the limiter and not from its output.
        runLimiter (limiter, c.samples, c.samples, true);
        EXPECT_FLOAT_EQ (limiter.gain, std::min (c.gain, 1.0f));
    }
}

TEST (OutputLimiterTable, HoldsForTheLookaheadThenReleasesOver100Ms)
{
    OutputLimiter limiter;
    limiter.prepare (44100.0, true);
    // One-pole step for a time constant of 100 ms, which is 4410 samples at 44.1 kHz.
    const auto release = 1.0f - std::exp (-1.0f / 4410.0f);

    std::vector<float> gains;
    for (int i = 0; i < 50; ++i)
    {
        const std::vector<float> sample { i == 0 ? 1.0f : 0.0f };
        // Blocks of one sample, since the gain can be read only between calls. A peak of 1 at
        // sample 0 needs a gain equal to the ceiling itself.
        runLimiter (limiter, sample, sample, true);
        gains.push_back (limiter.gain);
    }
    // The peak leaves the delay at sample 44, so the gain has to stay down up to and including
    // that sample. Sample 45 takes the first release step towards 1.
    for (int i = 0; i <= 44; ++i)
        EXPECT_FLOAT_EQ (gains[static_cast<std::size_t> (i)], ceiling) << i;
    EXPECT_FLOAT_EQ (gains[45], ceiling + (1.0f - ceiling) * release);
    EXPECT_GT (gains[49], gains[48]);
}

TEST (OutputLimiterTable, SwitchingCrossfadesOver10Ms)
{
    OutputLimiter limiter;
    limiter.prepare (44100.0, false);
    const auto loud = signal (441 * 3, [] (int) { return 0.95f; });
    // Fills the delay with 0.95 while switched off. Without it the first 44 samples of the next
    // run would be silence and the crossfade could not be read from them.
    runLimiter (limiter, loud, loud, false);

    // 441 steps: sample k of the switch carries (k + 1) / 441 of the limited signal.
    const auto on = runLimiter (limiter, loud, loud, true);
    EXPECT_NEAR (on.left[0], 0.95f + (ceiling - 0.95f) / 441.0f, 1.0e-6f);
    EXPECT_NEAR (on.left[220], 0.95f + (ceiling - 0.95f) * 221.0f / 441.0f, 1.0e-5f);
    EXPECT_NEAR (on.left[440], ceiling, 1.0e-6f);
    EXPECT_NEAR (on.right[1000], ceiling, 1.0e-6f);

    const auto off = runLimiter (limiter, loud, loud, false);
    // The way back mirrors the way in: sample k keeps (440 - k) / 441 of the limited signal, 220 /
    // 441 here. At sample 440 nothing of it is left, so the dry value must be exact.
    EXPECT_NEAR (off.left[220], 0.95f + (ceiling - 0.95f) * 220.0f / 441.0f, 1.0e-5f);
    EXPECT_EQ (off.left[440], 0.95f);
}

//==============================================================================
// Echo

TEST (OutputEchoTable, ImpulseResponses)
{
    // At this rate a millisecond is one sample, so the delay times in the table are also sample
    // indices.
    constexpr double rate = 1000.0;  // 2 s lines of 2000 samples
    constexpr int length = 4200;

    struct Case
    {
        const char* name;
        float timeMs, feedback, mix;
        std::vector<std::pair<int, float>> nonZero;  // every other output sample is 0
    };
    // Feedback is capped at 0.92 a pass, so 100 % and 400 % both give 0.92 and then 0.92 x 0.92 =
    // 0.8464. Mix is held between 0 and 100 %. At half mix the dry impulse leaves at sample 0 with
    // 0.5 and its first echo at 10 with 0.5.
    const Case cases[] {
        { "10 ms, 50 %, all wet", 10.0f, 50.0f, 100.0f, { { 10, 1.0f }, { 20, 0.5f }, { 30, 0.25f } } },
        { "feedback 100 % loses 8 % a pass", 10.0f, 100.0f, 100.0f, { { 10, 1.0f }, { 20, 0.92f }, { 30, 0.8464f } } },
        { "feedback above 100 %", 10.0f, 400.0f, 100.0f, { { 10, 1.0f }, { 20, 0.92f }, { 30, 0.8464f } } },
        { "negative feedback is none", 10.0f, -50.0f, 100.0f, { { 10, 1.0f } } },
        { "0 ms reads one sample back", 0.0f, 0.0f, 100.0f, { { 1, 1.0f } } },
        { "beyond 2 s reads the line's length - 1", 5000.0f, 0.0f, 100.0f, { { 1999, 1.0f } } },
        { "half mix", 10.0f, 0.0f, 50.0f, { { 0, 0.5f }, { 10, 0.5f } } },
        { "mix above 100 %", 10.0f, 0.0f, 250.0f, { { 10, 1.0f } } },
        { "negative mix is dry", 10.0f, 50.0f, -20.0f, { { 0, 1.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        BuiltInEcho echo;
        echo.prepare (rate);
        ASSERT_EQ (echo.left.size(), 2000u);
        const auto settings = makeEchoBlockSettings (echo, c.timeMs, c.feedback, c.mix, rate);

        std::vector<float> expected (length, 0.0f);
        for (const auto& [index, value] : c.nonZero)
            expected[static_cast<std::size_t> (index)] = value;

        for (int i = 0; i < length; ++i)
        {
            auto left = i == 0 ? 1.0f : 0.0f;
            // The opposite impulse on the right gives that line a content of its own, so mixing
            // the two lines up would break the mirror checked below.
            auto right = -left;
            processEchoSample (echo, settings, left, right);
            // The tables list no more than three repeats, so the comparison stops before a fourth
            // one at sample 40. Sample 1999 is added for the longest possible delay; it is no
            // multiple of 10, so it is 0 in the other cases.
            if (i < 40 || i == 1999)
            {
                ASSERT_NEAR (left, expected[static_cast<std::size_t> (i)], 1.0e-6f) << i;
                ASSERT_EQ (right, -left) << i;
            }
        }
    }
}

TEST (OutputEcho, UnpreparedLinesPassAndANonFiniteSampleDoesNotStickInTheLines)
{
    BuiltInEcho empty;
    auto left = 0.3f, right = -0.2f;
    // A wet mix of 100 % would normally remove the dry signal. With lines that were never sized
    // the input must come through unchanged instead.
    processEchoSample (empty, makeEchoBlockSettings (empty, 10.0f, 50.0f, 100.0f, 1000.0), left, right);
    EXPECT_EQ (left, 0.3f);
    EXPECT_EQ (right, -0.2f);

    BuiltInEcho echo;
    echo.prepare (1000.0);
    const auto settings = makeEchoBlockSettings (echo, 10.0f, 90.0f, 50.0f, 1000.0);
    for (int i = 0; i < 2000; ++i)
    {
        left = i == 0 ? nan : (i == 1 ? inf : 0.0f);
        right = left;
        processEchoSample (echo, settings, left, right);
        // The first ten samples are left out, since the dry half can still carry the bad input.
        // From sample 10 on its echo would appear, and with 90 % feedback a NaN stored in a line
        // would return on each pass; NaN also fails the comparison with 0.
        if (i >= 10)
        {
            ASSERT_EQ (left, 0.0f) << i;
        }
    }
}

//==============================================================================
// The stage inside the processor

struct PreparedProcessor
{
    static constexpr double rate = 48000.0;
    static constexpr int block = 256;

    // Takes an instance so that a test can pass in a subclass such as HookProbe; by default it
    // makes a plain processor.
    explicit PreparedProcessor (std::unique_ptr<SubtractiveProcessor> instance = std::make_unique<SubtractiveProcessor>())
        : processor (std::move (instance))
    {
        // Both calls are needed: in JUCE prepareToPlay does not itself store the rate and block
        // size that the processor reports.
        processor->setRateAndBufferSizeDetails (rate, block);
        processor->prepareToPlay (rate, block);
    }

    // The limiter fully off: the stage only delays by its 48 samples.
    void limiterOff()
    {
        test::engineOf (*processor).limiterEnabled = false;
        // The flag alone would start the 10 ms crossfade. Putting the ramp at 0 as well makes the
        // limiter fully off from the next sample.
        test::engineOf (*processor).limiter.onOffRamp.setCurrentAndTargetValue (0.0f);
    }

    // Sends a constant level through the whole stage at 120 BPM and returns what came out. State
    // stays in the processor, so calling this twice lets the second block start with a filled
    // delay.
    juce::AudioBuffer<float> run (float level, int numSamples = block)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), level, numSamples);
        test::engineOf (*processor).processOutputStage (buffer, 120.0);
        return buffer;
    }

    std::unique_ptr<SubtractiveProcessor> processor;
};

// The hook sees every sample first, before any effect.
struct HookProbe : SubtractiveProcessor
{
    // Space is reserved up front, so the hook does not allocate while processing the 512 samples
    // of its test. It records the left sample and changes neither channel.
    HookProbe() { seen.reserve (4096); }
    void processExtraSample (float& left, float&) override { seen.push_back (left); }
    std::vector<float> seen;
};

// Gives two processors the same demanding setup. It must run after preparing, as it writes
// directly into the engine's state.
void configureBusyChain (SubtractiveProcessor& p)
{
    auto& synth = test::engineOf (p);
    auto& fx = synth.engine.builtIn;
    fx.echoOn = fx.phaserOn = fx.flangerOn = fx.reverbOn = true;
    fx.echoTimeMs = 3.0f;
    fx.echoFeedback = 60.0f;

    const InstrumentEffectType types[] { InstrumentEffectType::Distortion, InstrumentEffectType::None,
                                         InstrumentEffectType::Creative, InstrumentEffectType::Delay,
                                         InstrumentEffectType::Compressor, InstrumentEffectType::Bitcrusher,
                                         InstrumentEffectType::RingMod, InstrumentEffectType::Creative };
    for (std::size_t slot = 0; slot < 8; ++slot)
    {
        EffectSlotParameters record;
        record.type = types[slot];
        // The two Creative slots get different models, so exchanging them would change the sound.
        // Slot index 1 stays None, so an idle slot in the middle of the chain is covered as well.
        record.model = slot == 2 ? 4 : (slot == 7 ? 1 : 0);
        record.mix = 100.0f;
        for (auto letter : effectSlotLetterFields)
            record.*letter = 70.0f;
        // The delay slot follows the tempo, which makes the BPM passed to the chain matter to the
        // result.
        record.tempoSync = slot == 3 ? 1 : 0;
        synth.effectSlotParameters[slot] = normaliseEffectSlotParameters (record);
    }
    synth.voiceBookkeeping.lastStartedFrequency = 220.0;
    synth.voiceBookkeeping.noteOnCounter += 1;  // a note started: the one-shot flag is up this block
}

float inputAt (int i) { return 0.6f * std::sin (0.05f * static_cast<float> (i)) + (i % 50 == 0 ? 0.3f : 0.0f); }

TEST (OutputChain, RunsHookEchoPhaserFlangerReverbThenSlotsOneToEight)
{
    PreparedProcessor staged (std::make_unique<HookProbe>());
    PreparedProcessor reference;
    configureBusyChain (*staged.processor);
    configureBusyChain (*reference.processor);

    juce::AudioBuffer<float> buffer (2, 512);
    for (int i = 0; i < 512; ++i)
    {
        buffer.setSample (0, i, inputAt (i));
        // The right channel is inverted and 7 samples ahead, so exchanged or merged channels would
        // show up in the comparison.
        buffer.setSample (1, i, -inputAt (i + 7));
    }
    auto expected = buffer;
    test::engineOf (*staged.processor).processOutputEffects (buffer, 97.0);

    // The same units by hand, in the order the chain promises.
    auto& r = test::engineOf (*reference.processor);
    // Called by hand because the reference bypasses processOutputEffects, which does this for its
    // own block. It turns the raised note counter into the noteStarted flag.
    r.updateNoteActivity (512);
    ASSERT_TRUE (r.noteActivity.noteStarted);
    auto later = r.noteActivity;
    // The one-shot flags may reach the slots with the first sample of a block only. A copy without
    // them serves the other 511, otherwise a note would start again on each sample.
    later.noteStarted = later.allReleased = false;
    const auto& fx = r.engine.builtIn;
    const auto echo = makeEchoBlockSettings (r.engine.echo, fx.echoTimeMs, fx.echoFeedback, fx.echoMix, r.engineSampleRate);
    for (int i = 0; i < 512; ++i)
    {
        auto left = expected.getSample (0, i), right = expected.getSample (1, i);
        processEchoSample (r.engine.echo, echo, left, right);
        // Percent settings are scaled to 0 to 1 here, as the units expect; rates, reverb size and
        // decay go in as they are.
        BuiltInPhaser::processSample (r.engine.phaser, left, right, fx.phaserRate, fx.phaserDepth * 0.01f, fx.phaserMix * 0.01f, 48000.0);
        r.engine.flanger.processSample (left, right, fx.flangerRate, fx.flangerDepth * 0.01f, fx.flangerMix * 0.01f, 48000.0);
        r.engine.reverb.processSample (left, right, fx.reverbSize, fx.reverbDecay, fx.reverbMix * 0.01f);
        for (std::size_t slot = 0; slot < 8; ++slot)
            r.effectSlots[slot].processSample (r.effectSlotParameters[slot], left, right, 48000.0, 97.0f, 220.0f,
                                               i == 0 ? r.noteActivity : later);
        expected.setSample (0, i, left);
        expected.setSample (1, i, right);
    }

    for (int i = 0; i < 512; ++i)
    {
        // Equality without tolerance works because both sides do the same arithmetic in the same
        // order. Two swapped units would already differ in the last bits.
        ASSERT_EQ (buffer.getSample (0, i), expected.getSample (0, i)) << i;
        ASSERT_EQ (buffer.getSample (1, i), expected.getSample (1, i)) << i;
    }
    // Guards against an empty success: two chains that both did nothing would agree too.
    EXPECT_NE (buffer.getSample (0, 300), inputAt (300));

    const auto& hook = static_cast<HookProbe&> (*staged.processor).seen;
    ASSERT_EQ (hook.size(), 512u);
    for (int i = 0; i < 512; ++i)
        ASSERT_EQ (hook[static_cast<std::size_t> (i)], inputAt (i)) << i;

    // The one-shot flags are used up by the block, so the next one does not see the same note
    // start again.
    EXPECT_FALSE (test::engineOf (*staged.processor).noteActivity.noteStarted);
    EXPECT_FALSE (test::engineOf (*staged.processor).noteActivity.allReleased);
}

TEST (OutputChain, EffectsOffSkipsTheSlotsAtOnceAndLeavesTheirStates)
{
    // A delay slot hears an impulse; a block with effects off passes the input untouched and
    // the tail then carries on exactly as if that block had not happened.
    PreparedProcessor interrupted, straight;
    for (auto* rig : { &interrupted, &straight })
    {
        auto& p = *rig->processor;
        EffectSlotParameters delay;
        delay.type = InstrumentEffectType::Delay;
        delay.mix = 100.0f;
        delay.a = 1.0f;
        delay.b = 60.0f;
        test::engineOf (p).effectSlotParameters[4] = normaliseEffectSlotParameters (delay);
    }

    const auto impulseBlock = []
    {
        juce::AudioBuffer<float> b (2, 256);
        b.clear();
        b.setSample (0, 0, 1.0f);
        b.setSample (1, 0, 1.0f);
        return b;
    };
    // The level is deliberately not 0. Had the delay slot heard the skipped block, 0.125 would
    // have entered its line and the later tails would differ.
    const auto quietBlock = []
    {
        juce::AudioBuffer<float> b (2, 256);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (b.getWritePointer (c), 0.125f, 256);
        return b;
    };

    auto a = impulseBlock(), b = impulseBlock();
    test::engineOf (*interrupted.processor).processOutputEffects (a, 120.0);
    test::engineOf (*straight.processor).processOutputEffects (b, 120.0);

    test::engineOf (*interrupted.processor).effectsEnabled = false;
    auto bypassed = quietBlock();
    test::engineOf (*interrupted.processor).processOutputEffects (bypassed, 120.0);
    // Holds from sample 0, so switching the effects off involves no crossfade.
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ (bypassed.getSample (0, i), 0.125f) << i;

    test::engineOf (*interrupted.processor).effectsEnabled = true;
    // The two rigs would also agree if neither produced an echo. This records that over 40 blocks,
    // 10240 samples, something other than the dry 0.125 was heard.
    bool tailHeard = false;
    for (int block = 0; block < 40; ++block)
    {
        auto x = quietBlock(), y = quietBlock();
        test::engineOf (*interrupted.processor).processOutputEffects (x, 120.0);
        test::engineOf (*straight.processor).processOutputEffects (y, 120.0);
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_EQ (x.getSample (0, i), y.getSample (0, i)) << block << ":" << i;
            tailHeard = tailHeard || x.getSample (0, i) != 0.125f;
        }
    }
    EXPECT_TRUE (tailHeard);
}

TEST (OutputLevels, EachStageIsOneLinearRampPerBlock)
{
    // 20 ms ramps of 20 steps at 1 kHz, blocks of 8: 1 -> 0.8 -> 0.6 -> lands on 0.5 -> stays.
    LinearRamp ramp { 1.0f };
    ramp.reset (20);
    const float ends[] { 0.8f, 0.6f, 0.5f, 0.5f };
    auto start = 1.0f;
    for (const auto end : ends)
    {
        juce::AudioBuffer<float> buffer (2, 8);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), 2.0f, 8);
        applyLevelRamp (ramp, 0.5f, buffer);
        for (int k = 0; k < 8; ++k)
        {
            // Sample k lies k / 8 of the way, so the end value is first reached by sample 0 of the
            // next block and neighbouring blocks join without a repeated gain. Sample 4 of the
            // first block gives 2 x (1 - 0.1) = 1.8.
            EXPECT_NEAR (buffer.getSample (0, k), 2.0f * (start + static_cast<float> (k) * (end - start) / 8.0f), 1.0e-6f) << k;
            EXPECT_EQ (buffer.getSample (1, k), buffer.getSample (0, k));
        }
        start = end;
    }
    EXPECT_FALSE (ramp.isSmoothing());
}

TEST (OutputLevels, InstrumentThenVolumeThenLimiter)
{
    PreparedProcessor rig;
    auto& p = *rig.processor;
    auto& synth = test::engineOf (p);
    synth.instrumentLevelTarget = 4.0f;
    synth.mainVolumeTarget = 0.5f;
    // The ramps are moved along with the targets, otherwise the first blocks would still be
    // gliding from the prepared levels.
    synth.instrumentLevelRamp.setCurrentAndTargetValue (4.0f);
    synth.mainVolumeRamp.setCurrentAndTargetValue (0.5f);

    // 0.3 x 4 x 0.5 = 0.6: under the ceiling, so the limiter only delays it.
    rig.run (0.3f);
    auto out = rig.run (0.3f);
    // Sample 100 lies beyond the limiter's delay of 48 samples, so it shows the level of the block
    // just sent.
    EXPECT_FLOAT_EQ (out.getSample (0, 100), 0.6f);

    // 0.6 x 4 x 0.5 = 1.2: the limiter, coming after both, holds it at the ceiling.
    rig.run (0.6f);
    out = rig.run (0.6f);
    EXPECT_NEAR (out.getSample (1, 100), ceiling, 1.0e-6f);
}

//==============================================================================
// Fade and meters

TEST (OutputFade, BlockTimelineOfASoundSwitch)
{
    PreparedProcessor rig;  // 480 fade steps, blocks of 256
    rig.limiterOff();
    auto& p = *rig.processor;
    // Fills the limiter's delay with 0.5, so in the timeline any deviation from that level comes
    // from the fade alone.
    rig.run (0.5f);

    struct Block
    {
        bool request;
        bool silentAfter;
    };
    // 480 steps are 10 ms at 48 kHz. The first block goes from 480 down to 224, the second reaches
    // 0 after 224 samples and reports silence, and the third stays there. Without the request the
    // fade climbs to 256, reaches 480 in the fifth block and rests in the last.
    const Block timeline[] {
        { true, false }, { true, true }, { true, true }, { false, false }, { false, false }, { false, false },
    };

    // Where the fade stands, in steps of 1/480, counted across blocks.
    auto step = 480;
    for (const auto& block : timeline)
    {
        p.fadeRequested = block.request;
        const auto out = rig.run (0.5f);
        EXPECT_EQ (p.outputSilent.load(), block.silentAfter);
        for (int i = 0; i < 256; ++i)
        {
            // The step moves before the gain is taken, so the first sample after a request is
            // already at 479 / 480.
            step = block.request ? std::max (0, step - 1) : std::min (480, step + 1);
            const auto g = static_cast<float> (step) / 480.0f;
            ASSERT_NEAR (out.getSample (0, i), 0.5f * smoothstep (g), 1.0e-5f) << i;
            if (g == 0.0f || g == 1.0f)
            {
                // At either end the gain must be exactly 0 or 1: silence is real silence, and a
                // finished fade leaves the signal untouched.
                ASSERT_EQ (out.getSample (1, i), 0.5f * g) << "exactly at rest, sample " << i;
            }
        }
    }
}

TEST (OutputMeters, PeakDecaysPerBlockAndTheHoldWaitsForAReset)
{
    PreparedProcessor rig;
    rig.limiterOff();
    auto& p = *rig.processor;
    auto& synth = test::engineOf (p);

    struct Block
    {
        float impulse;     // at sample 0; out 48 samples later
        bool resetHold;    // as the preset library does after a load
        float peak, hold;
    };
    // The peak falls by a factor of 0.85 a block unless the block is louder: 0.85, 0.7225,
    // 0.614125. The 0.5 impulse is below that last value and leaves the peak alone, but it sets
    // the hold that was just cleared. The -0.9 counts by its size and beats 0.614125 x 0.85 =
    // 0.522.
    const Block blocks[] {
        { 1.0f, false, 1.0f, 1.0f },
        { 0.0f, false, 0.85f, 1.0f },
        { 0.0f, false, 0.7225f, 1.0f },
        { 0.5f, true, 0.614125f, 0.5f },
        { -0.9f, false, 0.9f, 0.9f },
    };
    for (const auto& block : blocks)
    {
        if (block.resetHold)
            p.outputPeakHold = 0.0f;
        juce::AudioBuffer<float> buffer (2, 256);
        buffer.clear();
        buffer.setSample (0, 0, block.impulse);
        synth.processOutputStage (buffer, 120.0);
        EXPECT_FLOAT_EQ (p.outputPeak.load(), block.peak);
        EXPECT_FLOAT_EQ (p.outputPeakHold.load(), block.hold);
    }

    // A block with no samples stays marked clear and only decays the meter.
    juce::AudioBuffer<float> empty (2, 0);
    synth.processOutputStage (empty, 120.0);
    EXPECT_FLOAT_EQ (p.outputPeak.load(), 0.9f * 0.85f);
}

TEST (OutputMeters, CpuLoadIsAveragedOver2SecondsAndClamped)
{
    PreparedProcessor rig;
    auto& p = *rig.processor;
    // Weight of one block in an average over 2 s: 256 / 48000 is 5.33 ms, which gives about
    // 0.00266.
    const auto coefficient = 1.0f - std::exp (-0.5f * 256.0f / 48000.0f);
    const auto ticks = juce::Time::getHighResolutionTicksPerSecond();

    // Started a second ago: far over budget, clamped at 999.
    p.blockTimestamp = juce::Time::getHighResolutionTicks() - ticks;
    rig.run (0.1f);
    EXPECT_NEAR (p.cpuLoad.load(), 999.0f * coefficient, 1.0e-3f);
    EXPECT_EQ (p.cpuLoadMax.load(), p.cpuLoad.load());

    p.blockTimestamp = juce::Time::getHighResolutionTicks() - ticks;
    rig.run (0.1f);
    const auto second = 999.0f * coefficient + (999.0f - 999.0f * coefficient) * coefficient;
    EXPECT_NEAR (p.cpuLoad.load(), second, 1.0e-3f);

    // A start in the future reads as no time at all: the average falls, the maximum stays.
    p.blockTimestamp = juce::Time::getHighResolutionTicks() + ticks;
    rig.run (0.1f);
    EXPECT_NEAR (p.cpuLoad.load(), second * (1.0f - coefficient), 1.0e-3f);
    EXPECT_NEAR (p.cpuLoadMax.load(), second, 1.0e-3f);
}

//==============================================================================
// Live export hand-over

// Collects what the writer thread writes; while the gate is shut the thread waits inside
// the write, so the threaded writer's queue fills.
class CollectingWriter : public juce::AudioFormatWriter
{
public:
    // Kept outside the writer because the threaded writer deletes the CollectingWriter it owns,
    // while the test reads the samples afterwards. It must outlive the recording.
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool gateOpen = true;
        std::vector<float> left, right;
    };

    explicit CollectingWriter (Shared& s) : juce::AudioFormatWriter (nullptr, "collect", 48000.0, 2, 32), shared (s)
    {
        // With this set, JUCE passes float samples through the int pointers, which is why write
        // casts them back.
        usesFloatingPointData = true;
    }

    bool write (const int** samples, int numSamples) override
    {
        std::unique_lock<std::mutex> lock (shared.mutex);
        // Waiting releases the mutex, so the test can still open the gate or look at the samples
        // while the writer thread is held here.
        shared.changed.wait (lock, [this] { return shared.gateOpen; });
        const auto** channels = reinterpret_cast<const float**> (samples);
        shared.left.insert (shared.left.end(), channels[0], channels[0] + numSamples);
        shared.right.insert (shared.right.end(), channels[1], channels[1] + numSamples);
        return true;
    }

private:
    Shared& shared;
};

std::unique_ptr<LiveExportRecorder::Writer> makeWriter (SubtractiveProcessor& p, CollectingWriter::Shared& shared, int fifoFrames)
{
    // The threaded writer takes ownership of the raw pointer. fifoFrames sizes its queue, which
    // holds one frame less than that.
    return std::make_unique<LiveExportRecorder::Writer> (new CollectingWriter (shared), p.liveExportThread, fifoFrames);
}

void setGate (CollectingWriter::Shared& shared, bool open)
{
    {
        // The flag changes under the mutex, so the writer thread cannot miss it between testing
        // the gate and going to sleep.
        const std::lock_guard<std::mutex> lock (shared.mutex);
        shared.gateOpen = open;
    }
    shared.changed.notify_all();
}

juce::AudioBuffer<float> numberedBlock (int first, int channels = 2)
{
    juce::AudioBuffer<float> buffer (channels, 256);
    // Each frame carries its own number, negated on the right, so a lost, repeated or swapped
    // frame shows directly in the collected data.
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < channels; ++c)
            buffer.setSample (c, i, static_cast<float> (first + i) * (c == 0 ? 1.0f : -1.0f));
    return buffer;
}

TEST (OutputRecorder, HandsOverEveryBlockAndCountsWhatItLoses)
{
    PreparedProcessor rig;
    auto& p = *rig.processor;
    auto& recorder = p.liveExportRecorder;
    CollectingWriter::Shared shared;

    // The writer thread stalls inside its first write until the gate opens, so nothing
    // leaves the writer's queue of 1023 frames before then.
    setGate (shared, false);

    // Installing a writer starts the thread.
    recorder.handOver (numberedBlock (0));
    EXPECT_EQ (recorder.getDroppedFrames(), 0);
    EXPECT_EQ (p.setLiveExportWriter (makeWriter (p, shared, 1024)), std::nullopt);
    ASSERT_TRUE (p.liveExportThread.isThreadRunning());
    ASSERT_TRUE (recorder.isRecording());

    recorder.handOver (numberedBlock (0));

    // The editor holds the lock: the block is skipped and counted, never waited for.
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false, release = false, timedOut = false;
        // The lock has to be held by another thread, since a JUCE critical section can be entered
        // again by the thread that already owns it.
        std::thread holder ([&]
                            {
                                const juce::ScopedLock lock (recorder.exportLock);
                                std::unique_lock<std::mutex> guard (mutex);
                                held = true;
                                changed.notify_all();
                                // If the hand-over did wait for the lock, release would never be
                                // set. The time limit then ends the standstill after 10 s and
                                // turns it into a failed check instead of a hanging test.
                                timedOut = ! changed.wait_for (guard, std::chrono::seconds (10), [&] { return release; });
                            });
        {
            std::unique_lock<std::mutex> guard (mutex);
            // The block may be handed over only once the other thread has reported that it holds
            // the lock.
            changed.wait (guard, [&] { return held; });
        }
        recorder.handOver (numberedBlock (256));
        {
            const std::lock_guard<std::mutex> guard (mutex);
            release = true;
        }
        changed.notify_all();
        holder.join();
        EXPECT_FALSE (timedOut) << "the hand-over waited for the lock";
    }
    EXPECT_EQ (recorder.getDroppedFrames(), 256);

    // Three blocks are queued; the fourth and fifth find the queue full.
    for (int first : { 512, 768, 1024, 1280 })
        recorder.handOver (numberedBlock (first));
    // The queue holds 3 x 256 = 768 of its 1023 frames, as the stalled write has not released its
    // own yet. The 255 free frames are too few for a block, which is then dropped whole and not
    // split.
    EXPECT_EQ (recorder.getDroppedFrames(), 256 + 512);

    // Once the thread has written most of the queue, a one-channel block goes out as
    // channel 0 twice.
    setGate (shared, true);
    // The three queued blocks are 768 frames. Waiting for them gives the next block room; without
    // it that block might be dropped too.
    ASSERT_TRUE (test::pollUntil ([&shared]
                                  {
                                      const std::lock_guard<std::mutex> lock (shared.mutex);
                                      return shared.left.size() >= 768;
                                  }))
        << "the writer thread wrote most of the queue";
    recorder.handOver (numberedBlock (1536, 1));

    // Removing the writer flushes it and ends the writing, so the vectors below can be read
    // without taking the mutex.
    EXPECT_EQ (p.setLiveExportWriter (nullptr), std::nullopt);  // deleting the writer writes what it still holds
    EXPECT_FALSE (recorder.isRecording());
    EXPECT_EQ (recorder.getDroppedFrames(), 768);

    std::vector<float> expectedLeft, expectedRight;
    // Blocks 256, 1024 and 1280 are missing, which are exactly the 768 frames counted as dropped.
    // In the one-channel block the right side is not negated, because it repeats channel 0.
    for (int first : { 0, 512, 768, 1536 })
        for (int i = 0; i < 256; ++i)
        {
            expectedLeft.push_back (static_cast<float> (first + i));
            expectedRight.push_back (first == 1536 ? static_cast<float> (first + i) : -static_cast<float> (first + i));
        }
    EXPECT_EQ (shared.left, expectedLeft);
    EXPECT_EQ (shared.right, expectedRight);

    // Nothing is counted while no recording runs; a new one starts from 0.
    recorder.handOver (numberedBlock (0));
    EXPECT_EQ (recorder.getDroppedFrames(), 768);
    CollectingWriter::Shared next;
    EXPECT_EQ (p.setLiveExportWriter (makeWriter (p, next, 1024)), std::nullopt);
    EXPECT_EQ (recorder.getDroppedFrames(), 0);
    EXPECT_EQ (p.setLiveExportWriter (nullptr), std::nullopt);
}

TEST (OutputRecorder, TheStageHandsOverItsFinalOutput)
{
    PreparedProcessor rig;
    rig.limiterOff();
    auto& p = *rig.processor;
    CollectingWriter::Shared shared;
    // The queue of 8192 frames takes the 768 of this test even if the writer thread gets no time
    // to run.
    EXPECT_EQ (p.setLiveExportWriter (makeWriter (p, shared, 8192)), std::nullopt);

    std::vector<float> heard;
    for (int block = 0; block < 3; ++block)
    {
        auto buffer = numberedBlock (block * 256);
        test::engineOf (p).processOutputStage (buffer, 120.0);
        // Read after the stage has worked in place, so this is what would be heard. With the
        // limiter off, the sample numbers pass without being held at the ceiling.
        for (int i = 0; i < 256; ++i)
            heard.push_back (buffer.getSample (0, i));
    }
    EXPECT_EQ (p.setLiveExportWriter (nullptr), std::nullopt);
    EXPECT_EQ (shared.left, heard);
    // The first input sample is itself 0, so frame 48 alone does not prove the delay. Frame 49
    // does: it carries input number 1.
    EXPECT_EQ (heard[48], 0.0f);
    EXPECT_EQ (heard[49], 1.0f);  // the limiter's delay is in the recording too
}

TEST (OutputAllocation, ABusyRenderedBlockWithAWriterAllocatesNothing)
{
    PreparedProcessor rig;
    auto& p = *rig.processor;
    configureBusyChain (p);
    // Slot index 1 is None in the busy chain; a reverb there gives all eight slots work to do.
    test::engineOf (p).effectSlotParameters[1] = normaliseEffectSlotParameters ({ InstrumentEffectType::Reverb, 0, 100.0f });
    CollectingWriter::Shared shared;
    EXPECT_EQ (p.setLiveExportWriter (makeWriter (p, shared, 1 << 16)), std::nullopt);
    p.fadeRequested = true;

    juce::AudioBuffer<float> buffer (2, 256);
    for (int block = 0; block < 6; ++block)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 48 + block, 0.8f), block * 10);
        // Three blocks of fading out and three of coming back, so both directions of the fade run
        // while allocations are watched.
        p.fadeRequested = block < 3;
        // Declared after the MIDI event is added, since filling a MidiBuffer allocates. Its scope
        // covers just the processBlock call.
        test::AllocationGuard guard;
        p.processBlock (buffer, midi);
    }
    EXPECT_EQ (p.setLiveExportWriter (nullptr), std::nullopt);
    // All six blocks reached the writer, so the recording path really was active and nothing was
    // dropped.
    EXPECT_EQ (shared.left.size(), 6u * 256u);
}

} // namespace
} // namespace zarvo
