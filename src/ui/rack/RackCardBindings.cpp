/*
 * Connects a slot card's knobs and its equaliser display to the slot's parameters, which are found
 * by joining the slot prefix and a suffix. Knobs get functions that turn a 0..100 value into text
 * and typed text back into a value; those for time and rate read the sync switch "E" on each call,
 * so after a flip the text must be rebuilt although the value has not moved. For the display,
 * parameter values arrive through attachments that set its fields, and its callbacks write back
 * through the same attachments. Many lambdas hold raw pointers or references to knobs, cards or
 * displays, which must therefore live as long as the lambdas can be called.
 */
#include "ui/rack/RackCardBindings.h"

#include "effects/catalogue/EffectDefaults.h"
#include "effects/catalogue/EffectTypes.h"
#include "effects/catalogue/SyncDivisions.h"
#include "ui/rack/SlotKnobTexts.h"
#include "ui/widgets/DivisionSlider.h"
#include "ui/widgets/RangeArcKnob.h"

#include <array>
#include <cmath>

namespace zarvo
{

namespace
{
// In the order the display's fields take them.
constexpr std::array<const char*, 17> eqParameterSuffixes {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "MixModeOn", "M", "N", "O", "P",
};
} // namespace

// Only creates the attachment; the callback is not given the current value here. Whoever needs
// that calls sendInitialUpdate afterwards, as attachEqParameter does.
std::unique_ptr<PolledParameterAttachment> attachSlotParameter (juce::RangedAudioParameter& parameter,
                                                                std::function<void (float)> callback)
{
    return std::make_unique<PolledParameterAttachment> (parameter, std::move (callback), nullptr);
}

namespace
{
// Nearest whole number, halves to the even neighbour.
double roundEven (double value)
{
    // std::nearbyint follows the current rounding mode, which by default sends ties to the even
    // side: 2.5 gives 2 and 3.5 gives 4.
    return std::nearbyint (value);
}

double clampPercent (double value)
{
    return juce::jlimit (0.0, 100.0, value);
}

// getValue is normalised to 0..1, while the texts and thresholds in this code work on plain
// values. The snap returns a value that the parameter's range can really hold.
float plainValueOf (const juce::RangedAudioParameter& parameter)
{
    const auto& range = parameter.getNormalisableRange();
    return range.snapToLegalValue (range.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getValue())));
}

// A typed number with only the given characters kept; a text without digits reads 0, one
// that names no finite number gives NaN (the caller keeps the knob's value).
double typedNumber (const juce::String& text, const char* allowed)
{
    // Units are dropped, not interpreted: "250 ms" and "250" both read as 250. The digit test
    // below catches texts such as "." or "-", which survive the filter but hold no number.
    const auto kept = text.retainCharacters (allowed);
    return kept.containsAnyOf ("0123456789") ? readTypedNumber (kept, std::nan ("")) : 0.0;
}

juce::String wholeNumberText (double value, const char* unit)
{
    return juce::String (static_cast<juce::int64> (roundEven (value))) + unit;
}

juce::String divisionText (double value)
{
    return getSyncDivisionNames()[percentToSyncDivisionIndex (static_cast<float> (value))];
}

double typedDivision (const juce::String& text, double currentValue)
{
    return divisionNameToValue (text, static_cast<float> (currentValue));
}

// Gives the lowest rate in Hz and the ratio of the highest to the lowest. Only the Doppler Orbit
// needs the processor, because its range depends on the plain value of "F"; without that
// parameter, path value 0 is used.
std::pair<double, double> slotRateRange (int type, SynthProcessorRef processor, const juce::String& slotPrefix)
{
    if (type != static_cast<int> (InstrumentEffectType::DopplerOrbit))
        return getEffectRateRange (type);
    const auto* path = processor.findParameter (slotPrefix + "F");
    return getEffectRateRange (type, path != nullptr ? plainValueOf (*path) : 0.0f);
}

void flipSyncSwitch (juce::RangedAudioParameter& syncSwitch)
{
    // Works on the normalised value, where 0.5 corresponds to the plain 50 that isSlotTempoSynced
    // tests on a linear 0..100 range. Writing the end values 0 or 1 leaves the switch clearly on
    // one side.
    syncSwitch.setValueNotifyingHost (syncSwitch.getValue() >= 0.5f ? 0.0f : 1.0f);
}

