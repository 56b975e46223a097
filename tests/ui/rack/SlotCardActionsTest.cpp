/*
 * Checks what the close and caret buttons of a slot card do, first alone and then in a small rack.
 * The SlotCardButtons tests wire bare buttons to recording callbacks, which shows the target slot
 * and the moment of the refresh. The MiniRack tests use a real processor and rebuild all cards
 * from inside the button callbacks. Timing is the central point: close refreshes during the click
 * and a caret refreshes later through a message, while disposed cards live on until messages are
 * delivered.
 */
#include "ui/rack/SlotCardActions.h"

#include "ui/cells/CellTestSupport.h"

#include <set>

namespace zarvo
{
namespace
{
// A record of what the card buttons asked the slots to do.
struct SlotLog
{
    // Read whenever slotType is called, so it describes the slots at the time of the click.
    std::set<int> occupied;
    std::vector<std::pair<int, int>> swaps;
    std::vector<int> removals;
    int refreshes = 0;

    // The callbacks capture this log, so it must outlive every button wired with them. Delay
    // merely stands for a used slot.
    EffectSlotActions makeActions (int firstSlot = 0, int slotLimit = 8)
    {
        EffectSlotActions actions;
        actions.slotType = [this] (int slot)
        { return occupied.count (slot) != 0 ? InstrumentEffectType::Delay : InstrumentEffectType::None; };
        actions.removeSlot = [this] (int slot) { removals.push_back (slot); };
        actions.swapSlots = [this] (int a, int b) { swaps.emplace_back (a, b); };
        actions.firstSlot = firstSlot;
        actions.slotLimit = slotLimit;
        return actions;
    }
};

// A card's three buttons, shown (a hidden button takes no clicks).
struct CardButtons
{
    CardButtons()
    {
        // The casts give the two button classes one common pointer type, which the braced list
        // needs.
        for (auto* button : { (juce::Button*) &close, (juce::Button*) &earlier, (juce::Button*) &later })
        {
            button->setSize (14, 14);
            button->setVisible (true);
        }
    }

    // Tests unpack this struct with structured bindings, which follow declaration order: close,
    // earlier, later.
    MinimalCloseButton close { juce::Colours::orange };
    MinimalCaretButton earlier { true, juce::Colours::orange }, later { false, juce::Colours::orange };
};

struct MoveRow
{
    std::set<int> occupied;
    int slot;
    bool later;
    int expectedOther; // -1: no swap
    // Bounds of the search for a partner; slots outside them are ignored even when used.
    int firstSlot = 0, slotLimit = 8;
};

// With slots 0, 1 and 3 used, moving 1 later skips the empty 2 and swaps with 3. In the last row
// slot 1 is used but lies before firstSlot 2, so 3 has no earlier partner; likewise 6 lies beyond
// a limit of 4.
const MoveRow moveRows[] {
    { { 0, 1, 3 }, 1, true, 3 },  { { 0, 1, 3 }, 1, false, 0 },  { { 0, 1, 3 }, 3, false, 1 },
    { { 0, 1, 3 }, 0, false, -1 }, { { 0, 1, 3 }, 3, true, -1 }, { { 2, 7 }, 2, true, 7 },
    { { 2, 7 }, 7, false, 2 },    { { 5 }, 5, true, -1 },        { { 5 }, 5, false, -1 },
    { { 0, 1, 2, 3, 4, 5, 6, 7 }, 4, true, 5 }, { { 0, 1, 2, 3, 4, 5, 6, 7 }, 7, true, -1 },
    { { 1, 6 }, 1, true, -1, 0, 4 },            { { 1, 3 }, 3, false, -1, 2, 8 },
};

TEST (SlotCardButtons, MovesSwapWithTheNearestOccupiedSlotAndPostTheRefresh)
{
    for (const auto& row : moveRows)
    {
        SCOPED_TRACE ("slot " + juce::String (row.slot) + (row.later ? " later" : " earlier") + " with "
                      + juce::String ((int) row.occupied.size()) + " used");
        // Fresh for each row, so a count never carries over from the one before.
        SlotLog log;
        log.occupied = row.occupied;
        CardButtons buttons;
        auto& [close, earlier, later] = buttons;
        wireSlotCardButtons (close, earlier, later, row.slot, log.makeActions (row.firstSlot, row.slotLimit),
                             [&log] { ++log.refreshes; });

        test::click (row.later ? later : earlier, { 5.0f, 5.0f });
        if (row.expectedOther < 0)
        {
            EXPECT_TRUE (log.swaps.empty());
        }
        else
        {
            ASSERT_EQ (log.swaps.size(), 1u);
            EXPECT_EQ (log.swaps.front(), std::make_pair (row.slot, row.expectedOther));
        }

        // The refresh waits for the click to return.
        EXPECT_EQ (log.refreshes, 0);
        // Also runs the posted refresh while the log it refers to still exists.
        test::deliverPendingMessages();
        EXPECT_EQ (log.refreshes, row.expectedOther < 0 ? 0 : 1);
        EXPECT_TRUE (log.removals.empty());
    }
}

TEST (SlotCardButtons, CloseRemovesAndRefreshesAtOnce)
{
    SlotLog log;
    log.occupied = { 0, 4 };
    CardButtons buttons;
    auto& [close, earlier, later] = buttons;
    {
        // The actions keep their own copies.
        auto actions = log.makeActions();
        // The local actions are gone before the click, so the wiring must not depend on them.
        wireSlotCardButtons (close, earlier, later, 4, actions, [&log] { ++log.refreshes; });
    }

    test::click (close, { 5.0f, 5.0f });
    EXPECT_EQ (log.removals, std::vector<int> { 4 });
    // Checked without delivering messages: close refreshes within the click itself.
    EXPECT_EQ (log.refreshes, 1);
    EXPECT_TRUE (log.swaps.empty());
}

//==============================================================================
// A rack in miniature: one card per used slot of a real processor, each with its close and
// caret buttons and a Mix cell, rebuilt the way the editor rebuilds it.
struct MiniRack : test::CellFixture
{
    MiniRack()
    {
        // Slot 2 stays empty, so the tests can see moves skip a gap and removal close it.
        for (const auto& [slot, type] : { std::pair { 0, 1 }, std::pair { 1, 2 }, std::pair { 3, 5 } })
            processor->setEffectType (slot, type);
        rebuild();
    }

