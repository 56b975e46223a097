#include "ui/visualisation/PixelRows.h"

#include "ui/visualisation/PixelLanes.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zarvo::pixelRows
{
namespace
{
inline juce::uint8 blendOverByte (unsigned source, unsigned dest, unsigned alpha, unsigned destShare) noexcept
{
    return static_cast<juce::uint8> (juce::jmin (255u, ((source * alpha) >> 8) + ((dest * destShare) >> 8)));
}

unsigned destShareFor (unsigned sourceShare) noexcept
{
    return 0x100u - ((0xffu * sourceShare) >> 8);
}

// Each register width's steps, and for the widths with a byte shuffle, the filter's blocks.
#if ZARVO_SSE2
namespace rowSteps128
{
using namespace pixelLanes128;
#include "ui/visualisation/PixelRowKernels.h"
} // namespace rowSteps128
#endif

#if ZARVO_AVX2
ZARVO_TARGET_REGION_BEGIN ("avx2")
namespace rowSteps256
{
using namespace pixelLanes256;
#include "ui/visualisation/PixelRowKernels.h"
} // namespace rowSteps256

namespace filterBlocks128
{
using namespace pixelLanes128;
inline Register shuffleInParts (Register bytes, Register indexes) noexcept { return _mm_shuffle_epi8 (bytes, indexes); }
inline Register loadWindows (const juce::uint8* line, const int* windows) noexcept { return loadRegister (line + windows[0]); }
#include "ui/visualisation/PixelFilterKernels.h"
} // namespace filterBlocks128

namespace filterBlocks256
{
using namespace pixelLanes256;
inline Register shuffleInParts (Register bytes, Register indexes) noexcept { return _mm256_shuffle_epi8 (bytes, indexes); }
inline Register loadWindows (const juce::uint8* line, const int* windows) noexcept
{
    return _mm256_inserti128_si256 (_mm256_castsi128_si256 (_mm_loadu_si128 (reinterpret_cast<const __m128i*> (line + windows[0]))),
                                    _mm_loadu_si128 (reinterpret_cast<const __m128i*> (line + windows[1])), 1);
}
#include "ui/visualisation/PixelFilterKernels.h"
} // namespace filterBlocks256
ZARVO_TARGET_REGION_END
#endif

#if ZARVO_AVX512
ZARVO_TARGET_REGION_BEGIN ("avx512f,avx512bw")
namespace rowSteps512
{
using namespace pixelLanes512;
#include "ui/visualisation/PixelRowKernels.h"
} // namespace rowSteps512
ZARVO_TARGET_REGION_END

inline bool cpuHasWordVectors() noexcept
{
    __builtin_cpu_init();
    return avx512Available && __builtin_cpu_supports ("avx512bw");
}

inline bool cpuHasByteShuffles() noexcept
{
    __builtin_cpu_init();
    return cpuHasWordVectors() && __builtin_cpu_supports ("avx512vbmi");
}

const bool wordVectorsAvailable = cpuHasWordVectors();
const bool byteShufflesAvailable = cpuHasByteShuffles();
#endif

// The register widths a row step can take, narrowest to widest.
enum class RowWidth
{
    plain,
    bits128,
    bits256,
    bits512
};

// The one place a width is chosen: the widest `path` asks for that this build and CPU run.
RowWidth widestRowWidth ([[maybe_unused]] SimdPath path) noexcept
{
#if ZARVO_AVX512
    if (path == SimdPath::avx512 && wordVectorsAvailable)
        return RowWidth::bits512;
#endif
#if ZARVO_AVX2
    if ((path == SimdPath::avx2 || path == SimdPath::avx512) && avx2Available)
        return RowWidth::bits256;
#endif
#if ZARVO_SSE2
    if (path != SimdPath::plain)
        return RowWidth::bits128;
#endif
    return RowWidth::plain;
}

// Runs `step` in each vector width up to the widest for `path`, widest first, each from where
// the wider one stopped. It is called with the width's Steps (PixelRowKernels.h) and the bytes
// done so far, and returns how many more it did; the total comes back.
template <typename Step>
int inVectorWidths (SimdPath path, Step&& step) noexcept
{
    [[maybe_unused]] const auto widest = widestRowWidth (path);
    int done = 0;
#if ZARVO_AVX512
    if (widest >= RowWidth::bits512)
        done += step (rowSteps512::Steps {}, done);
#endif
#if ZARVO_AVX2
    if (widest >= RowWidth::bits256)
        done += step (rowSteps256::Steps {}, done);
#endif
#if ZARVO_SSE2
    if (widest >= RowWidth::bits128)
        done += step (rowSteps128::Steps {}, done);
#else
    juce::ignoreUnused (step);
#endif
    return done;
}
} // namespace

void Taps::resize (size_t count)
{
    taps.resize (count);
    factors.resize (count);
}

void Taps::finish()
{
    const auto values = 3 * taps.size();
    const auto numBlocks = (values + 7) / 8;
    windows.resize (numBlocks);
    firsts.resize (numBlocks);
    seconds.resize (numBlocks);
    firstFactors.resize (numBlocks);
    secondFactors.resize (numBlocks);
    for (size_t b = 0; b < numBlocks; ++b)
    {
        const auto firstValue = 8 * b, endValue = std::min (values, firstValue + 8);
        auto low = std::numeric_limits<int>::max(), high = 0;
        for (auto v = firstValue; v < endValue; ++v)
        {
            const auto& tap = taps[v / 3];
            low = std::min ({ low, tap.first, tap.second });
            high = std::max ({ high, tap.first, tap.second });
        }
        windows[b] = endValue - firstValue == 8 && high + 2 - low < 16 ? low : -1;
        for (size_t i = 0; i < 8; ++i)
        {
            const auto v = firstValue + i;
            const auto& tap = taps[std::min (v, values - 1) / 3];
            const auto channel = static_cast<int> (v % 3);
            firsts[b][2 * i] = static_cast<juce::int8> (tap.first + channel - low);
            seconds[b][2 * i] = static_cast<juce::int8> (tap.second + channel - low);
            firsts[b][2 * i + 1] = seconds[b][2 * i + 1] = static_cast<juce::int8> (-128);  // a zero high byte
            firstFactors[b][i] = static_cast<juce::uint16> (256 - tap.weight);
            secondFactors[b][i] = static_cast<juce::uint16> (tap.weight);
        }
    }

    const auto numWide = values / 32;
    wideWindows.resize (numWide);
    wideFirsts.resize (numWide);
    wideSeconds.resize (numWide);
    wideWeights.resize (numWide);
    for (size_t b = 0; b < numWide; ++b)
    {
        auto low = std::numeric_limits<int>::max(), high = 0;
        for (auto v = 32 * b; v < 32 * b + 32; ++v)
        {
            const auto& tap = taps[v / 3];
            low = std::min ({ low, tap.first, tap.second });
            high = std::max ({ high, tap.first, tap.second });
        }
        wideWindows[b] = high + 2 - low < 64 ? low : -1;
        for (size_t i = 0; i < 32; ++i)
        {
            const auto v = 32 * b + i;
            const auto& tap = taps[v / 3];
            const auto channel = static_cast<int> (v % 3);
            const auto inWindow = [&] (int byte) { return static_cast<juce::int8> (wideWindows[b] < 0 ? 0 : byte + channel - low); };
            wideFirsts[b][2 * i] = inWindow (tap.first);
            wideSeconds[b][2 * i] = inWindow (tap.second);
            wideFirsts[b][2 * i + 1] = wideSeconds[b][2 * i + 1] = 0;  // masked to a zero high byte
            wideWeights[b][i] = static_cast<juce::uint16> (tap.weight);
        }
    }
}

void Taps::set (size_t index, Tap tap)
{
    taps[index] = tap;
    const auto a = static_cast<juce::uint16> (256 - tap.weight), b = static_cast<juce::uint16> (tap.weight);
    factors[index] = { a, a, a, b, b, b, 0, 0 };
}

namespace
{
// A destination pixel's three values from its two taps, one by one.
inline void filterPixel (const juce::uint8* line, const Tap& tap, juce::uint16* out) noexcept
{
    const auto* a = line + tap.first;
    const auto* b = line + tap.second;
    const auto wb = static_cast<unsigned> (tap.weight), wa = 256u - wb;
    out[0] = static_cast<juce::uint16> (wa * a[0] + wb * b[0]);
    out[1] = static_cast<juce::uint16> (wa * a[1] + wb * b[1]);
    out[2] = static_cast<juce::uint16> (wa * a[2] + wb * b[2]);
}

#if ZARVO_AVX2
ZARVO_TARGET_REGION_BEGIN ("avx2")
// Blocks firstBlock .. endBlock - 1: two at a time in one register where both windows lie
// within the row, else one, else value by value.
void filterBlockRange (const juce::uint8* line, int rowBytes, const Taps& taps, size_t firstBlock, size_t endBlock,
                       juce::uint16* out) noexcept
{
    auto inRow = [&taps, rowBytes] (size_t b) { return taps.windows[b] >= 0 && taps.windows[b] + 16 <= rowBytes; };
    for (auto b = firstBlock; b < endBlock;)
    {
        if (b + 2 <= endBlock && inRow (b) && inRow (b + 1))
        {
            filterBlocks256::filterBlocks (line, taps, b, out);
            b += 2;
            continue;
        }
        if (inRow (b))
        {
            filterBlocks128::filterBlocks (line, taps, b, out);
        }
        else
        {
            for (size_t i = 0; i < 8; ++i)
            {
                const auto v = 8 * b + i;
                const auto& tap = taps.taps[v / 3];
                const auto channel = static_cast<int> (v % 3);
                out[v] = static_cast<juce::uint16> ((256u - static_cast<unsigned> (tap.weight)) * line[tap.first + channel]
                                                    + static_cast<unsigned> (tap.weight) * line[tap.second + channel]);
            }
        }
        ++b;
    }
}
ZARVO_TARGET_REGION_END
#endif

#if ZARVO_AVX512
ZARVO_TARGET_REGION_BEGIN ("avx512f,avx512bw,avx512vbmi")
// 32 values a step from one 64-byte window (a masked load, so nothing past the row is read):
// the two taps' bytes shuffled into the low byte of each 16-bit lane, then the plain form's
// sums. A step whose source bytes lie too far apart is left to the eight-value blocks.
void filterWideBlocks (const juce::uint8* line, int rowBytes, const Taps& taps, size_t firstWide, size_t endWide,
                       juce::uint16* out) noexcept
{
    const auto* const windows = taps.wideWindows.data();
    const auto* const firsts = taps.wideFirsts.data();
    const auto* const seconds = taps.wideSeconds.data();
    const auto* const weights = taps.wideWeights.data();
    const auto lowBytes = static_cast<__mmask64> (0x5555555555555555ull);
    const auto whole = _mm512_set1_epi16 (256);
    for (auto b = firstWide; b < endWide; ++b)
    {
        const auto start = windows[b];
        if (start < 0)
        {
            filterBlockRange (line, rowBytes, taps, 4 * b, 4 * b + 4, out);
            continue;
        }
        const auto left = rowBytes - start;
        const auto readable = left >= 64 ? ~static_cast<__mmask64> (0) : (static_cast<__mmask64> (1) << left) - 1;
        const auto window = _mm512_maskz_loadu_epi8 (readable, line + start);
        const auto a = _mm512_maskz_permutexvar_epi8 (lowBytes, _mm512_loadu_si512 (firsts[b].data()), window);
        const auto c = _mm512_maskz_permutexvar_epi8 (lowBytes, _mm512_loadu_si512 (seconds[b].data()), window);
        const auto w = _mm512_loadu_si512 (weights[b].data());
        _mm512_storeu_si512 (out + 32 * b, _mm512_add_epi16 (_mm512_mullo_epi16 (a, _mm512_sub_epi16 (whole, w)),
                                                             _mm512_mullo_epi16 (c, w)));
    }
}
ZARVO_TARGET_REGION_END
#endif

#if ZARVO_AVX2
// The pixels first..last - 1 in blocks of eight values where whole blocks lie inside them, the
// pixels at either end one by one; with `wide`, 32 values at a time where they can.
void filterInBlocks (const juce::uint8* line, int rowBytes, const Taps& taps, int first, int last, juce::uint16* out,
                     [[maybe_unused]] bool wide) noexcept
{
    const auto firstBlock = (static_cast<size_t> (3 * first) + 7) / 8;
    const auto endBlock = std::max (firstBlock, static_cast<size_t> (3 * last) / 8);
    const auto blockStart = static_cast<int> (8 * firstBlock), blockEnd = static_cast<int> (8 * endBlock);
    const auto wholeFirst = juce::jmin (last, (blockStart + 2) / 3), wholeEnd = juce::jmax (wholeFirst, blockEnd / 3);
    for (auto x = first; x < wholeFirst; ++x)
        filterPixel (line, taps.taps[static_cast<size_t> (x)], out + 3 * x);
    for (auto x = wholeEnd; x < last; ++x)
        filterPixel (line, taps.taps[static_cast<size_t> (x)], out + 3 * x);
    // A pixel split across the blocks' edge is written whole by the plain form first,
    // then the blocks write their share of it again, with the same values.
   #if ZARVO_AVX512
    const auto firstWide = (firstBlock + 3) / 4, endWide = std::max (firstWide, endBlock / 4);
    if (wide && firstWide < endWide)
    {
        filterBlockRange (line, rowBytes, taps, firstBlock, 4 * firstWide, out);
        filterWideBlocks (line, rowBytes, taps, firstWide, endWide, out);
        filterBlockRange (line, rowBytes, taps, 4 * endWide, endBlock, out);
        return;
    }
   #endif
    filterBlockRange (line, rowBytes, taps, firstBlock, endBlock, out);
}
#endif

#if ZARVO_SSE2
// Pixel by pixel: eight bytes from the first tap hold both taps' pixels when they are
// neighbours; the products of the first three and of the next three, added.
void filterInPixelPairs (const juce::uint8* line, int rowBytes, const Taps& taps, int first, int last, juce::uint16* out) noexcept
{
    const auto* const tapData = taps.taps.data();
    const auto* const factorData = taps.factors.data();
    const auto zero = _mm_setzero_si128();
    for (auto x = first; x < last; ++x)
    {
        const auto tap = tapData[x];
        if (tap.second != tap.first + 3 || tap.first + 8 > rowBytes || x + 1 >= last)
        {
            filterPixel (line, tap, out + 3 * x);
            continue;
        }
        const auto pixels = _mm_unpacklo_epi8 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (line + tap.first)), zero);
        const auto factors = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (factorData[x].data()));
        const auto products = _mm_mullo_epi16 (pixels, factors);
        _mm_storel_epi64 (reinterpret_cast<__m128i*> (out + 3 * x), _mm_add_epi16 (products, _mm_srli_si128 (products, 6)));
    }
}
#endif
} // namespace

