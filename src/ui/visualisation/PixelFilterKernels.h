// The filter's blocks of eight 16-bit values (PixelRows.h, Taps::finish), written once over
// the operations of one register width (PixelLanes.h) and a byte shuffle within each 128-bit
// part of a register. PixelRows.cpp includes this file once per width that has the shuffle,
// each time inside a namespace that first brings in that width, `shuffleInParts` and
// `loadWindows` (each block's 16-byte source window into its part), hence no include guard.

constexpr int blocksPerRegister = registerBytes / 16;

// Blocks b onward, a register at a time: each window loaded once and its bytes shuffled into
// place for the two taps, then weighted and summed (the plain form's sums).
inline void filterBlocks (const juce::uint8* line, const Taps& taps, size_t b, juce::uint16* out) noexcept
{
    const auto window = loadWindows (line, taps.windows.data() + b);
    const auto a = shuffleInParts (window, loadRegister (taps.firsts[b].data()));
    const auto c = shuffleInParts (window, loadRegister (taps.seconds[b].data()));
    storeRegister (out + 8 * b, add16 (multiplyLow16 (a, loadRegister (taps.firstFactors[b].data())),
                                      multiplyLow16 (c, loadRegister (taps.secondFactors[b].data()))));
}
