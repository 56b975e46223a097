/*
 * Compares the vector paths of the row functions with the plain path, value for value, and ties
 * two of the plain blends to JUCE's own pixel blend. The first test passes data along the
 * functions in turn: bytes are filtered to twice as many pixels in 16-bit values, two such rows
 * are blended back to bytes, and those are laid over an existing row at an opacity. Solid and
 * per-pixel colours follow on the same buffers. The second test checks single grey pixels, so the
 * plain path is itself held to an outside reference.
 */
#include "ui/visualisation/PixelRows.h"

#include <gtest/gtest.h>

#include <vector>

namespace zarvo
{
namespace
{
// The vector forms give the plain forms' bytes, for rows whose lengths leave every kind of
// tail, taps at both edges and every weight.
TEST (PixelRows, VectorAndPlainFormsAgree)
{
    // One seeded generator feeds every buffer below, so adding or moving a draw changes all the
    // data after it.
    juce::Random random (11);
    for (const auto pixels : { 1, 2, 5, 6, 17, 43, 333 })
    {
        SCOPED_TRACE (pixels);
        std::vector<juce::uint8> source (static_cast<size_t> (3 * pixels)), dest (source.size());
        for (auto& byte : source)
            byte = static_cast<juce::uint8> (random.nextInt (256));
        for (auto& byte : dest)
            byte = static_cast<juce::uint8> (random.nextInt (256));

        // A tap holds the byte offsets of two source pixels and the weight between them. There are
        // two taps for each source pixel, so a filtered row has 2 * pixels pixels, or 6 * pixels
        // values.
        pixelRows::Taps taps;
        taps.resize (static_cast<size_t> (2 * pixels));
        for (int d = 0; d < 2 * pixels; ++d)
        {
            // With 5 pixels, d = 0 and 1 give index -1, which clamps to pixel 0 with both offsets
            // 0 and weight 0. d = 4 gives index 1, offsets 3 and 6; d = 9 gives index 3, offsets 9
            // and 12, the latter being the last pixel.
            const auto index = d / 2 - 1;
            const auto edge = index < 0 || index >= pixels - 1;
            const auto clamped = juce::jlimit (0, pixels - 1, index);
            taps.set (static_cast<size_t> (d), { 3 * clamped, edge ? 3 * clamped : 3 * clamped + 3, edge ? 0 : random.nextInt (256) });
        }
        taps.finish();
        std::vector<juce::uint16> plainRow (static_cast<size_t> (6 * pixels + 1));
        pixelRows::filterRow (source.data(), 3 * pixels, taps, 0, 2 * pixels, plainRow.data(), SimdPath::plain);
        // The row has one element more than its 6 * pixels values. It is zeroed here and in each
        // vector row, so whatever filterRow leaves there does not count in the comparison.
        plainRow.back() = 0;
        for (const auto path : { SimdPath::sse2, SimdPath::avx2, SimdPath::avx512 })
        {
            std::vector<juce::uint16> vectorRow (plainRow.size());
            pixelRows::filterRow (source.data(), 3 * pixels, taps, 0, 2 * pixels, vectorRow.data(), path);
            vectorRow.back() = 0;
            EXPECT_EQ (plainRow, vectorRow) << static_cast<int> (path);

            // Part of a row, as a repaint asks for: the same values there, nothing written beside.
            std::vector<juce::uint16> part (plainRow.size(), 7);
            // These count filtered pixels, not values. With 5 pixels they are 1 and 8, so values 3
            // to 23 of 30 must be written at their usual places, and the rest must keep the 7 they
            // were filled with.
            const auto from = pixels / 3, to = juce::jmax (from, 2 * pixels - pixels / 2);
            pixelRows::filterRow (source.data(), 3 * pixels, taps, from, to, part.data(), path);
            for (int v = 0; v < 6 * pixels; ++v)
                ASSERT_EQ (part[static_cast<size_t> (v)], v >= 3 * from && v < 3 * to ? plainRow[static_cast<size_t> (v)] : 7) << v;
        }

        std::vector<juce::uint16> lower (plainRow.size());
        // The values run from 0 to 65280, which is 255 * 256, so the second row reaches beyond
        // what a byte can hold, as a 16-bit row does.
        for (auto& value : lower)
            value = static_cast<juce::uint16> (random.nextInt (65281));
        std::vector<juce::uint8> rowsUnder (static_cast<size_t> (6 * pixels));
        for (auto& byte : rowsUnder)
            byte = static_cast<juce::uint8> (random.nextInt (256));
        for (const auto weight : { 1, 77, 128, 255 })
        {
            std::vector<juce::uint8> plainBytes (static_cast<size_t> (6 * pixels));
            pixelRows::blendRows (plainRow.data(), lower.data(), weight, plainBytes.data(), 6 * pixels, SimdPath::plain);
            for (const auto alpha : { 1, 115, 253 })
            {
                // Blended and laid in one pass: what the two steps give.
                auto expected = rowsUnder, plainOver = rowsUnder;
                // The two-step result is made with the plain path only, from the plain bytes
                // above. It then serves as the reference for the one-pass form on the plain path
                // as well as on the vector paths.
                pixelRows::blendOver (plainBytes.data(), expected.data(), 6 * pixels, alpha, SimdPath::plain);
                pixelRows::blendRowsOver (plainRow.data(), lower.data(), weight, plainOver.data(), 6 * pixels, alpha, SimdPath::plain);
                EXPECT_EQ (expected, plainOver) << weight << " at " << alpha;
                for (const auto path : { SimdPath::sse2, SimdPath::avx2, SimdPath::avx512 })
                {
                    auto vectorOver = rowsUnder;
                    pixelRows::blendRowsOver (plainRow.data(), lower.data(), weight, vectorOver.data(), 6 * pixels, alpha, path);
                    EXPECT_EQ (expected, vectorOver) << weight << " at " << alpha << " on " << static_cast<int> (path);
                }
            }
            for (const auto path : { SimdPath::sse2, SimdPath::avx2, SimdPath::avx512 })
            {
                std::vector<juce::uint8> vectorBytes (plainBytes.size());
                pixelRows::blendRows (plainRow.data(), lower.data(), weight, vectorBytes.data(), 6 * pixels, path);
                EXPECT_EQ (plainBytes, vectorBytes) << weight << " on " << static_cast<int> (path);
            }
        }

        // The components are premultiplied, so none may exceed its alpha: 90, 20 and 60 all stay
        // below 115. The three colours cover opaque, partly transparent and fully transparent.
        for (const auto colour : { juce::PixelARGB (255, 10, 200, 77), juce::PixelARGB (115, 90, 20, 60), juce::PixelARGB (0, 0, 0, 0) })
        {
            auto plainFill = dest, plainBlend = dest;
            // The length here is in pixels, whereas blendOver and blendRows take it in bytes,
            // hence their 3 * pixels and 6 * pixels.
            pixelRows::fillColour (colour, plainFill.data(), pixels, SimdPath::plain);
            pixelRows::blendColour (colour, plainBlend.data(), pixels, SimdPath::plain);
            for (const auto path : { SimdPath::sse2, SimdPath::avx2, SimdPath::avx512 })
            {
                auto vectorFill = dest, vectorBlend = dest;
                pixelRows::fillColour (colour, vectorFill.data(), pixels, path);
                pixelRows::blendColour (colour, vectorBlend.data(), pixels, path);
                EXPECT_EQ (plainFill, vectorFill) << static_cast<int> (path);
                EXPECT_EQ (plainBlend, vectorBlend) << static_cast<int> (path);
            }
            juce::PixelRGB expected;
            // Rows hold blue first and red last, so byte 2 goes in as red and byte 0 as blue. This
            // anchors the first pixel of the plain blend to JUCE; the vector results are already
            // compared with the plain one.
            expected.setARGB (255, dest[2], dest[1], dest[0]);
            expected.blend (colour);
            EXPECT_EQ (plainBlend[0], expected.getBlue());
            EXPECT_EQ (plainBlend[2], expected.getRed());
        }

        std::vector<juce::PixelARGB> colours (static_cast<size_t> (pixels));
        for (auto& colour : colours)
        {
            const auto a = static_cast<juce::uint8> (random.nextInt (256));
            // Drawing each component from 0 to a keeps the colour validly premultiplied. The + 1
            // also keeps the bound above zero when a is 0, as nextInt needs a positive one.
            colour = juce::PixelARGB (a, static_cast<juce::uint8> (random.nextInt (a + 1)), static_cast<juce::uint8> (random.nextInt (a + 1)),
                                      static_cast<juce::uint8> (random.nextInt (a + 1)));
        }
        for (const auto alpha : { 255, 254, 115, 1 })
        {
            auto plainDest = dest, vectorDest = dest;
            pixelRows::blendColours (colours.data(), plainDest.data(), pixels, alpha, SimdPath::plain);
            // Of the vector paths, only sse2 is compared for per-pixel colours.
            pixelRows::blendColours (colours.data(), vectorDest.data(), pixels, alpha, SimdPath::sse2);
            EXPECT_EQ (plainDest, vectorDest) << "colours at " << alpha;
        }

        for (const auto alpha : { 0, 1, 115, 200, 253 })
        {
            // Every path starts from its own copy of dest, because the blend reads the row it
            // writes.
            auto plainDest = dest;
            pixelRows::blendOver (source.data(), plainDest.data(), 3 * pixels, alpha, SimdPath::plain);
            for (const auto path : { SimdPath::sse2, SimdPath::avx2, SimdPath::avx512 })
            {
                auto vectorDest = dest;
                pixelRows::blendOver (source.data(), vectorDest.data(), 3 * pixels, alpha, path);
                EXPECT_EQ (plainDest, vectorDest) << alpha << " on " << static_cast<int> (path);
            }
        }
    }
}

// Laying a row over another is the renderer's own blend of an opaque pixel at an opacity.
TEST (PixelRows, BlendOverIsTheRenderersBlend)
{
    for (const auto alpha : { 0, 3, 64, 115, 180, 253 })
        for (const auto& [s, d] : { std::pair<int, int> { 255, 0 }, { 0, 255 }, { 200, 100 }, { 17, 240 }, { 255, 255 } })
        {
            juce::PixelRGB expected;
            expected.setARGB (255, static_cast<juce::uint8> (d), static_cast<juce::uint8> (d), static_cast<juce::uint8> (d));
            juce::PixelRGB source;
            source.setARGB (255, static_cast<juce::uint8> (s), static_cast<juce::uint8> (s), static_cast<juce::uint8> (s));
            expected.blend (source, static_cast<juce::uint32> (alpha));

            // All three channels hold the same value, so comparing row[0] with red is enough
            // whichever channel comes first in memory.
            juce::uint8 row[3] { static_cast<juce::uint8> (d), static_cast<juce::uint8> (d), static_cast<juce::uint8> (d) };
            const juce::uint8 over[3] { static_cast<juce::uint8> (s), static_cast<juce::uint8> (s), static_cast<juce::uint8> (s) };
            pixelRows::blendOver (over, row, 3, alpha, SimdPath::plain);
            EXPECT_EQ (row[0], expected.getRed()) << alpha << " " << s << " over " << d;
        }
}

} // namespace
} // namespace zarvo
