/*
 * Checks the sound pages of the editor from three sides: how knob cells are wired to parameters
 * and badges, how controls react to value changes, and where the page layouts put everything. The
 * tests open an editor through an EditorRig and compare it with tables of expected ids, captions
 * or rectangles. Values are written through the host parameters, and a listener records the
 * gestures a host would see. Page layouts are reached by setting the current page and laying the
 * editor out again. The layout of the notices page is tested on bare components without an editor.
 */
#include "ui/editor/EditorTestSupport.h"

#include "ui/UiTestSupport.h"
#include "ui/editor/NoticesPageLayout.h"
#include "ui/editor/SoundPageControls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zarvo::test
{
namespace
{
// Throws with the id in the message when the parameter does not exist, so a typing error in a
// table is reported by name instead of ending in a null access.
juce::RangedAudioParameter& hostParameter (SubtractiveProcessor& processor, const juce::String& id)
{
    auto* parameter = processor.getParameterTree().getParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error (("no parameter " + id).toStdString());
    return *parameter;
}

// Takes plain units such as decibels and normalises them before the write. Listeners are notified,
// so attached knobs and icons follow.
void setPlain (SubtractiveProcessor& processor, const juce::String& id, float value)
{
    auto& parameter = hostParameter (processor, id);
    parameter.setValueNotifyingHost (parameter.convertTo0to1 (value));
}

float plainOf (SubtractiveProcessor& processor, const juce::String& id)
{
    auto& parameter = hostParameter (processor, id);
    return parameter.convertFrom0to1 (parameter.getValue());
}

// What a host hears of one parameter: gesture starts and ends and value changes, in order.
class HostRecorder : private juce::AudioProcessorParameter::Listener
{
public:
    // Listens from construction to destruction, so the parameter has to outlive the recorder.
    // Values written before the recorder exists stay out of its log.
    explicit HostRecorder (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostRecorder() override { parameter.removeListener (this); }

    // Hands over the log and leaves it empty, so every check sees just the events since the
    // previous one.
    std::vector<std::string> take() { return std::exchange (events, {}); }

private:
    // The value itself is not kept; the log is about the number and order of events.
    void parameterValueChanged (int, float) override { events.push_back ("value"); }
    void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

    juce::AudioProcessorParameter& parameter;
    std::vector<std::string> events;
};

// Compared as a whole, so a missing end, a second value or a change outside the gesture fails.
// Hosts rely on the begin and end to know when a control is being held.
const std::vector<std::string> oneGesture { "begin", "value", "end" };

// True only when all seven source flags are off; one available source is enough to make it false.
bool noSourceAvailable (const ThreeStateModButton& badge)
{
    return ! (badge.pressureAvailable || badge.slideAvailable || badge.wheelAvailable || badge.expressionAvailable
              || badge.velocityAvailable || badge.swellAvailable || badge.lfoAvailable);
}

// The arguments are the origin of the knob and caption area, and the card reaches 4 further left
// and 10 further up. (14, 30) gives a card at (10, 20) with its right edge at 124.
juce::Rectangle<int> cardAt (int x, int y) { return { x - 4, y - 10, 114, 115 }; }
// The info button overhangs the card's top right corner by 3 on both sides: the card of (250, 30)
// ends at 360 and starts at 20, which puts the button at (349, 17).
juce::Rectangle<int> cornerOf (juce::Rectangle<int> card) { return { card.getRight() - 11, card.getY() - 3, 14, 14 }; }

// Sets the page field and runs the layout directly, so a test sees the result of resized and of
// nothing else.
void showPage (SubtractiveEditor& editor, int page)
{
    editor.currentPage = page;
    editor.resized();
}
} // namespace

//==============================================================================
TEST (SoundPageCells, EditorCellsFollowTheirTable)
{
    EditorRig rig;
    auto& e = rig.open();

    // How much a badge may offer: "routed" asks for at least one modulation source, "none" for no
    // source at all, and "levels" rules out every source except wheel and expression.
    enum Sources { routed, none, levels };
    struct Row
    {
        KnobCell* cell;
        const char* parameter;
        const char* route;
        const char* caption;
        // When set, a click on the knob must not switch the modulation on or off.
        bool alwaysOn;
        Sources sources;
        // Checked in one direction: a row with true requires the modulation to be on, and a row
        // with false says nothing about it.
        bool forcedOn;
    };
    // An empty route means the cell has no mode parameter to choose its modulation source. Those
    // cells are also the ones with no source available, except that the LFO wave cell has a route
    // and still offers none.
    const Row rows[] {
        { &e.mainCell, "volumeDb", "volumeMode", "MAIN", true, levels, false },
        { &e.instCell, "instrumentLevelDb", "instrumentLevelMode", "INST", true, levels, false },
        { &e.tempoCell, "standaloneTempoBpm", "", "TEMPO", true, none, false },
        { &e.lfoWaveCell, "lfoRatePercent", "lfoRateMode", "LFO WAVE", true, none, false },
        { &e.swellLengthCell, "swellBars", "", "SWELL LENGTH", true, none, false },
        { &e.modeCell, "playMode", "", "MODE", true, none, true },
        { &e.velRangeCell, "velocitySensitivity", "", "VEL RANGE", true, none, true },
        { &e.glideCell, "glideMs", "glideMode", "GLIDE", true, routed, false },
        { &e.pitchSlideCell, "slideRange", "", "PITCH SLIDE", true, none, true },
        { &e.transposeCell, "bend", "bendMode", "TRANSPOSE", true, routed, false },
        { &e.vibratoCell, "vibrato", "vibratoMode", "VIBRATO", true, routed, false },
        { &e.vibratoRateCell, "vibratoRateHz", "", "VIBRATO RATE", true, none, false },
        { &e.attackCell, "attackMs", "attackMode", "ATTACK", true, routed, false },
        { &e.decayCell, "decayMs", "decayMode", "DECAY", true, routed, false },
        { &e.sustainCell, "sustainLevel", "sustainMode", "SUSTAIN", true, routed, false },
        { &e.releaseCell, "releaseSec", "releaseMode", "RELEASE", true, routed, false },
        { &e.cutoffCell, "filterCutoff", "filterCutoffMode", "CUTOFF", false, routed, false },
        { &e.resonanceCell, "filterResonance", "filterResonanceMode", "RESONANCE", false, routed, false },
        { &e.driveCell, "drive", "driveMode", "Filter Drive", false, routed, false },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.caption);
        auto& cell = *row.cell;
        // The knob and badge are dereferenced below, so a cell that was never built has to stop
        // the test here.
        ASSERT_NE (cell.knob, nullptr);
        ASSERT_NE (cell.badge, nullptr);
        EXPECT_EQ (cell.parameterId, row.parameter);
        EXPECT_EQ (cell.routeId, row.route);
        EXPECT_EQ (cell.caption->getText(), row.caption);
        EXPECT_EQ (cell.valueAttachment != nullptr, true);
        EXPECT_EQ (cell.badge->knobClickTogglesOn, ! row.alwaysOn);
        if (row.sources == none)
        {
            EXPECT_TRUE (noSourceAvailable (*cell.badge));
        }
        if (row.sources == routed)
        {
            EXPECT_FALSE (noSourceAvailable (*cell.badge));
        }
        if (row.sources == levels)
        {
            const auto& badge = *cell.badge;
            EXPECT_FALSE (badge.pressureAvailable || badge.slideAvailable || badge.velocityAvailable
                          || badge.swellAvailable || badge.lfoAvailable);
            // The level cells have no lower end to modulate from, so both the badge's minimum
            // parameter and its attachment have to be absent.
            EXPECT_FALSE (badge.hasMinimumParameter());
            EXPECT_EQ (cell.minimumAttachment, nullptr);
        }
        if (row.forcedOn)
        {
            EXPECT_TRUE (cell.badge->modulationOn);
        }
    }

    // 19 is the number of rows in the table above and 33 the size of the instrument block. Tune
    // Lock is a bare knob without a cell and is not counted, which is why it is checked
    // separately.
    EXPECT_EQ (e.getSoundPageCells().size(), 19u + 33u);
    EXPECT_EQ (e.tuneLockKnob.knob->getComponentID(), "tuneLock");
    EXPECT_EQ (e.tuneLockKnob.knob->getParentComponent(), &e.contentComponent);
    EXPECT_EQ (e.tuneLockKnob.knob->getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_EQ (e.masterLimiterButton.getTooltip(), "Adaptive master limiter");
}

TEST (SoundPageCells, InstrumentBlockIsBuiltInTableOrder)
{
    EditorRig rig;
    auto& editor = rig.open();
    auto& block = editor.instrumentControls;

    struct Row
    {
        const char* caption;
        const char* parameter;
        bool alwaysOn;
    };
    // The row order is the build order of the block. It says nothing about the page: "Env Amount"
    // stands third here but is shown on the Modulation page.
    const Row rows[] {
        { "Filter Type", "subtractiveFilterType", false },   { "Slope", "subtractiveFilterSlope", false },
        { "Env Amount", "filterEnvelope", false },           { "Unison Voices", "subtractiveUnisonVoices", false },
        { "Uni Detune", "subtractiveUnisonDetune", false },  { "Uni Width", "subtractiveUnisonWidth", false },
        { "Osc1 Wave", "subtractiveOsc1Wave", false },       { "Osc2 Wave", "subtractiveOsc2Wave", false },
        { "Interval", "subtractiveInterval", false },        { "Detune", "subtractiveDetune", false },
        { "Sub Level", "subtractiveSubLevel", false },       { "Sub Wave", "subtractiveSubWave", false },
        { "Sub Octave", "subtractiveSubOctave", false },     { "Noise Level", "subtractiveNoiseLevel", false },
        { "Noise Colour", "subtractiveNoiseColour", false }, { "Curve", "subtractiveEnvelopeCurve", false },
        { "Drift", "subtractiveDrift", true },               { "Mix", "subtractiveMix", true },
        { "PWM", "subtractivePwm", true },                   { "Sync", "sync", true },
        { "Edge", "edge", false },                           { "Cross Mod", "crossMod", false },
        { "Filter Attack", "filterEnvelopeAttack", false },  { "Filter Decay", "filterEnvelopeDecay", false },
        { "Filter Sustain", "filterEnvelopeSustain", false }, { "Filter Release", "filterEnvelopeRelease", false },
        { "Key Tracking", "filterKeyTracking", false },      { "Pitch Env", "pitchEnvelope", false },
        { "Pitch Decay", "pitchEnvelopeDecay", false },      { "Detune Spread", "detuneSpread", false },
        { "Pan Spread", "panSpread", false },                { "Stereo Width", "stereoWidth", false },
        { "Low Cut", "highPass", false },
    };
    // The loop below indexes the table by the block's size, so unequal sizes have to stop the test
    // before it reads past the end.
    ASSERT_EQ (std::size (rows), block.cells.size());

    for (std::size_t i = 0; i < block.cells.size(); ++i)
    {
        SCOPED_TRACE (rows[i].caption);
        const auto& cell = block.cells[i];
        EXPECT_EQ (cell.parameterId, rows[i].parameter);
        // Route ids follow one pattern, the parameter id plus "Mode", as in "syncMode"; a
        // parameter that breaks it would fail here.
        EXPECT_EQ (cell.routeId, juce::String (rows[i].parameter) + "Mode");
        EXPECT_EQ (cell.caption->getText(), juce::String (rows[i].caption).toUpperCase());
        EXPECT_NE (cell.valueAttachment, nullptr);
        EXPECT_EQ (cell.badge->knobClickTogglesOn, ! rows[i].alwaysOn);
    }

    // Choice parameters show their names.
    EXPECT_EQ (block[InstrumentControlsBlock::filterType].knob->getTextFromValue (3.0), "Notch");
    EXPECT_EQ (block[InstrumentControlsBlock::subOctave].knob->getTextFromValue (1.0), "-2 Oct");

    const auto captionColour = editor.lookAndFeel.findColour (captionColourId);
    for (auto& [title, text] : { std::pair { block.instrumentTitle.get(), "INSTRUMENT" },
                                 std::pair { block.modulationTitle.get(), "MODULATION" } })
    {
        ASSERT_NE (title, nullptr);
        EXPECT_EQ (title->getText(), text);
        EXPECT_TRUE (title->getFont().isBold());
        EXPECT_FLOAT_EQ (title->getFont().getHeight(), 13.0f);
        EXPECT_EQ (title->findColour (juce::Label::textColourId), captionColour);
    }

    block.stereoWidthInfoButton.triggerClick();
    deliverPendingMessages();
    ASSERT_NE (editor.activeToast, nullptr);
    EXPECT_EQ (editor.activeToast->getTitle(), "Stereo Width");
    EXPECT_EQ (editor.activeToast->getMessage(),
               "Separates oscillator 1 towards the left and oscillator 2 towards the right. An unequal oscillator Mix "
               "can pull the sound to one side. Unison Width separately spreads the unison voices.");
}

//==============================================================================
TEST (SoundPageControls, WaveIconsFollowTheirParameters)
{
    // Shapes of values the parameters never hold themselves.
    EXPECT_EQ (oscillatorWaveShape (7.0f), 5);
    // The shape is the value plus 1, held between 1 and 5: 7 ends at 5 and -3 at 1.
    EXPECT_EQ (oscillatorWaveShape (-3.0f), 1);
    // The sub oscillator uses two shapes, 1 for value 0 and 4 for value 1. A value of 2 stays on
    // shape 4.
    EXPECT_EQ (subOscillatorWaveShape (2.0f), 4);

    EditorRig rig;
    auto& block = rig.open().instrumentControls;
    struct Case
    {
        const char* parameter;
        LfoWaveformIcon* icon;
        float value;
        int shape;
    };
    // Both oscillators and the sub are covered, so an icon attached to a neighbour's parameter
    // shows. The first oscillator goes up to 4 and back to 0, which proves the icon follows in
    // both directions.
    for (const auto& c : { Case { "subtractiveOsc1Wave", block.osc1WaveIcon.get(), 4.0f, 5 },
                           Case { "subtractiveOsc1Wave", block.osc1WaveIcon.get(), 0.0f, 1 },
                           Case { "subtractiveOsc2Wave", block.osc2WaveIcon.get(), 2.0f, 3 },
                           Case { "subtractiveSubWave", block.subWaveIcon.get(), 0.0f, 1 },
                           Case { "subtractiveSubWave", block.subWaveIcon.get(), 1.0f, 4 } })
    {
        setPlain (*rig.processor, c.parameter, c.value);
        EXPECT_EQ (c.icon->waveformIndex, c.shape) << c.parameter << " = " << c.value;
    }

    for (auto* icon : { block.osc1WaveIcon.get(), block.osc2WaveIcon.get(), block.subWaveIcon.get() })
    {
        // Starts as true, so a false afterwards must have come from the icon. The icons cover
        // their knobs, and one that took clicks would block them.
        bool clicks = true, childClicks = true;
        icon->getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks);
    }
}

TEST (SoundPageControls, LfoWaveformGreysTheRateAndCyclesFromTheKnobFace)
{
    EditorRig rig;
    auto& processor = *rig.processor;
    // Set before the editor opens, so the greyed look checked first has to come from opening and
    // not from a later change.
    setPlain (processor, "lfoWaveform", 0.0f);
    auto& editor = rig.open();
    auto& cell = editor.lfoWaveCell;
    auto& icon = *editor.lfoWaveformIcon;

    const auto grey = getGreyPalette()[1];
    EXPECT_EQ (icon.waveformIndex, 0) << "Off draws no picture";
    EXPECT_FALSE (cell.badge->modulationOn);
    EXPECT_EQ (cell.caption->findColour (juce::Label::textColourId), grey);

    HostRecorder host (hostParameter (processor, "lfoWaveform"));
    // The waveform number and the picture number differ: waveform 3 is drawn as shape 4. The last
    // step goes from 3 back to 0 and shows that the cycle wraps into Off.
    const struct
    {
        int index;
        int shape;
    } steps[] { { 1, 1 }, { 2, 2 }, { 3, 4 }, { 0, 0 } };
    for (const auto& step : steps)
    {
        // Calls the badge's callback directly, so the effect of a click is tested without mouse
        // events or message delivery.
        cell.badge->onKnobClicked();
        EXPECT_EQ (juce::roundToInt (plainOf (processor, "lfoWaveform")), step.index);
        // Taking the log after each step proves one complete gesture per click instead of one in
        // total.
        EXPECT_EQ (host.take(), oneGesture) << "step to " << step.index;
        EXPECT_EQ (icon.waveformIndex, step.shape);
        EXPECT_EQ (cell.badge->modulationOn, step.index != 0);
        // The caption goes back to the accent's knob colour as soon as a waveform is chosen and
        // turns grey again at Off.
        EXPECT_EQ (cell.caption->findColour (juce::Label::textColourId),
                   step.index != 0 ? editor.accent.knobBase : grey);
    }

    // The icon lies over the knob but lets the click through.
    bool clicks = true, childClicks = true;
    icon.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
}

TEST (SoundPageControls, LfoRateKnobReadsAndTypesTheLfoDivisions)
{
    EditorRig rig;
    auto& knob = *rig.open().lfoWaveCell.knob;

    // The pairs are used both ways, value to text and text to value, so the two conversions have
    // to be exact inverses at these points. The range goes past 100, where one bar lies, up to 130
    // for four bars.
    const std::pair<double, const char*> texts[] { { 0.0, "1/16T" }, { 90.0, "1/2" }, { 100.0, "1 bar" },
                                                   { 110.0, "2 bars" }, { 130.0, "4 bars" } };
    for (const auto& [value, text] : texts)
    {
        EXPECT_EQ (knob.getTextFromValue (value), text) << value;
        EXPECT_DOUBLE_EQ (knob.getValueFromText (text), value) << text;
    }
    // Unknown text falls back to 0, which is the "1/16T" division, and not to the knob's previous
    // value.
    EXPECT_DOUBLE_EQ (knob.getValueFromText ("no such division"), 0.0);
    EXPECT_DOUBLE_EQ (knob.getMaximum(), 130.0);
}

TEST (SoundPageControls, CurvePreviewShowsTheTruncatedCurveType)
{
    EditorRig rig;
    auto& editor = rig.open();
    for (auto* cell : { &editor.atCurveCell, &editor.wheelCurveCell })
    {
        ASSERT_NE (cell->preview, nullptr);
        EXPECT_EQ (cell->knob->getTextBoxPosition(), juce::Slider::NoTextBox);
        // A drag passes through values between the steps; without its parameter (which snaps
        // them) the knob keeps them.
        cell->valueAttachment.reset();
        // An interval of 0 makes the slider continuous; with whole steps it would snap 2.9 to 3
        // before the preview saw it.
        cell->knob->setRange (0.0, 3.0, 0.0);
        cell->knob->setValue (2.9, juce::sendNotificationSync);
        // Truncation is what gives 2 here; rounding 2.9 would give 3. The second value, 0.4, gives
        // 0 either way and shows that the preview also follows downwards.
        EXPECT_EQ (cell->preview->curveType, 2);
        cell->knob->setValue (0.4, juce::sendNotificationSync);
        EXPECT_EQ (cell->preview->curveType, 0);
    }
    EXPECT_EQ (editor.atCurveCell.knob->getComponentID(), "atCurve");
    EXPECT_EQ (editor.wheelCurveCell.knob->getComponentID(), "wheelCurve");
}

TEST (SoundPageControls, GlideFollowsThePlayModeAtOnce)
{
    EditorRig rig;
    auto& processor = *rig.processor;
    auto& editor = rig.open();

    // The last round returns to mode 0, so disabling the knob again is tested as well as enabling
    // it.
    for (const auto mode : { 0.0f, 1.0f, 2.0f, 0.0f })
    {
        setPlain (processor, "playMode", mode);
        // Mode 0 is the one without glide; modes 1 and 2 both enable the knob.
        const auto gliding = mode >= 0.5f;
        EXPECT_EQ (editor.glideCell.knob->isEnabled(), gliding) << mode;
        // The velocity range sits on the same page and must not be greyed along with Glide.
        EXPECT_TRUE (editor.velRangeCell.knob->isEnabled()) << mode;
        // The page was laid out again without being asked.
        const auto greyed = std::find (editor.greyCards.begin(), editor.greyCards.end(), editor.glideCell.cardBounds)
                            != editor.greyCards.end();
        EXPECT_EQ (greyed, ! gliding) << mode;
    }
}

TEST (SoundPageControls, LevelBadgeDoubleClickResetsToUnityInOneGesture)
{
    EditorRig rig;
    auto& processor = *rig.processor;
    auto& editor = rig.open();

    for (auto& [cell, id] : { std::pair { &editor.mainCell, "volumeDb" }, std::pair { &editor.instCell, "instrumentLevelDb" } })
    {
        // Written before the recorder is created, so this change does not count towards the
        // gesture below. -12 is away from unity, which makes the reset a real change.
        setPlain (processor, id, -12.0f);
        HostRecorder host (hostParameter (processor, id));
        ASSERT_TRUE (cell->badge->onDoubleClicked);
        cell->badge->onDoubleClicked();
        // The level passes through the normalised range and back, so a small tolerance takes up
        // the rounding.
        EXPECT_NEAR (plainOf (processor, id), 0.0f, 1.0e-4f) << id;
        EXPECT_EQ (host.take(), oneGesture) << id;
    }

    // A missing parameter has to be tolerated, since the function takes a pointer.
    EXPECT_NO_THROW (resetLevelToUnity (nullptr));
}

TEST (SoundPageControls, LimiterTogglesItsParameter)
{
    EditorRig rig;
    auto& processor = *rig.processor;
    auto& editor = rig.open();
    ASSERT_NE (editor.masterLimiterAttachment, nullptr);

    // Reads the starting state instead of assuming a default, so the test holds whichever way the
    // limiter starts.
    const auto before = plainOf (processor, "masterLimiterEnabled") >= 0.5f;
    editor.masterLimiterButton.triggerClick();
    deliverPendingMessages();
    EXPECT_EQ (plainOf (processor, "masterLimiterEnabled") >= 0.5f, ! before);
    // The way back goes through the parameter, so both directions of the attachment are covered:
    // button to parameter above, parameter to button here.
    setPlain (processor, "masterLimiterEnabled", before ? 1.0f : 0.0f);
    deliverPendingMessages();
    EXPECT_EQ (editor.masterLimiterButton.getToggleState(), before);
}

//==============================================================================
TEST (SoundPageLayouts, MainPage)
{
    for (const auto standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        EditorRig rig (standalone);
        auto& e = rig.open();
        showPage (e, EditorPage::main);

        // The captions of the three rows are 141 apart, at 0, 141 and 282, and the cells start 30
        // below them, at 30, 171 and 312.
        EXPECT_EQ (e.inOutCaption->getText(), "OUT");
        EXPECT_EQ (e.inOutCaption->getBounds(), juce::Rectangle<int> (14, 0, 114, 18));
        EXPECT_EQ (e.performanceCaption->getBounds(), juce::Rectangle<int> (250, 0, 456, 18));
        EXPECT_EQ (e.envelopeCaption->getBounds(), juce::Rectangle<int> (14, 141, 342, 18));
        EXPECT_EQ (e.controlCaption->getBounds(), juce::Rectangle<int> (14, 282, 684, 18));

        struct Place
        {
            KnobCell* cell;
            CardInfoButton* info;
            int x, y;
        };
        // Columns are 118 apart, from 14 to 604. A card is 114 wide, which leaves a gap of 4
        // between neighbours. The first place in the last row, (14, 312), belongs to Tune Lock and
        // is checked on its own.
        const Place places[] {
            { &e.mainCell, &e.mainInfoButton, 14, 30 },          { &e.instCell, &e.instInfoButton, 132, 30 },
            { &e.modeCell, &e.modeInfoButton, 250, 30 },         { &e.glideCell, &e.glideInfoButton, 368, 30 },
            { &e.velRangeCell, &e.velRangeInfoButton, 486, 30 }, { &e.transposeCell, &e.transposeInfoButton, 604, 30 },
            { &e.attackCell, &e.attackInfoButton, 14, 171 },     { &e.decayCell, &e.decayInfoButton, 132, 171 },
            { &e.sustainCell, &e.sustainInfoButton, 250, 171 },  { &e.releaseCell, &e.releaseInfoButton, 368, 171 },
            { &e.vibratoCell, &e.vibratoInfoButton, 486, 171 },  { &e.vibratoRateCell, &e.vibratoRateInfoButton, 604, 171 },
            { &e.pitchSlideCell, &e.pitchSlideInfoButton, 132, 312 }, { &e.tempoCell, &e.tempoInfoButton, 250, 312 },
            { &e.lfoWaveCell, &e.lfoWaveInfoButton, 368, 312 },  { &e.swellLengthCell, &e.swellLengthInfoButton, 486, 312 },
        };
        for (const auto& place : places)
        {
            SCOPED_TRACE (place.cell->caption->getText());
            EXPECT_EQ (place.cell->cardBounds, cardAt (place.x, place.y));
            EXPECT_EQ (place.cell->badge->getBounds(), cardAt (place.x, place.y));
            // The caption takes 16 from y + 2 and so ends at y + 18, where the knob begins.
            EXPECT_EQ (place.cell->caption->getBounds(), juce::Rectangle<int> (place.x, place.y + 2, 106, 16));
            EXPECT_EQ (place.cell->knob->getBounds(), juce::Rectangle<int> (place.x, place.y + 18, 106, 61));
            EXPECT_EQ (place.info->getBounds(), cornerOf (cardAt (place.x, place.y)));
            EXPECT_TRUE (place.info->isVisible());
        }

        // Tune Lock: full knob height, its text box, no badge.
        EXPECT_EQ (e.tuneLockKnob.knob->getBounds(), juce::Rectangle<int> (14, 330, 106, 77));
        EXPECT_EQ (e.tuneLockInfoButton.getBounds(), cornerOf (cardAt (14, 312)));
        EXPECT_TRUE (e.tuneLockKnob.knob->isVisible());

        // The icon has exactly the knob's bounds, which is why it must let clicks through.
        EXPECT_EQ (e.lfoWaveformIcon->getBounds(), e.lfoWaveCell.knob->getBounds());
        EXPECT_FALSE (e.levelMeter->isVisible());

        const auto mainKnob = e.mainCell.knob->getBounds();
        // The button lies on the main knob, centred across it: 36 on the left, 34 for itself and
        // 36 on the right make up the knob's width of 106.
        EXPECT_EQ (e.masterLimiterButton.getBounds(),
                   juce::Rectangle<int> (mainKnob.getX() + 36, mainKnob.getY() + 22, 34, 16));
        EXPECT_TRUE (e.masterLimiterButton.isVisible());

        // In a host the host's tempo rules: "HOST" stands where the knob would be.
        EXPECT_EQ (e.tempoCell.knob->isVisible(), standalone);
        EXPECT_EQ (e.tempoCell.badge->isVisible(), standalone);
        EXPECT_EQ (e.tempoSourceLabel->isVisible(), ! standalone);
        EXPECT_EQ (e.tempoSourceLabel->getText(), "HOST");
        EXPECT_EQ (e.tempoSourceLabel->getBounds(), e.tempoCell.knob->getBounds());
        EXPECT_FLOAT_EQ (e.tempoSourceLabel->getFont().getHeight(), 20.0f);
        EXPECT_TRUE (e.tempoSourceLabel->getFont().isBold());
        EXPECT_EQ (e.tempoSourceLabel->findColour (juce::Label::textColourId), e.accent.accent);
        EXPECT_TRUE (e.tempoInfoButton.isVisible());

        // Off the Main page the tempo label and the Glide pair are hidden.
        showPage (e, EditorPage::instrument);
        EXPECT_FALSE (e.tempoSourceLabel->isVisible());
        EXPECT_FALSE (e.glideCell.knob->isVisible());
        EXPECT_FALSE (e.velRangeCell.badge->isVisible());
    }
}

TEST (SoundPageLayouts, MainBlocksFromOtherTops)
{
    EditorRig rig;
    auto& editor = rig.open();
    // top -> (block top, envelope top, result)
    const struct
    {
        // A top above 14 moves the block up by 10, so 15 gives 5 and 40 gives 30, while 0 and 14
        // stay as they are. The envelope row follows 141 below the block, and the result is
        // another 151 below that: 5, 146 and 297 for a top of 15.
        int top, blockTop, envelopeTop, bottom;
    } cases[] { { 0, 0, 141, 292 }, { 14, 14, 155, 306 }, { 15, 5, 146, 297 }, { 40, 30, 171, 322 } };
    for (const auto& c : cases)
    {
        // The layout adds to the list of cards, so without clearing it the count of 12 would
        // include the cards of earlier rounds. 12 is two rows of six cells.
        editor.pageCards.clear();
        EXPECT_EQ (editor.layoutMainPageBlocks (c.top), c.bottom) << c.top;
        EXPECT_EQ (editor.inOutCaption->getY(), c.blockTop) << c.top;
        EXPECT_EQ (editor.instCell.cardBounds, cardAt (132, c.blockTop + 30)) << c.top;
        EXPECT_EQ (editor.envelopeCaption->getY(), c.envelopeTop) << c.top;
        EXPECT_EQ (editor.vibratoRateCell.cardBounds, cardAt (604, c.envelopeTop + 30)) << c.top;
        EXPECT_EQ (editor.pageCards.size(), 12u) << "every cell adds its card";
    }
}

TEST (SoundPageLayouts, InstrumentAndModulationGrids)
{
    EditorRig rig;
    auto& e = rig.open();
    auto& b = e.instrumentControls;
    using B = InstrumentControlsBlock;

    showPage (e, EditorPage::instrument);
    EXPECT_EQ (b.instrumentTitle->getBounds(), juce::Rectangle<int> (14, 0, 684, 18));
    // Rows are 121 apart here, at 30, 151 and 272, closer than on the Main page. The samples are
    // spread over all three rows and both kinds of cells, the editor's own and those of the
    // instrument block.
    const std::pair<KnobCell*, juce::Point<int>> instrument[] {
        { &b[B::filterType], { 14, 30 } },  { &e.cutoffCell, { 250, 30 } },     { &e.driveCell, { 486, 30 } },
        { &b[B::keyTracking], { 604, 30 } }, { &b[B::unisonVoices], { 14, 151 } }, { &b[B::osc2Wave], { 486, 151 } },
        { &b[B::interval], { 604, 151 } },  { &b[B::subWave], { 250, 272 } },   { &b[B::curve], { 604, 272 } },
    };
    for (const auto& [cell, at] : instrument)
        EXPECT_EQ (cell->cardBounds, cardAt (at.x, at.y)) << cell->caption->getText();
    EXPECT_EQ (e.cutoffInfoButton.getPosition(), juce::Point<int> (349, 17));
    EXPECT_EQ (e.driveInfoButton.getBounds(), cornerOf (cardAt (486, 30)));
    EXPECT_EQ (b.osc1WaveIcon->getBounds(), b[B::osc1Wave].knob->getBounds());
    EXPECT_EQ (b.osc2WaveIcon->getBounds(), b[B::osc2Wave].knob->getBounds());
    EXPECT_EQ (b.subWaveIcon->getBounds(), b[B::subWave].knob->getBounds());
    // Three full rows of six cards. The last one starts at 604 - 4 = 600 and, being 114 wide, ends
    // at 714.
    EXPECT_EQ (e.pageCards.size(), 18u);
    EXPECT_EQ (e.pageCards.back().getRight(), 714);
    EXPECT_FALSE (b[B::subOctave].knob->isVisible()) << "Sub Octave belongs to the Modulation page";

    showPage (e, EditorPage::modulation);
    EXPECT_EQ (b.modulationTitle->getBounds(), juce::Rectangle<int> (14, 0, 684, 18));
    // Same grid as the Instrument page, so a cell on the wrong page would land on a valid place;
    // the cell at each place is therefore named.
    const std::pair<B::Cell, juce::Point<int>> modulation[] {
        { B::drift, { 14, 30 } },         { B::crossMod, { 604, 30 } },     { B::filterAttack, { 14, 151 } },
        { B::envAmount, { 486, 151 } },   { B::pitchEnv, { 604, 151 } },    { B::pitchDecay, { 14, 272 } },
        { B::stereoWidth, { 368, 272 } }, { B::lowCut, { 486, 272 } },      { B::subOctave, { 604, 272 } },
    };
    for (const auto& [cell, at] : modulation)
        EXPECT_EQ (b[cell].cardBounds, cardAt (at.x, at.y)) << b[cell].caption->getText();
    EXPECT_EQ (b.stereoWidthInfoButton.getBounds(), cornerOf (cardAt (368, 272)));
    EXPECT_TRUE (b.stereoWidthInfoButton.isVisible());
    // Hidden on the Instrument page above and visible here, which shows that the page change
    // switches it on again.
    EXPECT_TRUE (b[B::subOctave].knob->isVisible());
}

// Components are found by address. The lists are checked both ways, since a control in the wrong
// list would show up on a page where it does not belong.
TEST (SoundPageLayouts, PageListsHoldTheirCells)
{
    EditorRig rig;
    auto& e = rig.open();
    const auto listed = [] (const std::vector<juce::Component*>& list, const juce::Component* component)
    { return std::find (list.begin(), list.end(), component) != list.end(); };

    EXPECT_TRUE (listed (e.mainPageComponents, e.tuneLockKnob.knob.get()));
    EXPECT_TRUE (listed (e.mainPageComponents, e.lfoWaveformIcon.get()));
    EXPECT_TRUE (listed (e.mainPageComponents, e.glideCell.badge.get()));
    EXPECT_FALSE (listed (e.mainPageComponents, e.cutoffCell.knob.get()));
    EXPECT_TRUE (listed (e.instrumentPageComponents, e.driveCell.caption.get()));
    EXPECT_TRUE (listed (e.instrumentPageComponents, e.instrumentControls.subWaveIcon.get()));
    EXPECT_FALSE (listed (e.instrumentPageComponents, e.instrumentControls[InstrumentControlsBlock::envAmount].knob.get()));
    EXPECT_TRUE (listed (e.modulationPageComponents, e.instrumentControls[InstrumentControlsBlock::subOctave].badge.get()));
    EXPECT_TRUE (listed (e.modulationPageComponents, &e.instrumentControls.stereoWidthInfoButton));
}

TEST (SoundPageLayouts, EffectsPage)
{
    EditorRig rig;
    auto& processor = *rig.processor;
    auto& e = rig.open();
    ASSERT_TRUE (e.effectGroups.empty());

    // The button comes with the effect picker; stand one in to see where the page puts it.
    if (e.addEffectButton == nullptr)
        e.addEffectButton = std::make_unique<MinimalCaretButton> (false, e.accent.accent);
    showPage (e, EditorPage::effects);
    EXPECT_EQ (e.addEffectButton->getBounds(), juce::Rectangle<int> (30, 26, 14, 14));
    EXPECT_TRUE (e.addEffectButton->isVisible());

    // The calls are (-1, 1), (0, 2) and (1, 3): the first argument refers to the slot before the
    // new one, and -1 is used while the rack is still empty.
    for (int slot = 0; slot < 3; ++slot)
        ASSERT_TRUE (processor.insertEffect (slot - 1, 1 + slot));
    // The effects were added to the processor behind the editor's back, so the groups have to be
    // rebuilt from it before the page can place them.
    e.rebuildEffectRack();
    showPage (e, EditorPage::effects);
    ASSERT_EQ (e.effectGroups.size(), 3u);
    EXPECT_FALSE (e.addEffectButton->isVisible());

    auto& first = *e.effectGroups[0];
    auto& middle = *e.effectGroups[1];
    auto& last = *e.effectGroups[2];
    ASSERT_NE (first.caretUpButton, nullptr);
    // The first group has nowhere to go up and the last nowhere to go down; the middle one, the
    // reason for using three effects, shows both carets.
    EXPECT_FALSE (first.caretUpButton->isVisible());
    EXPECT_TRUE (first.caretDownButton->isVisible());
    EXPECT_TRUE (middle.caretUpButton->isVisible());
    EXPECT_TRUE (middle.caretDownButton->isVisible());
    EXPECT_TRUE (last.caretUpButton->isVisible());
    EXPECT_FALSE (last.caretDownButton->isVisible());

    showPage (e, EditorPage::main);
    EXPECT_FALSE (middle.caretUpButton->isVisible()) << "groups show only on the Effects page";
}

TEST (SoundPageLayouts, PerformancePages)
{
    EditorRig rig;
    auto& e = rig.open();
    const struct
    {
        int page;
        juce::Component* shown;
        juce::Rectangle<int> bounds;
    } pages[] {
        { EditorPage::keyboard, e.virtualKeyboard.get(), { 14, 14, 698, 264 } },
        { EditorPage::arp, e.arpPanel.get(), { 14, 0, 698, 201 } },
        { EditorPage::sequencer, e.sequencerPanel.get(), { 14, 0, 698, 351 } },
    };
    for (const auto& page : pages)
    {
        showPage (e, page.page);
        EXPECT_EQ (page.shown->getBounds(), page.bounds) << page.page;
        // Checks all three components on every page, so one left over from the previous page is
        // noticed.
        for (const auto& other : pages)
            EXPECT_EQ (other.shown->isVisible(), other.page == page.page) << page.page;
    }
}

TEST (SoundPageLayouts, NoticesPageInside)
{
    // Bare components are enough, because the layout only reads the page's size and sets bounds.
    juce::Component page, back, product, thirdParty, picture, text;
    struct Case
    {
        int width, height;
        juce::Rectangle<int> back, product, thirdParty, picture, text;
    };
    const Case cases[] {
        { 726, 600, { 14, 14, 180, 32 }, { 14, 60, 342, 32 }, { 370, 60, 342, 32 }, { 14, 106, 100, 64 },
          { 14, 184, 698, 402 } },
        // Too narrow for anything: every width is 0.
        { 20, 600, { 14, 14, 0, 32 }, { 14, 60, 0, 32 }, { 14, 60, 0, 32 }, { 14, 106, 0, 64 }, { 14, 184, 0, 402 } },
        // Too short: heights run out in order, never below 0.
        { 726, 70, { 14, 14, 180, 32 }, { 14, 56, 342, 0 }, { 370, 56, 342, 0 }, { 14, 56, 100, 0 },
          { 14, 56, 698, 0 } },
    };
    for (const auto& c : cases)
    {
        // The page is reused for every case, so its size has to be set before the layout reads it.
        page.setSize (c.width, c.height);
        layoutNoticesPage (page, &back, &product, &thirdParty, picture, text);
        EXPECT_EQ (back.getBounds(), c.back) << c.width << " x " << c.height;
        EXPECT_EQ (product.getBounds(), c.product) << c.width << " x " << c.height;
        EXPECT_EQ (thirdParty.getBounds(), c.thirdParty) << c.width << " x " << c.height;
        EXPECT_EQ (picture.getBounds(), c.picture) << c.width << " x " << c.height;
        EXPECT_EQ (text.getBounds(), c.text) << c.width << " x " << c.height;
    }

    // Without the back button and the tabs the rows start at the top.
    page.setSize (726, 600);
    // The optional components may be null. The picture then moves from 106 to 74, up by the 32 of
    // one row, and keeps its size.
    layoutNoticesPage (page, nullptr, nullptr, nullptr, picture, text);
    EXPECT_EQ (picture.getBounds(), juce::Rectangle<int> (14, 74, 100, 64));
}

} // namespace zarvo::test
