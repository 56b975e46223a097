// The effect rack: one card per used slot, rebuilt whenever the chain changes shape, and the
// effects switch.

#include "effects/catalogue/EffectControlLayouts.h"
#include "effects/catalogue/EffectDefaults.h"
#include "effects/catalogue/EffectFamilies.h"
#include "effects/catalogue/EffectModels.h"
#include "ui/SubtractiveEditor.h"
#include "ui/look/Fonts.h"
#include "ui/rack/EffectModelReader.h"
#include "ui/rack/EffectPickerActions.h"
#include "ui/rack/RackBuilderSupport.h"
#include "ui/rack/RackCardBindings.h"
#include "ui/rack/SlotFactoryPresets.h"
#include "ui/rack/SlotKnobTexts.h"
#include "ui/rack/SlotModelCaptions.h"
#include "ui/rack/SlotPowerAndHelp.h"
#include "ui/rack/SlotNaming.h"

namespace zarvo
{

namespace
{
// Turns the processor's slot types into cards on the scrolled page, and turns clicks on those
// cards into slot changes followed by a rebuild. A rebuild saves the scroll position and expanded
// flags, retires the old cards and builds new ones into effectGroups, the list that the later
// lookups, colour updates and toggles search. Within a card the order is buttons, knob cells,
// listeners, captions and finally the preset name, because the later stages write to what the
// earlier ones made. A rebuild does not lay the new cards out itself; that takes a resized() call
// afterwards. Callbacks that can outlast a card hold its slot number and safe pointers instead of
// the card.
constexpr float titleFontHeight = 8.0f;
// Compared with the model index that getDelayDevice returns; at this value applyTypeCaptions gives
// the "G" knob semitone text.
constexpr int delayPitchModel = 6;

// The Delay's taps read the same in every model.
struct FixedCaption
{
    // The parameter suffix: "J" under a slot's prefix gives the full parameter id that findCell
    // looks for.
    const char* letter;
    const char* caption;
};

// Applied after the listeners' initial updates, so these texts replace whatever caption the cells
// got while they were built. A letter without a cell on the card is skipped.
constexpr FixedCaption delayTapCaptions[] {
    { "J", "TAP MIX" }, { "K", "TAP PATTERN" }, { "L", "TAP SPREAD" }, { "M", "TAP DENSITY" },
};

// Matches the full id, slot prefix included, and returns null when the card has no such cell. The
// result points into group.cells, so it must not be kept across a push_back, which may move the
// cells.
KnobCell* findCell (EffectGroup& group, const juce::String& parameterId)
{
    for (auto& cell : group.cells)
        if (cell.parameterId == parameterId)
            return &cell;
    return nullptr;
}

// Brings the card in line with the parameter's present value, because a freshly attached listener
// would otherwise wait for the next change. A null attachment is skipped, so callers need not test
// what the attach functions gave them.
template <typename Listener>
void sendInitialUpdate (std::unique_ptr<Listener>& attachment)
{
    if (attachment != nullptr)
        attachment->sendInitialUpdate();
}

// Decides the order in bindSlotCardListeners: for these types the model update runs after the
// power update, for the others before it.
bool isFamilyType (int type)
{
    return isEqFamilyType (type) || isLoFiFamilyType (type) || isUtilityFamilyType (type);
}

// Wraps a component so that a callback run after its deletion finds null. Callbacks here test the
// result before use, since menus, pickers and posted tasks can finish after the editor or card is
// gone.
template <typename Target>
juce::Component::SafePointer<Target> safe (Target& target)
{
    return juce::Component::SafePointer<Target> (&target);
}
} // namespace

// Replaces the whole card list from the processor's current slot types; nothing of the old cards
// is reused except the expanded flags. Callers that want the new cards placed call resized()
// afterwards, as makeRackRefresh does.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::rebuildEffectRack()
{
    // Both are read before the old cards go: the flags live in the cards, and a layout with a
    // different set of cards can move the scroll position.
    const auto viewPosition = pageViewport.getViewPosition();
    const auto expandedFlags = collectExpandedFlags (effectGroups);

    // Hidden at once: the old cards stay children of the content until the posted task
    // deletes them, and must not show over the new ones meanwhile.
    for (auto& group : effectGroups)
        if (group != nullptr)
            group->setVisible (false);
    // Deletion has to wait because a rebuild can start inside a click on one of these very cards.
    // A preset arrow, for example, runs stepSlotFactoryPreset, applySlotFactoryPreset and then
    // this method, and its button must still exist when the call returns.
    disposeEffectGroups (effectGroups);

    const SynthProcessorRef slots (processor);
    // Asked once for the whole rack, so the cards agree on whether to show their insert buttons.
    // Filling or freeing a slot therefore needs a rebuild to bring the buttons up to date.
    const auto insertAllowed = anyEffectSlotFree (slots);

    for (int slot = 0; slot < numRackSlots; ++slot)
    {
        // Type 0 marks an empty slot, which gets no card. The position in effectGroups can thus
        // differ from the slot number: with only slots 0 and 2 in use, slot 2's card sits at index
        // 1. Look cards up by slotIndex, as findEffectGroup does.
        const auto type = slots.getEffectSlotType (slot);
        if (type == 0)
            continue;
        effectGroups.push_back (buildEffectGroup (slot, type, insertAllowed, expandedFlags[(size_t) slot]));
    }

    // Posted so that it runs after the caller's own resized(), once the page has its new height.
    // Restoring the position here would act on a page that has not been laid out with the new
    // cards yet.
    juce::MessageManager::callAsync (captureRackScrollRestore (*this, viewPosition));
}

// Makes one complete card but does not add it to effectGroups; the caller does that with the
// result. Until then, a listener that fires during the build cannot find the card in the list,
// which attachSlotModelListener relies on. The widgets become children of the page content while
// the group keeps ownership of them.
template <typename Processor, typename EditorTraits>
std::unique_ptr<EffectGroup> CommonPagedSynthEditor<Processor, EditorTraits>::buildEffectGroup (int slot, int type,
                                                                                                 bool insertAllowed,
                                                                                                 bool expanded)
{
    auto& content = contentComponent;
    const auto prefix = makeEffectSlotId (slot);
    const auto colour = accent.accent;
    auto safeEditor = safe (*this);

    auto group = makeEffectGroup();
    group->showInsertButtons = insertAllowed;
    group->slotIndex = slot;
    group->effectType = type;
    group->expanded = expanded;

    // The parametric EQ gets its own display further down instead of knob cells, so it has no
    // expand button and expandButton stays null for it.
    if (type != static_cast<int> (InstrumentEffectType::ParametricEQ))
    {
        group->expandButton = std::make_unique<MinimalCaretButton> (false, colour);
        group->expandButton->discStyle = true;
        group->expandButton->setTooltip ("Expand/collapse effect controls");
        group->expandButton->onClick = [safeEditor, slot]
        {
            if (auto* editor = safeEditor.getComponent())
                editor->toggleEffectGroupExpanded (slot);
        };
        content.addAndMakeVisible (*group->expandButton);
    }

    group->title = getEffectDisplayName (type);

    group->titleLabel = std::make_unique<juce::Label>();
    group->titleLabel->setJustificationType (juce::Justification::centred);
    group->titleLabel->setFont (makeFont (titleFontHeight, juce::Font::bold));
    group->titleLabel->setColour (juce::Label::textColourId, accent.accentDim);
    content.addAndMakeVisible (*group->titleLabel);

    group->typeSelector = std::make_unique<EffectSelectorControl> (getEffectTypeCaption (type), colour);
    // The picker opens on the selector as its anchor, so both the editor and this selector must
    // still exist at the click.
    group->typeSelector->onNameClicked = [safeEditor, slot, selector = safe (*group->typeSelector)]
    {
        if (auto* editor = safeEditor.getComponent(); editor != nullptr && selector != nullptr)
            editor->openEffectPickerForSlot (slot, *selector);
    };
    content.addAndMakeVisible (*group->typeSelector);

    group->infoButton = std::make_unique<CardInfoButton> (colour);
    // The raw pointer stays valid when the group is returned and moved into the list: moving a
    // unique_ptr hands over ownership without moving the object.
    group->infoButton->onClick = [safeEditor, card = group.get()]
    {
        // The button dies with its card, so the card outlives every click.
        if (auto* editor = safeEditor.getComponent())
            editor->showEffectGroupInfo (*card);
    };
    content.addAndMakeVisible (*group->infoButton);

    group->presetSelector = std::make_unique<EffectSelectorControl> ("PRESET", colour);
    makeEffectSelectorArrows (*group->presetSelector);
    // Builds one click handler for each direction: -1 goes to the previous preset, 1 to the next.
    // The slot and type are copied, so the handler does not depend on the card's fields.
    const auto step = [safeEditor, slot, type] (int direction)
    {
        return [safeEditor, slot, type, direction]
        {
            if (auto* editor = safeEditor.getComponent())
                editor->stepSlotFactoryPreset (slot, type, direction);
        };
    };
    group->presetSelector->onPreviousClicked = step (-1);
    group->presetSelector->onNextClicked = step (1);
    group->presetSelector->onNameClicked = [safeEditor, slot, type, selector = safe (*group->presetSelector)]
    {
        if (auto* editor = safeEditor.getComponent(); editor != nullptr && selector != nullptr)
            editor->showSlotPresetMenu (slot, type, *selector);
    };
    content.addAndMakeVisible (*group->presetSelector);

    // Takes the general title of the type. For the Reverb, applyTypeCaptions later changes
    // group->title and the selector's text, but not this card's constructor argument.
    group->card = std::make_unique<EffectSelectorCard> (group->title.toUpperCase(), colour);
    content.addAndMakeVisible (*group->card);

    group->removeButton = std::make_unique<MinimalCloseButton> (colour);
    group->removeButton->discStyle = true;
    content.addAndMakeVisible (*group->removeButton);

    group->insertAfterButton = std::make_unique<MinimalAddButton> (colour);
    group->insertBeforeButton = std::make_unique<MinimalAddButton> (colour);
    for (auto* button : { group->insertAfterButton.get(), group->insertBeforeButton.get() })
    {
        button->discStyle = true;
        content.addAndMakeVisible (*button);
    }

    group->caretUpButton = std::make_unique<MinimalCaretButton> (true, colour);
    group->caretDownButton = std::make_unique<MinimalCaretButton> (false, colour);
    for (auto* button : { group->caretUpButton.get(), group->caretDownButton.get() })
    {
        button->discStyle = true;
        content.addAndMakeVisible (*button);
    }

    // The buttons get the slot operations and the rack refresh as separate functions, so their
    // wiring needs to know neither the editor nor the rebuild.
    wireSlotCardButtons (*group->removeButton, *group->caretUpButton, *group->caretDownButton, slot,
                         makeEffectSlotActions(), makeRackRefresh());

    // One pass for each side. The same flag picks the button, its tooltip and the side passed on
    // to insertion, so the three cannot disagree.
    for (const auto before : { true, false })
    {
        auto& button = before ? *group->insertBeforeButton : *group->insertAfterButton;
        button.setTooltip (before ? "Insert an effect before this one" : "Insert an effect after this one");
        button.onClick = [safeEditor, safeButton = safe (button), slot, before]
        {
            if (auto* editor = safeEditor.getComponent(); editor != nullptr && safeButton != nullptr)
                editor->openInsertEffectPicker (slot, before, *safeButton);
        };
    }

    // The cells must exist before the listeners are bound, because bindSlotCardListeners picks
    // cells by position and its initial updates write to them.
    if (type == static_cast<int> (InstrumentEffectType::ParametricEQ))
        bindEqSlotDisplay (*group, processor, prefix, accent, content);
    else
        addKnobCells (*group, prefix);

    bindSlotCardListeners (*group, prefix);
    // The model's captions are set once per build; a later model change arrives with the
    // next rebuild.
    group->modelAttachment.reset();

    // Has to follow the listeners' initial updates, so that the captions set here are the ones
    // that stay.
    applyTypeCaptions (*group, prefix);
    recogniseSlotPreset (*group, prefix);
    // The label copies the selector's text, so recognition must have run first. It shows the
    // recognised preset's name in capitals, or CUSTOM.
    group->titleLabel->setText (group->presetSelector->text, juce::dontSendNotification);
    return group;
}

// Fills group.cells in a fixed order that other methods count on: index 0 is Mix, 1 is A, 2 is B,
// and the further controls follow. bindSlotCardListeners takes index 1 as the time or rate knob
// and applyTypeCaptions writes the Reverb's name to the front cell, so a new cell belongs at the
// end.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::addKnobCells (EffectGroup& group, const juce::String& prefix)
{
    auto& content = contentComponent;
    const auto type = group.effectType;
    // Derives both parameter ids from one suffix: "A" gives the slot prefix plus "A" for the value
    // and the prefix plus "AMode" for the mode. The prefix is captured by reference, so this
    // helper must not outlive the call.
    const auto cell = [this, &content, &prefix] (const juce::String& suffix, const juce::String& caption, bool alwaysOn,
                                                  std::unique_ptr<juce::Slider> knob = nullptr)
    {
        return makeKnobCell (processor, content, accent, prefix + suffix, prefix + suffix + "Mode", caption, alwaysOn,
                             std::move (knob));
    };

    // The Mix badge's face click switches the slot on and off ("MixModeOn").
    group.cells.push_back (cell ("Mix", group.title.toUpperCase(), false));

    // Stays null for types without a tempo-synced time or rate, and makeKnobCell then receives no
    // ready-made knob. The Delay is tested first, so it gets its own slider whatever
    // hasTempoSyncSwitch says about it.
    std::unique_ptr<juce::Slider> timeKnob;
    if (type == static_cast<int> (InstrumentEffectType::Delay))
        timeKnob = makeDelayTimeSlider (processor, prefix);
    else if (hasTempoSyncSwitch (type))
        timeKnob = makeSyncRateSlider (processor, prefix);
    group.cells.push_back (cell ("A", getEffectKnobACaption (type), true, std::move (timeKnob)));
    if (type == static_cast<int> (InstrumentEffectType::Limiter))
        group.cells.back().knob->setSliderStyle (juce::Slider::LinearVertical);

    group.cells.push_back (cell ("B", getEffectKnobBCaption (type), true));

    // Adds the controls beyond Mix, A and B from the type's descriptor list, leaving out those
    // marked as hidden. A hidden control gets no cell, so findCell returns null for its id.
    for (const auto& descriptor : getEffectControlDescriptors (static_cast<std::uint32_t> (type)))
    {
        if (isEffectControlHidden (type, descriptor.letter))
            continue;

        auto further = cell (descriptor.letter, descriptor.name, true);
        bindChoiceKnob (further, descriptor.choices);
        // The two functions belong together: one turns the value into the text shown, the other
        // turns typed text back into a value. With only one of them, typing in what the knob shows
        // would not give the same setting.
        if (type == static_cast<int> (InstrumentEffectType::Reverb) && descriptor.letter == "I")
        {
            setPercentAsHzText (*further.knob);
            setHzTextAsPercent (*further.knob);
        }
        further.showWithoutCaption = keepsEmptyCaptionedCell (type, descriptor.letter);
        group.cells.push_back (std::move (further));
    }

    // Kept parallel to cells: button i belongs to cell i, and a cell without a caption leaves a
    // null entry, so readers must test for null. This runs after the last push_back, because
    // setControlHelpCallback works out a cell's index from its address.
    group.cellInfoButtons.resize (group.cells.size());
    for (size_t i = 0; i < group.cells.size(); ++i)
    {
        if (group.cells[i].caption == nullptr)
            continue;

        auto button = std::make_unique<CardInfoButton> (accent.accent);
        content.addAndMakeVisible (*button);
        setControlHelpCallback (*button, group.cells[i], group, i == 0);
        group.cellInfoButtons[i] = std::move (button);
    }
}

// Connects the finished cells to the slot's parameters and sends the current values through once.
// It needs the cells in the order addKnobCells gives them, and it checks the cell count, since an
// EQ card does not get its cells from there. A parameter the processor does not have is skipped.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::bindSlotCardListeners (EffectGroup& group,
                                                                              const juce::String& prefix)
{
    const SynthProcessorRef slots (processor);
    const auto type = group.effectType;
    // Points into the vector, so no cell may be added to the group while this method runs.
    auto* timeCell = group.cells.size() > 1 ? &group.cells[1] : nullptr;
    auto* syncSwitch = slots.findParameter (prefix + "E");

    // The third cell is used as well, so more than two cells are required. The second knob's text
    // is negated and the first one's is not.
    if (type == static_cast<int> (InstrumentEffectType::PitchShift) && group.cells.size() > 2)
    {
        installScaledPercentText (group.cells[1]);
        installNegatedScaledPercentText (group.cells[2]);
    }

    if (hasTempoSyncSwitch (type))
    {
        if (timeCell != nullptr)
        {
            bindSyncableTimeKnob (*timeCell, slots, prefix);
            bindSyncableRateKnob (*timeCell, type, slots, prefix);
        }
        if (syncSwitch != nullptr)
        {
            // Stored in the group before the initial update, so the listener lives as long as its
            // card and goes with it.
            group.syncAttachment = attachSyncRefresh (*syncSwitch, group);
            sendInitialUpdate (group.syncAttachment);
        }
    }

    // Comes after the general sync block. If both apply to a type, this attachment replaces the
    // earlier one, and the sync switch then drives the Delay's own caption.
    if (type == static_cast<int> (InstrumentEffectType::Delay))
    {
        if (timeCell != nullptr)
            bindSyncableTimeKnob (*timeCell, slots, prefix);
        if (syncSwitch != nullptr)
        {
            group.syncAttachment = attachDelaySyncCaption (*syncSwitch, group);
            sendInitialUpdate (group.syncAttachment);
        }
    }

    // An empty suffix means that the type has no model parameter. It is tested first so that the
    // bare slot prefix is never looked up as a parameter id.
    const auto modelSuffix = getModelParameterSuffix (type);
    auto* modelParameter = modelSuffix.isEmpty() ? nullptr : slots.findParameter (prefix + modelSuffix);

    // For ordinary types the model update comes before the power update below. During a card build
    // this attachment serves only for its initial update, as buildEffectGroup drops it straight
    // afterwards.
    if (modelParameter != nullptr && ! isFamilyType (type))
    {
        group.modelAttachment = attachSlotModelListener (*modelParameter, group);
        sendInitialUpdate (group.modelAttachment);
    }

    if (type != static_cast<int> (InstrumentEffectType::ParametricEQ))
        if (auto* powerSwitch = slots.findParameter (prefix + "MixModeOn"))
        {
            group.powerAttachment = attachSlotPowerListener (*powerSwitch, group);
            sendInitialUpdate (group.powerAttachment);
        }

    // The same attachment as above, but after the power update, so for family types the model
    // refresh has the last word on anything both of them set.
    if (modelParameter != nullptr && isFamilyType (type))
    {
        group.modelAttachment = attachSlotModelListener (*modelParameter, group);
        sendInitialUpdate (group.modelAttachment);
    }
}