void filterRow (const juce::uint8* line, int rowBytes, const Taps& taps, int first, int last, juce::uint16* out,
                SimdPath path) noexcept
{
    [[maybe_unused]] const auto widest = widestRowWidth (path);
   #if ZARVO_AVX2
    if (widest >= RowWidth::bits256 && ! taps.windows.empty())
    {
       #if ZARVO_AVX512
        const auto wide = path == SimdPath::avx512 && byteShufflesAvailable;
       #else
        const auto wide = false;
       #endif
        filterInBlocks (line, rowBytes, taps, first, last, out, wide);
        return;
    }
   #endif
   #if ZARVO_SSE2
    if (widest >= RowWidth::bits128)
    {
        filterInPixelPairs (line, rowBytes, taps, first, last, out);
        return;
    }
   #endif
    juce::ignoreUnused (rowBytes);
    for (auto x = first; x < last; ++x)
        filterPixel (line, taps.taps[static_cast<size_t> (x)], out + 3 * x);
}

void blendRows (const juce::uint16* upper, const juce::uint16* lower, int weight, juce::uint8* out, int bytes,
                SimdPath path) noexcept
{
    auto i = inVectorWidths (path, [&] (auto steps, int done)
                             { return steps.blendRows (upper + done, lower + done, weight, out + done, bytes - done); });
    for (; i < bytes; ++i)
        out[i] = blendedByte (upper[i], lower[i], weight);
}

