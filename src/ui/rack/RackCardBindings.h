#pragma once

#include "ui/cells/EffectGroup.h"
#include "ui/cells/SynthProcessorRef.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace zarvo
{

// The value texts, sync switches and listeners a slot card's knobs get while the rack builds
// the card. So far the time and rate knobs are plain right-click knobs, the texts stay the
// parameters' own and the listeners only keep their attachment; the Parametric EQ display is
// bound to its slot, drawing nothing of it yet. Message thread only.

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
std::unique_ptr<juce::ParameterAttachment> attachSyncRefresh (juce::RangedAudioParameter& syncSwitch, EffectGroup& group);
std::unique_ptr<juce::ParameterAttachment> attachDelaySyncCaption (juce::RangedAudioParameter& syncSwitch,
                                                                   EffectGroup& group);

// A Parametric EQ card: its display, added to the page content, and one attachment for each
// of "A" to "L", "MixModeOn", "M" to "P" that exists, each sent its initial value.
void bindEqSlotDisplay (EffectGroup& group, SynthProcessorRef processor, const juce::String& slotPrefix,
                        const AccentColours& accents, juce::Component& content);

// An attachment without undo manager whose callback gets the plain value.
std::unique_ptr<juce::ParameterAttachment> attachSlotParameter (juce::RangedAudioParameter& parameter,
                                                                std::function<void (float)> callback);

} // namespace zarvo
