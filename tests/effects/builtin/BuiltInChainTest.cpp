/*
 * Pushes samples through a phaser, a flanger and a reverb held together in one struct, to pin down
 * properties the three must share. A table of small adapters gives them one call signature, so the
 * first two tests can loop over the effects, with a new set of states for each. The last test runs
 * all three in series on the same sample, with the output of one becoming the input of the next.
 * The flanger and reverb need prepare before they have delay memory; the phaser takes its sample
 * rate with every call.
 */
#include "effects/builtin/BuiltInFlanger.h"
#include "effects/builtin/BuiltInPhaser.h"
#include "effects/builtin/BuiltInReverb.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace zarvo
{
namespace
{

// The processor's post-voice section in its order, with every effect switched on.
struct BuiltInChain
{
    BuiltInPhaser phaser;
    BuiltInFlanger flanger;
    BuiltInReverb reverb;
    double sampleRate = 48000.0;

    void prepare (double rate)
    {
        sampleRate = rate;
        flanger.prepare (rate);
        reverb.prepare (rate);
    }
};

using Step = std::function<void (BuiltInChain&, float&, float&)>;

// The name is more than a trace label: the unprepared test compares it with "phaser" to skip that
// entry, so renaming it there would need the same change.
struct Unit
{
    const char* name;
    Step step;
};

// For the phaser and flanger the trailing arguments are LFO rate, depth, mix and sample rate; the
// reverb takes size, decay and mix.
const Unit units[] {
    { "phaser", [] (BuiltInChain& c, float& l, float& r) { BuiltInPhaser::processSample (c.phaser, l, r, 0.8, 0.7f, 0.5f, c.sampleRate); } },
    { "flanger", [] (BuiltInChain& c, float& l, float& r) { c.flanger.processSample (l, r, 0.3, 0.9f, 0.6f, c.sampleRate); } },
    { "reverb", [] (BuiltInChain& c, float& l, float& r) { c.reverb.processSample (l, r, 80.0f, 4.0f, 0.4f); } },
};

TEST (BuiltInEffects, NonFiniteInputNeverReachesTheOutput)
{
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    for (const auto& unit : units)
    {
        SCOPED_TRACE (unit.name);
        BuiltInChain chain;
        chain.prepare (44100.0);
        double lateEnergy = 0.0;
        for (int n = 0; n < 20000; ++n)
        {
            float left = 0.3f * std::sin (0.03f * static_cast<float> (n));
            float right = -left;
            // right was already computed from the finite left, so a NaN here enters one channel
            // only.
            if (n % 997 == 5)
                left = nan;
            if (n % 1499 == 7)
                right = n % 2 == 0 ? inf : -inf;
            unit.step (chain, left, right);
            ASSERT_TRUE (std::isfinite (left) && std::isfinite (right)) << "sample " << n;
            // The window still contains bad samples (infinity at 19494, NaN at 19945), so recovery
            // must be quick. The dry sine alone would sum to about 45, as 0.3 squared over 2 is
            // 0.045 for each of 999 samples.
            if (n > 19000)
                lateEnergy += static_cast<double> (left) * left;
        }
        EXPECT_GT (lateEnergy, 1.0);  // still sounding, not silenced by a stuck state
    }
}

TEST (BuiltInEffects, UnpreparedDelaysPassTheSampleUnchanged)
{
    for (const auto& unit : units)
    {
        if (std::string (unit.name) == "phaser")
            continue;  // needs no preparation
        SCOPED_TRACE (unit.name);
        BuiltInChain chain;
        for (int n = 0; n < 100; ++n)
        {
            const float in = 0.01f * static_cast<float> (n);
            float left = in, right = -in;
            unit.step (chain, left, right);
            ASSERT_EQ (left, in);
            ASSERT_EQ (right, -in);
        }
    }
}

TEST (BuiltInEffects, ProcessSampleNeverAllocates)
{
    BuiltInChain chain;
    chain.prepare (48000.0);
    float sink = 0.0f;
    // Created after prepare, so the delay lines are allocated before the guarded stretch begins.
    test::AllocationGuard guard;
    for (int n = 0; n < 48000; ++n)
    {
        float left = std::sin (0.01f * static_cast<float> (n));
        float right = left;
        BuiltInPhaser::processSample (chain.phaser, left, right, 2.0, 0.9f, 0.5f, chain.sampleRate);
        chain.flanger.processSample (left, right, 0.4, 0.7f, 0.5f, chain.sampleRate);
        // Size and decay move every sample, so the lengths and gains are recomputed too.
        chain.reverb.processSample (left, right, static_cast<float> (n % 101), 0.1f + static_cast<float> (n % 50) * 0.1f, 0.3f);
        sink += left + right;
    }
    EXPECT_TRUE (std::isfinite (sink));
}

} // namespace
} // namespace zarvo
