/*
 * Follows a processor from construction through prepareToPlay and releaseResources to destruction,
 * looking straight at its members. The construction tests pin the values held before any prepare
 * call, and the prepare tests show which sizes follow from the sample rate, which playing state is
 * cleared and which requests survive. Many tests write a member by hand, make one life-cycle call
 * and read the member back, so the order of those steps is what they test. The remaining tests
 * cover the arpeggiator and sequencer exclusion, the plugin factory with its editor, and a
 * recording that is still open when the processor goes away.
 */
#include "processor/SubtractiveProcessor.h"
#include "ui/SubtractiveEditor.h"

#include "support/AllocationGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <utility>

// The function JUCE's plugin wrappers call to make the plugin. It is declared outside the
// namespace so that it names the global definition, and the caller owns the returned object.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace zarvo
{
namespace
{

using Ramp = juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear>;

// Steps a ramp takes to reach a new target: its configured length.
int rampSteps (Ramp ramp)
{
    // The ramp came in by value, so the processor's own ramp does not move. The target has to
    // differ from the present one, because setting an equal target starts no ramp and the count
    // would be 0.
    ramp.setTargetValue (ramp.getTargetValue() + 1.0f);
    int steps = 0;
    // The upper bound ends the loop if a ramp never settles, so the test fails on the count
    // instead of hanging.
    while (ramp.isSmoothing() && steps < 1000000)
    {
        ramp.getNextValue();
        ++steps;
    }
    return steps;
}

// Takes a value in the parameter's own units, such as -6 for decibels, and sends its 0 to 1 form
// through the same path a host change takes, so listeners run too.
void setPlainValue (juce::RangedAudioParameter& parameter, float plainValue)
{
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue));
}

// Stands in for the host and records what the processor tells it. Whoever adds one must remove it
// before it goes out of scope, since the processor keeps only a pointer.
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // Changes past the eighth are counted but not stored, so this never writes beyond the
        // array and never allocates.
        if (changeCount < static_cast<int> (changes.size()))
            changes[static_cast<std::size_t> (changeCount)] = { index, value };
        ++changeCount;
    }

    // Looks for an exact match among the stored changes. The limit is the smaller of the count and
    // the array size, because the count can run past what was stored.
    bool saw (int index, float value) const
    {
        for (int i = 0; i < juce::jmin (changeCount, static_cast<int> (changes.size())); ++i)
            if (changes[static_cast<std::size_t> (i)].first == index && changes[static_cast<std::size_t> (i)].second == value)
                return true;
        return false;
    }

    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
    {
        // Other kinds of change arrive through this callback as well; only latency is counted.
        if (details.latencyChanged)
            ++latencyChanges;
    }

    std::array<std::pair<int, float>, 8> changes {};  // fixed: filled on the thread that sets
    int changeCount = 0;
    int latencyChanges = 0;
};

// Pins what a host can ask about the processor before playing, and the same for the internal one,
// which only carries parameters and therefore has no buses, MIDI or editor.
TEST (ProcessorIdentity, HostSeesOneStereoSynthWithoutPrograms)
{
    SubtractiveProcessor processor;
    auto& internal = processor.getInternalParameterProcessor();

    EXPECT_EQ (processor.getName(), "Zarvo Kestan");
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 4.0);
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.supportsMPE());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    // Both calls must have no effect: there is a single program, so the index stays 0 and the name
    // stays Default.
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "Default");

    EXPECT_EQ (processor.getBusCount (true), 0);
    ASSERT_EQ (processor.getBusCount (false), 1);
    auto* output = processor.getBus (false, 0);
    EXPECT_EQ (output->getName(), "Output");
    EXPECT_EQ (output->getCurrentLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (output->isEnabled());

    EXPECT_EQ (internal.getName(), "Internal Parameters");
    EXPECT_DOUBLE_EQ (internal.getTailLengthSeconds(), 0.0);
    // Adding the two counts checks both at once, as neither can be negative.
    EXPECT_EQ (internal.getBusCount (true) + internal.getBusCount (false), 0);
    EXPECT_FALSE (internal.acceptsMidi() || internal.producesMidi() || internal.supportsMPE()
                  || internal.isMidiEffect() || internal.hasEditor());
    EXPECT_EQ (internal.createEditor(), nullptr);
    EXPECT_TRUE (internal.isBusesLayoutSupported ({}));
}

