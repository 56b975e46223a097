#pragma once

#include "ui/cells/PolledParameterAttachment.h"
#include "ui/cells/SynthProcessorRef.h"
#include "ui/look/Palettes.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/ThreeStateModButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <vector>

namespace zarvo
{

using CardList = std::vector<juce::Rectangle<int>>;

// A caption over a knob bound to one parameter, and the card the pair sits on. Owns
// everything it points to; members die in reverse order, the attachment before the knob.
struct ParameterKnob
{
    std::unique_ptr<juce::Label> caption;
    std::unique_ptr<juce::Slider> knob;
    std::unique_ptr<PolledSliderAttachment> valueAttachment;  // null when the parameter is missing
    juce::Rectangle<int> cardBounds;

    // Caption (x, y + 2, width, 16), knob (x, y + 18, width, 77 - shrink); the card
    // (x - 4, y - 10, width + 8, 115) is stored and appended to the list.
    void setBounds (int x, int y, int width, int shrink, CardList& cards);
};

// The knob of almost every control: a ParameterKnob whose modulation route the badge over
// its card shows and edits. The badge's callbacks and the route attachments hold pointers
// to the owned widgets, never to the cell, so a cell may be moved freely; its caption and
// knob stay the ones makeKnobCell bound. Attachments die before the badge, the badge before
// the knob (the order of the members below).
struct KnobCell : ParameterKnob
{
    std::unique_ptr<ThreeStateModButton> badge;
    std::unique_ptr<PolledParameterAttachment> onAttachment, pressureAttachment, slideAttachment, wheelAttachment,
        expressionAttachment, velocityAttachment, swellAttachment, lfoAttachment, invertAttachment;
    std::unique_ptr<PolledParameterAttachment> panPitchModeAttachment, panKeyboardModeAttachment;
    std::unique_ptr<PolledParameterAttachment> minimumAttachment;
    juce::String parameterId;
    juce::String routeId;  // empty: no route, so no route attachments
    // Shown and placed by its effect group although its caption is empty.
    bool showWithoutCaption = false;

    // setBounds with width 106 and shrink 16; the badge, if any, covers the card.
    void setBoundsCompact (int x, int y, CardList& cards);

    // Shows this cell and the companion; this one is enabled and in accent colours only
    // while active, the companion always.
    void setActive (KnobCell& companion, const AccentColours& accents, bool active);

    // Caption, knob and badge, those that exist.
    void appendComponents (std::vector<juce::Component*>& components) const;

    // Timer tick: moves a modulated knob to the value its route currently gives, from the
    // published source levels (0..1). Does nothing while the knob or a parent is hidden, or
    // while learning. The tick runs only while the editor is on screen, so the window itself
    // is not asked (every question to the window system is a round trip).
    void refreshModulationDisplay (SynthProcessorRef processor, float pressure, float slide, float wheel,
                                   float expression, float velocity, float swell, float lfo);

    // Timer tick: the badge's MIDI-learn state from the processor's table, while it and its
    // parents are visible.
    void refreshMidiLearnState (SynthProcessorRef processor);

    // For a cell whose widgets outlive its use (a rack rebuild deletes them later, perhaps after
    // the processor): deletes every parameter attachment and clears the badge callbacks that
    // write through them or reach the processor. The widgets stay as they are, unbound.
    void releaseAttachments();
};

// The knob's value shown while a route with MIN at minimumFraction drives it at `amount`
// (0..1) between MIN and the parameter's own value; inverted, from the value down to MIN.
double modulatedKnobValue (double value, double rangeStart, double rangeEnd, float minimumFraction, float amount,
                           bool inverted);

// Makes the caption and the knob (a RangeArcKnob when none is given), adds both to the
// parent and attaches the knob to the parameter when it exists. Value texts lose a
// trailing ".0" ("12.0 dB" shows "12 dB").
void bindCaptionAndKnob (ParameterKnob& cell, SynthProcessorRef processor, juce::Component& parent,
                         const juce::String& parameterId, const juce::String& captionText,
                         std::unique_ptr<juce::Slider> knob);

// A cell bound to the parameter and its route, added to the parent. alwaysOn: the route is
// on whatever its "On" flag says and the knob always in accent colours; otherwise the "On"
// flag switches the route and a click on the knob face toggles it.
KnobCell makeKnobCell (SynthProcessorRef processor, juce::Component& parent, const AccentColours& accents,
                       const juce::String& parameterId, const juce::String& routeId, const juce::String& captionText,
                       bool alwaysOn, std::unique_ptr<juce::Slider> knob = nullptr);

// A caption in the accent colour over a knob with an editable value box; no badge.
ParameterKnob makeParameterKnob (SynthProcessorRef processor, juce::Component& parent, const AccentColours& accents,
                                 const juce::String& parameterId, const juce::String& captionText,
                                 std::unique_ptr<juce::Slider> knob = nullptr);

// The pan-spread badge caption from the two mode parameters (either may be missing):
// "L2R", "R2L", else "KEY" with pitch order, else "ALT".
void showPanSpreadMode (ThreeStateModButton& badge, juce::RangedAudioParameter* pitchMode,
                        juce::RangedAudioParameter* keyboardMode);

// One click on the pan-spread knob: off, "ALT", "KEY", "L2R", "R2L", off again. Each write
// is its own gesture.
void cyclePanSpreadMode (ThreeStateModButton& badge, PolledParameterAttachment* onAttachment,
                         juce::RangedAudioParameter& pitchMode, PolledParameterAttachment& pitchAttachment,
                         juce::RangedAudioParameter& keyboardMode, PolledParameterAttachment& keyboardAttachment);

// Keeps a power button's on state on the parameter (on at 0.5 or more). The caller sends
// the initial update.
std::unique_ptr<PolledParameterAttachment> makeButtonStateAttachment (juce::RangedAudioParameter& parameter,
                                                                      MinimalPowerButton& button);

} // namespace zarvo
