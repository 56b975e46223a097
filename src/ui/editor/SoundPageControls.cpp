/*
 * Builds the instrument page's knob cells from one table and ties small wave icons, the LFO rate
 * cell and the limiter button to their parameters. Values flow from a parameter through a polled
 * attachment to a callback that updates the widget, and an initial update makes the widget right
 * before the first change. The callbacks hold plain references or pointers to the widgets, so an
 * attachment must be destroyed before the widgets it updates. Two further helpers write to a
 * parameter, inside a change gesture so that the host sees one complete edit.
 */
#include "ui/editor/SoundPageControls.h"

#include "parameters/TempoAndLfoParameters.h"
#include "ui/cells/PolledParameterAttachment.h"
#include "ui/look/RoundedTextBoxLookAndFeel.h"
#include "ui/widgets/KnobStyling.h"

namespace zarvo
{

namespace
{
constexpr const char* stereoWidthTitle = "Stereo Width";
constexpr const char* stereoWidthText =
    "Separates oscillator 1 towards the left and oscillator 2 towards the right. An unequal oscillator Mix can pull "
    "the sound to one side. Unison Width separately spreads the unison voices.";

std::unique_ptr<LfoWaveformIcon> makeWaveIcon (juce::Component& parent)
{
    auto icon = std::make_unique<LfoWaveformIcon>();
    icon->waveformIndex = 0;
    // Neither the icon nor its children take the mouse, so clicks go through to what lies beneath.
    icon->setInterceptsMouseClicks (false, false);
    parent.addAndMakeVisible (*icon);
    return icon;
}

// Repaints only when the picture changes.
void showShape (LfoWaveformIcon& icon, int shape)
{
    if (icon.waveformIndex == shape)
        return;
    icon.waveformIndex = shape;
    icon.repaint();
}

std::unique_ptr<PolledParameterAttachment> attachWaveIcon (SynthProcessorRef processor, const juce::String& parameterId,
                                                           LfoWaveformIcon& icon, int (*shapeOf) (float) noexcept)
{
    // An unknown parameter id gives no attachment, and the icon keeps the shape index 0 it was
    // made with.
    auto* parameter = processor.findHostParameter (parameterId);
    if (parameter == nullptr)
        return nullptr;

    // The icon is captured by reference and shapeOf as a plain function pointer, which turns the
    // parameter's value into the icon's own shape index.
    auto attachment = std::make_unique<PolledParameterAttachment> (
        *parameter, [&icon, shapeOf] (float value) { showShape (icon, shapeOf (value)); }, nullptr);
    attachment->sendInitialUpdate();
    return attachment;
}
} // namespace

// The row order is a contract: a row's index is also its cell's index in the block. Stereo Width,
// for instance, is row 31 counting from 0, and the builder compares that index with
// InstrumentControlsBlock::stereoWidth to place the info button. A row that is added or moved
// needs the same change in the block's numbering.
const std::array<InstrumentCellSpec, InstrumentControlsBlock::numCells>& getInstrumentCellSpecs()
{
    static const std::array<InstrumentCellSpec, InstrumentControlsBlock::numCells> specs { {
        { "Filter Type", "subtractiveFilterType", false },
        { "Slope", "subtractiveFilterSlope", false },
        { "Env Amount", "filterEnvelope", false },
        { "Unison Voices", "subtractiveUnisonVoices", false },
        { "Uni Detune", "subtractiveUnisonDetune", false },
        { "Uni Width", "subtractiveUnisonWidth", false },
        { "Osc1 Wave", "subtractiveOsc1Wave", false },
        { "Osc2 Wave", "subtractiveOsc2Wave", false },
        { "Interval", "subtractiveInterval", false },
        { "Detune", "subtractiveDetune", false },
        { "Sub Level", "subtractiveSubLevel", false },
        { "Sub Wave", "subtractiveSubWave", false },
        { "Sub Octave", "subtractiveSubOctave", false },
        { "Noise Level", "subtractiveNoiseLevel", false },
        { "Noise Colour", "subtractiveNoiseColour", false },
        { "Curve", "subtractiveEnvelopeCurve", false },
        { "Drift", "subtractiveDrift", true },
        { "Mix", "subtractiveMix", true },
        { "PWM", "subtractivePwm", true },
        { "Sync", "sync", true },
        { "Edge", "edge", false },
        { "Cross Mod", "crossMod", false },
        { "Filter Attack", "filterEnvelopeAttack", false },
        { "Filter Decay", "filterEnvelopeDecay", false },
        { "Filter Sustain", "filterEnvelopeSustain", false },
        { "Filter Release", "filterEnvelopeRelease", false },
        { "Key Tracking", "filterKeyTracking", false },
        { "Pitch Env", "pitchEnvelope", false },
        { "Pitch Decay", "pitchEnvelopeDecay", false },
        { "Detune Spread", "detuneSpread", false },
        { "Pan Spread", "panSpread", false },
        { "Stereo Width", "stereoWidth", false },
        { "Low Cut", "highPass", false },
    } };
    return specs;
}

void buildInstrumentControls (SynthProcessorRef processor, juce::Component& parent, const AccentColours& accents,
                              InstrumentControlsBlock& block,
                              std::function<void (const juce::String&, const juce::String&)> showToast)
{
    // A colour with alpha 0 takes the look-and-feel's caption colour.
    block.instrumentTitle = createCaptionLabel (parent, "INSTRUMENT", juce::Colour());
    block.modulationTitle = createCaptionLabel (parent, "MODULATION", juce::Colour());

    const auto& specs = getInstrumentCellSpecs();
    for (std::size_t i = 0; i < specs.size(); ++i)
    {
        const juce::String parameterId (specs[i].parameterId);
        // The second id is the parameter's own with "Mode" appended, so "edge" goes with
        // "edgeMode". Renaming an id in the table therefore changes both lookups.
        block.cells[i] = makeKnobCell (processor, parent, accents, parameterId, parameterId + "Mode", specs[i].caption,
                                       specs[i].alwaysOn);

        if (i == InstrumentControlsBlock::stereoWidth)
        {
            parent.addAndMakeVisible (block.stereoWidthInfoButton);
            // The toast function is copied into the button, which can be clicked long after this
            // call has returned. It may be empty, in which case a click does nothing.
            block.stereoWidthInfoButton.onClick = [showToast]
            {
                if (showToast)
                    showToast (stereoWidthTitle, stereoWidthText);
            };
        }
    }

    // The icons come first because the attachments below dereference them and update them at once.
    block.osc1WaveIcon = makeWaveIcon (parent);
    block.osc2WaveIcon = makeWaveIcon (parent);
    block.subWaveIcon = makeWaveIcon (parent);
    block.osc1WaveAttachment = attachWaveIcon (processor, "subtractiveOsc1Wave", *block.osc1WaveIcon, oscillatorWaveShape);
    block.osc2WaveAttachment = attachWaveIcon (processor, "subtractiveOsc2Wave", *block.osc2WaveIcon, oscillatorWaveShape);
    block.subWaveAttachment = attachWaveIcon (processor, "subtractiveSubWave", *block.subWaveIcon, subOscillatorWaveShape);
}

int oscillatorWaveShape (float value) noexcept
{
    // Wave values 0 to 4 become shapes 1 to 5, and a value outside is clamped first: 2 gives 3,
    // and 7 gives 5.
    return 1 + juce::jlimit (0, 4, juce::roundToInt (value));
}

int subOscillatorWaveShape (float value) noexcept
{
    // Two pictures are enough here: a value that rounds to 0 gives shape 1, any other gives 4.
    return juce::roundToInt (value) == 0 ? 1 : 4;
}

int lfoWaveformShape (float value) noexcept
{
    // Not a plain offset: 0, 1, 2 and 3 give shapes 0, 1, 2 and 4. Values outside that range share
    // shape 1 with value 1.
    switch (juce::roundToInt (value))
    {
        case 0: return 0;
        case 2: return 2;
        case 3: return 4;
        default: return 1;
    }
}

//==============================================================================
void showLfoRateDivisions (juce::Slider& knob)
{
    // The knob keeps its numeric value and just its text changes: the value is mapped to an index
    // into the rate names.
    knob.textFromValueFunction = [] (double value)
    { return getLfoRateNames()[lfoRateIndexForPercent (static_cast<float> (value))]; };
    // Text that does not parse as a rate sets the knob to 0 instead of leaving it where it was.
    knob.valueFromTextFunction = [] (const juce::String& text)
    { return static_cast<double> (parseLfoRate (text).value_or (0.0f)); };
    // Replacing the functions does not refresh text already shown, so it is rebuilt here.
    knob.updateText();
}

std::unique_ptr<PolledParameterAttachment> makeLfoWaveformAttachment (juce::RangedAudioParameter& waveform,
                                                                      LfoWaveformIcon& icon, KnobCell& rateCell,
                                                                      const AccentColours& accents)
{
    // Plain pointers into the rate cell, taken once: the cell must keep these widgets for as long
    // as the attachment lives. The knob, caption and badge may be null, and the callback checks
    // for that.
    auto* knob = rateCell.knob.get();
    auto* caption = rateCell.caption.get();
    auto* badge = rateCell.badge.get();
    auto attachment = std::make_unique<PolledParameterAttachment> (
        waveform,
        [&icon, knob, caption, badge, accents] (float value)
        {
            showShape (icon, lfoWaveformShape (value));

            // Waveform 0 counts as not running, so the rate knob and its caption take their
            // inactive colours and the badge its off state. The other waveforms turn them on.
            const auto running = juce::roundToInt (value) != 0;
            if (knob != nullptr && caption != nullptr)
                applyKnobColours (*knob, *caption, accents, running);
            if (badge != nullptr)
            {
                // The flag is set before the calls that follow, so they work with the new state.
                badge->modulationOn = running;
                badge->endMinimumEditingIfInactive();
                badge->pushRangeToDisplay();
                badge->updateValueLabelColours();
                badge->repaint();
            }
        },
        nullptr);
    attachment->sendInitialUpdate();
    return attachment;
}

void stepChoiceParameter (juce::RangedAudioParameter* parameter)
{
    // The cast gives null both for a null parameter and for one that is not a choice, so either is
    // ignored. An empty choice list is turned away too, as the remainder below would divide by
    // zero.
    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
    if (choice == nullptr || choice->choices.isEmpty())
        return;

    // Wraps after the last choice: with 4 choices, index 3 goes to 0. The host takes normalised
    // values, hence the conversion of the index.
    const auto next = (choice->getIndex() + 1) % choice->choices.size();
    choice->beginChangeGesture();
    choice->setValueNotifyingHost (choice->convertTo0to1 (static_cast<float> (next)));
    choice->endChangeGesture();
}

void hideSourceBadges (KnobCell& cell)
{
    // Clears the availability flags of the modulation sources and repaints once at the end. The
    // badge itself stays, and a cell without one is left alone.
    if (auto* badge = cell.badge.get())
    {
        badge->pressureAvailable = false;
        badge->slideAvailable = false;
        badge->wheelAvailable = false;
        badge->expressionAvailable = false;
        badge->velocityAvailable = false;
        badge->swellAvailable = false;
        badge->lfoAvailable = false;
        badge->repaint();
    }
}

void resetLevelToUnity (juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return;

    const auto& range = parameter->getNormalisableRange();
    parameter->beginChangeGesture();
    // The 0 is in the parameter's own units and is snapped to a legal value before it is
    // normalised. In a linear range from -60 to 12 it becomes 60 / 72, about 0.83.
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (0.0f)));
    parameter->endChangeGesture();
}

std::unique_ptr<PolledButtonAttachment>
makeMasterLimiterAttachment (juce::AudioProcessorValueTreeState& state, MasterLimiterButton& button)
{
    // Set before the lookup, so the button has its tooltip even when the parameter is missing and
    // null is returned.
    button.setTooltip ("Adaptive master limiter");
    auto* parameter = state.getParameter ("masterLimiterEnabled");
    if (parameter == nullptr)
        return nullptr;
    return std::make_unique<PolledButtonAttachment> (*parameter, button);
}

} // namespace zarvo