TEST (ProcessorIdentity, OnlyStereoOutputLayoutsAreAccepted)
{
    SubtractiveProcessor processor;
    const auto layoutWith = [] (juce::AudioChannelSet output, juce::AudioChannelSet input)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (output);
        // A disabled input is left out of the layout, so those cases have no input bus at all
        // instead of one that is switched off.
        if (! input.isDisabled())
            layout.inputBuses.add (input);
        return layout;
    };

    struct Case
    {
        juce::AudioChannelSet output;
        juce::AudioChannelSet input;
        bool accepted;
    };
    // The output alone decides: stereo out passes even with a mono input, while a stereo input
    // does not rescue a disabled output.
    const Case cases[] = {
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::disabled(), true },
        { juce::AudioChannelSet::stereo(), juce::AudioChannelSet::mono(), true },  // inputs not looked at
        { juce::AudioChannelSet::mono(), juce::AudioChannelSet::disabled(), false },
        { juce::AudioChannelSet::create5point1(), juce::AudioChannelSet::disabled(), false },
        { juce::AudioChannelSet::disabled(), juce::AudioChannelSet::stereo(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.isBusesLayoutSupported (layoutWith (c.output, c.input)), c.accepted)
            << c.output.getDescription() << " out, " << c.input.getDescription() << " in";
}

TEST (ProcessorIdentity, EngineHooksOfTheSubtractiveEngine)
{
    SubtractiveProcessor processor;
    // The id belongs to a slot of the shared effect rack, which this engine does not claim as an
    // effect of its own.
    EXPECT_FALSE (processor.isEngineEffectParameter ("effectSlot1Mix"));
    EXPECT_EQ (processor.getNumEffectSlots(), 8);
    EXPECT_EQ (processor.getEffectSlotIdPrefix(), "effectSlot");
    EXPECT_EQ (processor.getEffectsEnabledParameterId(), "effectsEnabled");
    EXPECT_TRUE (processor.getEffectChainNames().isEmpty());
    EXPECT_TRUE (processor.isEffectTypeSupported (46));

    // The two samples differ in size and sign, so swapping, mixing or scaling them would show.
    // Exact comparison is right because this hook must leave them untouched.
    float left = 0.25f, right = -0.5f;
    processor.processExtraSample (left, right);
    EXPECT_EQ (left, 0.25f);
    EXPECT_EQ (right, -0.5f);
}

