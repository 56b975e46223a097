#include "effects/catalogue/EffectSlotNormaliser.h"
#include "effects/engine/EffectSlotProcessor.h"
#include "effects/kernels/filter/FilterKernels.h"

#include "../modulation/KernelTestSupport.h"
#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace zarvo
{
namespace
{

using test::slotRecord;

const char* const modelNames[] { "State Variable", "Ladder", "OTA", "Sallen-Key" };

// Cutoff letter for a frequency: 20 Hz · 1000^(A/100).
float cutoffLetterFor (double hz) { return static_cast<float> (100.0 * std::log10 (hz / 20.0) / 3.0); }

std::unique_ptr<FilterState> preparedState (int model, double rate)
{
    auto state = std::make_unique<FilterState>();
    prepareFilterState (*state, rate);
    state->model = model;
    return state;
}

std::vector<float> sine (double hz, double rate, int length, float amplitude)
{
    std::vector<float> x (static_cast<std::size_t> (length));
    for (int i = 0; i < length; ++i)
        x[static_cast<std::size_t> (i)] = amplitude * static_cast<float> (std::sin (2.0 * 3.141592653589793 * hz * i / rate));
    return x;
}

double rms (const std::vector<float>& x, std::size_t from)
{
    double sum = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        sum += static_cast<double> (x[i]) * x[i];
    return std::sqrt (sum / static_cast<double> (x.size() - from));
}

// Steady-state gain in dB of a quiet sine (the loops stay linear), settled for 0.4 s.
double gainDb (int model, const EffectSlotParameters& p, double hz, double rate = 48000.0)
{
    auto state = preparedState (model, rate);
    const int length = static_cast<int> (0.6 * rate);
    const auto in = sine (hz, rate, length, 0.05f);
    const auto out = test::runKernel ([&] (float& l, float& r) { processFilter (*state, l, r, p, 1.0f, rate); }, in);
    const auto from = static_cast<std::size_t> (0.4 * rate);
    return 20.0 * std::log10 (rms (out.left, from) / rms (in, from));
}

TEST (FilterKernels, BuildingBlocksFollowTheirLaws)
{
    EXPECT_NEAR (filterCutoffHz (0.0f, 48000.0), 20.0f, 0.01f);
    EXPECT_NEAR (filterCutoffHz (50.0f, 48000.0), 632.46f, 0.5f);
    EXPECT_FLOAT_EQ (filterCutoffHz (100.0f, 40000.0), 0.49f * 40000.0f);
    EXPECT_FLOAT_EQ (filterCutoffHz (-1000.0f, 48000.0), 20.0f);

    EXPECT_FLOAT_EQ (morphFilterModes (1.0f, 2.0f, 3.0f, -5.0f), 1.0f);
    EXPECT_FLOAT_EQ (morphFilterModes (1.0f, 2.0f, 4.0f, 0.5f), 1.5f);
    EXPECT_FLOAT_EQ (morphFilterModes (1.0f, 2.0f, 4.0f, 1.5f), 3.0f);
    EXPECT_FLOAT_EQ (morphFilterModes (1.0f, 2.0f, 4.0f, 9.0f), 4.0f);

    EXPECT_FLOAT_EQ (modulatedCutoffPercent (40.0f, 1.0f, 50.0f), 40.0f);
    EXPECT_FLOAT_EQ (modulatedCutoffPercent (40.0f, 0.5f, 100.0f), 90.0f);
    EXPECT_FLOAT_EQ (modulatedCutoffPercent (40.0f, 1.0f, 100.0f), 100.0f);
    EXPECT_FLOAT_EQ (modulatedCutoffPercent (40.0f, 1.0f, 0.0f), 0.0f);

    EXPECT_EQ (applyFilterDrive (0.7f, 0.0f), 0.7f);
    EXPECT_EQ (applyFilterDrive (0.7f, 0.0009f), 0.7f);
    EXPECT_FLOAT_EQ (applyFilterDrive (0.7f, 100.0f), std::tanh (3.5f));
    EXPECT_FLOAT_EQ (applyFilterDrive (0.7f, 50.0f), std::tanh (2.1f) * 0.5f + 0.35f);

    // The follower keeps its unclamped value but reports at most 1; I = 100 multiplies by 4.
    float envelope = 0.0f;
    const auto p = slotRecord ({ { 'G', 0 }, { 'I', 100 } });
    for (int i = 0; i < 4800; ++i)
        followFilterEnvelope (envelope, 0.5f, -0.2f, p, 48000.0);
    EXPECT_NEAR (envelope, 2.0f, 1e-3f);
    EXPECT_EQ (followFilterEnvelope (envelope, 0.5f, 0.0f, p, 48000.0), 1.0f);
}

// The OTA's own tanh: at most one ulp from the correctly rounded tanh anywhere, rarely even
// that, odd, exact at 0 and 1 in saturation.
TEST (FilterKernels, OtaSaturationFollowsTanhToTheUlp)
{
    const auto bitsOf = [] (float f) { std::int32_t b; std::memcpy (&b, &f, sizeof b); return b; };
    long count = 0, differing = 0;
    for (std::uint32_t bits = 0; bits < 0x41a00000u; bits += 509) // 0 to 20 through every binade
    {
        float x;
        std::memcpy (&x, &bits, sizeof x);
        const auto expected = static_cast<float> (std::tanh (static_cast<double> (x)));
        const float got = otaTanh (x);
        ASSERT_LE (std::abs (bitsOf (got) - bitsOf (expected)), 1) << x;
        ASSERT_EQ (bitsOf (otaTanh (-x)), bitsOf (-got)) << x;
        ++count;
        differing += got != expected ? 1 : 0;
    }
    EXPECT_LT (differing, count / 1000);

    struct Case { float x, expected; };
    const Case cases[] { { 0.0f, 0.0f }, { 1e-30f, 1e-30f }, { 10.0f, 1.0f }, { 1e30f, 1.0f },
                         { -std::numeric_limits<float>::infinity(), -1.0f } };
    for (const auto& c : cases)
        EXPECT_EQ (otaTanh (c.x), c.expected) << c.x;
    EXPECT_TRUE (std::signbit (otaTanh (-0.0f)));
    EXPECT_TRUE (std::isnan (otaTanh (std::numeric_limits<float>::quiet_NaN())));
}

// Attack 1 ms at G = 0 and release 20 ms at H = 0: one time constant reaches 1 − 1/e.
TEST (FilterKernels, EnvelopeAttackAndReleaseTimes)
{
    struct Case { float g, h; double attackSeconds, releaseSeconds; };
    const Case cases[] { { 0, 0, 0.001, 0.02 }, { 100, 100, 0.1, 0.5 }, { 50, 50, 0.0505, 0.26 } };
    const double rate = 48000.0;
    for (const auto& c : cases)
    {
        const auto p = slotRecord ({ { 'G', c.g }, { 'H', c.h }, { 'I', 50 } });
        float envelope = 0.0f;
        int n = 0;
        while (envelope < 1.0f - std::exp (-1.0f) && n < 100000)
        {
            followFilterEnvelope (envelope, 1.0f, 1.0f, p, rate);
            ++n;
        }
        EXPECT_NEAR (n, c.attackSeconds * rate, 2.0 + 0.001 * c.attackSeconds * rate) << c.g;
        envelope = 1.0f;
        n = 0;
        while (envelope > std::exp (-1.0f) && n < 100000)
        {
            followFilterEnvelope (envelope, 0.0f, 0.0f, p, rate);
            ++n;
        }
        EXPECT_NEAR (n, c.releaseSeconds * rate, 2.0 + 0.001 * c.releaseSeconds * rate) << c.h;
    }
}

// Low-pass passes below and stops above, high-pass the other way round, band-pass peaks at
// the cutoff; 24 dB stops harder than 12 dB.
TEST (FilterKernels, ModesAndSlopesShapeTheSpectrum)
{
    const double fc = 1000.0;
    for (int model = 0; model < 4; ++model)
        for (float slope : { 0.0f, 49.99f, 50.0f, 100.0f })
        {
            const bool steep = slope >= 50.0f;
            const auto record = [&] (float mode) {
                return slotRecord ({ { 'A', cutoffLetterFor (fc) }, { 'B', 0 }, { 'C', mode }, { 'D', 0 }, { 'E', slope }, { 'F', 50 } });
            };
            const std::string where = std::string (modelNames[model]) + " slope " + std::to_string (slope);

            const auto lp = record (0);
            EXPECT_NEAR (gainDb (model, lp, fc / 16), 0.0, 1.0) << where;
            const double lpStop = gainDb (model, lp, fc * 16);
            EXPECT_LT (lpStop, steep ? -60.0 : -30.0) << where;
            if (! steep)
            {
                auto steeper = lp;
                steeper.e = 50.0f;
                EXPECT_GT (lpStop, gainDb (model, steeper, fc * 16) + 20.0) << where << " (12 dB must not be the 24 dB slope)";
            }

            const auto hp = record (100);
            EXPECT_NEAR (gainDb (model, hp, fc * 4), 0.0, 2.0) << where;
            EXPECT_LT (gainDb (model, hp, fc / 16), -10.0) << where;

            const auto bp = record (50);
            const double peak = gainDb (model, bp, fc);
            EXPECT_GT (peak, gainDb (model, bp, fc / 16) + 10.0) << where;
            EXPECT_GT (peak, gainDb (model, bp, fc * 16) + 10.0) << where;
        }
}

// The State Variable stops at 0.245 fs: a cutoff of 0.25 fs renders the same as the top of
// the range, one of 0.24 fs does not.
TEST (FilterKernels, StateVariableCutoffStopsAtQuarterRate)
{
    for (double rate : { 44100.0, 48000.0 }) // below 81.6 kHz, where 20 kHz is lower than the stop
    {
        const auto render = [&] (float cutoff) {
            auto state = preparedState (0, rate);
            const auto p = slotRecord ({ { 'A', cutoff }, { 'B', 40 }, { 'C', 50 }, { 'F', 50 } });
            return test::runKernel ([&] (float& l, float& r) { processFilter (*state, l, r, p, 1.0f, rate); },
                                    sine (0.2 * rate, rate, 20000, 0.3f)).left;
        };
        const auto atStop = render (cutoffLetterFor (0.25 * rate));
        const auto top = render (100.0f);
        const auto below = render (cutoffLetterFor (0.24 * rate));
        double differenceTop = 0.0, differenceBelow = 0.0;
        for (std::size_t i = 10000; i < top.size(); ++i)
        {
            differenceTop = std::max (differenceTop, static_cast<double> (std::abs (top[i] - atStop[i])));
            differenceBelow = std::max (differenceBelow, static_cast<double> (std::abs (below[i] - atStop[i])));
        }
        EXPECT_LT (differenceTop, 1e-6) << rate;
        EXPECT_GT (differenceBelow, 1e-3) << rate;
    }
}

// A change of mode glides with a 15 ms time constant, cutoff and resonance with 20 ms, from
// the start values 70 % cutoff, 25 % resonance, low-pass.
TEST (FilterKernels, ControlsGlideFromTheStartValues)
{
    const double rate = 48000.0;
    const auto p = slotRecord ({ { 'A', 0 }, { 'B', 100 }, { 'C', 100 } });
    const auto oneOverE = std::exp (-1.0f);
    for (int model = 0; model < 4; ++model)
    {
        auto state = preparedState (model, rate);
        const auto values = [&] {
            const auto read = [] (const auto& sub) { return std::array<float, 3> { sub.cutoff, sub.resonance, sub.mode }; };
            switch (model)
            {
                case 0: return read (state->stateVariable);
                case 1: return read (state->ladder);
                case 2: return read (state->ota);
                default: return read (state->sallenKey);
            }
        };
        EXPECT_EQ (values(), (std::array<float, 3> { 70.0f, 25.0f, 0.0f }));
        test::runKernel ([&] (float& l, float& r) { processFilter (*state, l, r, p, 1.0f, rate); },
                         std::vector<float> (720, 0.0f)); // 15 ms
        EXPECT_NEAR (values()[2], 2.0f * (1.0f - oneOverE), 2e-3f) << modelNames[model];
        test::runKernel ([&] (float& l, float& r) { processFilter (*state, l, r, p, 1.0f, rate); },
                         std::vector<float> (240, 0.0f)); // 20 ms in all
        EXPECT_NEAR (values()[0], 70.0f * oneOverE, 0.05f) << modelNames[model];
        EXPECT_NEAR (values()[1], 100.0f - 75.0f * oneOverE, 0.05f) << modelNames[model];
    }
}

// Without resonance or drive the Ladder is plain one-poles in series (four or two), the
// Sallen-Key two or four.
TEST (FilterKernels, LinearCascadesWithoutResonance)
{
    struct Case { int model; float slope; int poles; };
    const Case cases[] { { 1, 100, 4 }, { 1, 0, 2 }, { 3, 0, 2 }, { 3, 100, 4 } };
    const double rate = 48000.0;
    for (const auto& c : cases)
    {
        auto state = preparedState (c.model, rate);
        const auto p = slotRecord ({ { 'A', 40 }, { 'B', 0 }, { 'C', 0 }, { 'D', 0 }, { 'E', c.slope }, { 'F', 50 } });
        std::vector<float> in (static_cast<std::size_t> (rate), 0.0f); // one second to settle the controls
        in.push_back (0.01f);
        in.resize (in.size() + 200, 0.0f);
        const auto out = test::runKernel ([&] (float& l, float& r) { processFilter (*state, l, r, p, 1.0f, rate); }, in);

        const float g = 1.0f - std::exp (-6.2831855f * filterCutoffHz (40.0f, rate) / static_cast<float> (rate));
        float poles[4] {};
        for (std::size_t i = static_cast<std::size_t> (rate); i < in.size(); ++i)
        {
            float x = in[i];
            for (int k = 0; k < c.poles; ++k)
                x = poles[k] += (x - poles[k]) * g;
            ASSERT_NEAR (out.left[i], x, 1e-7f) << modelNames[c.model] << " poles " << c.poles << " at " << i;
        }
    }
}

// F = 50 leaves the cutoff alone; F = 100 opens it on a loud burst, F = 0 closes it further.
TEST (FilterKernels, EnvelopeAmountMovesTheCutoff)
{
    const double rate = 48000.0;
    for (int model = 0; model < 4; ++model)
    {
        const auto level = [&] (float amount) {
            auto state = preparedState (model, rate);
            const auto p = slotRecord ({ { 'A', cutoffLetterFor (1000.0) }, { 'B', 0 }, { 'C', 0 }, { 'D', 0 }, { 'F', amount }, { 'I', 100 } });
            const auto out = test::runKernel ([&] (float& l, float& r) { processFilter (*state, l, r, p, 1.0f, rate); },
                                              sine (4000.0, rate, 24000, 0.5f));
            return rms (out.left, 12000);
        };
        const double still = level (50.0f);
        EXPECT_GT (level (100.0f), 4.0 * still) << modelNames[model];
        EXPECT_LT (level (0.0f), 0.5 * still) << modelNames[model];
    }
}

// In a whole slot at half mix, the followers hear the dry input: a 10 kHz tone far above the
// band or cutoff still opens the envelope to its full level. Following the filtered signal
// would leave it near 0, following the slot's blended output near half.
TEST (FilterKernels, SlotFollowersReadTheDryInput)
{
    struct Case { int model; const char* name; float envelope; };
    const Case cases[] {
        { 0, "State Variable", 0.5f }, { 1, "Ladder", 0.5f }, { 2, "OTA", 0.5f }, { 3, "Sallen-Key", 0.5f },
        { 5, "Auto Wah", 0.5f * 0.70710678f }, // 32^0 × 0.7071 × peak at F = 50
    };
    const double rate = 48000.0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto slot = std::make_unique<EffectSlotProcessor>();
        slot->prepare (rate);
        // Low-pass at 60 Hz (24 dB) or the wah resting on its 260 Hz base; the envelope
        // leaves the cutoff alone (F = 50); fast attack, slow release.
        auto record = slotRecord ({ { 'A', c.model == 5 ? 0.0f : cutoffLetterFor (60.0) }, { 'B', 0 }, { 'C', 0 },
                                    { 'D', 0 }, { 'E', 100 }, { 'F', 50 }, { 'G', 0 }, { 'H', 100 }, { 'I', 50 } });
        record.type = InstrumentEffectType::Filter;
        record.model = c.model;
        record.mix = 50.0f;
        const auto normalised = normaliseEffectSlotParameters (record);
        const NoteActivityInfo notes;
        const auto tone = sine (10000.0, rate, 24000, 0.5f);
        double wet = 0.0;
        for (std::size_t i = 0; i < tone.size(); ++i)
        {
            float l = tone[i], r = -0.5f * tone[i];
            slot->processSample (normalised, l, r, rate, 120.0f, 440.0f, notes);
            if (i >= 12000)
                wet = std::max (wet, static_cast<double> (std::abs (l - 0.5f * tone[i])));
        }
        const auto& filter = slot->getFamilyStates().filter;
        const float envelopes[] { filter.stateVariable.envelope, filter.ladder.envelope, filter.ota.envelope,
                                  filter.sallenKey.envelope, 0.0f, filter.autoWah.envelope };
        EXPECT_NEAR (envelopes[c.model], c.envelope, 0.01f * c.envelope);
        EXPECT_LT (wet, 0.1); // the filter itself passes little of the tone
    }
}

// A reset puts back the start glide, so the same input renders the same output; extreme
// letters and rates stay finite; no allocation.
TEST (FilterKernels, ResetExtremesAndAllocation)
{
    for (int model = 0; model < 6; ++model)
    {
        auto state = preparedState (model, 48000.0);
        const auto p = slotRecord ({ { 'A', 30 }, { 'B', 80 }, { 'C', 70 }, { 'D', 60 }, { 'F', 90 } });
        const auto in = sine (220.0, 48000.0, 4000, 0.8f);
        const auto run = [&] { return test::runKernel ([&] (float& l, float& r) { processFilter (*state, l, r, p, 0.8f, 48000.0); }, in); };
        const auto first = run();
        resetFilterState (*state, 48000.0);
        EXPECT_EQ (run().left, first.left) << model;

        for (double rate : { 8000.0, 192000.0 })
            for (float letter : { -1000.0f, 1000.0f, 0.0f, 100.0f })
            {
                auto extreme = preparedState (model, rate);
                auto q = slotRecord();
                for (char c = 'A'; c <= 'P'; ++c)
                    test::setLetter (q, c, letter);
                float peak = 0.0f;
                const auto loud = sine (1000.0, rate, 8000, 4.0f);
                bool finite = true;
                {
                    zarvo::test::AllocationGuard guard;
                    for (float x : loud)
                    {
                        float l = x, r = -x;
                        processFilter (*extreme, l, r, q, 1.0f, rate);
                        finite = finite && std::isfinite (l) && std::isfinite (r);
                        peak = std::max (peak, std::max (std::abs (l), std::abs (r)));
                    }
                }
                EXPECT_TRUE (finite) << model << " " << rate << " " << letter;
                EXPECT_LT (peak, 100.0f) << model << " " << rate << " " << letter;
            }
    }
}

} // namespace
} // namespace zarvo

