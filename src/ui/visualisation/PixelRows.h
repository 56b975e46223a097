#pragma once

#include "dsp/SimdSupport.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace zarvo
{

// Rows of packed RGB pixels (three bytes each): the steps of an image drawn scaled with the
// renderer's bilinear filter (a horizontal pass into 16-bit rows, a vertical blend of two of
// them) and of a row laid over another at an opacity. Each step has a plain form and vector
// forms that give the same bytes: the blends written once over the register widths of
// PixelLanes.h (PixelRowKernels.h), the filter in the forms each width's byte moves allow.
// `path` caps the width (by default the widest the build and the CPU run); PixelRows.cpp
// chooses it in one place.
namespace pixelRows
{

// A destination pixel's two source pixels (byte offsets into the source row) and the share
// of the second, 0..255. At an edge both are the same pixel.
struct Tap
{
    int first = 0;
    int second = 0;
    int weight = 0;
};

// Taps with what the vector forms need, kept with them: the factors each pixel multiplies by
// and, once finish() has run, for every eight filtered values the 16-byte window of the
// source row they come from and where in it each value's two source bytes lie.
struct Taps
{
    void resize (size_t count);
    void set (size_t index, Tap tap);
    void finish();

    std::vector<Tap> taps;
    std::vector<std::array<juce::uint16, 8>> factors;  // 256 - w three times, w three times

    // One entry per eight values (three per pixel), each kind in its own array so that two
    // neighbouring blocks' entries lie side by side for a 32-byte register.
    std::vector<int> windows;  // the window's first byte in the source row; -1: its values lie wider apart
    std::vector<std::array<juce::int8, 16>> firsts, seconds;  // byte shuffles: value i from bytes first[2i], second[2i]
    std::vector<std::array<juce::uint16, 8>> firstFactors, secondFactors;

    // The same for every 32 values (four blocks) at once, for a 64-byte register whose bytes
    // a shuffle can take from anywhere in it.
    std::vector<int> wideWindows;  // -1: the 32 values' source bytes lie wider apart than 64
    std::vector<std::array<juce::int8, 64>> wideFirsts, wideSeconds;
    std::vector<std::array<juce::uint16, 32>> wideWeights;
};

// Per channel (256 - w) * a + w * b for destination pixels first..last - 1, into three
// 16-bit values each at out[3 * x]; `rowBytes` bounds what may be read of `line`. The
// AVX-512 form needs the byte shuffles of AVX512-VBMI too; without them it runs AVX2.
void filterRow (const juce::uint8* line, int rowBytes, const Taps& taps, int first, int last, juce::uint16* out,
                SimdPath path = widestSimdPathWithAvx512()) noexcept;

// One byte of two filtered rows, the lower one's share `weight` (1..255): each row's part is
// the upper half of a 16 x 16-bit product (what a vector unit does in one step), so a byte is
// at most one level from the exact (256 - w) * upper + w * lower over 2^16.
inline juce::uint8 blendedByte (unsigned upper, unsigned lower, int weight) noexcept
{
    const auto upperFactor = static_cast<unsigned> (juce::jmin (255, 256 - weight)) << 8;
    const auto lowerFactor = static_cast<unsigned> (weight) << 8;
    return static_cast<juce::uint8> ((((upper * upperFactor) >> 16) + ((lower * lowerFactor) >> 16) + 128u) >> 8);
}

// blendedByte over a run of bytes.
void blendRows (const juce::uint16* upper, const juce::uint16* lower, int weight, juce::uint8* out, int bytes,
                SimdPath path = widestSimdPathWithAvx512()) noexcept;

// blendRows' bytes laid straight over the destination as blendOver lays them, in one pass.
void blendRowsOver (const juce::uint16* upper, const juce::uint16* lower, int weight, juce::uint8* dest, int bytes, int alpha,
                    SimdPath path = widestSimdPath()) noexcept;

// Opaque source bytes laid over the destination at `alpha` (0..255) with the renderer's own
// per-channel arithmetic: (s * a >> 8) + (d * (256 - (255 * a >> 8)) >> 8).
void blendOver (const juce::uint8* source, juce::uint8* dest, int bytes, int alpha, SimdPath path = widestSimdPath()) noexcept;

// One premultiplied colour over a run of pixels: laid on when opaque, else blended as the
// renderer blends it, (c + (d * (256 - alpha) >> 8)) per channel.
void fillColour (juce::PixelARGB colour, juce::uint8* dest, int pixels, SimdPath path = widestSimdPath()) noexcept;
void blendColour (juce::PixelARGB colour, juce::uint8* dest, int pixels, SimdPath path = widestSimdPath()) noexcept;

// A run of premultiplied colours over as many pixels, each blended as the renderer blends
// it; below an alpha of 255 the colours are first scaled by it (the renderer's extra alpha).
void blendColours (const juce::PixelARGB* colours, juce::uint8* dest, int pixels, int alpha,
                   SimdPath path = widestSimdPath()) noexcept;

// A colour at each coverage level, as the renderer scales it for a partly covered pixel; a
// wholly covered one (255) takes the colour as it is.
void colourAtEachCoverage (juce::PixelARGB colour, std::array<juce::PixelARGB, 256>& table) noexcept;

// Blends each pixel named in `touched` ((y << 16) | x) once with the colour at its summed
// coverage (256ths, kept in `coverage` a frame row of `coverageWidth` at a time), and clears
// that coverage again.
void blendTouchedPixels (const juce::Image::BitmapData& pixels, const std::vector<juce::uint32>& touched,
                         std::vector<juce::uint16>& coverage, int coverageWidth,
                         const std::array<juce::PixelARGB, 256>& colourAtCoverage) noexcept;

} // namespace pixelRows
} // namespace zarvo