// updateText has to be called by hand, since the slider refreshes its text when its value changes,
// and a sync flip changes only the meaning of that value.
void refreshKnob (juce::Slider& knob, juce::Component* badge)
{
    knob.updateText();
    knob.repaint();
    if (badge != nullptr)
        badge->repaint();
}
} // namespace

bool isSlotTempoSynced (SynthProcessorRef processor, const juce::String& slotPrefix)
{
    const auto* syncSwitch = processor.findParameter (slotPrefix + "E");
    return syncSwitch != nullptr && plainValueOf (*syncSwitch) >= 50.0f;
}

juce::String formatSyncableTimeText (SynthProcessorRef processor, const juce::String& slotPrefix, double value)
{
    if (isSlotTempoSynced (processor, slotPrefix))
        return divisionText (value);
    // Linear scale: 0 gives 20 ms, 50 gives 20 + 490 = 510 ms and 100 gives 1000 ms.
    return wholeNumberText (20.0 + 9.8 * clampPercent (value), " ms");
}

double parseSyncableTimeText (SynthProcessorRef processor, const juce::String& slotPrefix, const juce::String& text,
                              double currentValue)
{
    if (isSlotTempoSynced (processor, slotPrefix))
        return typedDivision (text, currentValue);
    const auto ms = typedNumber (text, "0123456789.");
    // Returning the knob's own value makes an unreadable entry leave the setting as it was.
    if (std::isnan (ms))
        return currentValue;
    return clampPercent ((ms - 20.0) / 9.8);
}

juce::String formatSyncableRateText (int type, SynthProcessorRef processor, const juce::String& slotPrefix,
                                     double value)
{
    if (isSlotTempoSynced (processor, slotPrefix))
        return divisionText (value);
    const auto [lo, ratio] = slotRateRange (type, processor, slotPrefix);
    // The rate grows exponentially with the value, and the text shows its period. With a lowest
    // rate of 0.1 Hz and a ratio of 100, for example, the value 50 gives 0.1 * 10 = 1 Hz, shown as
    // 1000 ms.
    return wholeNumberText (1000.0 / (lo * std::pow (ratio, clampPercent (value) / 100.0)), " ms");
}

double parseSyncableRateText (int type, SynthProcessorRef processor, const juce::String& slotPrefix,
                              const juce::String& text, double currentValue)
{
    if (isSlotTempoSynced (processor, slotPrefix))
        return typedDivision (text, currentValue);
    const auto ms = typedNumber (text, "0123456789.");
    if (std::isnan (ms))
        return currentValue;
    const auto [lo, ratio] = slotRateRange (type, processor, slotPrefix);
    // Guards the formula below: a time of 0 would divide by zero, and a ratio of 1 would make the
    // divisor log(1) = 0. A text without digits also ends here, as it reads as 0.
    if (ms <= 0.0 || ratio <= 1.0)
        return 0.0;
    // Solves the formatter's formula for the value. With a lowest rate of 0.1 Hz and a ratio of
    // 100, 1000 ms is 1 Hz, and log(10) / log(100) = 0.5 gives 50. Periods outside the range stop
    // at its ends.
    return 100.0 * juce::jlimit (0.0, 1.0, std::log (1000.0 / ms / lo) / std::log (ratio));
}

juce::String percentToHzText (double value)
{
    // Exponential scale from 20 Hz to 20 * 30 = 600 Hz, so equal turns multiply the frequency
    // equally. The value 50 gives about 109.5 Hz, shown as "110 Hz".
    return wholeNumberText (20.0 * std::pow (30.0, clampPercent (value) / 100.0), " Hz");
}

double hzTextToPercent (const juce::String& text, double currentValue)
{
    const auto typed = typedNumber (text, "0123456789.");
    if (std::isnan (typed))
        return currentValue;
    // The limit comes before the logarithm, so a typed 0 becomes 20 Hz and gives the value 0
    // instead of log(0).
    const auto hz = juce::jlimit (20.0, 600.0, typed);
    return clampPercent (100.0 * std::log (hz / 20.0) / std::log (30.0));
}

juce::String percentToSemitoneText (double value)
{
    // Maps 0..100 linearly to -12..+12 semitones: 50 gives "0.0 st" and 75 gives 18 - 12 = "6.0
    // st".
    return juce::String (value * 0.24 - 12.0, 1) + " st";
}