void blendOver (const juce::uint8* source, juce::uint8* dest, int bytes, int alpha, SimdPath path) noexcept
{
    const auto sourceShare = static_cast<unsigned> (alpha);
    const auto destShare = destShareFor (sourceShare);
    auto i = inVectorWidths (path, [&] (auto steps, int done)
                             { return steps.blendOver (source + done, dest + done, bytes - done, sourceShare, destShare); });
    for (; i < bytes; ++i)
        dest[i] = blendOverByte (source[i], dest[i], sourceShare, destShare);
}

void blendRowsOver (const juce::uint16* upper, const juce::uint16* lower, int weight, juce::uint8* dest, int bytes, int alpha,
                    SimdPath path) noexcept
{
    const auto sourceShare = static_cast<unsigned> (alpha);
    const auto destShare = destShareFor (sourceShare);
    auto i = inVectorWidths (path, [&] (auto steps, int done)
                             { return steps.blendRowsOver (upper + done, lower + done, weight, dest + done, bytes - done, sourceShare, destShare); });
    for (; i < bytes; ++i)
        dest[i] = blendOverByte (blendedByte (upper[i], lower[i], weight), dest[i], sourceShare, destShare);
}

#if ZARVO_SSE2
namespace
{
// The colour's bytes in the order packed RGB pixels hold them, repeated: 24 bytes (three
// 64-bit words) make one period, and three registers (48 bytes) hold every phase. Made in
// registers, not stored and read back: a short run would otherwise wait on each read for
// the narrower stores before it.
struct ColourPattern
{
    explicit ColourPattern (juce::PixelARGB colour) noexcept
    {
        juce::uint8 pixel[4] {};
        pixel[juce::PixelRGB::indexR] = colour.getRed();
        pixel[juce::PixelRGB::indexG] = colour.getGreen();
        pixel[juce::PixelRGB::indexB] = colour.getBlue();
        std::uint32_t one;
        std::memcpy (&one, pixel, 4);
        // Byte k of the endless pattern is pixel[k % 3]: the first word holds bytes 0..7, the
        // second 8..15 (bytes 2..7 of the first, then 2..3 again), the third 16..23.
        const auto first = static_cast<std::uint64_t> (one) | static_cast<std::uint64_t> (one) << 24 | static_cast<std::uint64_t> (one) << 48;
        const auto second = first >> 16 | first << 32, third = first >> 8 | first << 40;
        parts[0] = _mm_set_epi64x (static_cast<long long> (second), static_cast<long long> (first));
        parts[1] = _mm_set_epi64x (static_cast<long long> (first), static_cast<long long> (third));
        parts[2] = _mm_set_epi64x (static_cast<long long> (third), static_cast<long long> (second));
    }