// Nothing here calls prepareToPlay, so these are the values other code sees if it reads a member
// before the host has prepared the processor.
TEST (ProcessorConstruction, MembersStartAtTheirDefaults)
{
    SubtractiveProcessor processor;

    for (const auto& row : processor.midiLearnMappings)
    {
        EXPECT_EQ (row.cc.load(), -1);
        EXPECT_EQ (row.parameter.load(), nullptr);
        EXPECT_TRUE (row.enabled.load());
        EXPECT_TRUE (row.parameterId.isEmpty() && row.modeId.isEmpty());
        EXPECT_EQ (row.routeLevel.load(), nullptr);
        EXPECT_EQ (row.pedalValue.load(), 0.0f);
        EXPECT_FALSE (row.pressed);
    }
    EXPECT_EQ (processor.midiLearnSlot.load(), -1);
    EXPECT_STREQ (processor.envelopeIds[3].valueId, "releaseSec");
    EXPECT_STREQ (processor.envelopeIds[3].modeId, "releaseMode");

    const auto identity = processor.currentPreset.get();
    EXPECT_EQ (identity.name, "Init");
    EXPECT_EQ (processor.getPresetName(), "Init");
    EXPECT_TRUE (identity.presetId.isEmpty() && identity.bankId.isEmpty() && identity.category.isEmpty()
                 && identity.author.isEmpty());
    EXPECT_FALSE (identity.factory);
    EXPECT_EQ (processor.presetStepRequest.load(), 0);
    EXPECT_EQ (processor.lastProgramNumber, -1);

    EXPECT_EQ (processor.noteQueue.getNumReady(), 0);
    EXPECT_FALSE (processor.noteQueue.overflow.load());
    EXPECT_EQ (processor.sequencer.latestKey, -1);
    EXPECT_EQ (processor.arpeggiator.randomState, 0x9E3779B9u);

    // The fade lengths belong to this starting rate: 5 ms of 44100 Hz is 220.5 and 2 ms is 88.2,
    // both cut to whole samples. They match the 44100 Hz row of the prepare table below.
    EXPECT_DOUBLE_EQ (processor.engineSampleRate, 44100.0);
    EXPECT_EQ (processor.noteStopFadeSamples, 220);
    EXPECT_EQ (processor.shortFadeSamples, 88);
    EXPECT_TRUE (processor.engineRunning);
    EXPECT_FALSE (processor.transportWasPlaying || processor.voiceResetRequested.load() || processor.lastArpOn
                  || processor.lastSeqOn || processor.lastMonoMode);
    EXPECT_EQ (processor.playableVoices, 16);
    EXPECT_EQ (processor.modulationClock.lfoLevel.load(), 0.0f);
    EXPECT_EQ (processor.modulationClock.swellLevel.load(), 1.0f);
    EXPECT_EQ (processor.modulationClock.swellPhase, 1.0f);

    const auto& expression = processor.appliedExpression;
    EXPECT_EQ (expression.expressionMode, 1);
    EXPECT_EQ (expression.pitchBendRange, 2);
    EXPECT_EQ (expression.mpePitchBendRange, 48);
    EXPECT_EQ (expression.lowerMembers, 15);
    EXPECT_EQ (expression.upperMembers, 15);
    EXPECT_EQ (expression.slideController, 74);
    EXPECT_EQ (expression.slideMode, 1);
    EXPECT_DOUBLE_EQ (expression.slideRange, 100.0);
    EXPECT_DOUBLE_EQ (expression.tuneLock, 0.0);
    EXPECT_FALSE (expression.applied);

    // Levels and fades start at 1, so the gain stages pass the signal unchanged until a prepare
    // call sets them from the parameters.
    EXPECT_EQ (processor.instrumentLevelTarget, 1.0f);
    EXPECT_EQ (processor.mainVolumeTarget, 1.0f);
    EXPECT_EQ (processor.instrumentLevelRamp.getCurrentValue(), 1.0f);
    EXPECT_EQ (processor.mainVolumeRamp.getCurrentValue(), 1.0f);
    EXPECT_EQ (processor.soundSwitchFade.getCurrentValue(), 1.0f);
    EXPECT_EQ (processor.limiter.gain, 1.0f);
    EXPECT_EQ (processor.limiter.lookahead, 1);
    EXPECT_FALSE (processor.fadeRequested.load() || processor.outputSilent.load());
    EXPECT_EQ (processor.blockTimestamp.load(), 0);

    ASSERT_NE (processor.getScopeTap(), nullptr);
    EXPECT_FALSE (processor.getScopeTap()->captureEnabled.load());
    // The tap starts with a different rate from the engine's 44100; prepareToPlay brings the two
    // together.
    EXPECT_EQ (processor.getScopeTap()->sampleRate.load(), 48000.0);
    EXPECT_EQ (processor.getScopeTap()->voices[15].slide, 0.5f);

    EXPECT_EQ (processor.liveExportThread.getThreadName(), "Zarvo Kestan Live Export");
    EXPECT_FALSE (processor.liveExportThread.isThreadRunning());
    EXPECT_EQ (processor.liveExportRecorder.writer, nullptr);

    // The stored pointers must be the very objects a lookup by id returns, otherwise the exclusion
    // of the two switches would act on something else.
    EXPECT_EQ (processor.arpOnParameter, processor.findParameter ("arpOn"));
    EXPECT_EQ (processor.seqOnParameter, processor.findParameter ("seqOn"));
}

