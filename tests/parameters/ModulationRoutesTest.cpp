/*
 * Checks how a modulation route and the current source levels turn a parameter value into the one
 * that is used. The evaluator is built on a slot array and a set of levels, and the tests read
 * their results both from its return values and from those slots. A block-wide route yields a
 * finished value at once, while a per-voice route returns one end, keeps the other in its slot and
 * leaves the blend to a voice frame. The last test attaches a read log and fills it until it
 * overflows.
 */
#include "parameters/ModulationRoutes.h"
#include "processor/voice/VoiceSampleChain.h"

#include <gtest/gtest.h>

#include <memory>

namespace zarvo
{
namespace
{

// Builds a route that is switched on but has no source yet. The minimum is a fraction from 0 to 1,
// not a percentage.
ModulationRoute route (float minimum, bool invert = false)
{
    ModulationRoute r;
    r.on = true;
    r.minimum = minimum;
    r.invert = invert;
    return r;
}

TEST (ModulationRoutes, ApplyRouteMovesTheValueBetweenMinimumAndFull)
{
    ModulationSourceLevels levels;
    levels.wheel = 1.0f;
    levels.lfo = 0.5f;
    VoiceRouteSlots slots {};
    ModulationEvaluator evaluator (slots, levels);

    // With minimum 0.2 and level 0.5 the factor is 0.2 + 0.8 * 0.5 = 0.6, so an input of 10
    // becomes 6.
    auto fixedHalf = route (0.2f);
    fixedHalf.fixedLevel = 0.5f;
    auto wheelFull = route (1.0f);
    wheelFull.wheel = true;
    auto invertedFull = route (0.0f, true);
    invertedFull.wheel = true;
    // Without a source or a fixed level, neither the minimum of 0.7 nor the inversion may touch
    // the value, so 10 stays 10.
    auto sourceless = route (0.7f, true);
    auto lfoHalf = route (0.5f);
    lfoHalf.lfo = true;
    // The copy keeps its LFO source, so only the switch can explain a different result: one method
    // passes 10 through, the other returns 0.
    auto off = lfoHalf;
    off.on = false;

    struct Case { const char* name; ModulationRoute r; float expected; float expectedOrZero; };
    const Case cases[] = {
        { "on, no source, no fixed level", sourceless, 10.0f, 10.0f },
        { "fixed level 0.5 alone", fixedHalf, (0.2f + 0.8f * 0.5f) * 10.0f, (0.2f + 0.8f * 0.5f) * 10.0f },
        { "minimum 100 %", wheelFull, 10.0f, 10.0f },
        { "inverted, level 1, minimum 0", invertedFull, 0.0f, 0.0f },
        { "LFO half, minimum half", lfoHalf, 7.5f, 7.5f },
        { "off", off, 10.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (evaluator.applyRoute (c.r, 10.0f), c.expected) << c.name;
        EXPECT_FLOAT_EQ (evaluator.applyRouteOrZero (c.r, 10.0f), c.expectedOrZero) << c.name;
    }
}

TEST (ModulationRoutes, VoiceRoutesSplitBlockAndPerVoiceParts)
{
    ModulationSourceLevels levels;
    levels.pressure = 0.9f;  // never part of the block level of a per-voice route
    levels.wheel = 0.5f;
    VoiceRouteSlots slots {};
    ModulationEvaluator evaluator (slots, levels);
    VoiceModulationFrame frame;
    // Differs from the block pressure of 0.9 on purpose: blending with the wrong one would give 47
    // instead of 35.
    frame.pressure = 0.5;

    // Value slot, pressure only, minimum 0.4, value 50.
    auto pressure = route (0.4f);
    pressure.pressure = true;
    EXPECT_FLOAT_EQ (evaluator.applyVoiceRoute (slotFilterCutoff, pressure, 50.0f), 50.0f);
    EXPECT_FLOAT_EQ (slots[slotFilterCutoff].fromValue, 20.0f);
    EXPECT_DOUBLE_EQ (voiceRouteValue (slots[slotFilterCutoff], 50.0, frame), 20.0 + 30.0 * 0.5);
    // Inversion swaps the two ends: the call now returns 0.4 * 50 = 20 and the slot holds the full
    // 50.
    auto inverted = pressure;
    inverted.invert = true;
    EXPECT_FLOAT_EQ (evaluator.applyVoiceRoute (slotFilterCutoff, inverted, 50.0f), 20.0f);
    EXPECT_FLOAT_EQ (slots[slotFilterCutoff].fromValue, 50.0f);

    // Pressure and wheel: the wheel sets the from-value.
    auto both = pressure;
    both.wheel = true;
    evaluator.applyVoiceRoute (slotFilterCutoff, both, 50.0f);
    EXPECT_FLOAT_EQ (slots[slotFilterCutoff].fromValue, (0.4f + 0.6f * 0.5f) * 50.0f);

    // No per-voice source: the flags clear and the block route applies.
    auto wheel = route (0.0f);
    // The slot still carries the pressure flag from the calls above, so this also proves that a
    // route without a per-voice source clears it.
    wheel.wheel = true;
    EXPECT_FLOAT_EQ (evaluator.applyVoiceRoute (slotFilterCutoff, wheel, 50.0f), 25.0f);
    EXPECT_FALSE (slots[slotFilterCutoff].hasVoiceSource());

    // Range slot: Min is absolute on the 0 to 100 scale.
    evaluator.applyVoiceRangeRoute (slotPanSpread, pressure, 80.0f);
    // The minimum of 0.4 means 40 on the scale, not 0.4 * 80 = 32 as it would in a value slot.
    EXPECT_FLOAT_EQ (slots[slotPanSpread].fromValue, 40.0f);
    EXPECT_FLOAT_EQ (slots[slotPanSpread].baseValue, 80.0f);
    EXPECT_FALSE (slots[slotPanSpread].staticSwitch);
    evaluator.applyVoiceRangeRoute (slotPanSpread, inverted, 80.0f);
    EXPECT_FLOAT_EQ (slots[slotPanSpread].fromValue, 80.0f);
    EXPECT_FLOAT_EQ (slots[slotPanSpread].baseValue, 40.0f);

    auto off = route (0.0f);
    off.on = false;
    for (const int slot : { slotVibrato, slotDetuneSpread, slotPanSpread, slotStereoWidth })
    {
        evaluator.applyVoiceRangeRoute (slot, off, 80.0f);
        EXPECT_EQ (slots[static_cast<std::size_t> (slot)].baseValue, 0.0f);
        EXPECT_FALSE (slots[static_cast<std::size_t> (slot)].staticSwitch) << "feature off";
    }
    // The minimum of 0.3 has no effect here, because there is no source to move the value away
    // from 80.
    evaluator.applyVoiceRangeRoute (slotStereoWidth, route (0.3f), 80.0f);
    EXPECT_EQ (slots[slotStereoWidth].baseValue, 80.0f) << "on without a source keeps the value";
    EXPECT_TRUE (slots[slotStereoWidth].staticSwitch);
    evaluator.applyVoiceRangeRoute (slotStereoWidth, wheel, 80.0f);
    EXPECT_FLOAT_EQ (slots[slotStereoWidth].baseValue, 40.0f);
}

// The expected values fit x squared for curve 1, 1 - (1 - x) squared for curve 2 and 3x² - 2x³ for
// curve 3, where 0.25 gives 0.1875 - 0.03125 = 0.15625. Other curve numbers leave x as it is, and
// inputs outside 0 to 1 are clamped.
TEST (ModulationRoutes, ResponseCurves)
{
    struct Case { float x; int curve; float expected; };
    const Case cases[] = {
        { 0.5f, 1, 0.25f }, { 0.5f, 2, 0.75f }, { 0.5f, 3, 0.5f }, { 0.5f, 0, 0.5f }, { 0.5f, 7, 0.5f },
        { -0.5f, 2, 0.0f }, { 1.5f, 1, 1.0f }, { 0.25f, 3, 0.15625f },
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (responseCurve (c.x, c.curve), c.expected) << c.x << " curve " << c.curve;
}

TEST (ModulationRoutes, SourceLevelsMarkTheMaskAndTheLogOverflows)
{
    ModulationSourceLevels levels;
    VoiceRouteSlots slots {};
    auto log = std::make_unique<ParameterReadLog>();
    ModulationEvaluator evaluator (slots, levels, log.get());

    struct Case { bool ModulationRoute::*flag; std::uint32_t bit; };
    const Case cases[] = {
        { &ModulationRoute::pressure, 1 }, { &ModulationRoute::slide, 2 }, { &ModulationRoute::velocity, 4 },
        { &ModulationRoute::wheel, 8 }, { &ModulationRoute::expression, 16 }, { &ModulationRoute::swell, 32 },
        { &ModulationRoute::lfo, 64 },
    };
    std::uint32_t expected = 0;
    for (const auto& c : cases)
    {
        auto r = route (0.0f);
        r.*c.flag = true;
        // Called only for its effect on the log. Bits accumulate over the calls, so the mask goes
        // 1, 3, 7 and so on up to 127.
        evaluator.sourceLevel (r);
        expected |= c.bit;
        EXPECT_EQ (log->sourceMask, expected);
    }

    std::atomic<float> cell { 3.0f };
    // Filling the log exactly to capacity is still no overflow. The next read sets the flag and
    // returns the cell's value, but the count stays where it is.
    for (int i = 0; i < ParameterReadLog::capacity; ++i)
        evaluator.readLogged (&cell);
    EXPECT_FALSE (log->overflow);
    EXPECT_EQ (log->addresses[8191], &cell);
    EXPECT_EQ (log->values[8191], 3.0f);
    EXPECT_EQ (evaluator.readLogged (&cell), 3.0f);
    EXPECT_TRUE (log->overflow);
    EXPECT_EQ (log->count, ParameterReadLog::capacity);
}

} // namespace
} // namespace zarvo
