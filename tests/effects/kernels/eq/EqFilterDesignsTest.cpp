/*
 * Checks the EQ design functions by their coefficients and computed response, without running
 * audio. A limit is tested by designing once outside it and once exactly on it and asking for
 * identical coefficients. Plateau, corner and pass-band gains are held against known values, and
 * the last test pins down the percent, decibel, trim and mix laws that settings go through.
 */
#include "effects/kernels/eq/EqFilterDesigns.h"

#include "EqTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zarvo
{
namespace
{
using test::sectionGainDb;

// Exact comparison is intended: two designs whose inputs are limited to the same values run the
// same arithmetic, so even a last-bit difference means that the inputs differed.
void expectSameCoefficients (const StereoBiquad& x, const StereoBiquad& y, const char* what)
{
    EXPECT_EQ (x.b0, y.b0) << what;
    EXPECT_EQ (x.b1, y.b1) << what;
    EXPECT_EQ (x.b2, y.b2) << what;
    EXPECT_EQ (x.a1, y.a1) << what;
    EXPECT_EQ (x.a2, y.a2) << what;
}

TEST (EqFilterDesigns, PeakingAtZeroDecibelsIsAPassThroughSection)
{
    // At 0 dB the numerator and denominator match term by term, so the section leaves the signal
    // unchanged whatever its centre and Q. The 30 kHz row lies above the 24 kHz Nyquist frequency
    // and relies on the centre being held.
    const double settings[][3] = { { 20.0, 0.1 }, { 632.0, 0.7 }, { 9000.0, 5.0 }, { 30000.0, 12.0 } };
    for (const auto& s : settings)
    {
        StereoBiquad section;
        designPeakingSection (section, 48000.0, s[0], 0.0, s[1]);
        EXPECT_EQ (section.b0, 1.0) << s[0];
        EXPECT_EQ (section.b1, section.a1) << s[0];
        EXPECT_EQ (section.b2, section.a2) << s[0];
    }
}

TEST (EqFilterDesigns, CornersAreHeldTo20HzAndNearNyquist)
{
    using Design = void (*) (StereoBiquad&, double, double, double, double);
    struct Case { const char* name; Design design; };
    const Case designs[] {
        { "peaking", designPeakingSection },
        { "low shelf", designLowShelfSection },
        { "high shelf", designHighShelfSection },
    };
    for (const auto& d : designs)
    {
        StereoBiquad tooHigh, atLimit, tooLow, atFloor;
        d.design (tooHigh, 48000.0, 30000.0, 9.0, 0.8);
        d.design (atLimit, 48000.0, 21600.0, 9.0, 0.8);
        d.design (tooLow, 48000.0, 5.0, 9.0, 0.8);
        d.design (atFloor, 48000.0, 20.0, 9.0, 0.8);
        expectSameCoefficients (tooHigh, atLimit, d.name);
        expectSameCoefficients (tooLow, atFloor, d.name);
    }

    // A kept corner designs the same bell as the frequency it came from.
    StereoBiquad direct, kept;
    designPeakingSection (direct, 48000.0, 30000.0, 9.0, 0.8);
    // eqCorner has already brought 30 kHz down to 0.45 × 48000 = 21600 Hz and the designer limits
    // it again, so holding twice must change nothing.
    designPeakingSection (kept, eqCorner (48000.0, 30000.0), 9.0, 0.8);
    expectSameCoefficients (direct, kept, "kept corner");
}

TEST (EqFilterDesigns, ShelfSlopeIsHeldAndANegativeRadicandFlattensTheCorner)
{
    StereoBiquad steep, steepest, flat, flattest;
    // Slopes are held between 0.1 and 4. At 6 dB the radicand stays positive even at slope 4
    // (−0.75 × 2.12 + 2 = 0.41), so this pair tests the slope limit alone, not the flattening
    // below.
    designLowShelfSection (steep, 48000.0, 200.0, 6.0, 10.0);
    designLowShelfSection (steepest, 48000.0, 200.0, 6.0, 4.0);
    designHighShelfSection (flat, 48000.0, 5000.0, -6.0, 0.0);
    designHighShelfSection (flattest, 48000.0, 5000.0, -6.0, 0.1);
    expectSameCoefficients (steep, steepest, "slope 10");
    expectSameCoefficients (flat, flattest, "slope 0");

    // Slope 4 at +20 dB: (1/4 − 1)(A + 1/A) + 2 < 0, so k = 0 and the numerator and the
    // denominator each become symmetric (b0 = b2, a2 = 1).
    StereoBiquad k0;
    // Here A is 3.162, so the radicand is −0.75 × 3.479 + 2 = −0.61, and its square root would be
    // NaN if it were not held at 0.
    designLowShelfSection (k0, 48000.0, 200.0, 20.0, 4.0);
    EXPECT_TRUE (std::isfinite (k0.b0));
    EXPECT_DOUBLE_EQ (k0.b0, k0.b2);
    EXPECT_DOUBLE_EQ (k0.a2, 1.0);
}

TEST (EqFilterDesigns, BellAndShelfPlateausLandOnTheirGains)
{
    struct Case { const char* name; int design; double hz, gainDb, shape, probeHz, expectedDb; };
    // With a slope of 1 a shelf has half its decibel gain at the corner, hence 6 of 12 dB. The
    // gentler slopes of 0.65 and 0.75 are probed far from the corner, where the plateau has been
    // reached.
    const Case cases[] {
        { "bell centre", 0, 1000.0, 9.0, 1.0, 1000.0, 9.0 },
        { "bell cut", 0, 250.0, -12.0, 4.0, 250.0, -12.0 },
        { "bell far away", 0, 1000.0, 9.0, 4.0, 20.0, 0.0 },
        { "low shelf plateau", 1, 200.0, 12.0, 0.65, 10.0, 12.0 },
        { "low shelf corner", 1, 200.0, 12.0, 1.0, 200.0, 6.0 },
        { "low shelf above", 1, 200.0, 12.0, 1.0, 12000.0, 0.0 },
        { "high shelf plateau", 2, 4000.0, -12.0, 0.75, 23000.0, -12.0 },
        { "high shelf corner", 2, 4000.0, -12.0, 1.0, 4000.0, -6.0 },
        { "high shelf below", 2, 4000.0, -12.0, 1.0, 30.0, 0.0 },
    };
    for (const auto& c : cases)
    {
        StereoBiquad s;
        if (c.design == 0)
            designPeakingSection (s, 48000.0, c.hz, c.gainDb, c.shape);
        else if (c.design == 1)
            designLowShelfSection (s, 48000.0, c.hz, c.gainDb, c.shape);
        else
            designHighShelfSection (s, 48000.0, c.hz, c.gainDb, c.shape);
        EXPECT_NEAR (sectionGainDb (s, c.probeHz, 48000.0), c.expectedDb, 0.1) << c.name;
    }
}

TEST (EqFilterDesigns, PassSectionsSpanTwentyHertzToTheNyquistLimit)
{
    struct Case { double rate; float percent; bool highPass; double probeHz, expectedDb; };
    // −3.0103 dB is a gain of 1/√2, the corner of a Butterworth section, so probing there checks
    // the frequency as well as the shape.
    const Case cases[] {
        { 44100.0, 0.0f, true, 20.0, -3.0103 },      // 20 Hz high-pass
        { 44100.0, 0.0f, true, 2000.0, 0.0 },
        { 44100.0, -50.0f, true, 20.0, -3.0103 },    // held to 0 %
        { 44100.0, 100.0f, false, 19845.0, -3.0103 }, // 20 kHz is above 0.45 × 44.1 kHz
        { 44100.0, 100.0f, false, 1000.0, 0.0 },
        { 48000.0, 50.0f, false, 632.456, -3.0103 },
        { 48000.0, 50.0f, true, 632.456, -3.0103 },
    };
    for (const auto& c : cases)
    {
        StereoBiquad s;
        designPassSection (s, c.rate, c.percent, c.highPass);
        EXPECT_NEAR (sectionGainDb (s, c.probeHz, c.rate), c.expectedDb, 0.01)
            << c.percent << (c.highPass ? " high-pass at " : " low-pass at ") << c.probeHz;
    }
}

TEST (EqFilterDesigns, FrequencyLawAndGainRules)
{
    EXPECT_NEAR (eqFrequencyFromPercent (0.0f), 20.0f, 0.001f);
    EXPECT_NEAR (eqFrequencyFromPercent (50.0f), 632.456f, 0.01f);
    EXPECT_NEAR (eqFrequencyFromPercent (100.0f), 20000.0f, 0.05f);
    // Single precision throughout, bit for bit.
    EXPECT_EQ (eqFrequencyFromPercent (37.5f), std::pow (10.0f, 37.5f * 0.01f * 3.0f + 1.30103f));

    // −100 dB is cut off to exact silence, while a level just above it still gives a real gain.
    EXPECT_EQ (eqDbToGain (-100.0), 0.0);
    EXPECT_GT (eqDbToGain (-99.9), 0.0);
    EXPECT_DOUBLE_EQ (eqDbToGain (6.0), std::pow (10.0, 0.3));
    EXPECT_DOUBLE_EQ (eqOutputTrimDb (100.0f), 12.0);
    EXPECT_DOUBLE_EQ (eqOutputTrimDb (-5.0f), -12.0);
    // NaN fails ordinary comparisons and could slip through a plain clamp, so it is tested apart
    // from the range limit and must give 0.
    EXPECT_EQ (eqMixAmount (std::nanf ("")), 0.0f);
    EXPECT_EQ (eqMixAmount (3.0f), 1.0f);
}

} // namespace
} // namespace zarvo