    // 16 pattern bytes from byte `offset` on (any offset): bytes 16 and 32 start the second
    // and third phases, so the part of the offset's phase.
    __m128i at (int offset) const noexcept
    {
        const auto phase = offset % 3;
        return phase == 0 ? parts[0] : (phase == 1 ? parts[1] : parts[2]);
    }

    __m128i parts[3];
};
} // namespace
#endif

void fillColour (juce::PixelARGB colour, juce::uint8* dest, int pixels, SimdPath path) noexcept
{
   #if ZARVO_SSE2
    // A run of 16 bytes or more: whole registers, the last one reaching back over bytes
    // already laid (laying a colour twice leaves it as once).
    const auto bytes = 3 * pixels;
    if (bytes >= 16 && path != SimdPath::plain)
    {
        const ColourPattern pattern (colour);
        auto i = inVectorWidths (path, [&] (auto steps, int done)
                                 { return bytes - done < 3 * steps.bytes ? 0 : steps.fillColour (pattern.parts, dest + done, bytes - done); });
        for (; i + 16 <= bytes; i += 16)
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + i), pattern.at (i));
        if (i < bytes)
            _mm_storeu_si128 (reinterpret_cast<__m128i*> (dest + bytes - 16), pattern.at (bytes - 16));
        return;
    }
   #else
    juce::ignoreUnused (path);
   #endif
    for (int x = 0; x < pixels; ++x)
        reinterpret_cast<juce::PixelRGB*> (dest + 3 * x)->set (colour);
}