// Puts the final texts on Delay and Reverb cards and leaves other types as they are. The model is
// read from the processor at the time of the call, so a later model change shows only after
// another build.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::applyTypeCaptions (EffectGroup& group, const juce::String& prefix)
{
    const EffectModelReader models (processor);

    if (group.effectType == static_cast<int> (InstrumentEffectType::Delay))
    {
        for (const auto& tap : delayTapCaptions)
            if (auto* cell = findCell (group, prefix + tap.letter); cell != nullptr && cell->caption != nullptr)
                cell->caption->setText (tap.caption, juce::dontSendNotification);

        // Only this Delay model reads its "G" knob in semitones. Display and text entry are
        // switched together, and updateText() is needed because a slider does not reformat the
        // text it already shows when its conversion functions change.
        if (models.getDelayDevice (group.slotIndex) == delayPitchModel)
            if (auto* pitch = findCell (group, prefix + "G"); pitch != nullptr && pitch->knob != nullptr)
            {
                setSemitoneValueText (*pitch->knob);
                setSemitoneTextValue (*pitch->knob);
                pitch->knob->updateText();
            }
    }

    if (group.effectType == static_cast<int> (InstrumentEffectType::Reverb))
    {
        // Puts the device name in front: a device called "Hall" would give the title "Hall Reverb"
        // and "HALL REVERB" on the selector and the Mix cell. The info toast reads group.title, so
        // it shows the device as well.
        group.title = getReverbDeviceNames()[models.getReverbDevice (group.slotIndex)] + " Reverb";
        const auto shown = group.title.toUpperCase();
        group.typeSelector->setPresetName (shown);
        if (! group.cells.empty() && group.cells.front().caption != nullptr)
            group.cells.front().caption->setText (shown, juce::dontSendNotification);
    }
}

