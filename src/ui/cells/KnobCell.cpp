/*
 * Builds the knob cells of the synth's panels and keeps them in step with their parameters. A
 * factory creates the caption, knob and badge, then attaches the route's parameters to the badge,
 * and only after that gives the badge callbacks that write through those attachments. Parameter
 * changes thus reach the widgets through attachment callbacks, and user edits go back through the
 * badge's callbacks. Both sides hold raw pointers to heap objects owned by the cell, so the cell
 * itself can be moved but its parts must be released in the right order. Two refresh methods,
 * meant to be called repeatedly, copy modulation levels and MIDI learn state into the badge and
 * knob.
 */
#include "ui/cells/KnobCell.h"

#include "ui/widgets/KnobStyling.h"
#include "ui/widgets/OnScreenTimer.h"
#include "ui/widgets/RangeArcKnob.h"

#include <array>
#include <cmath>

namespace zarvo
{

namespace
{
// Offsets from the cell's y: the caption fills 2 to 18, the knob 18 to 95. The card starts 10
// above y and so ends at 105, which leaves 10 below a full-height knob.
constexpr int captionHeight = 16, knobTop = 18, knobHeight = 77, cardHeight = 115;
// A compact knob is 77 - 16 = 61 high, but its card keeps the full height of 115.
constexpr int compactWidth = 106, compactShrink = 16;

// The sources in the badge's order, with the route flag that lights each.
struct SourceRoute
{
    // Appended to the cell's route id to form the parameter id, so a change here breaks the lookup
    // in bindRoute.
    const char* suffix;
    bool ThreeStateModButton::*available;
    bool ThreeStateModButton::*lit;
    std::unique_ptr<PolledParameterAttachment> KnobCell::*attachment;
};

// A new source needs more than a row here: bindBadgeWrites, the badge's onModeFlagsChanged and
// refreshModulationDisplay list the sources by hand in this same order.
const SourceRoute sourceRoutes[] {
    { "At", &ThreeStateModButton::pressureAvailable, &ThreeStateModButton::pressureOn, &KnobCell::pressureAttachment },
    { "Slide", &ThreeStateModButton::slideAvailable, &ThreeStateModButton::slideOn, &KnobCell::slideAttachment },
    { "Wheel", &ThreeStateModButton::wheelAvailable, &ThreeStateModButton::wheelOn, &KnobCell::wheelAttachment },
    { "Expression", &ThreeStateModButton::expressionAvailable, &ThreeStateModButton::expressionOn,
      &KnobCell::expressionAttachment },
    { "Velocity", &ThreeStateModButton::velocityAvailable, &ThreeStateModButton::velocityOn,
      &KnobCell::velocityAttachment },
    { "Swell", &ThreeStateModButton::swellAvailable, &ThreeStateModButton::swellOn, &KnobCell::swellAttachment },
    { "Lfo", &ThreeStateModButton::lfoAvailable, &ThreeStateModButton::lfoOn, &KnobCell::lfoAttachment },
};

// The initial update is requested before the caller can store the attachment, so a callback must
// not rely on the cell's own attachment field being set yet.
std::unique_ptr<PolledParameterAttachment> attachWithInitialUpdate (juce::RangedAudioParameter& parameter,
                                                                    std::function<void (float)> callback)
{
    auto attachment = std::make_unique<PolledParameterAttachment> (parameter, std::move (callback), nullptr);
    attachment->sendInitialUpdate();
    return attachment;
}

// getValue() is normalised to 0..1; the callers compare against the parameter's own units, such as
// keyboard mode 2.
float plainValue (const juce::RangedAudioParameter& parameter)
{
    return parameter.convertFrom0to1 (parameter.getValue());
}

// Pan-spread states: 0 "ALT", 1 "KEY" (pitch order), 2 "L2R", 3 "R2L", 4 route off.
int panSpreadState (const juce::RangedAudioParameter* pitchMode, const juce::RangedAudioParameter* keyboardMode)
{
    // A missing parameter counts as its zero setting, so with neither present the state is 0.
    const auto pitch = pitchMode != nullptr && plainValue (*pitchMode) >= 0.5f;
    const auto keyboard = keyboardMode != nullptr ? juce::roundToInt (plainValue (*keyboardMode)) : 0;
    // The keyboard mode wins over the pitch switch: 1 gives state 2 and 2 gives state 3, even if
    // pitch is on. State 4 does not come from here, because the route flag is not read;
    // cyclePanSpreadMode produces it.
    if (keyboard == 1 || keyboard == 2)
        return keyboard + 1;
    return pitch ? 1 : 0;
}

juce::String panSpreadCaption (int state)
{
    switch (state)
    {
        case 1: return "KEY";
        case 2: return "L2R";
        case 3: return "R2L";
        default: return "ALT";
    }
}

// Must run after bindRoute, because the click handler copies the pointer to the route's On
// attachment.
void bindPanSpread (KnobCell& cell, SynthProcessorRef processor)
{
    // The mode switches are host-visible parameters of their own, not route flags.
    auto* pitchMode = processor.findHostParameter ("panSpreadPitchMode");
    auto* keyboardMode = processor.findHostParameter ("panSpreadKeyboardMode");
    auto* badge = cell.badge.get();
    // The caption depends on both modes, so the callback ignores the value it is given and reads
    // both parameters again. Either one may change first.
    const auto show = [badge, pitchMode, keyboardMode] (float) { showPanSpreadMode (*badge, pitchMode, keyboardMode); };

    if (pitchMode != nullptr)
        cell.panPitchModeAttachment = attachWithInitialUpdate (*pitchMode, show);
    if (keyboardMode != nullptr)
        cell.panKeyboardModeAttachment = attachWithInitialUpdate (*keyboardMode, show);

    // A click has to write both modes together, so without both parameters the badge keeps its
    // ordinary click behaviour.
    if (pitchMode == nullptr || keyboardMode == nullptr)
        return;

    // The captured pointers lead to the attachments, not to the cell's fields, so they stay valid
    // when the cell is moved. releaseAttachments clears this handler before it deletes them.
    const auto cycle = [badge, on = cell.onAttachment.get(), pitchMode, pitch = cell.panPitchModeAttachment.get(),
                        keyboardMode, keyboard = cell.panKeyboardModeAttachment.get()]
    { cyclePanSpreadMode (*badge, on, *pitchMode, *pitch, *keyboardMode, *keyboard); };
    badge->onKnobClicked = cycle;
    badge->onRangeHandleClicked = cycle;
}

// The callbacks capture the widgets and not the cell, since makeKnobCell returns the cell by value
// and a reference to its local would dangle.
void bindRoute (KnobCell& cell, SynthProcessorRef processor, const AccentColours& accents, bool alwaysOn)
{
    auto* badge = cell.badge.get();
    auto* knob = cell.knob.get();
    auto* caption = cell.caption.get();
    const auto& routeId = cell.routeId;
    // An empty route id gives no parameters at all, which leaves the cell without On, source, Min
    // and Invert attachments.
    const auto routeParameter = [&] (const char* suffix)
    { return routeId.isEmpty() ? nullptr : processor.findParameter (routeId + suffix); };

    if (auto* on = routeParameter ("On"))
    {
        cell.onAttachment = attachWithInitialUpdate (*on, [badge, knob, caption, accents, alwaysOn] (float value)
        {
            // With alwaysOn the badge and knob stay lit even when the On parameter reads 0.
            const auto routeOn = alwaysOn || value >= 0.5f;
            badge->setModulationOn (routeOn);
            applyKnobColours (*knob, *caption, accents, routeOn);
        });
    }
    else if (alwaysOn)
    {
        // Without an On parameter no callback will ever light the route, so it is done once here.
        badge->setModulationOn (true);
        applyKnobColours (*knob, *caption, accents, true);
    }

    for (const auto& source : sourceRoutes)
    {
        if (auto* parameter = routeParameter (source.suffix))
        {
            (*badge).*source.available = true;
            // The member pointer is copied out of the table row, so the callback needs no
            // reference to the loop variable. The flag is stored before the three calls so that
            // they see the new state.
            cell.*source.attachment = attachWithInitialUpdate (*parameter, [badge, lit = source.lit] (float value)
            {
                (*badge).*lit = value >= 0.5f;
                badge->endMinimumEditingIfInactive();
                badge->pushRangeToDisplay();
                badge->repaint();
            });
        }
    }

    if (auto* minimum = routeParameter ("Min"))
    {
        badge->setHasMinimumParameter (true);
        // Min is held as a percentage and the badge works in fractions: 25 becomes 0.25, and
        // anything above 100 is held at 1.
        cell.minimumAttachment = attachWithInitialUpdate (*minimum, [badge] (float value)
        {
            // While MIN is edited on the badge, the badge's own value wins over the echo.
            if (badge->isMinimumEditing())
                return;
            badge->minimumFraction = juce::jlimit (0.0f, 1.0f, value * 0.01f);
            badge->pushRangeToDisplay();
            badge->repaint();
        });
    }

    if (auto* invert = routeParameter ("Invert"))
        cell.invertAttachment = attachWithInitialUpdate (*invert, [badge] (float value) { badge->setInvert (value >= 0.5f); });
}

// The badge reports; the cell's attachments write. A missing attachment leaves its write out.
void bindBadgeWrites (KnobCell& cell, SynthProcessorRef processor)
{
    // Attachment pointers are copied now, not looked up at the time of the edit. An attachment
    // created or replaced after this call would not be written to until this is run again.
    auto& badge = *cell.badge;

    badge.onMinimumChanged = [minimum = cell.minimumAttachment.get()] (float fraction)
    {
        // The reverse of the Min callback's scaling: a fraction of 0.25 is written as 25.
        if (minimum != nullptr)
            minimum->setValueAsCompleteGesture (fraction * 100.0f);
    };
    badge.onInvertChanged = [invert = cell.invertAttachment.get()] (bool inverted)
    {
        if (invert != nullptr)
            invert->setValueAsCompleteGesture (inverted ? 1.0f : 0.0f);
    };

    // The order must match the flags array in the callback below, since the two are paired by
    // index alone. Swapping two entries here would write one source's flag into another's
    // parameter.
    const std::array<PolledParameterAttachment*, 8> flagAttachments {
        cell.onAttachment.get(),         cell.pressureAttachment.get(), cell.slideAttachment.get(),
        cell.wheelAttachment.get(),      cell.expressionAttachment.get(), cell.velocityAttachment.get(),
        cell.swellAttachment.get(),      cell.lfoAttachment.get(),
    };
    badge.onModeFlagsChanged = [flagAttachments] (bool on, bool pressure, bool slide, bool wheel, bool expression,
                                                  bool velocity, bool swell, bool lfo)
    {
        const bool flags[] { on, pressure, slide, wheel, expression, velocity, swell, lfo };
        // Every flag with an attachment is passed on, not just the one that changed, each as a
        // gesture of its own.
        for (std::size_t i = 0; i < flagAttachments.size(); ++i)
            if (flagAttachments[i] != nullptr)
                flagAttachments[i]->setValueAsCompleteGesture (flags[i] ? 1.0f : 0.0f);
    };

    badge.onLearnRequested = [processor, parameterId = cell.parameterId, routeId = cell.routeId]
    { processor.armMidiLearn (parameterId, routeId); };
    badge.onLearnCancelled = [processor, parameterId = cell.parameterId] { processor.cancelMidiLearn (parameterId); };
    badge.onControllerEnabledChanged = [processor, parameterId = cell.parameterId] (bool enabled)
    { processor.setMidiLearnEnabled (parameterId, enabled); };
}
} // namespace

//==============================================================================
void ParameterKnob::setBounds (int x, int y, int width, int shrink, CardList& cards)
{
    if (caption != nullptr)
        caption->setBounds (x, y + 2, width, captionHeight);
    if (knob != nullptr)
        knob->setBounds (x, y + knobTop, width, knobHeight - shrink);
    // The card reaches 4 past the widgets on both sides and 10 above them: x = 30, y = 20 and
    // width 106 give a card at (26, 10), 114 wide. The width is kept from going negative. One
    // rectangle is appended per call, so repeated layouts into the same list add up.
    cardBounds = { x - 4, y - 10, juce::jmax (0, width + 8), cardHeight };
    cards.push_back (cardBounds);
}

void KnobCell::setBoundsCompact (int x, int y, CardList& cards)
{
    // Comes first because it computes cardBounds, which the badge then covers completely.
    setBounds (x, y, compactWidth, compactShrink, cards);
    if (badge != nullptr)
        badge->setBounds (cardBounds);
}

void KnobCell::appendComponents (std::vector<juce::Component*>& components) const
{
    // Back to front as the factory adds them; absent parts are left out, so callers need no null
    // checks.
    for (auto* component : { (juce::Component*) caption.get(), (juce::Component*) knob.get(), (juce::Component*) badge.get() })
        if (component != nullptr)
            components.push_back (component);
}

// An inactive cell stays visible but is disabled and greyed. The companion is shown and enabled
// whatever active says, so a cell that was switched off earlier is usable again as a companion;
// its colours are not touched here.
void KnobCell::setActive (KnobCell& companion, const AccentColours& accents, bool active)
{
    std::vector<juce::Component*> own, other;
    appendComponents (own);
    companion.appendComponents (other);

    for (auto* component : own)
    {
        component->setVisible (true);
        component->setEnabled (active);
    }
    if (knob != nullptr && caption != nullptr)
        applyKnobColours (*knob, *caption, accents, active);
    if (badge != nullptr)
        badge->setAccentColour (active ? accents.accent : getGreyPalette()[1]);

    for (auto* component : other)
    {
        component->setVisible (true);
        component->setEnabled (true);
    }
}

// Moves between the minimum and the set value by amount. For a range of 0 to 100, value 80,
// minimum 0.25 and amount 0.25, base is 25 and the result is 25 + 55 * 0.25 = 38.75. Inverted, it
// starts at the value and falls towards the minimum: 80 - 13.75 = 66.25.
double modulatedKnobValue (double value, double rangeStart, double rangeEnd, float minimumFraction, float amount,
                           bool inverted)
{
    // A reversed range counts as length 0, which puts base at rangeStart.
    const auto length = juce::jmax (rangeEnd, rangeStart) - rangeStart;
    const auto base = (double) minimumFraction * length + rangeStart;
    if (inverted)
        return (base - value) * (double) amount + value;
    return base + (value - base) * (double) amount;
}

void KnobCell::refreshModulationDisplay (SynthProcessorRef processor, float pressure, float slide, float wheel,
                                         float expression, float velocity, float swell, float lfo)
{
    // A hidden cell costs no further work, and the display is left alone while the badge waits for
    // a controller.
    if (badge == nullptr || knob == nullptr || parameterId.isEmpty() || ! areComponentAndParentsVisible (*knob)
        || badge->learning)
        return;

    const std::pair<bool, float> sources[] { { badge->pressureOn, pressure }, { badge->slideOn, slide },
                                             { badge->wheelOn, wheel },       { badge->expressionOn, expression },
                                             { badge->velocityOn, velocity }, { badge->swellOn, swell },
                                             { badge->lfoOn, lfo } };
    // The strongest lit source decides and levels are not added: 0.3 and 0.7 give 0.7. anyLit is
    // kept apart because a lit source at level 0 still modulates and pulls the knob to its
    // minimum.
    auto amount = 0.0f;
    auto anyLit = false;
    for (const auto& [lit, level] : sources)
    {
        if (lit)
        {
            anyLit = true;
            amount = juce::jmax (amount, level);
        }
    }

    // A learned controller holding the route at a level counts as one more source.
    auto drivenByController = false;
    if (const auto* mapping = processor.findMidiLearnMapping (parameterId))
    {
        // The pointer is loaded once, so the null check and the reads use the same object. A
        // negative level means the controller is not holding the route.
        if (const auto* level = mapping->routeLevel.load(); level != nullptr && level->load() >= 0.0f)
        {
            drivenByController = true;
            amount = juce::jmax (amount, level->load());
        }
    }

    const auto modulated = (anyLit || drivenByController) && badge->modulationOn && badge->isEnabled() && knob->isEnabled();

    const auto* parameter = processor.findParameter (parameterId);
    if (parameter == nullptr)
        return;

    // Taken from the parameter and not from the knob, whose position may already be the modulated
    // one; reading it back would apply the modulation again on each refresh.
    const auto value = (double) plainValue (*parameter);
    const auto start = knob->getMinimum(), end = knob->getMaximum();
    const auto length = juce::jmax (end, start) - start;
    // The set value as a fraction of the range, 80 in 0 to 100 giving 0.8; an empty range gives 0
    // instead of a division by zero.
    const auto maximumFraction = length > 0.0 ? (float) ((value - start) / length) : 0.0f;
    const auto minimumFraction = badge->minimumFraction;
    const auto shown = modulated ? modulatedKnobValue (value, start, end, minimumFraction, amount, badge->getInvert()) : value;

    // Never under the user's hand; and never back into the parameter.
    if (! badge->isDragging() && ! badge->isMinimumEditing() && std::abs (knob->getValue() - shown) > 1.0e-6)
        knob->setValue (shown, juce::dontSendNotification);

    // Updated even during a drag, and from the unmodulated value, so the range arc keeps its ends
    // while the knob moves between them.
    badge->setModulationRange (minimumFraction, maximumFraction);
}

void KnobCell::refreshMidiLearnState (SynthProcessorRef processor)
{
    if (badge == nullptr || parameterId.isEmpty() || ! areComponentAndParentsVisible (*badge))
        return;

    const auto* armed = processor.getArmedMidiLearnRow();
    const auto learning = armed != nullptr && armed->parameterId == parameterId;
    const auto* mapping = processor.findMidiLearnMapping (parameterId);
    // No mapping reads as controller -1 and enabled, so a badge whose mapping is removed falls
    // back to that state.
    const auto controller = mapping != nullptr ? mapping->cc.load() : -1;
    const auto enabled = mapping == nullptr || mapping->enabled.load();

    // Suits repeated calls: the badge is repainted only when one of the three values differs.
    if (learning == badge->learning && controller == badge->learnedController && enabled == badge->controllerEnabled)
        return;

    badge->learning = learning;
    badge->learnedController = controller;
    badge->controllerEnabled = enabled;
    badge->repaint();
}

// The badge's callbacks go first because they hold raw pointers to the attachments deleted below.
// The widgets stay alive, so no attachment is left pointing at a deleted one.
void KnobCell::releaseAttachments()
{
    if (badge != nullptr)
    {
        badge->onModeFlagsChanged = nullptr;
        badge->onKnobClicked = nullptr;
        badge->onRangeHandleClicked = nullptr;
        badge->onMinimumChanged = nullptr;
        badge->onInvertChanged = nullptr;
        badge->onLearnRequested = nullptr;
        badge->onLearnCancelled = nullptr;
        badge->onControllerEnabledChanged = nullptr;
    }

    // The list holds the addresses of the unique_ptrs, so reset() deletes the attachment and
    // leaves the cell's field null.
    for (auto* attachment : { &minimumAttachment, &panKeyboardModeAttachment, &panPitchModeAttachment,
                              &invertAttachment, &lfoAttachment, &swellAttachment, &velocityAttachment,
                              &expressionAttachment, &wheelAttachment, &slideAttachment, &pressureAttachment,
                              &onAttachment })
        attachment->reset();
    valueAttachment.reset();
}

//==============================================================================
void bindCaptionAndKnob (ParameterKnob& cell, SynthProcessorRef processor, juce::Component& parent,
                         const juce::String& parameterId, const juce::String& captionText,
                         std::unique_ptr<juce::Slider> knob)
{
    cell.caption = createValueLabel (captionText);
    parent.addAndMakeVisible (*cell.caption);

    // The old attachment drives the old knob, so it goes first.
    cell.valueAttachment.reset();
    cell.knob = knob != nullptr ? std::move (knob) : std::make_unique<RangeArcKnob>();
    cell.knob->setComponentID (parameterId);
    parent.addAndMakeVisible (*cell.knob);

    // With an unknown id the knob is still created and shown, but drives nothing.
    if (auto* parameter = processor.findParameter (parameterId))
        cell.valueAttachment = std::make_unique<PolledSliderAttachment> (*parameter, *cell.knob, nullptr);

    // Done after the attachment is made, so whatever text function the knob has by then is the one
    // wrapped. It is copied first, as the new function would otherwise call itself. updateText()
    // is needed because replacing the function does not redraw the text.
    if (auto valueText = cell.knob->textFromValueFunction)
    {
        cell.knob->textFromValueFunction = [valueText] (double value) { return stripTrailingPointZero (valueText (value)); };
        cell.knob->updateText();
    }
}

KnobCell makeKnobCell (SynthProcessorRef processor, juce::Component& parent, const AccentColours& accents,
                       const juce::String& parameterId, const juce::String& routeId, const juce::String& captionText,
                       bool alwaysOn, std::unique_ptr<juce::Slider> knob)
{
    KnobCell cell;
    cell.parameterId = parameterId;
    cell.routeId = routeId;

    // Created here although bindCaptionAndKnob has the same fallback, because the styling below
    // needs a knob to work on.
    if (knob == nullptr)
        knob = std::make_unique<RangeArcKnob>();
    styleKnobTextBox (*knob, accents);
    // Must follow the styling so that the text box ends up hidden.
    knob->setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    bindCaptionAndKnob (cell, processor, parent, parameterId, captionText, std::move (knob));

    cell.badge = std::make_unique<ThreeStateModButton>();
    auto& badge = *cell.badge;
    // The cast gives null for a knob that cannot show a modulation range, such as a plain slider
    // passed in by the caller.
    badge.setKnob (cell.knob.get(), dynamic_cast<ModulationRangeDisplay*> (cell.knob.get()));
    badge.pushRangeToDisplay();
    badge.resized();
    badge.knobClickTogglesOn = ! alwaysOn;
    badge.setAccentColour (accents.accent);
    // Each source shows once its route flag is found.
    for (const auto& source : sourceRoutes)
        badge.*source.available = false;
    // Added after the caption and knob, so it lies above them and receives the mouse first.
    parent.addAndMakeVisible (badge);

    bindRoute (cell, processor, accents, alwaysOn);
    // The order of these calls matters: bindRoute creates the attachments that the other two copy
    // pointers to.
    if (parameterId == "panSpread")
        bindPanSpread (cell, processor);
    bindBadgeWrites (cell, processor);
    cell.refreshMidiLearnState (processor);
    return cell;
}

// The plain variant, with no badge or route: the knob keeps the text box its styling gives it.
ParameterKnob makeParameterKnob (SynthProcessorRef processor, juce::Component& parent, const AccentColours& accents,
                                 const juce::String& parameterId, const juce::String& captionText,
                                 std::unique_ptr<juce::Slider> knob)
{
    ParameterKnob cell;
    if (knob == nullptr)
        knob = std::make_unique<RangeArcKnob>();
    styleKnobTextBox (*knob, accents);
    bindCaptionAndKnob (cell, processor, parent, parameterId, captionText, std::move (knob));
    cell.caption->setColour (juce::Label::textColourId, accents.accent);
    return cell;
}

//==============================================================================
void showPanSpreadMode (ThreeStateModButton& badge, juce::RangedAudioParameter* pitchMode,
                        juce::RangedAudioParameter* keyboardMode)
{
    badge.setCaption (panSpreadCaption (panSpreadState (pitchMode, keyboardMode)));
}

// Steps ALT, KEY, L2R, R2L, off and back to ALT. From L2R the state is 2, so next is 3, which
// writes On 1, pitch 0 and keyboard 2. After R2L, next is 4: On, pitch and keyboard all become 0.
void cyclePanSpreadMode (ThreeStateModButton& badge, PolledParameterAttachment* onAttachment,
                         juce::RangedAudioParameter& pitchMode, PolledParameterAttachment& pitchAttachment,
                         juce::RangedAudioParameter& keyboardMode, PolledParameterAttachment& keyboardAttachment)
{
    // An unlit badge starts at ALT whatever the mode parameters hold.
    const auto next = badge.modulationOn ? panSpreadState (&pitchMode, &keyboardMode) + 1 : 0;

    if (onAttachment != nullptr)
        onAttachment->setValueAsCompleteGesture (next <= 3 ? 1.0f : 0.0f);
    pitchAttachment.setValueAsCompleteGesture (next == 1 ? 1.0f : 0.0f);
    keyboardAttachment.setValueAsCompleteGesture (next == 2 ? 1.0f : (next == 3 ? 2.0f : 0.0f));

    // Set directly so the badge follows the click without waiting for the attachments, and also
    // when there is no On attachment. In the off state the caption reads ALT, the mode the next
    // click selects.
    badge.setModulationOn (next <= 3);
    badge.setCaption (panSpreadCaption (next));
}

// The button is captured by reference and must outlive the attachment. No initial update is
// requested here, so that is left to the caller.
std::unique_ptr<PolledParameterAttachment> makeButtonStateAttachment (juce::RangedAudioParameter& parameter,
                                                                      MinimalPowerButton& button)
{
    return std::make_unique<PolledParameterAttachment> (
        parameter,
        [&button] (float value)
        {
            const auto on = value >= 0.5f;
            button.showsOn = on;
            // No notification, so a parameter change does not come back as a click on the button.
            button.setToggleState (on, juce::dontSendNotification);
            button.repaint();
        },
        nullptr);
}

} // namespace zarvo