    ~MiniRack() override
    {
        // Disposing only schedules the deletion. Delivering the messages here deletes the
        // components before the fixture base, which holds their parent, is destroyed.
        disposeEffectGroups (groups);
        test::deliverPendingMessages();
    }

    void rebuild()
    {
        ++rebuilds;
        // May run inside a click on one of these very buttons. Disposal empties the list but
        // delays the deletion, so that button survives until its handler has returned.
        disposeEffectGroups (groups);

        EffectSlotActions actions;
        actions.slotType = [this] (int slot) { return static_cast<InstrumentEffectType> (processor->getEffectSlotType (slot)); };
        actions.removeSlot = [this] (int slot) { processor->removeEffect (slot); };
        actions.swapSlots = [this] (int a, int b) { processor->swapEffectSlots (a, b, "effectSlot"); };

        for (int slot = 0; slot < 8; ++slot)
        {
            const auto type = processor->getEffectSlotType (slot);
            if (type == 0)
                continue;

            auto group = makeEffectGroup();
            group->slotIndex = slot;
            group->effectType = type;
            // Slot indices count from 0 but the parameter names from 1: slot 1 has
            // "effectSlot2Mix".
            const auto prefix = makeSlotParameterPrefix (slot, "effectSlot");
            group->removeButton = std::make_unique<MinimalCloseButton> (accents.accent);
            group->caretUpButton = std::make_unique<MinimalCaretButton> (true, accents.accent);
            group->caretDownButton = std::make_unique<MinimalCaretButton> (false, accents.accent);
            for (auto* button : { (juce::Component*) group->removeButton.get(), (juce::Component*) group->caretUpButton.get(),
                                  (juce::Component*) group->caretDownButton.get() })
            {
                button->setSize (14, 14);
                parent.addAndMakeVisible (button);
            }
            group->cells.push_back (makeKnobCell (*processor, parent, accents, prefix + "Mix", prefix + "MixMode", "MIX", false));
            group->cells.back().setBoundsCompact (20, 20, cards);

            // Each card's refresh calls this method again, so a click replaces all cards,
            // including the one clicked. Moving the group into the list afterwards keeps the
            // buttons at their addresses.
            wireSlotCardButtons (*group->removeButton, *group->caretUpButton, *group->caretDownButton, slot, actions,
                                 [this] { rebuild(); });
            groups.push_back (std::move (group));
        }
    }