// Compares the slot's current parameters with its factory presets. CUSTOM is written first and
// stays when nothing matches; presetIndex is then negative, and the arrows step from that value.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::recogniseSlotPreset (EffectGroup& group,
                                                                           const juce::String& prefix)
{
    group.presetSelector->setPresetName ("CUSTOM");

    const auto presets = getSlotFactoryPresets (group.slotIndex, group.effectType);
    group.presetIndex = findRecognisedPreset (processor, prefix, group.effectType, presets);
    if (group.presetIndex >= 0)
        group.presetSelector->setPresetName (presets[(size_t) group.presetIndex].name.toUpperCase());
}

// Bundles the slot operations for the card buttons. The processor handle is copied into the
// functions, so they do not reach it through the editor; only the flag exchange needs the editor
// and is skipped once it is gone.
template <typename Processor, typename EditorTraits>
EffectSlotActions CommonPagedSynthEditor<Processor, EditorTraits>::makeEffectSlotActions()
{
    const SynthProcessorRef slots (processor);
    EffectSlotActions actions;
    actions.slotType = [slots] (int slot) { return static_cast<InstrumentEffectType> (slots.getEffectSlotType (slot)); };
    actions.removeSlot = [slots] (int slot) { slots.removeEffect (slot); };
    actions.swapSlots = [slots, safeEditor = safe (*this)] (int slotA, int slotB)
    {
        // The expanded flags belong to slots, so they have to change places along with the
        // effects. Swapping slots 1 and 2 with only slot 1 open leaves slot 2 open, and the next
        // rebuild picks that up through collectExpandedFlags.
        slots.swapEffectSlots (slotA, slotB, "effectSlot");
        if (auto* editor = safeEditor.getComponent())
            exchangeExpandedFlags (editor->effectGroups, slotA, slotB);
    };
    actions.slotLimit = numRackSlots;
    actions.firstSlot = 0;
    return actions;
}