double semitoneTextToPercent (const juce::String& text, double currentValue)
{
    // The minus sign is kept here, unlike in the time and frequency parsers, because the lower
    // half of the scale is negative. A text without digits reads as 0 semitones and so gives the
    // centre value 50.
    const auto semitones = typedNumber (text, "0123456789.-");
    if (std::isnan (semitones))
        return currentValue;
    return clampPercent ((semitones + 12.0) / 0.24);
}

void toggleKnobTempoSync (SynthProcessorRef processor, const juce::String& slotPrefix, juce::Slider& knob,
                          juce::Component* badge)
{
    auto* syncSwitch = processor.findParameter (slotPrefix + "E");
    if (syncSwitch == nullptr)
        return;
    // The gesture calls bracket the change so that the host sees one finished user edit; they must
    // stay paired around the flip.
    syncSwitch->beginChangeGesture();
    flipSyncSwitch (*syncSwitch);
    syncSwitch->endChangeGesture();
    refreshKnob (knob, badge);
}

// Repaints without rebuilding the text. The new text comes from the callback of
// attachDelaySyncCaption, which calls updateText when the switch's value reaches it.
void flipDelaySyncFromKnob (SynthProcessorRef processor, const juce::String& slotPrefix, juce::Slider& knob)
{
    if (auto* syncSwitch = processor.findParameter (slotPrefix + "E"))
    {
        flipSyncSwitch (*syncSwitch);
        knob.repaint();
    }
}

void flipRateSyncFromKnob (SynthProcessorRef processor, const juce::String& slotPrefix, juce::Slider& knob)
{
    if (auto* syncSwitch = processor.findParameter (slotPrefix + "E"))
    {
        flipSyncSwitch (*syncSwitch);
        // Rebuilds the text at once, so the knob changes between milliseconds and a division name
        // without waiting for a listener on the switch.
        knob.updateText();
        knob.repaint();
    }
}

namespace
{
// Flip is a function taking the processor, the slot prefix and the knob, which lets both kinds of
// knob share the right-click wiring. The captured raw pointer stays valid when the unique_ptr is
// moved out, because the slider itself does not move.
template <typename Flip>
std::unique_ptr<juce::Slider> makeSyncToggleSlider (SynthProcessorRef processor, const juce::String& slotPrefix,
                                                    Flip flip)
{
    auto slider = std::make_unique<RightClickToggleSlider>();
    // The callback lives in the slider, so the slider outlives every call.
    slider->onRightClick = [processor, slotPrefix, flip, knob = slider.get()] (const juce::MouseEvent&)
    { flip (processor, slotPrefix, *knob); };
    return slider;
}
} // namespace

std::unique_ptr<juce::Slider> makeDelayTimeSlider (SynthProcessorRef processor, const juce::String& slotPrefix)
{
    return makeSyncToggleSlider (processor, slotPrefix, flipDelaySyncFromKnob);
}

std::unique_ptr<juce::Slider> makeSyncRateSlider (SynthProcessorRef processor, const juce::String& slotPrefix)
{
    return makeSyncToggleSlider (processor, slotPrefix, flipRateSyncFromKnob);
}

void bindSyncableTimeKnob (KnobCell& cell, SynthProcessorRef processor, const juce::String& slotPrefix)
{
    auto* knob = cell.knob.get();
    if (knob == nullptr)
        return;
    // The prefix is captured by value, as the function runs long after the caller's string may be
    // gone. The sync state is not captured but read on each call, so a flip needs no new binding.
    knob->textFromValueFunction = [processor, slotPrefix] (double value)
    { return formatSyncableTimeText (processor, slotPrefix, value); };
    // The knob is captured because the parser needs its present value to fall back on when the
    // typed text cannot be read.
    knob->valueFromTextFunction = [processor, slotPrefix, knob] (const juce::String& text)
    { return parseSyncableTimeText (processor, slotPrefix, text, knob->getValue()); };
    // Assigning the text function does not refresh the text box, so without this call the old
    // wording would stay until the next value change.
    knob->updateText();

    if (cell.badge != nullptr)
        cell.badge->onKnobClicked = [processor, slotPrefix, knob, badge = cell.badge.get()]
        { toggleKnobTempoSync (processor, slotPrefix, *knob, badge); };
}

