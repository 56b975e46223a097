/*
 * Checks a packed real transform in both directions against juce::dsp::FFT run on the same data.
 * Forward, a real frame goes to the full transform as complex numbers with zero imaginary parts
 * and to the packed one as half as many even/odd sample pairs, and the lower bins are compared.
 * Backward, a one-sided spectrum is completed by conjugate symmetry for the full inverse and
 * passed as it is to the packed one. A single noise generator runs through both halves, so
 * inserting a draw changes the data after it.
 */
#include "effects/kernels/pitch/RealFrameTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <memory>
#include <vector>

namespace zarvo
{
namespace
{

// Xorshift generator with a fixed seed, so a failure repeats exactly. The state must start
// nonzero, because shifts and XORs of zero stay at zero.
struct Noise
{
    std::uint32_t seed = 0x2468aceu;
    float next() noexcept
    {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        // Maps the 32-bit state onto -1 to 1: a state of 2^31 gives 0.5, which becomes 0.
        return static_cast<float> (seed) / 4294967295.0f * 2.0f - 1.0f;
    }
};

// The half-size packed transform against JUCE's full complex transform of the same real
// frame, both ways: bins and frames agree to float rounding of the frame's scale, for a
// frame of noise, a lone impulse at either end and a tone; the inverse ignores the
// imaginary parts of the DC and Nyquist bins, as the real part of a full inverse does.
template <int order>
void checkAgainstFullTransform()
{
    using Transform = RealFrameTransform<order>;
    constexpr int n = Transform::size;
    auto packed = std::make_unique<Transform>();
    juce::dsp::FFT full (order);

    std::vector<std::vector<float>> frames (4, std::vector<float> (static_cast<std::size_t> (n), 0.0f));
    Noise noise;
    for (auto& x : frames[0])
        x = noise.next();
    frames[1].front() = 1.0f;
    frames[2].back() = -1.0f;
    for (int i = 0; i < n; ++i)
        frames[3][static_cast<std::size_t> (i)] = 0.7f * static_cast<float> (std::sin (0.3 * i + 0.2));

    for (std::size_t f = 0; f < frames.size(); ++f)
    {
        SCOPED_TRACE (testing::Message() << "order " << order << ", frame " << f);
        const auto& x = frames[f];
        std::vector<std::complex<float>> in (static_cast<std::size_t> (n)), out (static_cast<std::size_t> (n));
        for (int i = 0; i < n; ++i)
            in[static_cast<std::size_t> (i)] = { x[static_cast<std::size_t> (i)], 0.0f };
        full.perform (in.data(), out.data(), false);

        std::vector<std::complex<float>> frame (static_cast<std::size_t> (n / 2));
        // Sample 2i becomes the real part and sample 2i + 1 the imaginary part, so 512 samples
        // fill 256 complex values.
        for (int i = 0; i < n / 2; ++i)
            frame[static_cast<std::size_t> (i)] = { x[static_cast<std::size_t> (2 * i)], x[static_cast<std::size_t> (2 * i + 1)] };
        std::vector<std::complex<float>> bins (static_cast<std::size_t> (Transform::binCount));
        packed->forward (frame.data(), bins.data());

        double scale = 0.0, worst = 0.0;
        for (int k = 0; k < Transform::binCount; ++k)
        {
            scale = std::max (scale, static_cast<double> (std::abs (out[static_cast<std::size_t> (k)])));
            worst = std::max (worst, static_cast<double> (std::abs (bins[static_cast<std::size_t> (k)] - out[static_cast<std::size_t> (k)])));
        }
        // The limit follows the largest bin, since float error grows with it, but stops shrinking
        // at a scale of 1. The impulse frames have bins of magnitude 1 and so get 2e-6.
        EXPECT_LT (worst, 2.0e-6 * std::max (scale, 1.0)) << "forward";
        EXPECT_EQ (bins.front().imag(), 0.0f);
        EXPECT_EQ (bins.back().imag(), 0.0f);
    }

    // Inverse of a one-sided spectrum with arbitrary DC and Nyquist imaginary parts.
    for (int trial = 0; trial < 3; ++trial)
    {
        SCOPED_TRACE (testing::Message() << "order " << order << ", inverse " << trial);
        std::vector<std::complex<float>> bins (static_cast<std::size_t> (Transform::binCount));
        for (auto& b : bins)
            b = { noise.next(), noise.next() };
        // With the other bins cleared, the expected frame is constant, and a leaked DC imaginary
        // part would show directly.
        if (trial == 1)
            std::fill (bins.begin() + 1, bins.end(), std::complex<float> {}); // DC alone
        std::vector<std::complex<float>> mirrored (static_cast<std::size_t> (n)), out (static_cast<std::size_t> (n));
        for (int k = 0; k < Transform::binCount; ++k)
            mirrored[static_cast<std::size_t> (k)] = bins[static_cast<std::size_t> (k)];
        // A real signal needs bin n - k to be the conjugate of bin k. At n = 512, bins 1 to 255
        // fill 511 down to 257, while 0 and 256 are their own mirrors and keep their arbitrary
        // imaginary parts.
        for (int k = 1; k < n / 2; ++k)
            mirrored[static_cast<std::size_t> (n - k)] = std::conj (bins[static_cast<std::size_t> (k)]);
        full.perform (mirrored.data(), out.data(), true);

        std::vector<std::complex<float>> frame (static_cast<std::size_t> (n / 2));
        packed->inverse (bins.data(), frame.data());
        double worst = 0.0;
        for (int i = 0; i < n; ++i)
        {
            // Undoes the pairing: sample 5 is the imaginary part of pair 2.
            const auto pair = frame[static_cast<std::size_t> (i / 2)];
            const float y = i % 2 == 0 ? pair.real() : pair.imag();
            worst = std::max (worst, static_cast<double> (std::abs (y - out[static_cast<std::size_t> (i)].real())));
        }
        EXPECT_LT (worst, 2.0e-7) << "inverse";
    }
}

TEST (RealFrameTransform, MatchesTheFullComplexTransform)
{
    checkAgainstFullTransform<9>();
    checkAgainstFullTransform<10>();
}

} // namespace
} // namespace zarvo