void blendColour (juce::PixelARGB colour, juce::uint8* dest, int pixels, SimdPath path) noexcept
{
   #if ZARVO_SSE2
    // As fillColour, but a blend must not be laid twice: the last 16 bytes are read before
    // anything is written and blended from what they were, so that where they overlap bytes
    // already done they come out the same.
    const auto bytes = 3 * pixels;
    if (bytes >= 16 && path != SimdPath::plain)
    {
        using namespace pixelLanes128;
        const ColourPattern pattern (colour);
        const auto destShare = 0x100u - colour.getAlpha();
        const auto lastStart = bytes - 16;
        const auto last = loadRegister (dest + lastStart);
        auto i = inVectorWidths (path, [&] (auto steps, int done)
                                 { return bytes - done < 3 * steps.bytes ? 0 : steps.blendColour (pattern.parts, destShare, dest + done, bytes - done); });
        const auto share = splat16 (destShare);
        for (int j = 0; i + 16 <= bytes; i += 16, ++j)
            storeRegister (dest + i, rowSteps128::blendColourRegister (widenLow (pattern.parts[j]), widenHigh (pattern.parts[j]), share,
                                                                        loadRegister (dest + i)));
        if (i < bytes)
        {
            const auto c = pattern.at (lastStart);
            storeRegister (dest + lastStart, rowSteps128::blendColourRegister (widenLow (c), widenHigh (c), share, last));
        }
        return;
    }
   #else
    juce::ignoreUnused (path);
   #endif
    for (int x = 0; x < pixels; ++x)
        reinterpret_cast<juce::PixelRGB*> (dest + 3 * x)->blend (colour);
}