TEST (ProcessorConstruction, DefaultStateIsEveryParameterAtItsLayoutDefault)
{
    SubtractiveProcessor processor;
    const auto& state = processor.defaultState;

    ASSERT_TRUE (state.hasType ("PARAMETERS"));
    ASSERT_EQ (state.getNumChildren(), numHostParameters + numInternalParameters);
    // The combined state lists the host parameters first and the internal ones after them, so the
    // index alone tells which tree must know the id.
    for (int i = 0; i < state.getNumChildren(); ++i)
    {
        const auto id = state.getChild (i)["id"].toString();
        auto& tree = i < numHostParameters ? processor.getParameterTree() : processor.getInternalParameterTree();
        ASSERT_NE (tree.getParameter (id), nullptr) << "child " << i << " " << id << " is in the wrong tree";
    }

    int mismatches = 0;
    // The children hold plain values, so the normalised default is converted before comparing.
    for (const auto& child : state)
    {
        const auto id = child["id"].toString();
        auto* parameter = processor.findParameter (id);
        ASSERT_NE (parameter, nullptr) << id;
        const auto expected = parameter->convertFrom0to1 (parameter->getDefaultValue());
        // The counter goes up only for a real difference, because && skips it otherwise. Reports
        // stop after four, which keeps the log readable if the whole state is off.
        if (std::abs (static_cast<float> (child["value"]) - expected) > 1.0e-6f && ++mismatches < 5)
            ADD_FAILURE() << id << " holds " << child["value"].toString() << ", default " << expected;
    }

    // A copy, not a view: later edits of the live trees leave it alone.
    setPlainValue (*processor.findParameter ("seqStep3Velocity"), 7.0f);
    // Reads one parameter's plain value out of a state tree by its id, so the same lookup serves
    // both trees.
    const auto valueIn = [] (const juce::ValueTree& tree) { return static_cast<float> (tree.getChildWithProperty ("id", "seqStep3Velocity")["value"]); };
    // The stored default keeps 100 while a fresh copy of the live trees shows 7.
    EXPECT_EQ (valueIn (processor.defaultState), 100.0f);
    EXPECT_EQ (valueIn (processor.copyCombinedState()), 7.0f);
}

//==============================================================================
struct PrepareCase
{
    double sampleRate;
    // 1 ms in samples, rounded to nearest: 44.1 gives 44.
    int latency;
    // 20 ms in samples, rounded to nearest, with a half going to the even number and a minimum of
    // 1.
    int smootherRamp;
    // 10 ms, cut down instead of rounded: 220.5 at 22050 Hz gives 220.
    int fadeSteps;
    int levelRampSteps;
    // In these rows this is six times the latency plus 8, for example 6 * 48 + 8 = 296.
    int limiterLineLength;
    int limiterSwitchSteps;
    // Two seconds of samples, for each side.
    int echoLineLength;
    // 20 ms of samples: 960 at 48000 Hz.
    int flangerLineLength;
    // 5 ms, cut down to whole samples: 110.25 gives 110. The short fade does the same with 2 ms.
    int noteStopFade;
    int shortFade;
};

// GoogleTest finds this by overload and prints the rate in failure messages instead of the raw
// bytes of the struct.
void PrintTo (const PrepareCase& c, std::ostream* os) { *os << c.sampleRate << " Hz"; }

// Carries the table rows into the test. The instantiated suite is registered as
// Rates/ProcessorPrepare, so the plain ProcessorPrepare tests further down stay a separate suite.
class ProcessorPrepare : public ::testing::TestWithParam<PrepareCase> {};