    // Throws when the slot has no card, which ends the test instead of returning an invalid
    // reference. The reference is good only until that card is disposed of and deleted.
    EffectGroup& groupOfSlot (int slot)
    {
        for (auto& group : groups)
            if (group->slotIndex == slot)
                return *group;
        throw std::runtime_error ("no card for the slot");
    }

    std::vector<std::unique_ptr<EffectGroup>> groups;
    int rebuilds = 0;
};

TEST_F (MiniRack, RebuildFromACloseButtonKeepsTheButtonAliveThroughItsClick)
{
    ASSERT_EQ (groups.size(), 3u);
    auto& old = groupOfSlot (1);
    // These become null when their component is deleted, so they can be tested after the old card
    // is gone.
    juce::Component::SafePointer<juce::Component> closeButton (old.removeButton.get()), knob (old.cells.front().knob.get());
    auto& badge = *old.cells.front().badge;
    const auto oldMix = plain ("effectSlot2Mix");
    // Six components a card: three buttons, the Mix caption, knob and badge.
    EXPECT_EQ (parent.getNumChildComponents(), 18);

    test::click (*old.removeButton, { 7.0f, 7.0f });

    // The effect is gone and the chain closed up; the new cards were built at once.
    EXPECT_EQ (rebuilds, 2);
    // Type 5 moves from slot 3 to slot 1, over both the removed effect and the empty slot 2.
    EXPECT_EQ (processor->getEffectSlotType (1), 5);
    EXPECT_EQ (processor->getEffectSlotType (3), 0);
    ASSERT_EQ (groups.size(), 2u);
    EXPECT_EQ (groups[1]->slotIndex, 1);

    // The old card is still there, unbound: parameter changes no longer reach its knob and a
    // click on its badge writes nothing.
    ASSERT_NE (closeButton, nullptr);
    EXPECT_EQ (closeButton->getParentComponent(), &parent);
    // Three old cards of six components and two new ones are children of the parent together.
    EXPECT_EQ (parent.getNumChildComponents(), 18 + 12);
    const auto shown = knob != nullptr ? dynamic_cast<juce::Slider*> (knob.getComponent())->getValue() : -1.0;
    // Picks a value at least 40 away from the earlier reading, so a knob still bound would visibly
    // move.
    setPlain ("effectSlot2Mix", oldMix < 50.0f ? 90.0f : 10.0f);
    EXPECT_EQ (dynamic_cast<juce::Slider*> (knob.getComponent())->getValue(), shown);
    const auto onBefore = plain ("effectSlot2MixModeOn");
    test::click (badge, badge.getKnobArea().getCentre());
    EXPECT_EQ (plain ("effectSlot2MixModeOn"), onBefore);

    // The posted task takes the old cards away.
    test::deliverPendingMessages();
    EXPECT_EQ (closeButton, nullptr);
    EXPECT_EQ (knob, nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 12);
}

TEST_F (MiniRack, CaretMovesTheEffectAndRebuildsAfterTheClick)
{
    // The nearest used slot after 1 is 3, so types 2 and 5 change places.
    test::click (*groupOfSlot (1).caretDownButton, { 7.0f, 7.0f });
    EXPECT_EQ (processor->getEffectSlotType (1), 5);
    EXPECT_EQ (processor->getEffectSlotType (3), 2);
    // Still the constructor's rebuild; the caret's own has only been posted.
    EXPECT_EQ (rebuilds, 1);

    test::deliverPendingMessages();
    EXPECT_EQ (rebuilds, 2);
    EXPECT_EQ (groups.size(), 3u);

    // The first card's earlier caret has nowhere to go.
    test::click (*groupOfSlot (0).caretUpButton, { 7.0f, 7.0f });
    test::deliverPendingMessages();
    // With no swap there is no refresh either, even after messages are delivered.
    EXPECT_EQ (rebuilds, 2);
    EXPECT_EQ (processor->getEffectSlotType (0), 1);
}

TEST_F (MiniRack, DisposeLeavesTheListEmptyAndDeletesLater)
{
    juce::Component::SafePointer<juce::Component> badge (groups.front()->cells.front().badge.get());
    disposeEffectGroups (groups);
    EXPECT_TRUE (groups.empty());
    // The list is already empty, yet the components exist until the posted deletion runs.
    EXPECT_NE (badge, nullptr);
    test::deliverPendingMessages();
    EXPECT_EQ (badge, nullptr);
    EXPECT_EQ (parent.getNumChildComponents(), 0);
}

} // namespace
} // namespace zarvo
