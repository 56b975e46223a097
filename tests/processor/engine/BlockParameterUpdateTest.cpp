/*
 * Checks how parameter changes reach the synth engine: the ramps that smooth them, the update that
 * runs per block or per 32-sample piece, and the engine snapshot that runs only when something it
 * reads has changed. UpdateRig sets parameters and the wheel, then either processes real blocks
 * and counts the runs or calls settle to get the final values at once. The expected values cover
 * bend, glide, effect mixes, levels, envelopes and the modulated targets with their routes.
 * SlotFixture tests a single effect slot's record without a processor, on plain cells that can
 * hold values out of range.
 */
#include "effects/catalogue/EffectSlotNormaliser.h"
#include "parameters/GlobalSettings.h"
#include "processor/SubtractiveProcessor.h"

#include "support/AllocationGuard.h"
#include "support/SynthEngineAccess.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace zarvo
{
namespace
{
namespace blockParameterUpdateTest
{

// The 20 ms ramp is 960 samples at this rate, so it spans three whole blocks of 256 and part of a
// fourth. A block holds eight pieces of 32 samples.
constexpr double rate = 48000.0;
constexpr int blockSize = 256;

// A parameter id with its value in the parameter's own units, not the 0 to 1 form.
struct Setting
{
    const char* id;
    float value;
};

// A prepared processor with helpers to move parameters and count what the update did.
struct UpdateRig
{
    SubtractiveProcessor processor;
    // Refers into the processor, so it must be declared after it.
    test::SubtractiveEngine& synth = test::engineOf (processor);
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::MidiBuffer midi;

    UpdateRig()
    {
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    // Goes through the parameter with notification, so its listeners hear of the change. Tests
    // that store straight into the raw cell go round them on purpose.
    void set (const char* id, float plain)
    {
        auto* parameter = processor.findParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    void apply (const std::vector<Setting>& settings)
    {
        for (const auto& s : settings)
            set (s.id, s.value);
    }

    // Resets both parameter trees. The wheel is no parameter and is put back by hand; learned
    // fixed levels are handled by the tests that set them.
    void restoreDefaults()
    {
        resetSoundToDefaults (processor.getParameterTree());
        resetSoundToDefaults (processor.getInternalParameterTree());
        setWheel (0.0f);
    }

    void setWheel (float level)
    {
        // Level and target move together, so the tracker has no distance left to smooth and the
        // new level holds at once.
        synth.expressionTracker.wheel = synth.expressionTracker.wheelTarget = level;
    }

    // The update with every ramp at its end and the snapshot forced.
    void settle()
    {
        synth.smoothers.reset();
        synth.parametersChanged = true;
        synth.updateBlockParameters();
    }

    struct Runs
    {
        std::uint64_t updates = 0;
        std::uint64_t snapshots = 0;
    };

    // Returns how often each stage ran during this one block, as the difference of the engine's
    // running counters.
    Runs block()
    {
        const Runs before { synth.blockUpdateRuns, synth.engineSnapshotRuns };
        processor.processBlock (buffer, midi);
        return { synth.blockUpdateRuns - before.updates, synth.engineSnapshotRuns - before.snapshots };
    }

    // Long enough for any ramp to end and its last value to be logged.
    void steady()
    {
        // Eight blocks are 2,048 samples, more than twice the 960 of a ramp, which leaves whole
        // blocks after its end in which the final value is read.
        for (int i = 0; i < 8; ++i)
            block();
    }

    const VoiceRouteSlot& slot (int n) const { return synth.engine.routeSlots[static_cast<std::size_t> (n)]; }
    const ModulatedTarget& target (int n) const { return synth.engine.targets[static_cast<std::size_t> (n)]; }
};

// A ramp is the rate times 0.02 s, rounded half to even: 125 Hz gives 2.5 and so 2, where rounding
// up would give 3. At 10 Hz the 0.2 would round to 0 and is raised to 1.
TEST (ParameterSmoothing, RampLengthsFollowTheRate)
{
    struct Case { double rate; int samples; };
    const Case cases[] = {
        { 48000.0, 960 }, { 44100.0, 882 }, { 96000.0, 1920 }, { 8000.0, 160 },
        { 75.0, 2 },   // 1.5 samples: halves to even
        { 125.0, 2 },  // 2.5 samples: halves to even
        { 10.0, 1 },   // never shorter than one sample
    };
    ParameterSmootherSet smoothers;
    for (const auto& c : cases)
    {
        smoothers.prepare (c.rate);
        EXPECT_EQ (smoothers.getRampLength(), c.samples) << c.rate;
    }
}

// A knob turn ramps over 20 ms; during the ramp the snapshot runs every block and the
// update before every 32-sample piece; a turn mid-ramp starts a new full ramp.
TEST (ParameterSmoothing, RampDrivesSnapshotAndPieceUpdates)
{
    UpdateRig rig;
    rig.steady();
    auto& smoothers = rig.synth.smoothers;
    // The address of the raw cell also serves as the key by which the smoothers find a parameter's
    // ramp.
    auto* cutoff = rig.processor.findRawParameterValue ("filterCutoff");

    rig.set ("filterCutoff", 0.0f);
    const auto first = rig.block();
    EXPECT_EQ (first.snapshots, 1u);
    const auto middle = rig.block();
    EXPECT_EQ (middle.snapshots, 1u);
    // That is 1 + 256 / 32 = 9 runs while the ramp lasts.
    EXPECT_EQ (middle.updates, 1u + blockSize / 32u);  // the block's own, then one per piece
    EXPECT_LT (rig.synth.engine.filterCutoff, 100.0f);
    EXPECT_GT (rig.synth.engine.filterCutoff, 0.0f);

    // 512 samples into the ramp: a second turn restarts 960 samples from here.
    rig.set ("filterCutoff", 50.0f);
    for (int i = 0; i < 3; ++i)
        rig.block();
    // This proves the restart: the first ramp had only 960 - 512 = 448 samples left and would have
    // ended in the second of these blocks. The new one ends in the fourth, at 960 of 1,024
    // samples.
    EXPECT_FALSE (smoothers.getActiveList().empty()) << "768 samples after the second turn";
    rig.block();
    EXPECT_TRUE (smoothers.getActiveList().empty());
    EXPECT_EQ (smoothers.valueFor (cutoff), 50.0f);

    // The next block logs the final value; after that nothing runs again.
    EXPECT_EQ (rig.block().snapshots, 1u);
    const auto still = rig.block();
    EXPECT_EQ (still.snapshots, 0u);
    // Without a ramp the pieces need no update of their own, so only the block's remains.
    EXPECT_EQ (still.updates, 1u);
    EXPECT_EQ (rig.synth.engine.filterCutoff, 50.0f);
}

TEST (ParameterSmoothing, StateLoadSnapsAndLearnedControllerRetargetsAtOnce)
{
    UpdateRig rig;
    rig.steady();
    auto& smoothers = rig.synth.smoothers;
    auto* cutoff = rig.processor.findRawParameterValue ("filterCutoff");

    rig.set ("filterCutoff", 10.0f);
    // With this flag set, the next block takes the new values at once instead of ramping to them.
    // Without it the cutoff would still be on its way after 256 samples.
    rig.processor.stateLoaded.store (true);
    rig.block();
    EXPECT_TRUE (smoothers.getActiveList().empty());
    EXPECT_EQ (rig.synth.engine.filterCutoff, 10.0f);
    rig.steady();

    // Between pieces: the learned value starts its ramp and both the update and the
    // snapshot run before the next piece.
    cutoff->store (70.0f);
    rig.processor.midiLearnChanged.store (true);
    const auto updates = rig.synth.blockUpdateRuns;
    const auto snapshots = rig.synth.engineSnapshotRuns;
    // Renders a single piece without processBlock, so the one extra run of each stage can only
    // come from the piece itself having seen the learned change.
    zarvo::renderSubBlock (rig.synth, rig.buffer, 0, 32);
    EXPECT_EQ (rig.synth.blockUpdateRuns, updates + 1);
    EXPECT_EQ (rig.synth.engineSnapshotRuns, snapshots + 1);
    EXPECT_FALSE (smoothers.getActiveList().empty());
    EXPECT_GT (smoothers.valueFor (cutoff), 10.0f);
}

// Each case starts from defaults, brings the rig to rest, makes one change and counts the runs in
// the next block. The snapshot must run for changes in what the engine reads, and stay idle for
// those that only the effects or nothing at all uses.
TEST (SnapshotTrigger, WhichChangesRunTheEngineSnapshot)
{
    struct Case
    {
        const char* label;
        std::function<void (UpdateRig&)> setup;   // before the steady state
        std::function<void (UpdateRig&)> change;  // before the block under test
        // The snapshot count must match exactly, while updates have only a lower limit, since a
        // ramp adds one for each piece.
        std::uint64_t snapshots;
        std::uint64_t minimumUpdates;
    };
    const auto none = [] (UpdateRig&) {};
    const auto wheelOnCutoff = [] (UpdateRig& r) { r.set ("filterCutoffModeWheel", 1.0f); };
    // The same wheel movement is tried on an engine route, on no route and on an effect route, so
    // what decides is who reads the wheel and not that it moved.
    const auto wheelToEffect = [] (UpdateRig& r) { r.set ("echoTimeModeWheel", 1.0f); };
    const auto moveWheel = [] (UpdateRig& r) { r.setWheel (0.5f); };
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // The echo time ramps, so its update runs at least once for each of the eight pieces, yet the
    // snapshot count stays 0 because the engine does not read it.
    const Case cases[] = {
        { "nothing changed", none, none, 0, 1 },
        { "engine knob", none, [] (UpdateRig& r) { r.set ("filterCutoff", 20.0f); }, 1, 1 },
        { "only the Min of an engine route", none, [] (UpdateRig& r) { r.set ("subtractiveMixModeMin", 30.0f); }, 1, 1 },
        { "engine choice", none, [] (UpdateRig& r) { r.set ("subtractiveOsc1Wave", 4.0f); }, 1, 1 },
        { "knob outside the snapshot ramps the update only", none, [] (UpdateRig& r) { r.set ("echoTimeMs", 600.0f); }, 0, 8 },
        { "overflowed engine log", none, [] (UpdateRig& r) { r.synth.engineReadLog.overflow = true; }, 1, 1 },
        { "NaN in a logged cell", none,
          [nan] (UpdateRig& r) { r.processor.findRawParameterValue ("subtractiveMixModeMin")->store (nan); }, 1, 1 },
        { "learned fixed level on an engine route", none,
          [] (UpdateRig& r) { test::routesOf (r.processor).find ("filterCutoffMode")->fixedLevel.store (0.3f); }, 1, 1 },
        { "wheel moves, an engine route uses it", wheelOnCutoff, moveWheel, 1, 1 },
        { "wheel moves, no route uses it", none, moveWheel, 0, 1 },
        { "wheel moves, only an effect uses it", wheelToEffect, moveWheel, 0, 1 },
    };

    UpdateRig rig;
    auto& fixedLevel = test::routesOf (rig.processor).find ("filterCutoffMode")->fixedLevel;
    for (const auto& c : cases)
    {
        rig.restoreDefaults();
        // The value -1 stands for no learned level. It is stored again for each case, or the level
        // of 0.3 that one case learns would carry over into those after it.
        fixedLevel.store (-1.0f);
        // Preparing makes the next block take a snapshot whatever changed, which gives every case
        // the same start.
        rig.processor.prepareToPlay (rate, blockSize);
        EXPECT_EQ (rig.block().snapshots, 1u) << "first block after prepare";
        c.setup (rig);
        rig.steady();
        // The rig must be quiet before the change, or a snapshot counted afterwards would not
        // prove that the change caused it.
        ASSERT_EQ (rig.block().snapshots, 0u) << c.label;
        c.change (rig);
        const auto runs = rig.block();
        EXPECT_EQ (runs.snapshots, c.snapshots) << c.label;
        EXPECT_GE (runs.updates, c.minimumUpdates) << c.label;
    }
}

// A NaN compares unequal even to itself, so the logged value never matches the cell and the
// snapshot runs in every block, not just in the first.
TEST (SnapshotTrigger, NaNKeepsTheSnapshotRunning)
{
    UpdateRig rig;
    rig.steady();
    rig.processor.findRawParameterValue ("subtractiveMixModeMin")->store (std::numeric_limits<float>::quiet_NaN());
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ (rig.block().snapshots, 1u) << i;
}

// Each row applies its settings and the wheel to a rig at defaults, settles it and reads one
// engine field. Time fields are read in seconds although their parameters are in milliseconds, and
// level targets are gains although theirs are in decibels.
TEST (BlockUpdate, RouteOutcomes)
{
    struct Case
    {
        const char* label;
        std::vector<Setting> settings;
        float wheel;
        std::function<float (const UpdateRig&)> read;
        float expected;
    };
    // Bend is kept in two slots, one per direction, both with positive amounts: a bend of -5 shows
    // as 5 in the downward slot.
    const auto bendUp = [] (const UpdateRig& r) { return r.slot (slotBendUp).baseValue; };
    const auto bendDown = [] (const UpdateRig& r) { return r.slot (slotBendDown).baseValue; };
    // Turns the switch into 0 or 1 so that the same table of floats can check it.
    const auto bendUpOn = [] (const UpdateRig& r) { return r.slot (slotBendUp).staticSwitch ? 1.0f : 0.0f; };
    const auto glide = [] (const UpdateRig& r) { return r.synth.engine.glideTime; };
    // The wheel shortens the glide: at rest it keeps the set 100 ms and at full it leaves a tenth,
    // 10 ms. Play mode 1 is needed because the route has no effect in Poly.
    const auto wheelGlide = std::vector<Setting> { { "playMode", 1 }, { "glideMs", 100 }, { "glideModeWheel", 1 } };
    const auto with = [] (std::vector<Setting> base, std::vector<Setting> more)
    {
        // The added settings go last and are applied last, so they win over the base: a glideMs of
        // 5 replaces the 100. Its tenth, 0.5 ms, is then raised to 1 ms.
        base.insert (base.end(), more.begin(), more.end());
        return base;
    };

    // A source moves a value from its Min end to the set value. An attack of 100 ms from the range
    // start of 1 ms stands at 1 + 0.5 x 99 = 50.5 ms at half the wheel. With Min at the middle,
    // 500.5 ms, the travel runs downwards and half way is 300.25 ms. Decibels become gains as 10
    // to the power dB / 20, so -6 dB gives 0.501, and the wheel then scales the gain and not the
    // decibels.
    const Case cases[] = {
        { "bend route off: no transpose", { { "bend", 7 }, { "bendModeOn", 0 } }, 0, bendUp, 0 },
        { "bend route off: switch clear", { { "bend", 7 }, { "bendModeOn", 0 } }, 0, bendUpOn, 0 },
        { "bend with no source: whole semitones up", { { "bend", 7 } }, 0, bendUp, 7 },
        { "bend with no source: switch set", { { "bend", 7 } }, 0, bendUpOn, 1 },
        { "bend with no source: down", { { "bend", -5 } }, 0, bendDown, 5 },
        { "bend with the wheel at half way from Min 50 %", { { "bend", 12 }, { "bendModeWheel", 1 }, { "bendModeMin", 50 } }, 0.5f, bendUp, 6 },
        { "bend inverted with the wheel at full", { { "bend", 12 }, { "bendModeWheel", 1 }, { "bendModeMin", 50 }, { "bendModeInvert", 1 } }, 1.0f, bendUp, 0 },
        { "glide with the wheel at full is 10 %", wheelGlide, 1.0f, glide, 0.01f },
        { "glide with the wheel at rest", wheelGlide, 0.0f, glide, 0.1f },
        { "glide inverted with the wheel at full", with (wheelGlide, { { "glideModeInvert", 1 } }), 1.0f, glide, 0.1f },
        { "glide never below 1 ms", with (wheelGlide, { { "glideMs", 5 } }), 1.0f, glide, 0.001f },
        { "glide in Poly is not modulated", with (wheelGlide, { { "playMode", 0 } }), 1.0f, glide, 0.1f },
        { "echo mix with its route off", { { "echoMix", 100 }, { "echoMixModeOn", 0 } }, 0, [] (const UpdateRig& r) { return r.synth.engine.builtIn.echoMix; }, 0 },
        { "echo mix with its route on", { { "echoMix", 100 }, { "echoMixModeOn", 1 } }, 0, [] (const UpdateRig& r) { return r.synth.engine.builtIn.echoMix; }, 100 },
        { "phaser mix with its route off", { { "phaserMix", 100 }, { "phaserMixModeOn", 0 } }, 0, [] (const UpdateRig& r) { return r.synth.engine.builtIn.phaserMix; }, 0 },
        { "flanger mix with its route off", { { "flangerMix", 100 }, { "flangerMixModeOn", 0 } }, 0, [] (const UpdateRig& r) { return r.synth.engine.builtIn.flangerMix; }, 0 },
        { "reverb mix with its route off", { { "reverbMix", 100 }, { "reverbMixModeOn", 0 } }, 0, [] (const UpdateRig& r) { return r.synth.engine.builtIn.reverbMix; }, 0 },
        { "reverb mix on with the wheel at half", { { "reverbMix", 80 }, { "reverbMixModeOn", 1 }, { "reverbMixModeWheel", 1 } }, 0.5f, [] (const UpdateRig& r) { return r.synth.engine.builtIn.reverbMix; }, 40 },
        { "echo time with its route off keeps its value", { { "echoTimeMs", 400 }, { "echoTimeModeOn", 0 } }, 0, [] (const UpdateRig& r) { return r.synth.engine.builtIn.echoTimeMs; }, 400 },
        { "instrument level -6 dB", { { "instrumentLevelDb", -6 } }, 0, [] (const UpdateRig& r) { return r.synth.instrumentLevelTarget; }, 0.50118723f },
        { "instrument level through the wheel", { { "instrumentLevelDb", 0 }, { "instrumentLevelModeWheel", 1 } }, 0.25f, [] (const UpdateRig& r) { return r.synth.instrumentLevelTarget; }, 0.25f },
        { "main volume +2 dB", { { "volumeDb", 2 } }, 0, [] (const UpdateRig& r) { return r.synth.mainVolumeTarget; }, 1.2589254f },
        { "attack from its range start by the wheel", { { "attackMs", 100 }, { "attackModeWheel", 1 } }, 0.5f, [] (const UpdateRig& r) { return r.synth.engine.ampAttack; }, 0.0505f },
        { "attack from the middle of its range by the wheel", { { "attackMs", 100 }, { "attackModeWheel", 1 }, { "attackModeMin", 50 } }, 0.5f, [] (const UpdateRig& r) { return r.synth.engine.ampAttack; }, 0.30025f },
        { "decay in seconds", { { "decayMs", 250 } }, 0, [] (const UpdateRig& r) { return r.synth.engine.ampDecay; }, 0.25f },
        { "sustain inverted at full falls to its range start", { { "sustainLevel", 50 }, { "sustainModeWheel", 1 }, { "sustainModeInvert", 1 } }, 1.0f, [] (const UpdateRig& r) { return r.synth.engine.ampSustain; }, 0.0f },
        { "release in seconds", { { "releaseSec", 3 } }, 0, [] (const UpdateRig& r) { return r.synth.engine.ampRelease; }, 3.0f },
        { "pan spread keyboard R2L", { { "panSpreadKeyboardMode", 2 } }, 0, [] (const UpdateRig& r) { return static_cast<float> (r.synth.engine.panSpreadMode); }, 3 },
        { "pan spread pitch order", { { "panSpreadPitchMode", 1 } }, 0, [] (const UpdateRig& r) { return static_cast<float> (r.synth.engine.panSpreadMode); }, 1 },
        { "vibrato route off", { { "vibrato", 40 }, { "vibratoModeOn", 0 } }, 0, [] (const UpdateRig& r) { return r.slot (slotVibrato).baseValue; }, 0 },
        { "vibrato with no source", { { "vibrato", 40 } }, 0, [] (const UpdateRig& r) { return r.slot (slotVibrato).baseValue; }, 40 },
    };

    UpdateRig rig;
    for (const auto& c : cases)
    {
        rig.restoreDefaults();
        rig.apply (c.settings);
        // Comes after restoreDefaults, which puts the wheel back to 0, and before settle, which
        // reads it.
        rig.setWheel (c.wheel);
        rig.settle();
        EXPECT_NEAR (c.read (rig), c.expected, 1.0e-5f) << c.label;
    }
}

// With pressure as source, one range that crosses zero is shared between two slots. From -24 to
// +12, the downward slot goes from 24 to 0 while the upward slot goes from 0 to 12. Once the range
// no longer reaches below zero, the downward slot loses its pressure source.
TEST (BlockUpdate, PerVoiceBendFillsBothDirections)
{
    UpdateRig rig;
    rig.apply ({ { "bend", 12 }, { "bendModeAt", 1 }, { "bendModeMin", 0 } });  // from -24 to +12
    rig.settle();
    const auto& up = rig.slot (slotBendUp);
    const auto& down = rig.slot (slotBendDown);
    EXPECT_TRUE (up.pressure);
    EXPECT_TRUE (down.pressure);
    // The static switch stands for a bend that is the same for all voices, so it stays clear when
    // pressure drives the amount per voice.
    EXPECT_FALSE (up.staticSwitch || down.staticSwitch);
    EXPECT_EQ (up.fromValue, 0.0f);
    EXPECT_EQ (down.fromValue, 24.0f);
    EXPECT_EQ (up.baseValue, 12.0f);
    EXPECT_EQ (down.baseValue, 0.0f);

    rig.set ("bendModeMin", 50);  // from 0 to +12: nothing downwards
    rig.settle();
    EXPECT_TRUE (up.pressure);
    EXPECT_FALSE (down.pressure);
}

// The sources the built-in effects and the slots use, kept apart from the engine's.
TEST (BlockUpdate, EffectSourceMaskHoldsOnlyEffectSources)
{
    UpdateRig rig;
    // Four sources with four kinds of reader: the wheel drives an engine route, slide the
    // instrument level, the LFO a built-in effect and expression the mix of an effect slot.
    rig.apply ({ { "filterCutoffModeWheel", 1 }, { "instrumentLevelModeSlide", 1 }, { "echoTimeModeLfo", 1 },
                 { "effectSlot3Type", 30 }, { "effectSlot3MixModeOn", 1 }, { "effectSlot3MixModeExpression", 1 } });
    rig.settle();
    EXPECT_EQ (rig.synth.effectSourceMask, sourceBitLfo | sourceBitExpression);
    // The update's own log also holds slide, as the instrument level is read there, but not the
    // wheel, which only the engine snapshot reads.
    EXPECT_EQ (rig.synth.updateReadLog.sourceMask, sourceBitLfo | sourceBitExpression | sourceBitSlide);
    EXPECT_EQ (rig.synth.engineReadLog.sourceMask & sourceBitWheel, sourceBitWheel);
}

// The by-id readers the editor and tests use: smoothed values, routes from plain values.
TEST (BlockUpdate, ByIdReadersFollowSmoothersAndPlainRoutes)
{
    UpdateRig rig;
    rig.steady();
    rig.set ("filterCutoff", 0.0f);
    rig.block();
    // One block is 256 of the ramp's 960 samples, so the value is strictly between the old 100 and
    // the new 0.
    const auto ramping = rig.synth.readSmoothedParameter ("filterCutoff");
    EXPECT_GT (ramping, 0.0f);
    EXPECT_LT (ramping, 100.0f);
    EXPECT_EQ (rig.synth.readSmoothedParameter ("glideMs"), 60.0f);  // no ramp: the plain value
    EXPECT_EQ (rig.synth.readSmoothedParameter ("noSuchParameter"), 0.0f);

    rig.apply ({ { "echoTimeModeLfo", 1 }, { "echoTimeModeInvert", 1 }, { "echoTimeModeMin", 40 } });
    test::routesOf (rig.processor).find ("echoTimeMode")->fixedLevel.store (0.5f);
    // Read with no block processed after the change, so the route comes from the current cells.
    // Its Min arrives as a fraction, 0.4 for 40 %, and the learned level is passed on as stored.
    const auto route = rig.synth.readRouteUnlogged ("echoTimeMode");
    EXPECT_TRUE (route.on && route.lfo && route.invert);
    EXPECT_FALSE (route.wheel || route.pressure);
    EXPECT_FLOAT_EQ (route.minimum, 0.4f);
    EXPECT_EQ (route.fixedLevel, 0.5f);

    // A Mode id without a cache entry reads its companions one by one; none exist here.
    const auto missing = rig.synth.readRouteUnlogged ("echoMode");
    EXPECT_FALSE (missing.on);
    EXPECT_EQ (missing.fixedLevel, -1.0f);
}

//==============================================================================
// One slot's cells over plain values a test can set to anything, rounding edges included.
struct SlotFixture
{
    std::array<std::atomic<float>, EffectSlotParameterCells::numCells> values {};
    // Holds pointers into the values above, so it can be used only while this fixture exists.
    EffectSlotParameterCells cells;
    VoiceRouteSlots routeSlots {};
    ModulationSourceLevels levels;

    SlotFixture()
    {
        // Zero also means that every route switch is off and the type is none; a test turns on
        // what it needs.
        for (std::size_t i = 0; i < values.size(); ++i)
        {
            values[i].store (0.0f);
            cells.cells[i] = &values[i];
        }
        // The fixed-level cells hold -1: no learned level.
        for (int control = 0; control < EffectSlotParameterCells::numControls; ++control)
            at (EffectSlotParameterCells::fixedLevelIndex (control)).store (-1.0f);
    }

    std::atomic<float>& at (int index) { return values[static_cast<std::size_t> (index)]; }
    // Control 0 is the mix and controls 1 to 16 are the letters A to P, in the value cells as well
    // as in the routes' companion cells.
    std::atomic<float>& companion (ModulationCompanion c, int control) { return at (EffectSlotParameterCells::companionIndex (c, control)); }

    // Takes the previous record by value and returns the updated one. What the update leaves alone
    // therefore keeps the caller's values, which shows whether a slot was treated as inactive.
    EffectSlotParameters run (EffectSlotParameters record, bool effectsEnabled)
    {
        ModulationEvaluator evaluator (routeSlots, levels);
        updateEffectSlotRecord (evaluator, cells, effectsEnabled, record);
        return record;
    }
};

// A slot is active only with effects enabled, its mix switch on and a type other than none. Type
// and device are still rounded and clamped when it is inactive, but the mix goes to 0 and the
// letters stay as they were.
TEST (EffectSlotRecord, ActivityClampsAndTempoSwitch)
{
    struct Case
    {
        const char* label;
        float type, device;
        bool effectsEnabled, mixOn;
        float eRouteMin;    // E = 100 through a wheel route at level 0.5 from this Min; < 0: no route
        float wheel;
        int expectedType, expectedModel;
        float expectedMix;  // 0 for an inactive slot
        int expectedSwitch;
    };
    // Rounding is half to even, so type 30.5 gives 30 and device 10.5 gives 10; type 99 is held at
    // 46. The tempo switch follows E after its route: 100 at a wheel of 0.5 is exactly 50 and sets
    // it, while 0.4999 gives 49.99 and clears it.
    const Case cases[] = {
        { "active, plain values", 30, 3, true, true, -1, 0, 30, 3, 70, 1 },
        { "type halves to even", 30.5f, 0, true, true, -1, 0, 30, 0, 70, 1 },
        { "type above the list", 99, 0, true, true, -1, 0, 46, 0, 70, 1 },
        { "device reaches the widened 12", 30, 12, true, true, -1, 0, 30, 12, 70, 1 },
        { "device clamps at 12", 30, 15, true, true, -1, 0, 30, 12, 70, 1 },
        { "device halves to even", 30, 10.5f, true, true, -1, 0, 30, 10, 70, 1 },
        { "E exactly 50 after its route", 30, 0, true, true, 0, 0.5f, 30, 0, 70, 1 },
        { "E 49.99 after its route", 30, 0, true, true, 0, 0.4999f, 30, 0, 70, 0 },
        { "effects disabled", 30, 0, false, true, -1, 0, 30, 0, 0, -1 },
        { "mix switch off", 30, 0, true, false, -1, 0, 30, 0, 0, -1 },
        { "type none", 0, 0, true, true, -1, 0, 0, 0, 0, -1 },
        { "type below the list", -3, 0, true, true, -1, 0, 0, 0, 0, -1 },
    };

    for (const auto& c : cases)
    {
        SlotFixture slot;
        slot.at (EffectSlotParameterCells::typeIndex).store (c.type);
        slot.at (EffectSlotParameterCells::deviceIndex).store (c.device);
        slot.at (EffectSlotParameterCells::valueIndex (0)).store (70.0f);
        // Each letter gets its own number, so a letter read from the wrong cell shows up: A must
        // be 1 and P must be 16.
        for (int letter = 1; letter <= 16; ++letter)
            slot.at (EffectSlotParameterCells::valueIndex (letter)).store (static_cast<float> (letter));
        slot.at (EffectSlotParameterCells::valueIndex (5)).store (100.0f);  // E
        slot.companion (ModulationCompanion::on, 0).store (c.mixOn ? 1.0f : 0.0f);
        if (c.eRouteMin >= 0.0f)
        {
            // The route needs both its switch and a source; the wheel level is set separately
            // below.
            slot.companion (ModulationCompanion::on, 5).store (1.0f);
            slot.companion (ModulationCompanion::wheel, 5).store (1.0f);
            slot.companion (ModulationCompanion::min, 5).store (c.eRouteMin);
        }
        slot.levels.wheel = c.wheel;

        EffectSlotParameters previous;
        // Values that no cell holds: an active slot must replace them, an inactive one must keep
        // them. The same goes for the mix of 55, which has to become either 70 or 0.
        previous.a = previous.b = previous.e = previous.p = 99.0f;
        previous.mix = 55.0f;
        previous.tempoSync = 1;
        const auto record = slot.run (previous, c.effectsEnabled);

        EXPECT_EQ (static_cast<int> (record.type), c.expectedType) << c.label;
        EXPECT_EQ (record.model, c.expectedModel) << c.label;
        EXPECT_FLOAT_EQ (record.mix, c.expectedMix) << c.label;
        if (c.expectedSwitch < 0)
        {
            // Inactive: silent, with the letters it had.
            EXPECT_EQ (record.a, 99.0f) << c.label;
            EXPECT_EQ (record.e, 99.0f) << c.label;
            EXPECT_EQ (record.p, 99.0f) << c.label;
            EXPECT_EQ (record.tempoSync, 1) << c.label;
        }
        else
        {
            EXPECT_EQ (record.tempoSync, c.expectedSwitch) << c.label;
            EXPECT_EQ (record.a, 1.0f) << c.label;
            EXPECT_EQ (record.p, 16.0f) << c.label;
        }
    }
}

// Checks two routes on one slot, then that the finished record has gone through the normaliser.
// The expected record is built from a type that passes unchanged and normalised by hand, then
// compared with what the update yields for a Delay with the same cells.
TEST (EffectSlotRecord, RoutesAndNormalisation)
{
    SlotFixture slot;
    slot.at (EffectSlotParameterCells::typeIndex).store (30.0f);
    slot.at (EffectSlotParameterCells::valueIndex (0)).store (80.0f);
    slot.at (EffectSlotParameterCells::valueIndex (2)).store (60.0f);  // B
    slot.companion (ModulationCompanion::on, 0).store (1.0f);
    slot.companion (ModulationCompanion::expression, 0).store (1.0f);
    slot.companion (ModulationCompanion::on, 2).store (1.0f);
    slot.companion (ModulationCompanion::min, 2).store (50.0f);
    // For a slot's control a learned level works without any source switch. At level 0 the value
    // sits at its Min end, and Min is a share of the set value here: 50 % of 60 is the 30 expected
    // below, not the middle of a range.
    slot.at (EffectSlotParameterCells::fixedLevelIndex (2)).store (0.0f);  // a learned controller at rest
    slot.levels.expression = 0.25f;

    // The mix is routed from 0 to 80 through expression, so at 0.25 it is 20.
    auto record = slot.run ({}, true);
    EXPECT_FLOAT_EQ (record.mix, 20.0f);
    EXPECT_FLOAT_EQ (record.b, 30.0f);

    // The finished record is what the kernels read: the normaliser's form of the routed
    // values. Type 30 comes through unnormalised; a Delay with the same values must not.
    slot.at (EffectSlotParameterCells::deviceIndex).store (3.0f);
    slot.at (EffectSlotParameterCells::valueIndex (16)).store (20.0f);  // P
    auto expected = slot.run ({}, true);
    // Only the type is changed, after the update has run, so the record still holds the routed
    // values before normalising.
    expected.type = InstrumentEffectType (1);
    const auto raw = expected;
    expected = normaliseEffectSlotParameters (expected);
    ASSERT_NE (std::memcmp (&raw, &expected, sizeof (raw)), 0) << "the case must need normalising";

    slot.at (EffectSlotParameterCells::typeIndex).store (1.0f);  // Delay
    record = slot.run ({}, true);
    // Compares the whole records byte by byte, so a difference in any field fails, not only in
    // those named in this test.
    EXPECT_EQ (std::memcmp (&record, &expected, sizeof (record)), 0);
}

//==============================================================================
TEST (EngineSnapshot, TargetsTakeTheirRouteAndRange)
{
    UpdateRig rig;
    constexpr auto subLevel = static_cast<int> (targetSubLevel);

    struct Case
    {
        const char* label;
        std::vector<Setting> settings;
        float wheel;
        float fixedLevel;
        float value, minimumEnd, level;
        bool pressure, velocity, invert;
    };
    // Without an active source both ends are equal, here 40, so no level can move the value; a
    // learned level alone does not count as a source. Min 25 % becomes 25. A wheel at 0.25 beside
    // a learned 0.75 gives 0.75 and not their sum. Invert is passed on even when the route is off.
    const Case cases[] = {
        { "route off", { { "subtractiveSubLevel", 40 }, { "subtractiveSubLevelModeOn", 0 }, { "subtractiveSubLevelModeWheel", 1 } }, 0.5f, -1, 40, 40, 0, false, false, false },
        { "velocity only", { { "subtractiveSubLevel", 40 }, { "subtractiveSubLevelModeVelocity", 1 }, { "subtractiveSubLevelModeMin", 25 } }, 0.5f, -1, 40, 25, 0, false, true, false },
        { "invert with the route off", { { "subtractiveSubLevel", 40 }, { "subtractiveSubLevelModeOn", 0 }, { "subtractiveSubLevelModeInvert", 1 } }, 0, -1, 40, 40, 0, false, false, true },
        { "a fixed level alone", { { "subtractiveSubLevel", 40 }, { "subtractiveSubLevelModeMin", 25 } }, 0, 0.7f, 40, 40, 0, false, false, false },
        { "wheel", { { "subtractiveSubLevel", 40 }, { "subtractiveSubLevelModeWheel", 1 }, { "subtractiveSubLevelModeMin", 25 } }, 0.5f, -1, 40, 25, 0.5f, false, false, false },
        { "pressure and wheel: the level is the wheel's", { { "subtractiveSubLevel", 40 }, { "subtractiveSubLevelModeAt", 1 }, { "subtractiveSubLevelModeWheel", 1 } }, 0.5f, -1, 40, 0, 0.5f, true, false, false },
        { "wheel and a fixed level", { { "subtractiveSubLevel", 40 }, { "subtractiveSubLevelModeWheel", 1 } }, 0.25f, 0.75f, 40, 0, 0.75f, false, false, false },
    };

    auto& fixed = test::routesOf (rig.processor).find ("subtractiveSubLevelMode")->fixedLevel;
    for (const auto& c : cases)
    {
        rig.restoreDefaults();
        rig.apply (c.settings);
        rig.setWheel (c.wheel);
        fixed.store (c.fixedLevel);
        rig.settle();
        const auto& t = rig.target (subLevel);
        EXPECT_FLOAT_EQ (t.value, c.value) << c.label;
        EXPECT_FLOAT_EQ (t.minimumEnd, c.minimumEnd) << c.label;
        EXPECT_FLOAT_EQ (t.level, c.level) << c.label;
        EXPECT_EQ (t.pressure, c.pressure) << c.label;
        EXPECT_FALSE (t.slide) << c.label;
        EXPECT_EQ (t.velocity, c.velocity) << c.label;
        EXPECT_EQ (t.invert, c.invert) << c.label;
    }
    // Takes the learned level away again, so that the second part of the test sees the wheel as
    // its only source.
    fixed.store (-1.0f);

    // Min 50 % puts every target's minimum end in the middle of its own range.
    const float middles[numModulatedTargets] = {
        1.5f, 0.5f, 50, 0, 1.5f, 50, 50, 2, 2, 0, 0, 50, 0.5f, 0.5f, 50, 1, 50, 2.5005f, 4.0025f, 50, 4.0025f, 50, 0, 4.0025f, 50, 50,
    };
    // The middles above are listed in the order of the target indices. A middle of 0 belongs to a
    // range that reaches equally far below and above zero.
    rig.restoreDefaults();
    for (const auto& row : getModulatedTargetRows())
    {
        // Both switches are needed: some routes start off, and without a source the minimum end
        // would simply equal the value.
        rig.set ((row.modeId + "On").toRawUTF8(), 1);
        rig.set ((row.modeId + "Wheel").toRawUTF8(), 1);
        rig.set ((row.modeId + "Min").toRawUTF8(), 50);
    }
    rig.settle();
    for (int n = 0; n < numModulatedTargets; ++n)
        EXPECT_NEAR (rig.target (n).minimumEnd, middles[n], 1.0e-4f) << n;
}

// Checks the defaults first, then one set of changes with a different kind of route on each field.
// A wheel route is worked into the field itself, while pressure, velocity and slide stay in the
// route slot to be applied per voice.
TEST (EngineSnapshot, RoutedFieldsAndRouteSlots)
{
    UpdateRig rig;
    const auto& engine = rig.synth.engine;

    rig.settle();
    // The engine holds these as fractions, so a parameter of 55 % arrives as 0.55.
    EXPECT_FLOAT_EQ (engine.oscillatorMix, 0.55f);
    EXPECT_FLOAT_EQ (engine.pulseWidth, 0.3f);
    EXPECT_FLOAT_EQ (engine.drift, 0.65f);
    EXPECT_FLOAT_EQ (engine.filterEnvelopeDecay, 0.3f);
    EXPECT_EQ (engine.targets[targetOsc1Wave].value, 2.0f);  // "Saw"
    EXPECT_FALSE (rig.slot (slotDetuneSpread).staticSwitch);  // its route starts off

    rig.apply ({
        { "subtractiveMix", 80 }, { "subtractiveMixModeWheel", 1 },
        { "subtractivePwm", 60 }, { "subtractivePwmModeAt", 1 }, { "subtractivePwmModeMin", 50 },
        { "filterCutoff", 80 }, { "filterCutoffModeOn", 0 },
        { "filterResonance", 30 }, { "filterResonanceModeVelocity", 1 },
        { "sync", 40 }, { "syncModeWheel", 1 },
        { "detuneSpread", 30 }, { "detuneSpreadModeOn", 1 },
        { "stereoWidth", 60 }, { "stereoWidthModeOn", 1 }, { "stereoWidthModeSlide", 1 }, { "stereoWidthModeMin", 20 },
        { "edge", 50 }, { "edgeModeOn", 1 },
        { "filterEnvelope", -40 }, { "filterEnvelopeSustain", 50 },
        { "highPass", 20 }, { "highPassModeOn", 1 }, { "highPassModeExpression", 1 },
    });
    rig.setWheel (0.5f);
    rig.settle();

    EXPECT_FLOAT_EQ (engine.oscillatorMix, 0.4f);  // 80 % at half the wheel, then a fraction
    EXPECT_FLOAT_EQ (engine.pulseWidth, 0.6f);     // the fraction carries the per-voice route
    EXPECT_TRUE (rig.slot (slotPulseWidth).pressure);
    // Half of the set 0.6, so Min is a share of the value here. The stereo width below, 60 with
    // Min 20 %, starts from 20 instead, where a share of its value would be 12.
    EXPECT_FLOAT_EQ (rig.slot (slotPulseWidth).fromValue, 0.3f);
    EXPECT_FALSE (engine.filterOn);
    // Switching the route off clears the filter's switch but leaves the cutoff as set.
    EXPECT_FLOAT_EQ (engine.filterCutoff, 80.0f);
    EXPECT_TRUE (engine.resonanceOn);
    EXPECT_TRUE (rig.slot (slotFilterResonance).velocity);
    // The wheel at half has already turned 40 into 20, so no source is left for the voices to
    // apply.
    EXPECT_FLOAT_EQ (engine.sync, 20.0f);
    EXPECT_FALSE (rig.slot (slotSync).hasVoiceSource());
    EXPECT_FLOAT_EQ (rig.slot (slotDetuneSpread).baseValue, 30.0f);
    EXPECT_TRUE (rig.slot (slotDetuneSpread).staticSwitch);
    EXPECT_TRUE (rig.slot (slotStereoWidth).slide);
    EXPECT_FLOAT_EQ (rig.slot (slotStereoWidth).fromValue, 20.0f);
    EXPECT_FLOAT_EQ (rig.slot (slotStereoWidth).baseValue, 60.0f);
    EXPECT_FLOAT_EQ (engine.edge, 0.5f);
    EXPECT_FLOAT_EQ (engine.filterEnvelopeAmount, -40.0f);
    EXPECT_FLOAT_EQ (engine.filterEnvelopeSustain, 0.5f);
    EXPECT_FLOAT_EQ (engine.highPass, 0.0f);  // expression at rest, Min 0
    EXPECT_FALSE (engine.secondFilterCutoffOn || engine.secondFilterResonanceOn || engine.secondFilterDriveOn);
}

// Fills all eight slots and adds wheel, pressure and LFO routes, so that the guarded block does
// close to its full work. The steady blocks come before the guard, and the two knob turns after
// them, so that ramps are running while it watches.
TEST (BlockUpdate, AllocatesNothingWithRoutesRampsAndEverySlot)
{
    UpdateRig rig;
    for (int slot = 1; slot <= 8; ++slot)
    {
        const auto prefix = "effectSlot" + juce::String (slot);
        // The types are 5, 10 and so on up to 40, all of them real effects. The temporary string
        // lives until set returns, so its character pointer is valid for the call but must not be
        // kept.
        rig.set ((prefix + "Type").toRawUTF8(), static_cast<float> (slot * 5));
        rig.set ((prefix + "MixModeOn").toRawUTF8(), 1);
        rig.set ((prefix + "AModeWheel").toRawUTF8(), 1);
        rig.set ((prefix + "AModeOn").toRawUTF8(), 1);
    }
    rig.apply ({ { "filterCutoffModeWheel", 1 }, { "bendModeAt", 1 }, { "glideModeWheel", 1 }, { "playMode", 1 },
                 { "echoMixModeOn", 1 }, { "echoMixModeLfo", 1 }, { "attackModeWheel", 1 } });
    rig.steady();
    rig.set ("filterCutoff", 10);
    rig.set ("echoTimeMs", 700);
    rig.setWheel (0.3f);

    test::AllocationGuard guard;
    rig.block();
    // Forces the snapshot in an update called directly, so that this path is guarded whether or
    // not the block above took it.
    rig.synth.parametersChanged = true;
    rig.synth.updateBlockParameters();
    // After 256 of 960 samples the ramps must still be active; an empty list would mean that the
    // guarded block had not covered ramping at all.
    EXPECT_FALSE (rig.synth.smoothers.getActiveList().empty());
    for (const auto& record : rig.synth.effectSlotParameters)
        EXPECT_NE (record.type, InstrumentEffectType::None);
}

} // namespace blockParameterUpdateTest
} // namespace
} // namespace zarvo
