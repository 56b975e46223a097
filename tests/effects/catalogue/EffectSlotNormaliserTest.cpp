/*
 * Runs effect slot records with older parameter layouts through normaliseEffectSlotParameters and
 * compares the model number and the sixteen lettered values with a table. A row is turned into a
 * record by makeRecord, normalised, and read back through layoutOf inside expectSameLayout, which
 * also checks that mix and the sync switch kept their preset values. The same table serves a
 * second test, which feeds each result through again to show that it is stable. A last test covers
 * types that have no rule.
 */
#include "effects/catalogue/EffectSlotNormaliser.h"

#include <gtest/gtest.h>

#include <array>

namespace zarvo
{
namespace
{
namespace effectSlotNormaliserTest
{

using Type = InstrumentEffectType;

// Letters and model only, in record order; mix and the sync switch must never change.
struct Layout
{
    int model;
    std::array<float, 16> letters; // A..P
};

EffectSlotParameters makeRecord (Type type, const Layout& layout)
{
    EffectSlotParameters r;
    r.type = type;
    r.model = layout.model;
    // These two values are repeated in expectSameLayout, which compares against them; change them
    // in both places.
    r.mix = 37.0f;
    r.tempoSync = 1;
    // The pointers must run from a to p in step with the array, because entry i is written to
    // letter i. Two swapped here would put a row's values in the wrong fields. layoutOf reads the
    // fields back in the same order.
    float* letters[] { &r.a, &r.b, &r.c, &r.d, &r.e, &r.f, &r.g, &r.h, &r.i, &r.j, &r.k, &r.l, &r.m, &r.n, &r.o, &r.p };
    for (std::size_t i = 0; i < 16; ++i)
        *letters[i] = layout.letters[i];
    return r;
}

Layout layoutOf (const EffectSlotParameters& r)
{
    return { r.model, { r.a, r.b, r.c, r.d, r.e, r.f, r.g, r.h, r.i, r.j, r.k, r.l, r.m, r.n, r.o, r.p } };
}

void expectSameLayout (const EffectSlotParameters& actual, const Layout& expected, const char* what)
{
    SCOPED_TRACE (what);
    EXPECT_EQ (actual.model, expected.model);
    const auto got = layoutOf (actual);
    // Compares floats exactly, so table values such as 46.666664f are the precise results of the
    // conversion, and a formula reordered so that it rounds differently can fail. The label is
    // computed from the index: 5 prints as "letter F".
    for (std::size_t i = 0; i < 16; ++i)
        EXPECT_EQ (got.letters[i], expected.letters[i]) << "letter " << static_cast<char> ('A' + i);
    EXPECT_EQ (actual.mix, 37.0f);
    EXPECT_EQ (actual.tempoSync, 1);
}

struct Case
{
    const char* what;
    Type type;
    Layout in;
    Layout out;
};

//                                      A   B   C   D   E   F   G   H   I   J    K   L   M   N   O   P
const Case cases[] {
    { "Delay current layout", Type::Delay,
      { 0,  { 10, 20, 30, 40, 50, 60, 70, 80, 90, 11,  12, 13, 14, 15, 16, 100 } },
      { 0,  { 10, 20, 30, 40, 50, 60, 70, 80, 90, 11,  12, 13, 14, 15, 16, 100 } } },
    { "Delay marker below 99", Type::Delay,
      { 0,  { 10, 20, 30, 40, 50, 60, 70, 80, 90, 11,  12, 13, 14, 15, 16, 98.9f } },
      { 0,  { 10, 20, 30, 40, 50, 60, 50, 0,  0,  0,   0,  50, 50, 15, 16, 100 } } },
    { "Delay MultiTap", Type::Delay,
      { 3,  { 1,  2,  3,  4,  5,  6,  10, 20, 30, 77,  77, 77, 77, 8,  9,  100 } },
      { 0,  { 1,  2,  3,  4,  5,  6,  50, 0,  0,  100, 10, 20, 30, 8,  9,  100 } } },
    { "Delay Pitch keeps pitch", Type::Delay,
      { 6,  { 1,  2,  3,  4,  5,  6,  70, 40, 25, 77,  77, 77, 77, 8,  9,  0 } },
      { 0,  { 1,  2,  3,  4,  5,  6,  70, 40, 25, 0,   0,  50, 50, 8,  9,  100 } } },
    { "Delay Tape", Type::Delay,
      { 1,  { 1,  2,  3,  4,  5,  6,  70, 40, 25, 77,  77, 77, 77, 8,  9,  100 } },
      { 0,  { 1,  2,  3,  4,  5,  6,  50, 0,  0,  0,   0,  50, 50, 8,  9,  100 } } },
    { "Delay negative model", Type::Delay,
      { -2, { 1,  2,  3,  4,  5,  6,  70, 40, 25, 77,  77, 77, 77, 8,  9,  100 } },
      { -2, { 1,  2,  3,  4,  5,  6,  70, 40, 25, 77,  77, 77, 77, 8,  9,  100 } } },
    { "Reverb Spring kept", Type::Reverb,
      { 2,  { 1,  2,  3,  4,  5,  6,  7,  8,  9,  0,   0,  0,  0,  0,  0,  0 } },
      { 2,  { 1,  2,  3,  4,  5,  6,  7,  8,  9,  0,   0,  0,  0,  0,  0,  0 } } },
    { "Reverb Cloud to Shimmer", Type::Reverb,
      { 4,  { 1,  2,  3,  4,  5,  6,  7,  8,  9,  0,   0,  0,  0,  0,  0,  0 } },
      { 3,  { 1,  2,  3,  4,  5,  6,  50, 35, 9,  0,   0,  0,  0,  0,  0,  0 } } },
    { "Reverb out of range to Hall", Type::Reverb,
      { 9,  { 1,  2,  3,  4,  5,  6,  7,  8,  9,  0,   0,  0,  0,  0,  0,  0 } },
      { 0,  { 1,  2,  3,  4,  5,  6,  50, 35, 9,  0,   0,  0,  0,  0,  0,  0 } } },
    { "Reverb negative to Hall", Type::Reverb,
      { -1, { 1,  2,  3,  4,  5,  6,  7,  8,  9,  0,   0,  0,  0,  0,  0,  0 } },
      { 0,  { 1,  2,  3,  4,  5,  6,  50, 35, 9,  0,   0,  0,  0,  0,  0,  0 } } },
    { "Chorus current layout", Type::Chorus,
      { 1,  { 1,  2,  10, 20, 30, 40, 60, 8,  33.333332f, 0, 0, 0, 0, 0, 0, 0 } },
      { 1,  { 1,  2,  10, 20, 30, 40, 60, 8,  33.333332f, 0, 0, 0, 0, 0, 0, 0 } } },
    { "Chorus older layout", Type::Chorus,
      { 1,  { 1,  2,  10, 20, 30, 40, 60, 8,  0,  0,   0,  0,  0,  0,  0,  0 } },
      { 1,  { 1,  2,  50, 10, 20, 50, 20, 8,  33.333332f, 0, 0, 0, 0, 0, 0, 0 } } },
    { "Compressor VCA", Type::Compressor,
      { 2,  { 50, 3,  10, 10, 40, 25, 7,  8,  50, 0,   0,  0,  0,  0,  0,  0 } },
      { 2,  { 46.666664f, 46.944447f, 7.2525244f, 15.312499f, 30, 0, 7, 8, 50, 0, 0, 0, 0, 0, 0, 0 } } },
    { "Compressor Digital", Type::Compressor,
      { 0,  { 50, 3,  10, 10, 40, 12, 7,  8,  50, 0,   0,  0,  0,  0,  0,  0 } },
      { 0,  { 50, 3,  10, 10, 40, 0,  7,  8,  50, 0,   0,  0,  0,  0,  0,  0 } } },
    { "Compressor Vari-Mu clamps", Type::Compressor,
      { 0,  { 200, 100, 100, 100, 40, 1000, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0 } },
      { 0,  { 100, 0, 100, 100, 50, 0, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0 } } },
    { "Phaser", Type::Phaser,
      { 1,  { 1,  2,  3,  4,  5,  6,  7,  8,  9,  0,   0,  0,  0,  0,  0,  0 } },
      { 1,  { 1,  2,  3,  4,  5,  6,  0,  8,  9,  0,   0,  0,  0,  0,  0,  0 } } },
    { "Flanger", Type::Flanger,
      { 1,  { 1,  2,  3,  4,  5,  6,  7,  8,  9,  0,   0,  0,  0,  0,  0,  0 } },
      { 1,  { 1,  2,  3,  4,  5,  6,  7,  0,  9,  0,   0,  0,  0,  0,  0,  0 } } },
    { "Rotary Speaker", Type::RotarySpeaker,
      { 1,  { 1,  2,  3,  4,  5,  6,  7,  8,  9,  0,   0,  0,  0,  0,  0,  0 } },
      { 1,  { 1,  2,  0,  4,  5,  6,  7,  8,  9,  0,   0,  0,  0,  0,  0,  0 } } },
    { "Frequency Shifter keeps its model", Type::FrequencyShifter,
      { 1,  { 1,  2,  3,  4,  5,  66.666664f, 7, 8, 9, 0, 0, 0, 0, 0, 0, 0 } },
      { 1,  { 1,  2,  3,  4,  5,  0,  7,  8,  9,  0,   0,  0,  0,  0,  0,  0 } } },
    { "Bitcrusher", Type::Bitcrusher,
      { 4,  { 1,  2,  3,  4,  5,  6,  7,  8,  9,  0,   0,  0,  0,  0,  0,  0 } },
      { 0,  { 1,  2,  3,  4,  5,  6,  7,  8,  9,  0,   0,  0,  0,  0,  0,  0 } } },
    { "Distortion has no rule", Type::Distortion,
      { 9,  { 1,  2,  3,  4,  5,  6,  7,  8,  9,  0,   0,  0,  0,  0,  0,  0 } },
      { 9,  { 1,  2,  3,  4,  5,  6,  7,  8,  9,  0,   0,  0,  0,  0,  0,  0 } } },
};

TEST (EffectSlotNormaliser, TableOfLayouts)
{
    for (const auto& c : cases)
        expectSameLayout (normaliseEffectSlotParameters (makeRecord (c.type, c.in)), c.out, c.what);
}

TEST (EffectSlotNormaliser, NormalisingTwiceChangesNothing)
{
    for (const auto& c : cases)
    {
        const auto once = normaliseEffectSlotParameters (makeRecord (c.type, c.in));
        // The expected layout is the first pass's own output, not the table's. Stability depends
        // on each conversion leaving its mark, such as P at 100 for Delay or F at 0 for
        // Compressor; without it a second pass would convert the values again.
        expectSameLayout (normaliseEffectSlotParameters (once), layoutOf (once), c.what);
    }
}

TEST (EffectSlotNormaliser, TypesWithoutRulesAndOutOfRangeTypesPassUnchanged)
{
    const Layout legacy { 3, { 1, 2, 3, 4, 5, 100, 7, 8, 0, 0, 0, 0, 0, 0, 0, 0 } };
    // 47 and -1 lie outside the type range, and the other values are types without a rule. The
    // temporary string behind the label lives until the call returns, so the pointer stays valid
    // throughout.
    for (int t : { 0, 6, 10, 12, 19, 21, 46, 47, -1 })
        expectSameLayout (normaliseEffectSlotParameters (makeRecord (static_cast<Type> (t), legacy)), legacy,
                          std::to_string (t).c_str());
}

} // namespace effectSlotNormaliserTest
} // namespace
} // namespace zarvo
