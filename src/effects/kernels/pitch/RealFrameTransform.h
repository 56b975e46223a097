#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>
#include <complex>

namespace zarvo
{

// The transform of a real frame of 2^order samples through JUCE's complex transform of half
// that size: even samples ride in the real part, odd ones in the imaginary part, and one pass
// over the bins separates the two half-size spectra and joins them. Half the butterflies of
// a full complex transform of a real frame, with the same bins to float rounding. The
// transform and all scratch are built by the constructor; forward and inverse never allocate.
template <int order>
class RealFrameTransform
{
public:
    static constexpr int size = 1 << order;
    static constexpr int half = size / 2;
    static constexpr int binCount = half + 1;

    RealFrameTransform()
    {
        constexpr double turn = 6.283185307179586;
        for (int k = 0; k < half; ++k)
        {
            const double angle = -turn * static_cast<double> (k) / static_cast<double> (size);
            twiddleRe[static_cast<std::size_t> (k)] = static_cast<float> (std::cos (angle));
            twiddleIm[static_cast<std::size_t> (k)] = static_cast<float> (std::sin (angle));
        }
    }

    // The caller writes sample 2n of the frame to the real part of element n and sample
    // 2n + 1 to its imaginary part, then calls forward.
    std::complex<float>* packedFrame() noexcept { return packed.data(); }

    // Bins 0 .. size / 2 of the unscaled forward transform of the packed frame; the DC and
    // Nyquist bins come out with an imaginary part of exactly 0.
    void forward (std::complex<float>* bins) noexcept
    {
        transform.perform (packed.data(), work.data(), false);
        const float z0r = work[0].real(), z0i = work[0].imag();
        bins[0] = { z0r + z0i, 0.0f };
        bins[half] = { z0r - z0i, 0.0f };
        for (int k = 1; k < half; ++k)
        {
            const auto ks = static_cast<std::size_t> (k), ms = static_cast<std::size_t> (half - k);
            const float ar = work[ks].real(), ai = work[ks].imag();
            const float br = work[ms].real(), bi = -work[ms].imag();
            // Even part (a + b) / 2, odd part (a − b) / 2i, then even + w^k × odd.
            const float evenRe = 0.5f * (ar + br), evenIm = 0.5f * (ai + bi);
            const float oddRe = 0.5f * (ai - bi), oddIm = -0.5f * (ar - br);
            const float wr = twiddleRe[ks], wi = twiddleIm[ks];
            bins[k] = { evenRe + (wr * oddRe - wi * oddIm), evenIm + (wr * oddIm + wi * oddRe) };
        }
    }

    // The real frame whose spectrum has bins 0 .. size / 2 (and their mirrors), scaled by
    // 1 / size: what the real part of a full complex inverse of the mirrored spectrum gives.
    // Only the real parts of the DC and Nyquist bins count, as in that real part.
    void inverse (const std::complex<float>* bins, float* frame) noexcept
    {
        const float dc = bins[0].real(), nyquist = bins[half].real();
        work[0] = { 0.5f * (dc + nyquist), 0.5f * (dc - nyquist) };
        for (int k = 1; k < half; ++k)
        {
            const auto ks = static_cast<std::size_t> (k);
            const float ar = bins[k].real(), ai = bins[k].imag();
            const float br = bins[half - k].real(), bi = -bins[half - k].imag();
            // Even part (a + b) / 2; odd part (a − b) / 2 turned back by w^−k; packed as
            // even + i × odd.
            const float evenRe = 0.5f * (ar + br), evenIm = 0.5f * (ai + bi);
            const float dr = 0.5f * (ar - br), di = 0.5f * (ai - bi);
            const float wr = twiddleRe[ks], wi = -twiddleIm[ks];
            const float oddRe = dr * wr - di * wi, oddIm = dr * wi + di * wr;
            work[ks] = { evenRe - oddIm, evenIm + oddRe };
        }
        transform.perform (work.data(), packed.data(), true);
        for (int n = 0; n < half; ++n)
        {
            frame[2 * n] = packed[static_cast<std::size_t> (n)].real();
            frame[2 * n + 1] = packed[static_cast<std::size_t> (n)].imag();
        }
    }

private:
    juce::dsp::FFT transform { order - 1 };
    std::array<std::complex<float>, half> packed {}, work {};
    std::array<float, half> twiddleRe {}, twiddleIm {};
};

} // namespace zarvo
