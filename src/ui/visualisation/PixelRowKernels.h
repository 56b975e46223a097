// The vector steps of the pixel rows (PixelRows.h), written once over the operations of one
// register width (PixelLanes.h). PixelRows.cpp includes this file once per width, each time
// inside a namespace that first brings in that width, hence no include guard. Each step does
// whole registers from the start of its bytes and returns how many it did; the caller leaves
// the rest to a narrower width and the plain form. Every byte comes out as the plain form's.

// blendedByte's arithmetic on a register of 16-bit values; the results stay 16-bit (they are
// at most 255).
struct RowBlend
{
    explicit RowBlend (int weight) noexcept
        : upperFactor (splat16 (static_cast<unsigned> (juce::jmin (255, 256 - weight)) << 8)),
          lowerFactor (splat16 (static_cast<unsigned> (weight) << 8)),
          half (splat16 (128))
    {
    }

    Register operator() (const juce::uint16* upper, const juce::uint16* lower) const noexcept
    {
        const auto sum = add16 (multiplyHigh16 (loadRegister (upper), upperFactor), multiplyHigh16 (loadRegister (lower), lowerFactor));
        return shiftDown8 (add16 (sum, half));
    }

    const Register upperFactor, lowerFactor, half;
};

// blendOverByte on 16-bit values; narrowing packs them back to bytes with its saturation.
struct Over
{
    Over (unsigned sourceShare, unsigned destShare) noexcept : source (splat16 (sourceShare)), dest (splat16 (destShare)) {}

    Register operator() (Register source16, Register dest16) const noexcept
    {
        return add16 (shiftDown8 (multiplyLow16 (source16, source)), shiftDown8 (multiplyLow16 (dest16, dest)));
    }

    const Register source, dest;
};

// A colour's 16-bit bytes (widened as `d` is) plus d * share >> 8, packed back: the renderer's
// blend of a colour over a pixel, c + (d * (256 - alpha) >> 8), per byte.
inline Register blendColourRegister (Register colourLow, Register colourHigh, Register share, Register d) noexcept
{
    return narrow (add16 (colourLow, shiftDown8 (multiplyLow16 (widenLow (d), share))),
                   add16 (colourHigh, shiftDown8 (multiplyLow16 (widenHigh (d), share))));
}

// Values per register of 16-bit values: a register of bytes comes from two of them.
constexpr int registerValues = registerBytes / 2;

inline int blendRowsSteps (const juce::uint16* upper, const juce::uint16* lower, int weight, juce::uint8* out, int bytes) noexcept
{
    const RowBlend blend (weight);
    int i = 0;
    for (; i + registerBytes <= bytes; i += registerBytes)
        storeRegister (out + i, narrowInOrder (blend (upper + i, lower + i), blend (upper + i + registerValues, lower + i + registerValues)));
    return i;
}

inline int blendOverSteps (const juce::uint8* source, juce::uint8* dest, int bytes, unsigned sourceShare, unsigned destShare) noexcept
{
    const Over over (sourceShare, destShare);
    int i = 0;
    for (; i + registerBytes <= bytes; i += registerBytes)
    {
        const auto s = loadRegister (source + i), d = loadRegister (dest + i);
        storeRegister (dest + i, narrow (over (widenLow (s), widenLow (d)), over (widenHigh (s), widenHigh (d))));
    }
    return i;
}

inline int blendRowsOverSteps (const juce::uint16* upper, const juce::uint16* lower, int weight, juce::uint8* dest, int bytes,
                               unsigned sourceShare, unsigned destShare) noexcept
{
    const RowBlend blend (weight);
    const Over over (sourceShare, destShare);
    int i = 0;
    for (; i + registerBytes <= bytes; i += registerBytes)
    {
        const auto d = loadRegister (dest + i);
        const auto first = over (blend (upper + i, lower + i), widenFirstInOrder (d));
        const auto second = over (blend (upper + i + registerValues, lower + i + registerValues), widenSecondInOrder (d));
        storeRegister (dest + i, narrowInOrder (first, second));
    }
    return i;
}

// A colour's pattern (three 16-byte parts repeating every 48 bytes, PixelRows.cpp's
// ColourPattern) three registers at a time: a whole number of the pattern's periods.
inline int fillColourSteps (const __m128i* parts, juce::uint8* dest, int bytes) noexcept
{
    const Register pattern[3] { patternRegister (parts, 0), patternRegister (parts, 1), patternRegister (parts, 2) };
    int i = 0;
    for (; i + 3 * registerBytes <= bytes; i += 3 * registerBytes)
        for (int j = 0; j < 3; ++j)
            storeRegister (dest + i + registerBytes * j, pattern[j]);
    return i;
}

inline int blendColourSteps (const __m128i* parts, unsigned destShare, juce::uint8* dest, int bytes) noexcept
{
    const auto share = splat16 (destShare);
    Register low[3], high[3];
    for (int j = 0; j < 3; ++j)
    {
        const auto pattern = patternRegister (parts, j);
        low[j] = widenLow (pattern);
        high[j] = widenHigh (pattern);
    }
    int i = 0;
    for (; i + 3 * registerBytes <= bytes; i += 3 * registerBytes)
        for (int j = 0; j < 3; ++j)
        {
            auto* at = dest + i + registerBytes * j;
            storeRegister (at, blendColourRegister (low[j], high[j], share, loadRegister (at)));
        }
    return i;
}

// This width's steps, named for PixelRows.cpp's choice of width.
struct Steps
{
    static constexpr int bytes = registerBytes;
    static constexpr auto blendRows = &blendRowsSteps;
    static constexpr auto blendOver = &blendOverSteps;
    static constexpr auto blendRowsOver = &blendRowsOverSteps;
    static constexpr auto fillColour = &fillColourSteps;
    static constexpr auto blendColour = &blendColourSteps;
};