TEST_P (ProcessorPrepare, SizesEverythingForTheRate)
{
    const auto& expected = GetParam();
    SubtractiveProcessor processor;
    // The latency is the limiter's lookahead whether or not the limiter is on.
    setPlainValue (*processor.findParameter ("masterLimiterEnabled"), 0.0f);
    // The limiter was switched off before this call, so its on/off ramp must start at 0 without
    // moving there, which a check below confirms.
    processor.prepareToPlay (expected.sampleRate, 512);

    EXPECT_EQ (processor.getLatencySamples(), expected.latency);
    EXPECT_EQ (processor.smoothers.getRampLength(), expected.smootherRamp);
    EXPECT_EQ (rampSteps (processor.soundSwitchFade), expected.fadeSteps);
    EXPECT_EQ (rampSteps (processor.instrumentLevelRamp), expected.levelRampSteps);
    EXPECT_EQ (rampSteps (processor.mainVolumeRamp), expected.levelRampSteps);
    EXPECT_EQ (processor.limiter.delay.size(), expected.limiterLineLength);
    EXPECT_EQ (rampSteps (processor.limiter.onOffRamp), expected.limiterSwitchSteps);
    EXPECT_EQ (processor.limiter.onOffRamp.getCurrentValue(), 0.0f);
    EXPECT_EQ (processor.engine.echo.left.size(), static_cast<std::size_t> (expected.echoLineLength));
    EXPECT_EQ (processor.engine.echo.right.size(), static_cast<std::size_t> (expected.echoLineLength));
    EXPECT_EQ (processor.engine.flanger.leftLine.size(), static_cast<std::size_t> (expected.flangerLineLength));
    EXPECT_EQ (processor.noteStopFadeSamples, expected.noteStopFade);
    EXPECT_EQ (processor.shortFadeSamples, expected.shortFade);
    // The processor, its engine and the scope tap each keep their own copy of the rate, and a
    // prepare call has to update all three.
    EXPECT_DOUBLE_EQ (processor.engineSampleRate, expected.sampleRate);
    EXPECT_DOUBLE_EQ (processor.engine.sampleRate, expected.sampleRate);
    EXPECT_DOUBLE_EQ (processor.getScopeTap()->sampleRate.load(), expected.sampleRate);
}

// The last argument names each run after its rate. It goes through int because a test name may not
// contain a decimal point.
INSTANTIATE_TEST_SUITE_P (Rates, ProcessorPrepare,
                          ::testing::Values (PrepareCase { 44100.0, 44, 882, 441, 882, 272, 441, 88200, 882, 220, 88 },
                                             PrepareCase { 48000.0, 48, 960, 480, 960, 296, 480, 96000, 960, 240, 96 },
                                             // Odd rates show the rounding rules: 22050 Hz puts the
                                             // lookahead at 22.05 and the note fades at 110.25 and 44.1.
                                             PrepareCase { 22050.0, 22, 441, 220, 441, 140, 220, 44100, 441, 110, 44 }),
                          [] (const auto& test) { return std::to_string (static_cast<int> (test.param.sampleRate)); });

TEST (ProcessorPrepareRounding, HalvesGoToEvenWhereTheRuleSaysSo)
{
    // 0.02 * 125 = 2.5 and 0.001 * 2500 = 2.5: the smoother ramp and the lookahead go to
    // the even neighbour instead of rounding up.
    SubtractiveProcessor processor;
    // 0.02 * 25 is 0.5, which goes to the even 0 and is then raised to 1, so the ramp is never
    // empty.
    processor.prepareToPlay (25.0, 64);
    EXPECT_EQ (processor.smoothers.getRampLength(), 1);  // nearest is 0, at least 1
    processor.prepareToPlay (125.0, 64);
    EXPECT_EQ (processor.smoothers.getRampLength(), 2);
    // Here only the lookahead falls on a half; the smoother ramp is exactly 0.02 * 2500 = 50.
    processor.prepareToPlay (2500.0, 64);
    EXPECT_EQ (processor.getLatencySamples(), 2);
    EXPECT_EQ (processor.smoothers.getRampLength(), 50);
    // Together with the 2.5 case this rules out plain cutting and plain rounding up: 2.5 goes down
    // to 2 but 3.5 goes up to 4.
    processor.prepareToPlay (3500.0, 64);
    EXPECT_EQ (processor.getLatencySamples(), 4);  // 3.5 goes up to the even 4
}

