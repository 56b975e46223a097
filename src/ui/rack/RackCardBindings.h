#pragma once

#include "ui/cells/EffectGroup.h"
#include "ui/cells/SynthProcessorRef.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zarvo
{

// The value texts, sync switches and listeners a slot card's knobs get while the rack builds
// the card, and the two-way binding of a Parametric EQ card's display.
// Message thread only. Values are the parameters' plain 0..100.

// The slot's sync switch prefix + "E" is on (plain value 50 or more); a missing switch is off.
bool isSlotTempoSynced (SynthProcessorRef processor, const juce::String& slotPrefix);

// Time knob: ms (20..1000) when free, the division name when synced.
juce::String formatSyncableTimeText (SynthProcessorRef processor, const juce::String& slotPrefix, double value);
double parseSyncableTimeText (SynthProcessorRef processor, const juce::String& slotPrefix, const juce::String& text,
                              double currentValue);

// Rate knob of a tempo-synced type: the period in ms when free (the Doppler Orbit's range
// follows the path its "F" selects at every call), the division name when synced.
juce::String formatSyncableRateText (int type, SynthProcessorRef processor, const juce::String& slotPrefix,
                                     double value);
double parseSyncableRateText (int type, SynthProcessorRef processor, const juce::String& slotPrefix,
                              const juce::String& text, double currentValue);

// Typed numbers that are not finite give the current value back.
juce::String percentToHzText (double value);
double hzTextToPercent (const juce::String& text, double currentValue);
juce::String percentToSemitoneText (double value);
double semitoneTextToPercent (const juce::String& text, double currentValue);

// Badge click: flips "E" inside one change gesture, then refreshes the knob's text and
// repaints knob and badge. Nothing without "E".
void toggleKnobTempoSync (SynthProcessorRef processor, const juce::String& slotPrefix, juce::Slider& knob,
                          juce::Component* badge);
// Right click: the same flip without a gesture.
void flipDelaySyncFromKnob (SynthProcessorRef processor, const juce::String& slotPrefix, juce::Slider& knob);
void flipRateSyncFromKnob (SynthProcessorRef processor, const juce::String& slotPrefix, juce::Slider& knob);

// The Delay's time knob and the rate knob of a tempo-synced type.
std::unique_ptr<juce::Slider> makeDelayTimeSlider (SynthProcessorRef processor, const juce::String& slotPrefix);
std::unique_ptr<juce::Slider> makeSyncRateSlider (SynthProcessorRef processor, const juce::String& slotPrefix);

void bindSyncableTimeKnob (KnobCell& cell, SynthProcessorRef processor, const juce::String& slotPrefix);
void bindSyncableRateKnob (KnobCell& cell, int type, SynthProcessorRef processor, const juce::String& slotPrefix);

// Reverb's low cut in Hz; the Delay's pitch in semitones.
void setPercentAsHzText (juce::Slider& knob);
void setHzTextAsPercent (juce::Slider& knob);
void setSemitoneValueText (juce::Slider& knob);
void setSemitoneTextValue (juce::Slider& knob);

// Listeners on the slot's sync switch "E"; the builder sends their initial update.
std::unique_ptr<PolledParameterAttachment> attachSyncRefresh (juce::RangedAudioParameter& syncSwitch, EffectGroup& group);
std::unique_ptr<PolledParameterAttachment> attachDelaySyncCaption (juce::RangedAudioParameter& syncSwitch,
                                                                   EffectGroup& group);

// A Parametric EQ card: its display, added to the page content, bound both ways to the
// slot's "A" to "L", "MixModeOn", "M" to "P": each parameter that exists sets its display
// field (and repaints) at once and on every change; each drag on the display writes its
// parameters as complete gestures. Absent parameters leave their field at its default and
// their writes silent.
void bindEqSlotDisplay (EffectGroup& group, SynthProcessorRef processor, const juce::String& slotPrefix,
                        const AccentColours& accents, juce::Component& content);

// Replaces the slot's attachment with one on the parameter (when it exists), its callback
// sent the current plain value.
void attachEqParameter (SynthProcessorRef processor, std::unique_ptr<PolledParameterAttachment>& slot,
                        std::function<void (float)> callback, const juce::String& parameterId);

// An attachment without undo manager whose callback gets the plain value.
std::unique_ptr<PolledParameterAttachment> attachSlotParameter (juce::RangedAudioParameter& parameter,
                                                                std::function<void (float)> callback);

} // namespace zarvo