void bindSyncableRateKnob (KnobCell& cell, int type, SynthProcessorRef processor, const juce::String& slotPrefix)
{
    auto* knob = cell.knob.get();
    if (knob == nullptr)
        return;
    knob->textFromValueFunction = [type, processor, slotPrefix] (double value)
    { return formatSyncableRateText (type, processor, slotPrefix, value); };
    // The type goes along so that the parser uses the same rate range as the formatter; with
    // different ranges, typing a shown time back in would move the knob.
    knob->valueFromTextFunction = [type, processor, slotPrefix, knob] (const juce::String& text)
    { return parseSyncableRateText (type, processor, slotPrefix, text, knob->getValue()); };
    knob->updateText();
}

void setPercentAsHzText (juce::Slider& knob)
{
    knob.textFromValueFunction = percentToHzText;
    knob.updateText();
}

void setHzTextAsPercent (juce::Slider& knob)
{
    // Capturing the knob by reference is sound because the function is stored in that same knob
    // and goes away with it. No updateText is needed, since this affects only how typed text is
    // read.
    knob.valueFromTextFunction = [&knob] (const juce::String& text) { return hzTextToPercent (text, knob.getValue()); };
}

void setSemitoneValueText (juce::Slider& knob)
{
    knob.textFromValueFunction = percentToSemitoneText;
    knob.updateText();
}

void setSemitoneTextValue (juce::Slider& knob)
{
    knob.valueFromTextFunction = [&knob] (const juce::String& text)
    { return semitoneTextToPercent (text, knob.getValue()); };
}

std::unique_ptr<PolledParameterAttachment> attachSyncRefresh (juce::RangedAudioParameter& syncSwitch, EffectGroup& group)
{
    // The group is captured by reference and its second cell is looked up on each call, so cells
    // may be rebuilt in the meantime, but the group must outlive the attachment. The size test
    // comes first, as cells[1] does not exist on a shorter card.
    return attachSlotParameter (syncSwitch,
                                [&group] (float)
                                {
                                    if (group.cells.size() < 2 || group.cells[1].knob == nullptr)
                                        return;
                                    auto& cell = group.cells[1];
                                    refreshKnob (*cell.knob, cell.badge.get());
                                });
}

std::unique_ptr<PolledParameterAttachment> attachDelaySyncCaption (juce::RangedAudioParameter& syncSwitch, EffectGroup& group)
{
    return attachSlotParameter (syncSwitch,
                                [&group] (float value)
                                {
                                    if (group.cells.size() < 2)
                                        return;
                                    auto& cell = group.cells[1];
                                    if (cell.caption == nullptr || cell.knob == nullptr)
                                        return;
                                    // Uses the same threshold of 50 as isSlotTempoSynced, so the
                                    // caption and the knob's text agree on the mode.
                                    // dontSendNotification keeps the label's listeners from taking
                                    // this for an edit.
                                    cell.caption->setText (value >= 50.0f ? "STEP" : "TIME", juce::dontSendNotification);
                                    cell.knob->updateText();
                                    if (cell.badge != nullptr)
                                        cell.badge->repaint();
                                });
}

void attachEqParameter (SynthProcessorRef processor, std::unique_ptr<PolledParameterAttachment>& slot,
                        std::function<void (float)> callback, const juce::String& parameterId)
{
    // The old attachment goes first, even if the new parameter turns out not to exist, so a slot
    // never stays tied to its former parameter.
    slot.reset();
    auto* parameter = processor.findParameter (parameterId);
    if (parameter == nullptr)
        return;
    slot = attachSlotParameter (*parameter, std::move (callback));
    // Runs the callback before this function returns, so whatever the callback touches must
    // already be in place; bindEqSlotDisplay therefore creates the display first.
    slot->sendInitialUpdate();
}