TEST (ProcessorPrepare, HostHearsOfTheLatencyOnlyWhenItChanges)
{
    SubtractiveProcessor processor;
    HostListener host;
    processor.addListener (&host);

    processor.prepareToPlay (48000.0, 256);
    // Only the block size differs, so the latency stays at 48 and the host must not be told again.
    processor.prepareToPlay (48000.0, 1024);
    EXPECT_EQ (host.latencyChanges, 1);
    processor.prepareToPlay (44100.0, 256);
    EXPECT_EQ (host.latencyChanges, 2);
    EXPECT_EQ (processor.getLatencySamples(), 44);

    // The listener is declared after the processor and so is destroyed first; without this the
    // processor would be left with a dangling pointer.
    processor.removeListener (&host);
}

// Preparing must set both gains at once. A ramp from 1 to the stored level would be heard as a
// level slide when playback starts.
TEST (ProcessorPrepare, LevelRampsJumpToTheLevelParameters)
{
    SubtractiveProcessor processor;
    setPlainValue (*processor.findParameter ("instrumentLevelDb"), -6.0f);
    setPlainValue (*processor.findParameter ("volumeDb"), 2.0f);
    processor.prepareToPlay (48000.0, 256);

    // Decibels become gain as 10^(dB / 20): -6 dB is 10^-0.3, about 0.501, and 2 dB is 10^0.1,
    // about 1.259.
    EXPECT_NEAR (processor.instrumentLevelRamp.getCurrentValue(), std::pow (10.0f, -0.3f), 1.0e-6f);
    EXPECT_FALSE (processor.instrumentLevelRamp.isSmoothing());
    EXPECT_NEAR (processor.mainVolumeRamp.getCurrentValue(), std::pow (10.0f, 0.1f), 1.0e-6f);
    // -100 dB is full silence, exactly 0, while one step above it still lets some signal through.
    EXPECT_EQ (CommonSynthProcessor<SubtractiveSynthTraits>::decibelsToOutputGain (-100.0f), 0.0f);
    EXPECT_GT (CommonSynthProcessor<SubtractiveSynthTraits>::decibelsToOutputGain (-99.0f), 0.0f);
}

TEST (ProcessorPrepare, PendingSoundSwitchStartsSilent)
{
    SubtractiveProcessor processor;
    // One processor serves both passes, so the second also shows that a prepare call without a
    // request lifts the silence of the first.
    for (const bool fading : { true, false })
    {
        // The flag has to be set before preparing, since that is when the fade's starting level is
        // chosen.
        processor.fadeRequested.store (fading);
        processor.prepareToPlay (44100.0, 256);
        EXPECT_EQ (processor.soundSwitchFade.getCurrentValue(), fading ? 0.0f : 1.0f);
        EXPECT_EQ (processor.soundSwitchFade.getTargetValue(), fading ? 0.0f : 1.0f);
        EXPECT_FALSE (processor.soundSwitchFade.isSmoothing());
        EXPECT_EQ (processor.outputSilent.load(), fading);
    }
}

