#include "processor/voice/Decimator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numeric>
#include <random>

namespace zarvo
{
namespace
{
namespace decimatorTest
{

constexpr double pi = 3.14159265358979323846;

// The kernel's gain at a frequency given as a fraction of the output rate (the kernel runs
// at four times that rate).
double kernelGainAtOutputFraction (double fraction)
{
    const auto& h = decimatorKernel();
    const double omega = 2.0 * pi * fraction / oversamplingFactor;
    std::complex<double> sum;
    for (int i = 0; i < decimatorKernelSize; ++i)
        sum += h[static_cast<std::size_t> (i)] * std::polar (1.0, -omega * i);
    return std::abs (sum);
}

TEST (Decimator, KernelIsASymmetricUnityGainWindowedSinc)
{
    const auto& h = decimatorKernel();
    ASSERT_EQ (h.size(), 127u);

    for (int i = 0; i < decimatorCentreTap; ++i)
        EXPECT_EQ (h[static_cast<std::size_t> (i)], h[static_cast<std::size_t> (decimatorKernelSize - 1 - i)]) << "tap " << i;

    EXPECT_NEAR (std::accumulate (h.begin(), h.end(), 0.0), 1.0, 1.0e-14);

    // Before normalising, the centre tap is 0.225 x w(63) = 0.225 and tap 63 + d is
    // w(63 + d) sin(0.225 pi d) / (pi d); the ratio to the centre survives normalising.
    const auto window = [] (int i) { return 0.42 - 0.5 * std::cos (2.0 * pi * i / 126.0) + 0.08 * std::cos (4.0 * pi * i / 126.0); };
    for (int d : { 1, 4, 17, 40, 63 })
    {
        const double expected = window (63 + d) * std::sin (0.225 * pi * d) / (pi * d) / (0.225 * window (63));
        EXPECT_NEAR (h[static_cast<std::size_t> (63 + d)] / h[63], expected, 1.0e-12) << "offset " << d;
    }
}

TEST (Decimator, PassesTheAudioBandAndRejectsWhatWouldAlias)
{
    struct Case
    {
        double outputFraction;  // of the output rate
        double minDb;
        double maxDb;
    };
    const Case cases[] = {
        { 0.0, -1.0e-9, 1.0e-9 },
        { 0.1, -0.001, 0.001 },
        { 0.3, -0.001, 0.001 },
        { 0.45, -7.0, -5.0 },     // the pass band edge: half amplitude
        { 0.6, -300.0, -70.0 },   // folds back below the output's Nyquist frequency
        { 1.0, -300.0, -70.0 },
        { 1.9, -300.0, -70.0 },
    };

    for (const auto& c : cases)
    {
        const double db = 20.0 * std::log10 (kernelGainAtOutputFraction (c.outputFraction));
        EXPECT_GE (db, c.minDb) << "at " << c.outputFraction;
        EXPECT_LE (db, c.maxDb) << "at " << c.outputFraction;
    }
}

TEST (Decimator, ConstantInputComesOutUnchangedOnceTheHistoryIsFull)
{
    DecimatorState state;
    for (int output = 0; output < 40; ++output)
    {
        for (int sub = 0; sub < oversamplingFactor; ++sub)
            state.write (1.0, -1.0);

        const double left = decimateFir (state.left, state.newestIndex());
        const double right = decimateFir (state.right, state.newestIndex());
        if (output * oversamplingFactor + oversamplingFactor >= decimatorKernelSize)
        {
            EXPECT_NEAR (left, 1.0, 1.0e-14) << "output sample " << output;
            EXPECT_NEAR (right, -1.0, 1.0e-14) << "output sample " << output;
        }
    }
}

TEST (Decimator, PairSumsEqualTheFullConvolutionAtEveryIndex)
{
    std::mt19937 random (7);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    DecimatorHistory history {};
    for (auto& x : history)
        x = value (random);

    const auto& h = decimatorKernel();
    for (int newest = 0; newest < decimatorHistorySize; ++newest)
    {
        double full = 0.0;
        for (int k = 0; k < decimatorKernelSize; ++k)
            full += h[static_cast<std::size_t> (k)] * history[static_cast<std::size_t> ((newest - k) & decimatorHistoryMask)];
        EXPECT_NEAR (decimateFir (history, newest), full, 1.0e-14) << "newest " << newest;
    }
}

TEST (Decimator, StereoPassEqualsEachSideAloneAtEveryWriteIndex)
{
    // The stereo pass reads its own interleaved copies of the history; after any number
    // of writes (the copies wrap at different places) it must give each side's FIR to the bit.
    std::mt19937 random (11);
    std::uniform_real_distribution<double> value (-1.0, 1.0);
    DecimatorState state;
    for (int written = 0; written < 3 * decimatorHistorySize + 5; ++written)
    {
        state.write (value (random), value (random));
        if (written < decimatorHistorySize)
            continue;
        const auto out = decimateStereo (state);
        EXPECT_EQ (out.left, decimateFir (state.left, state.newestIndex())) << "after " << written + 1 << " writes";
        EXPECT_EQ (out.right, decimateFir (state.right, state.newestIndex())) << "after " << written + 1 << " writes";
    }
}

TEST (Decimator, EveryPathGivesEachSideItsOwnFirWhetherOrNotTheSidesMatch)
{
    // Stretches with both sides equal (where one pass may serve both) alternate with
    // stretches where they part: a single differing entry at the window's newest or oldest
    // end or inside it, or a whole run. Every path must still give each side its own FIR
    // to the bit.
    struct Stretch
    {
        int writes;
        int differFrom;  // the writes in the stretch whose right side differs; -1: none
        int differTo;
    };
    const Stretch stretches[] = {
        { 300, -1, -1 }, { 1, 0, 0 },   { 126, -1, -1 }, { 1, -1, -1 },   { 40, -1, -1 }, { 200, 150, 150 },
        { 130, 3, 90 },  { 128, -1, -1 }, { 64, 0, 0 },  { 200, -1, -1 },
    };

    for (auto path : { SimdPath::plain, SimdPath::sse2, SimdPath::avx2 })
    {
        std::mt19937 random (5);
        std::uniform_real_distribution<double> value (-1.0, 1.0);
        DecimatorState state;
        int written = 0;
        int sameOutputs = 0;
        for (const auto& stretch : stretches)
            for (int w = 0; w < stretch.writes; ++w, ++written)
            {
                const double left = value (random);
                // A large difference, so that it shows even at the window's outermost
                // taps, which are almost 0.
                state.write (left, w >= stretch.differFrom && w <= stretch.differTo ? left + 1000.0 : left);

                const auto out = decimateStereo (state, path);
                EXPECT_EQ (out.left, decimateFir (state.left, state.newestIndex())) << "after " << written + 1 << " writes";
                EXPECT_EQ (out.right, decimateFir (state.right, state.newestIndex())) << "after " << written + 1 << " writes";
                sameOutputs += out.left == out.right ? 1 : 0;
            }
        EXPECT_GT (sameOutputs, 500);
    }
}

} // namespace decimatorTest
} // namespace
} // namespace zarvo