#if ZARVO_SSE2
namespace
{
// Four pixels' three colour bytes each, packed together (the fourth byte of each dropped).
inline __m128i packThreeOfFour (__m128i v) noexcept
{
    const auto threeBytes = _mm_set1_epi32 (0x00ffffff);
    const auto low24 = _mm_set1_epi64x (0xffffff);
    const auto next24 = _mm_set1_epi64x (0xffffff000000);
    const auto t = _mm_and_si128 (v, threeBytes);
    const auto halves = _mm_or_si128 (_mm_and_si128 (t, low24), _mm_and_si128 (_mm_srli_epi64 (t, 8), next24));
    const auto firstSix = _mm_set_epi32 (0, 0, 0x0000ffff, -1);
    const auto nextSix = _mm_set_epi32 (0, -1, static_cast<int> (0xffff0000), 0);
    return _mm_or_si128 (_mm_and_si128 (halves, firstSix), _mm_and_si128 (_mm_srli_si128 (halves, 2), nextSix));
}
} // namespace
#endif

void blendColours (const juce::PixelARGB* colours, juce::uint8* dest, int pixels, int alpha, SimdPath path) noexcept
{
    int x = 0;
   #if ZARVO_SSE2
    if (path != SimdPath::plain)
    {
        const auto zero = _mm_setzero_si128();
        const auto full = _mm_set1_epi16 (256);
        const auto extra = _mm_set1_epi16 (static_cast<short> (alpha));
        for (; x + 4 <= pixels; x += 4)
        {
            auto c = _mm_loadu_si128 (reinterpret_cast<const __m128i*> (colours + x));
            if (alpha < 255)
                c = _mm_packus_epi16 (_mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpacklo_epi8 (c, zero), extra), 8),
                                      _mm_srli_epi16 (_mm_mullo_epi16 (_mm_unpackhi_epi8 (c, zero), extra), 8));
            const auto a = _mm_srli_epi32 (c, 24);
            const auto alphas = packThreeOfFour (_mm_or_si128 (a, _mm_or_si128 (_mm_slli_epi32 (a, 8), _mm_slli_epi32 (a, 16))));
            const auto source = packThreeOfFour (c);

            auto* at = dest + 3 * x;
            std::int32_t tail;
            std::memcpy (&tail, at + 8, 4);
            const auto d = _mm_or_si128 (_mm_loadl_epi64 (reinterpret_cast<const __m128i*> (at)), _mm_slli_si128 (_mm_cvtsi32_si128 (tail), 8));
            auto blend8 = [&] (__m128i s8, __m128i a8, __m128i d8)
            {
                return _mm_add_epi16 (s8, _mm_srli_epi16 (_mm_mullo_epi16 (d8, _mm_sub_epi16 (full, a8)), 8));
            };
            const auto result = _mm_packus_epi16 (blend8 (_mm_unpacklo_epi8 (source, zero), _mm_unpacklo_epi8 (alphas, zero), _mm_unpacklo_epi8 (d, zero)),
                                                  blend8 (_mm_unpackhi_epi8 (source, zero), _mm_unpackhi_epi8 (alphas, zero), _mm_unpackhi_epi8 (d, zero)));
            _mm_storel_epi64 (reinterpret_cast<__m128i*> (at), result);
            tail = _mm_cvtsi128_si32 (_mm_srli_si128 (result, 8));
            std::memcpy (at + 8, &tail, 4);
        }
    }
   #else
    juce::ignoreUnused (path);
   #endif
    for (; x < pixels; ++x)
    {
        auto* pixel = reinterpret_cast<juce::PixelRGB*> (dest + 3 * x);
        if (alpha < 255)
            pixel->blend (colours[x], static_cast<juce::uint32> (alpha));
        else
            pixel->blend (colours[x]);
    }
}

