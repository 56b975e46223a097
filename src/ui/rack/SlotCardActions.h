#pragma once

#include "effects/catalogue/EffectTypes.h"
#include "ui/cells/EffectGroup.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace zarvo
{

using SlotEffectTypeGetter = std::function<InstrumentEffectType (int slot)>;

// The slot operations a card's remove and move buttons use; the rack builder fills it from
// the processor. Every wired button keeps its own copy.
struct EffectSlotActions
{
    SlotEffectTypeGetter slotType;
    std::function<void (int slot)> removeSlot;
    // Exchanges the two slots' parameters and the expanded flags of the cards showing them.
    std::function<void (int slotA, int slotB)> swapSlots;
    int slotLimit = 8; // one past the last slot index
    int firstSlot = 0;
};

// Close: removes the slot's effect and refreshes the rack at once (the refresh rebuilds the
// cards, so the rebuild must leave the clicked button alive: see disposeEffectGroups).
// Earlier / later: swaps the slot with the nearest occupied slot in that direction, skipping
// empty ones, and posts the refresh so that the click returns before any card changes;
// nothing when there is no occupied slot that way.
void wireSlotCardButtons (juce::Button& closeButton, juce::Button& earlierButton, juce::Button& laterButton, int slot,
                          const EffectSlotActions& actions, std::function<void()> refresh);

// Takes the previous build's cards off the rack, leaving the list empty. Their parameter
// attachments go at once, so no parameter change reaches them; the groups and components go
// in a task posted to the message thread, so a rebuild started by one of their own controls
// (a close button's click) returns into a control that still exists. The components stay
// children of their parent until then.
void disposeEffectGroups (std::vector<std::unique_ptr<EffectGroup>>& groups);

} // namespace zarvo