// The order matters: the rebuild makes cards without bounds, resized() places them, and the
// repaint then shows the result. The function may be kept and called late; it does nothing once
// the editor is gone.
template <typename Processor, typename EditorTraits>
std::function<void()> CommonPagedSynthEditor<Processor, EditorTraits>::makeRackRefresh()
{
    return [safeEditor = safe (*this)]
    {
        if (auto* editor = safeEditor.getComponent())
        {
            editor->rebuildEffectRack();
            editor->resized();
            editor->repaint();
        }
    };
}

// Changes only the flag and lays the editor out again, so the card and its listeners survive. A
// slot without a card is ignored. The flag outlives later rebuilds because they collect it by
// slot.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::toggleEffectGroupExpanded (int slot)
{
    for (auto& group : effectGroups)
    {
        if (group != nullptr && group->slotIndex == slot)
        {
            group->expanded = ! group->expanded;
            resized();
            this->repaint();
            return;
        }
    }
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::showEffectGroupInfo (const EffectGroup& group)
{
    showToast (group.title, getEffectCategory (group.effectType)
                                + " effect. Mix (and A/B, if shown) shape it directly; less common parameters live "
                                  "behind this slot's gear/edit control.");
}

// Goes back to the first effect chain. When it is already selected, or there are no tabs, nothing
// is rebuilt and the present cards stay.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::resetRackSelection()
{
    if (effectChainTabs.empty() || selectedEffectChain == 0)
        return;

    selectedEffectChain = 0;
    for (size_t i = 0; i < effectChainTabs.size(); ++i)
    {
        // Set without notification, so that moving the selection from code does not set off the
        // tabs' own click handling.
        effectChainTabs[i]->setToggleState (i == 0, juce::dontSendNotification);
        effectChainTabs[i]->repaint();
    }
    attachEffectsEnabled();
    rebuildEffectRack();
}

// Can be called again, as resetRackSelection does: both old attachments are dropped before new
// ones are made. Without the parameter both stay null and applyEffectsEnabled is not called from
// here. The power button is optional, while the listener that colours the rack is attached either
// way.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::attachEffectsEnabled()
{
    effectsEnabledAttachment.reset();
    effectsEnabledButtonAttachment.reset();

    auto* parameter = processor.getParameterTree().getParameter ("effectsEnabled");
    if (parameter == nullptr)
        return;

    if (effectsPowerButton != nullptr)
        effectsEnabledButtonAttachment = std::make_unique<PolledButtonAttachment> (*parameter,
                                                                                           *effectsPowerButton);

    effectsEnabledAttachment = attachSlotParameter (*parameter, [safeEditor = safe (*this)] (float value)
    {
        if (auto* editor = safeEditor.getComponent())
            editor->applyEffectsEnabled (value);
    });
    effectsEnabledAttachment->sendInitialUpdate();
}

// Recolours the cards in the list at the moment of the call. Cards built later get their state
// from their own power listener, which asks areEffectsAllowed.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::applyEffectsEnabled (float value)
{
    // The switch arrives as a float and is split at the middle: 0.5 and above is on, 0.49 is off.
    // areEffectsAllowed uses the same limit, so both paths agree.
    const auto on = value >= 0.5f;
    for (auto& group : effectGroups)
        if (group != nullptr)
            group->applyAccentColours (on, accent);

    // With effects off the Effects tab keeps its plain face even while selected.
    if (auto* effectsTab = pageBar[PageNavBar::effectsTab])
    {
        if (effectsTab->lit != on)
        {
            effectsTab->lit = on;
            effectsTab->repaint();
        }
        effectsTab->setChevronExpanded (processor.isKeepEffectsEnabled());
    }
}

//==============================================================================
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::openEffectPickerForSlot (int slot, juce::Component& anchor)
{
    // The rebuild replaces the card that opened the picker: the callbacks keep only its slot.
    auto safeEditor = safe (*this);
    // A plain type pick and a preset pick take separate routes: the first replaces the effect
    // without a preset, the second passes the chosen one along.
    EffectTypeCallback typePicked = [safeEditor, slot] (InstrumentEffectType type)
    {
        if (auto* editor = safeEditor.getComponent())
            editor->setSlotEffectType (slot, static_cast<int> (type));
    };
    EffectPresetCallback presetPicked = [safeEditor, slot] (InstrumentEffectType type, const EffectFactoryPreset& preset)
    {
        if (auto* editor = safeEditor.getComponent())
            editor->applyPickedFactoryPreset (slot, type, preset);
    };
    showEffectPickerCallout (anchor, accent.accent, std::move (typePicked), makeCuratedPresetsFilter (*this),
                             std::move (presetPicked));
}

// Replaces the slot's effect without applying a factory preset, hence the null argument. When the
// replacement is refused, the rack and the scroll position stay untouched.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::setSlotEffectType (int slot, int type)
{
    if (! replaceSlotEffect (SynthProcessorRef (processor), slot, static_cast<InstrumentEffectType> (type), nullptr))
        return;

    // Put back right after the layout, so the page does not wait for the rebuild's posted restore
    // to return to its place. The viewport may hold no content, so that is tested first.
    const auto viewPosition = pageViewport.getViewPosition();
    rebuildEffectRack();
    resized();
    if (pageViewport.getViewedComponent() != nullptr)
        pageViewport.setViewPosition (viewPosition);
    this->repaint();
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::applyPickedFactoryPreset (int slot, InstrumentEffectType type,
                                                                                const EffectFactoryPreset& preset)
{
    // The scroll position comes back with the rebuild's own posted restore.
    if (! replaceSlotEffect (SynthProcessorRef (processor), slot, type, &preset))
        return;

    // The processor already holds the new effect here, so the rebuild makes the card for the new
    // type and recogniseSlotPreset can find the preset just written.
    rebuildEffectRack();
    resized();
    this->repaint();
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::openInsertEffectPicker (int slot, bool before,
                                                                              juce::Component& anchor)
{
    // The rebuild replaces the card that opened the picker: the callbacks keep only its slot
    // index and side.
    const SynthProcessorRef slots (processor);
    // One function serves both kinds of pick, which is why the preset is a pointer: null stands
    // for a type chosen without a preset. Its result reports whether the insertion worked, and the
    // refresh is handed over separately to bring the rack up to date.
    auto callbacks = makeEffectPickerCallbacks (
        *this,
        [slots, slot, before] (InstrumentEffectType type, const EffectFactoryPreset* preset)
        { return insertEffectAtCard (slots, slot, before, type, preset); },
        makeRackRefresh());
    showEffectPickerCallout (anchor, accent.accent, std::move (callbacks.typePicked), std::move (callbacks.typeFilter),
                             std::move (callbacks.presetPicked));
}

template <typename Processor, typename EditorTraits>
std::vector<EffectFactoryPreset> CommonPagedSynthEditor<Processor, EditorTraits>::getSlotFactoryPresets (int slot,
                                                                                                         int type)
{
    // The qualification is needed: inside the class the plain name finds this two-argument member
    // first and hides the free function that also takes the processor.
    return zarvo::getSlotFactoryPresets (processor, slot, type);
}

// Writes one factory preset into the slot and rebuilds, so that knobs, captions and listeners
// start from the new values. A negative result from the write means that nothing was applied, and
// the method leaves before touching the rack.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::applySlotFactoryPreset (int slot, int type, int index)
{
    const auto viewPosition = pageViewport.getViewPosition();

    EffectFactoryPreset applied;
    const auto written = writeSlotFactoryPreset (processor, slot, type, index, &applied);
    if (written < 0)
        return;

    rebuildEffectRack();
    // Looked up again after the rebuild, since a group pointer taken earlier would refer to a
    // retired card.
    if (auto* group = findEffectGroup (slot))
    {
        // Named even where recognition would not know it (an any-model entry).
        group->presetIndex = written;
        if (group->presetSelector != nullptr)
            group->presetSelector->setPresetName (applied.name.toUpperCase());
    }
    resized();
    if (pageViewport.getViewedComponent() != nullptr)
        pageViewport.setViewPosition (viewPosition);
}

// Searches by slot number because empty slots leave no entry in the list. Null means the slot has
// no card. The pointer is good only until the next rebuild.
template <typename Processor, typename EditorTraits>
EffectGroup* CommonPagedSynthEditor<Processor, EditorTraits>::findEffectGroup (int slot) const
{
    for (const auto& group : effectGroups)
        if (group != nullptr && group->slotIndex == slot)
            return group.get();
    return nullptr;
}

// Starts from the index stored in the card, which is negative for a CUSTOM slot, so
// steppedPresetIndex has to accept that value too. Without a card for the slot the step is
// dropped.
template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::stepSlotFactoryPreset (int slot, int type, int direction)
{
    if (const auto* group = findEffectGroup (slot))
        applySlotFactoryPreset (slot, type, steppedPresetIndex (group->presetIndex, direction));
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::showSlotPresetMenu (int slot, int type, juce::Component& anchor)
{
    const auto menu = makeSlotPresetMenu (getSlotFactoryPresets (slot, type));
    // Menu results count from 1, because 0 is what a popup menu returns when it is dismissed.
    // Picking the third entry gives 3 and applies index 2.
    showSlotMenuAsync (*this, menu, juce::PopupMenu::Options().withTargetComponent (&anchor),
                       [this, slot, type] (int result)
                       {
                           // Runs only while the editor exists.
                           if (result > 0)
                               applySlotFactoryPreset (slot, type, result - 1);
                       });
}

template <typename Processor, typename EditorTraits>
void CommonPagedSynthEditor<Processor, EditorTraits>::setControlHelpCallback (CardInfoButton& button, KnobCell& cell,
                                                                               EffectGroup& group, bool first)
{
    // By index: the cell vector is complete once the buttons are made, and the button dies
    // with its card, so the card outlives every click. The caption is read at click time.
    const auto cellIndex = first ? size_t { 0 } : static_cast<size_t> (&cell - group.cells.data());
    // Holds the group by address, which stays the same when its unique_ptr moves into the list,
    // and the cell by index. A reference to the cell would break if the vector ever moved its
    // contents.
    button.onClick = [safeEditor = safe (*this), card = &group, cellIndex]
    {
        if (auto* editor = safeEditor.getComponent())
        {
            const auto help = describeEffectControlHelp (*card, cellIndex);
            editor->showToast (help.title, help.message);
        }
    };
}

// Tells a card's power listener whether the rack as a whole is on. The button's state comes first
// when there is one, then the raw parameter, and a processor without the parameter counts as on.
template <typename Processor, typename EditorTraits>
bool CommonPagedSynthEditor<Processor, EditorTraits>::areEffectsAllowed() const
{
    if (effectsPowerButton != nullptr)
        return effectsPowerButton->getToggleState();
    // Without the switch on screen the parameter still bypasses the effects, so the card
    // stays as grey as the rack's reaction to it made it.
    if (const auto* enabled = SynthProcessorRef (processor).findRawParameterValue ("effectsEnabled"))
        return enabled->load() >= 0.5f;
    return true;
}

// Makes a listener that recolours one card when its slot is switched on or off. The master state
// is asked for at each call, so a slot switched on while the effects are off is still coloured
// with that in mind.
template <typename Processor, typename EditorTraits>
std::unique_ptr<MessageThreadParameterListener>
    CommonPagedSynthEditor<Processor, EditorTraits>::attachSlotPowerListener (juce::RangedAudioParameter& powerSwitch,
                                                                              EffectGroup& group)
{
    // The group owns the listener, so it outlives every call.
    return std::make_unique<MessageThreadParameterListener> (powerSwitch, [safeEditor = safe (*this), &group] (float value)
    {
        if (auto* editor = safeEditor.getComponent())
            refreshSlotPowerColours (group, value, editor->accent, editor->areEffectsAllowed());
    });
}

// Makes a listener that refreshes a card's controls for a new model. The processor handle is
// captured by value for the model reader, so the refresh itself does not need the editor. Only a
// refresh that returns true goes on to the layout.
template <typename Processor, typename EditorTraits>
std::unique_ptr<MessageThreadParameterListener>
    CommonPagedSynthEditor<Processor, EditorTraits>::attachSlotModelListener (juce::RangedAudioParameter& modelParameter,
                                                                              EffectGroup& group)
{
    const SynthProcessorRef slots (processor);
    return std::make_unique<MessageThreadParameterListener> (modelParameter,
                                                             [safeEditor = safe (*this), &group, slots] (float value)
    {
        if (! refreshSlotModelControls (group, value, EffectModelReader (slots)))
            return;
        // Inside the rebuild the card is not in the list yet and every caller of the rebuild
        // lays the editor out once it is done; a layout of the half-built rack would only
        // shrink the page under the scroll position the rebuild restores.
        auto* editor = safeEditor.getComponent();
        if (editor == nullptr)
            return;
        // Compares addresses to see whether the card is already in the rack. During its own build
        // it is not, so the loop ends without a layout.
        for (const auto& listed : editor->effectGroups)
            if (listed.get() == &group)
            {
                editor->resized();
                return;
            }
    });
}

// The member templates are defined in this source file, so other source files can link to them
// only through these explicit instantiations. A new member defined here needs a line of its own,
// and a changed signature must be repeated exactly.
template void SubtractivePagedEditor::rebuildEffectRack();
template std::unique_ptr<EffectGroup> SubtractivePagedEditor::buildEffectGroup (int, int, bool, bool);
template void SubtractivePagedEditor::addKnobCells (EffectGroup&, const juce::String&);
template void SubtractivePagedEditor::bindSlotCardListeners (EffectGroup&, const juce::String&);
template void SubtractivePagedEditor::applyTypeCaptions (EffectGroup&, const juce::String&);
template void SubtractivePagedEditor::recogniseSlotPreset (EffectGroup&, const juce::String&);
template EffectSlotActions SubtractivePagedEditor::makeEffectSlotActions();
template std::function<void()> SubtractivePagedEditor::makeRackRefresh();
template void SubtractivePagedEditor::toggleEffectGroupExpanded (int);
template void SubtractivePagedEditor::showEffectGroupInfo (const EffectGroup&);
template void SubtractivePagedEditor::resetRackSelection();
template void SubtractivePagedEditor::attachEffectsEnabled();
template void SubtractivePagedEditor::applyEffectsEnabled (float);
template void SubtractivePagedEditor::openEffectPickerForSlot (int, juce::Component&);
template void SubtractivePagedEditor::setSlotEffectType (int, int);
template void SubtractivePagedEditor::applyPickedFactoryPreset (int, InstrumentEffectType, const EffectFactoryPreset&);
template void SubtractivePagedEditor::openInsertEffectPicker (int, bool, juce::Component&);
template std::vector<EffectFactoryPreset> SubtractivePagedEditor::getSlotFactoryPresets (int, int);
template void SubtractivePagedEditor::applySlotFactoryPreset (int, int, int);
template EffectGroup* SubtractivePagedEditor::findEffectGroup (int) const;
template void SubtractivePagedEditor::stepSlotFactoryPreset (int, int, int);
template void SubtractivePagedEditor::showSlotPresetMenu (int, int, juce::Component&);
template void SubtractivePagedEditor::setControlHelpCallback (CardInfoButton&, KnobCell&, EffectGroup&, bool);
template bool SubtractivePagedEditor::areEffectsAllowed() const;
template std::unique_ptr<MessageThreadParameterListener>
    SubtractivePagedEditor::attachSlotPowerListener (juce::RangedAudioParameter&, EffectGroup&);
template std::unique_ptr<MessageThreadParameterListener>
    SubtractivePagedEditor::attachSlotModelListener (juce::RangedAudioParameter&, EffectGroup&);

} // namespace zarvo