void colourAtEachCoverage (juce::PixelARGB colour, std::array<juce::PixelARGB, 256>& table) noexcept
{
    for (int level = 0; level < 255; ++level)
    {
        const auto evenBytes = (static_cast<juce::uint32> (level) * colour.getEvenBytes() >> 8) & 0x00ff00ffu;
        const auto oddBytes = (static_cast<juce::uint32> (level) * colour.getOddBytes() >> 8) & 0x00ff00ffu;
        table[static_cast<size_t> (level)] = juce::PixelARGB (static_cast<juce::uint8> (oddBytes >> 16), static_cast<juce::uint8> (evenBytes >> 16),
                                                              static_cast<juce::uint8> (oddBytes), static_cast<juce::uint8> (evenBytes));
    }
    table[255] = colour;
}

void blendTouchedPixels (const juce::Image::BitmapData& pixels, const std::vector<juce::uint32>& touched,
                         std::vector<juce::uint16>& coverage, int coverageWidth,
                         const std::array<juce::PixelARGB, 256>& colourAtCoverage) noexcept
{
    const auto lineStride = pixels.lineStride;
    for (const auto place : touched)
    {
        const auto x = static_cast<int> (place & 0xffff), y = static_cast<int> (place >> 16);
        auto& share = coverage[static_cast<size_t> (y * coverageWidth + x)];
        reinterpret_cast<juce::PixelRGB*> (pixels.data + y * lineStride)[x].blend (colourAtCoverage[juce::jmin (share, juce::uint16 (255))]);
        share = 0;
    }
}

} // namespace zarvo::pixelRows
