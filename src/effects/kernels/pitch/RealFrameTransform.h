#pragma once

#include "dsp/MathConstants.h"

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
// caller owns the frame and bin buffers; the transform and the twiddles are built by the
// constructor, and forward and inverse never allocate.
template <int order>
class RealFrameTransform
{
public:
    static constexpr int size = 1 << order;
    static constexpr int half = size / 2;
    static constexpr int binCount = half + 1;

    RealFrameTransform()
    {
        for (int k = 0; k < half; ++k)
        {
            const double angle = -MathConstants<double>::twoPi * static_cast<double> (k) / static_cast<double> (size);
            twiddleRe[static_cast<std::size_t> (k)] = static_cast<float> (std::cos (angle));
            twiddleIm[static_cast<std::size_t> (k)] = static_cast<float> (std::sin (angle));
        }
    }

    // Bins 0 .. size / 2 of the unscaled forward transform of a frame whose sample 2n is the
    // real part of packed[n] and sample 2n + 1 its imaginary part; the DC and Nyquist bins
    // come out with an imaginary part of exactly 0. `bins` holds binCount elements and is
    // separate from `packed`; the half-size spectra are separated in place, a pair of
    // mirrored bins at a time.
    void forward (const std::complex<float>* packed, std::complex<float>* bins) noexcept
    {
        transform.perform (packed, bins, false);
        const float z0r = bins[0].real(), z0i = bins[0].imag();
        for (int k = 1; k <= half / 2; ++k)
        {
            const int m = half - k;
            const auto zk = bins[k], zm = bins[m];
            bins[k] = joined (zk, zm, k);
            if (m != k)
                bins[m] = joined (zm, zk, m);
        }
        bins[0] = { z0r + z0i, 0.0f };
        bins[half] = { z0r - z0i, 0.0f };
    }

    // The real frame whose spectrum has bins 0 .. size / 2 (and their mirrors), scaled by
    // 1 / size, packed as forward takes it: what the real part of a full complex inverse of
    // the mirrored spectrum gives. Only the real parts of the DC and Nyquist bins count, as
    // in that real part. The bins are overwritten.
    void inverse (std::complex<float>* bins, std::complex<float>* packed) noexcept
    {
        const float dc = bins[0].real(), nyquist = bins[half].real();
        for (int k = 1; k <= half / 2; ++k)
        {
            const int m = half - k;
            const auto xk = bins[k], xm = bins[m];
            bins[k] = split (xk, xm, k);
            if (m != k)
                bins[m] = split (xm, xk, m);
        }
        bins[0] = { 0.5f * (dc + nyquist), 0.5f * (dc - nyquist) };
        transform.perform (bins, packed, true);
    }

private:
    // Bin k of the full spectrum from bins k and N/2 − k of the half-size one: even part
    // (a + b) / 2 and odd part (a − b) / 2i with b = conj(z[N/2 − k]), then even + w^k × odd.
    std::complex<float> joined (std::complex<float> zk, std::complex<float> zm, int k) const noexcept
    {
        const auto ks = static_cast<std::size_t> (k);
        const float ar = zk.real(), ai = zk.imag();
        const float br = zm.real(), bi = -zm.imag();
        const float evenRe = 0.5f * (ar + br), evenIm = 0.5f * (ai + bi);
        const float oddRe = 0.5f * (ai - bi), oddIm = -0.5f * (ar - br);
        const float wr = twiddleRe[ks], wi = twiddleIm[ks];
        return { evenRe + (wr * oddRe - wi * oddIm), evenIm + (wr * oddIm + wi * oddRe) };
    }

    // The inverse step: even part (a + b) / 2, odd part (a − b) / 2 turned back by w^−k,
    // packed as even + i × odd.
    std::complex<float> split (std::complex<float> xk, std::complex<float> xm, int k) const noexcept
    {
        const auto ks = static_cast<std::size_t> (k);
        const float ar = xk.real(), ai = xk.imag();
        const float br = xm.real(), bi = -xm.imag();
        const float evenRe = 0.5f * (ar + br), evenIm = 0.5f * (ai + bi);
        const float dr = 0.5f * (ar - br), di = 0.5f * (ai - bi);
        const float wr = twiddleRe[ks], wi = -twiddleIm[ks];
        const float oddRe = dr * wr - di * wi, oddIm = dr * wi + di * wr;
        return { evenRe - oddIm, evenIm + oddRe };
    }

    juce::dsp::FFT transform { order - 1 };
    std::array<float, half> twiddleRe {}, twiddleIm {};
};

} // namespace zarvo