namespace
{
// Where each parameter (in the order of eqParameterSuffixes) lands on the display. Only
// fields: a value arriving from the parameter never reaches the display's callbacks.
void setEqDisplayField (GraphicEqDisplay& display, size_t index, float value)
{
    // The order is irregular: the first two bands have their gains together and then their
    // frequencies, while the third and fourth bands have gain and frequency side by side.
    // bandGainIndex and bandFrequencyIndex must mirror these cases, or a drag would write a
    // different parameter from the one shown.
    switch (index)
    {
        case 0: display.bandGain[0] = value; break;
        case 1: display.bandGain[1] = value; break;
        case 2: display.bandFrequency[0] = value; break;
        case 3: display.bandFrequency[1] = value; break;
        case 4: display.bandGain[2] = value; break;
        case 5: display.bandFrequency[2] = value; break;
        case 6: display.bandGain[3] = value; break;
        case 7: display.bandFrequency[3] = value; break;
        // Indices 8 to 11 are the Q values of bands 0 to 3, so "K" at index 10 sets bandQ[2].
        case 8: case 9: case 10: case 11: display.bandQ[index - 8] = value; break;
        // "MixModeOn" is a 0 or 1 switch, hence the threshold 0.5 rather than 50, and its sense is
        // inverted: on means not bypassed.
        case 12: display.bypassed = value < 0.5f; break;
        case 13: display.highPassFrequency = value; break;
        case 14: display.highPassSteep = value >= 50.0f; break;
        case 15: display.lowPassFrequency = value; break;
        case 16: display.lowPassSteep = value >= 50.0f; break;
        default: break;
    }
}

// Indices into eqParameterSuffixes.
constexpr std::array<size_t, 4> bandGainIndex { 0, 1, 4, 6 };
// Entry 2 is 5, the "F" parameter, which setEqDisplayField stores in bandFrequency[2].
constexpr std::array<size_t, 4> bandFrequencyIndex { 2, 3, 5, 7 };
constexpr size_t firstQIndex = 8, powerIndex = 12, highPassIndex = 13, highPassSteepIndex = 14, lowPassIndex = 15,
                 lowPassSteepIndex = 16;
} // namespace

void bindEqSlotDisplay (EffectGroup& group, SynthProcessorRef processor, const juce::String& slotPrefix,
                        const AccentColours& accents, juce::Component& content)
{
    // The old display's attachments drive it, so they go first.
    for (auto& attachment : group.eqAttachments)
        attachment.reset();
    group.eqDisplay = std::make_unique<GraphicEqDisplay> (accents.accent);
    content.addAndMakeVisible (*group.eqDisplay);

    // The callbacks below keep this raw pointer, so the attachments have to be reset before the
    // display is replaced again, as the loop at the top does.
    auto* display = group.eqDisplay.get();
    // The suffix index also selects the attachment, so eqAttachments needs at least as many
    // entries as eqParameterSuffixes, and write can later find an attachment by the same index.
    for (size_t i = 0; i < eqParameterSuffixes.size(); ++i)
        attachEqParameter (processor, group.eqAttachments[i],
                           [display, i] (float value)
                           {
                               setEqDisplayField (*display, i, value);
                               display->repaint();
                           },
                           slotPrefix + eqParameterSuffixes[i]);

    // The attachments die before the display (the group's member order), so the display's
    // callbacks never run on a freed attachment; an absent parameter's write is dropped.
    auto* attachments = &group.eqAttachments;
    // Captures the address of the array, not the attachments, and looks up the entry on each call,
    // so it uses whichever attachment is there at that moment.
    auto write = [attachments] (size_t index, float value)
    {
        if (auto& attachment = (*attachments)[index])
            attachment->setValueAsCompleteGesture (value);
    };
    // Writes gain and frequency as two gestures, even if the drag changed only one of them. Band
    // 2, for example, writes index 4 ("E") and then index 5 ("F").
    display->onBandChanged = [write] (int band, float gain, float frequency)
    {
        if (band < 0 || band >= 4)
            return;
        write (bandGainIndex[static_cast<size_t> (band)], gain);
        write (bandFrequencyIndex[static_cast<size_t> (band)], frequency);
    };
    display->onBandQChanged = [write] (int band, float q)
    {
        if (band >= 0 && band < 4)
            write (firstQIndex + static_cast<size_t> (band), q);
    };
    // The argument is the state before the click, so the opposite is written: a display that was
    // on writes 0, which setEqDisplayField reads as bypassed.
    display->onPowerToggled = [write] (bool wasOn) { write (powerIndex, wasOn ? 0.0f : 1.0f); };
    display->onHighPassFrequencyChanged = [write] (float position) { write (highPassIndex, position); };
    // The switch is stored on the plain 0..100 scale, so the ends 100 and 0 fall on either side of
    // the 50 that setEqDisplayField tests.
    display->onHighPassSteepChanged = [write] (bool steep) { write (highPassSteepIndex, steep ? 100.0f : 0.0f); };
    display->onLowPassFrequencyChanged = [write] (float position) { write (lowPassIndex, position); };
    display->onLowPassSteepChanged = [write] (bool steep) { write (lowPassSteepIndex, steep ? 100.0f : 0.0f); };
}

} // namespace zarvo