TEST (ProcessorPrepare, ResetsPlayingStateButKeepsMetersAndRequests)
{
    SubtractiveProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    // The queue is filled by hand: the messages go into the slots first, then the write position
    // is moved so that five count as ready.
    for (int i = 0; i < 5; ++i)
        processor.noteQueue.slots[static_cast<std::size_t> (i)] = juce::MidiMessage::noteOn (1, 60 + i, 0.5f);
    processor.noteQueue.writePosition.store (5);
    processor.noteQueue.overflow.store (true);
    processor.engine.voices[3].active = true;
    // Index 18 lies beyond the sixteen playable voices, so this shows that the reset covers the
    // whole voice array.
    processor.engine.voices[18].active = true;
    processor.engine.voices[18].released = true;
    processor.sequencer.latestKey = 64;
    processor.sequencer.heldKeyCount = 2;
    processor.arpeggiator.heldCount = 3;
    processor.voiceBookkeeping.noteOnCounter = 9;
    processor.voiceBookkeeping.voiceFadeOut[18] = 40;
    processor.engineReadLog.count = 100;
    processor.modulationClock.lfoPhase = 0.3f;
    processor.modulationClock.swellLevel.store (0.2f);
    processor.outputPeakHold.store (0.7f);
    processor.blockTimestamp.store (1234);
    processor.presetStepRequest.store (1);
    processor.midiLearnMappings[2].cc.store (21);
    // The echo line is 96000 samples at 48000 Hz and 88200 at 44100 Hz. Index 10 exists in both,
    // so reading 0 afterwards means the old content was cleared and not merely cut off.
    processor.engine.echo.left[10] = 0.5f;

    processor.prepareToPlay (44100.0, 256);

    EXPECT_EQ (processor.noteQueue.getNumReady(), 0);
    EXPECT_FALSE (processor.noteQueue.overflow.load());
    for (const auto& voice : processor.engine.voices)
        EXPECT_FALSE (voice.active || voice.released);
    EXPECT_EQ (processor.sequencer.latestKey, -1);
    EXPECT_EQ (processor.sequencer.heldKeyCount, 0);
    EXPECT_EQ (processor.arpeggiator.heldCount, 0);
    EXPECT_EQ (processor.voiceBookkeeping.noteOnCounter, 0u);
    // The idle value is -1 and not 0.
    EXPECT_EQ (processor.voiceBookkeeping.voiceFadeOut[18], -1);
    EXPECT_EQ (processor.engineReadLog.count, 0);
    EXPECT_EQ (processor.modulationClock.lfoPhase, 0.0f);
    EXPECT_EQ (processor.modulationClock.swellLevel.load(), 1.0f);
    EXPECT_EQ (processor.engine.echo.left[10], 0.0f);

    // These belong to the meters, the user's requests and the learned controllers. A host may
    // prepare again at any time, so losing them there would drop a pending preset step or a MIDI
    // mapping.
    EXPECT_EQ (processor.outputPeakHold.load(), 0.7f);
    EXPECT_EQ (processor.blockTimestamp.load(), 1234);
    EXPECT_EQ (processor.presetStepRequest.load(), 1);
    EXPECT_EQ (processor.midiLearnMappings[2].cc.load(), 21);
}

TEST (ProcessorRelease, StopsVoicesAndClearsTheLimiter)
{
    SubtractiveProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.blockTimestamp.store (99);
    processor.engine.voices[0].active = true;
    // Each part of the limiter's state is moved off its resting value before the release, so the
    // checks below do not pass on values that were there anyway.
    processor.limiter.delay.push (0.9f, -0.9f);
    processor.limiter.gain = 0.5f;
    processor.limiter.history = { 0.1f, 0.2f, 0.3f, 0.4f };
    processor.limiter.hold = 12;

    processor.releaseResources();

    EXPECT_EQ (processor.blockTimestamp.load(), 0);
    EXPECT_FALSE (processor.engine.voices[0].active);
    // The line keeps the length it got for 48000 Hz; releasing resets the limiter but does not
    // shrink its memory.
    EXPECT_EQ (processor.limiter.delay.size(), 296);
    for (int i = 0; i < processor.limiter.delay.size(); ++i)
        ASSERT_EQ (processor.limiter.delay.left[static_cast<std::size_t> (i)] + processor.limiter.delay.right[static_cast<std::size_t> (i)], 0.0f);
    EXPECT_EQ (processor.limiter.delay.writeIndex, 0);
    EXPECT_EQ (processor.limiter.gain, 1.0f);
    EXPECT_EQ (processor.limiter.history, (std::array<float, 4> {}));
    EXPECT_EQ (processor.limiter.hold, 0);
}

