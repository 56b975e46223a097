/*
 * Connects a card's three buttons to the rack's slot operations and takes old cards down
 * afterwards. A click runs its operation first and the refresh second, so the rebuild sees the
 * changed slots. A refresh that rebuilds from inside a click relies on disposeEffectGroups, which
 * cuts the parameter links at once and leaves deletion to a later message.
 */
#include "ui/rack/SlotCardActions.h"

namespace zarvo
{

namespace
{
// The nearest slot after (direction +1) or before (-1) the given one that holds an effect,
// within the actions' slot range; -1 when there is none.
int findNearestOccupiedSlot (const EffectSlotActions& actions, int slot, int direction)
{
    if (! actions.slotType)
        return -1;

    for (int i = slot + direction; i >= actions.firstSlot && i < actions.slotLimit; i += direction)
        if (actions.slotType (i) != InstrumentEffectType::None)
            return i;
    return -1;
}

void releaseGroupAttachments (EffectGroup& group)
{
    for (auto& cell : group.cells)
        cell.releaseAttachments();

    group.powerAttachment.reset();
    group.modelAttachment.reset();
    group.syncAttachment.reset();
    for (auto& attachment : group.eqAttachments)
        attachment.reset();
}
} // namespace

void wireSlotCardButtons (juce::Button& closeButton, juce::Button& earlierButton, juce::Button& laterButton, int slot,
                          const EffectSlotActions& actions, std::function<void()> refresh)
{
    closeButton.onClick = [slot, actions, refresh]
    {
        if (actions.removeSlot)
            actions.removeSlot (slot);
        if (refresh)
            refresh();
    };

    const auto moveTowards = [slot, actions, refresh] (int direction)
    {
        return [slot, actions, refresh, direction]
        {
            // Looked up at click time, so slots filled or emptied since wiring count: with effects
            // in 0 and 3 only, "later" on 0 gives 3.
            const auto other = findNearestOccupiedSlot (actions, slot, direction);
            if (other < 0)
                return;

            if (actions.swapSlots)
                actions.swapSlots (slot, other);
            // callAsync takes its own copy of the refresh, so the posted call doesn't need this
            // button to live on.
            if (refresh)
                juce::MessageManager::callAsync (refresh);
        };
    };

    earlierButton.onClick = moveTowards (-1);
    laterButton.onClick = moveTowards (1);
}

void disposeEffectGroups (std::vector<std::unique_ptr<EffectGroup>>& groups)
{
    for (auto& group : groups)
        if (group != nullptr)
            releaseGroupAttachments (*group);

    // callAsync wants a copyable function: the groups travel in a shared holder.
    auto holder = std::make_shared<std::vector<std::unique_ptr<EffectGroup>>> (std::move (groups));
    groups.clear();
    // The lambda does nothing but hold the groups; they are destroyed with the last copy of the
    // holder.
    juce::MessageManager::callAsync ([holder] { juce::ignoreUnused (holder); });
}

} // namespace zarvo