namespace zarvo
{
namespace
{

TEST (WahKernels, CentresAndVoicing)
{
    struct Case { float position, range; double hz; };
    const Case cases[] { { 0, 0, 420.0 }, { 100, 100, 3200.0 }, { 50, 0, 869.48 }, { 100, 0, 1800.0 }, { 0, 100, 280.0 } };
    const double rate = 48000.0;
    for (const auto& c : cases)
    {
        EXPECT_NEAR (wahCentreHz (c.position, c.range), c.hz, c.hz * 1e-4) << c.position << " " << c.range;
        // The rendered band peaks there: louder than a third of an octave either side.
        const auto p = slotRecord ({ { 'A', c.position }, { 'B', 100 }, { 'C', c.range }, { 'D', 0 }, { 'E', 100 } });
        const auto level = [&] (double hz) {
            auto state = preparedState (4, rate);
            const auto in = sine (hz, rate, 24000, 0.01f);
            const auto out = test::runKernel ([&] (float& l, float& r) { processFilter (*state, l, r, p, 1.0f, rate); }, in);
            return rms (out.left, 16000);
        };
        const double peak = level (c.hz);
        EXPECT_GT (peak, 1.5 * level (c.hz * 0.8)) << c.hz;
        EXPECT_GT (peak, 1.5 * level (c.hz * 1.25)) << c.hz;
    }

    for (float band : { 0.1f, 0.5f, -0.9f, 2.0f })
        EXPECT_FLOAT_EQ (voiceWah (0.0f, band, 0.0f, 0.0f), std::tanh (1.08f * band) / std::tanh (1.08f));
}

TEST (WahKernels, AutoWahCentreFollowsTheEnvelope)
{
    struct Case { float base, sweep, envelope, direction; double rate, hz; };
    const Case cases[] {
        { 0, 55, 0, 100, 48000, 260 },          // at rest on the base
        { 100, 55, 0, 0, 48000, 1800 },
        { 0, 100, 1, 0, 48000, 180 },           // downward sweep rests on the floor
        { 50, 0, 1, 100, 48000, 260 * std::sqrt (6.923077) * std::exp2 (0.25) },
        { 100, 100, 1, 100, 48000, 4200 },      // ceiling
        { 100, 100, 1, 100, 8000, 3200 },       // 0.4 fs at low rates
    };
    for (const auto& c : cases)
        EXPECT_NEAR (autoWahCentreHz (c.base, c.sweep, c.envelope, c.direction, c.rate), c.hz, c.hz * 1e-4) << c.hz;

    // A burst opens the envelope (held to 1), silence lets it fall back to nothing.
    auto state = preparedState (5, 48000.0);
    const auto p = slotRecord ({ { 'F', 100 }, { 'G', 0 }, { 'H', 0 } });
    auto burst = sine (500.0, 48000.0, 4800, 1.0f);
    test::runKernel ([&] (float& l, float& r) { processFilter (*state, l, r, p, 1.0f, 48000.0); }, burst);
    EXPECT_GT (state->autoWah.envelope, 0.99f);
    EXPECT_LE (state->autoWah.envelope, 1.0f);
    test::runKernel ([&] (float& l, float& r) { processFilter (*state, l, r, p, 1.0f, 48000.0); },
                     std::vector<float> (96000, 0.0f));
    EXPECT_LT (state->autoWah.envelope, 1e-6f);
}

} // namespace
} // namespace zarvo