//==============================================================================
TEST (ProcessorListener, ArpeggiatorAndSequencerSwitchEachOtherOff)
{
    // Runs the rule in both directions, each with a fresh processor so that no state carries over.
    for (const auto& [switchedId, otherId] : { std::pair { "arpOn", "seqOn" }, std::pair { "seqOn", "arpOn" } })
    {
        SubtractiveProcessor processor;
        auto* switched = processor.findParameter (switchedId);
        auto* other = processor.findParameter (otherId);
        ASSERT_TRUE (switched != nullptr && other != nullptr);
        // Turned on first, while the switch under test is still off, so there is something for it
        // to turn off.
        other->setValueNotifyingHost (1.0f);

        // Switching one off changes nothing.
        processor.parameterChanged (switchedId, 0.0f);
        EXPECT_EQ (other->getValue(), 1.0f) << switchedId;

        // Added only after the setup, so the host sees just the change made below.
        HostListener host;
        processor.addListener (&host);
        {
            // A learned controller can flip the switch on the audio thread.
            test::AllocationGuard guard;
            // Only this call is inside the guard, because the test macros may allocate themselves.
            // The change, the listener callbacks and the switching off of the other parameter all
            // run within it.
            switched->setValueNotifyingHost (1.0f);
        }
        processor.removeListener (&host);

        EXPECT_EQ (switched->getValue(), 1.0f) << switchedId;
        EXPECT_EQ (other->getValue(), 0.0f) << switchedId;
        // The host has to hear of the second change as well, or its display and automation would
        // still show the other switch as on.
        EXPECT_TRUE (host.saw (other->getParameterIndex(), 0.0f)) << switchedId;
    }
}

//==============================================================================
TEST (PluginCreation, FactoryAndEditorGiveTheConcreteClasses)
{
    // The factory hands over ownership through a raw pointer, so it is wrapped at once.
    std::unique_ptr<juce::AudioProcessor> created (createPluginFilter());
    auto* processor = dynamic_cast<SubtractiveProcessor*> (created.get());
    ASSERT_NE (processor, nullptr);

    // Declared after the processor so that it is destroyed first; a JUCE editor must not outlive
    // its processor.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    auto* subtractive = dynamic_cast<SubtractiveEditor*> (editor.get());
    ASSERT_NE (subtractive, nullptr);
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's arguments.
    EXPECT_NE ((dynamic_cast<CommonSynthEditor<SubtractiveProcessor, SubtractiveEditorTraits>*> (editor.get())), nullptr);
    EXPECT_EQ (&subtractive->getSynthProcessor(), processor);
    EXPECT_EQ (editor->getAudioProcessor(), processor);
    EXPECT_TRUE (subtractive->isRefreshTimerRunning());
    // The interval is in milliseconds, so the editor refreshes about 30 times a second.
    EXPECT_EQ (subtractive->getRefreshTimerInterval(), 33);
}

// A recording is still running when the processor is destroyed. The writer's last samples are
// flushed and its file closed only if it goes before the thread it is registered with.
TEST (ProcessorDestruction, InstalledRecorderFinishesItsFileBeforeTheThreadGoes)
{
    const auto file = juce::File::createTempFile (".wav");
    constexpr int frames = 4800;
    {
        auto processor = std::make_unique<SubtractiveProcessor>();
        auto stream = file.createOutputStream();
        ASSERT_NE (stream, nullptr);
        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), 48000.0, 2, 16, {}, 0));
        ASSERT_NE (writer, nullptr);
        // The writer owns the stream only once it has been created, so the stream is let go after
        // the check. Releasing earlier would leak it on failure, and not releasing would delete it
        // twice.
        stream.release();

        processor->liveExportThread.startThread();
        {
            // The recorder's lock is held while the writer pointer is changed.
            const juce::ScopedLock lock (processor->liveExportRecorder.exportLock);
            // The threaded writer takes over the file writer and drains its buffer on the export
            // thread. Its 65536 samples leave ample room for the 4800 frames pushed below.
            processor->liveExportRecorder.writer = std::make_unique<juce::AudioFormatWriter::ThreadedWriter> (
                writer.release(), processor->liveExportThread, 1 << 16);
        }

        juce::AudioBuffer<float> block (2, frames);
        block.clear();
        block.setSample (0, 100, 0.5f);
        // This only queues the samples. Some may still be waiting when the scope ends and the
        // processor is destroyed, which is the situation being tested.
        processor->liveExportRecorder.writer->write (block.getArrayOfReadPointers(), frames);
    }

    juce::WavAudioFormat wav;
    // The reader takes the stream over; the true argument deletes it if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    // The length comes from the file's header, so it matches only if the writer was closed
    // properly after its last samples.
    EXPECT_EQ (reader->lengthInSamples, frames);
    // Closes the file first, as some platforms refuse to delete one that is open.
    reader.reset();
    file.deleteFile();
}

} // namespace
} // namespace zarvo
