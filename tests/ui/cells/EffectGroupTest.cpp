/*
 * Checks how an effect group places, shows, colours and outlines its components, with the expected
 * pixel positions written out as numbers. makeGroup builds a group of knob cells and buttons on
 * the fixture's parent; a test then sets fields such as expanded or slotOn, runs a layout,
 * visibility or colour call, and compares the components with what it expects. Controls that
 * makeGroup leaves out are assigned afterwards and need another addToParent call before parent
 * holds them. The rack tests pass several groups to layoutEffectGroups, which stacks them in rows.
 * The outline tests go from card rectangles to a path and then to painted pixels.
 */
#include "ui/cells/EffectGroup.h"

#include "ui/cells/CellTestSupport.h"
#include "ui/look/DrawingIdioms.h"
#include "ui/look/Fonts.h"

#include <set>

namespace zarvo
{
namespace
{
using ComponentSet = std::set<const juce::Component*>;

// Values for effectType. The tests expect the equaliser to take a fixed height of 260 with or
// without cells, and the bitcrusher to keep its extra button hidden where the chorus shows it.
constexpr int chorusType = 5, bitcrusherType = 17, equaliserType = 14;

// Groups built the way the rack builds a slot card: a switchable Mix cell, then letter
// cells that are always on, one info button per cell.
struct Groups : test::CellFixture
{
    // The slot counts from 1, as in the parameter ids, while slotIndex counts from 0. Without
    // withExpand the expandButton stays null, and the tests then expect the full layout with a
    // selector column even if expanded was not set. categorySelector, modelSelector, extraButton
    // and eqDisplay stay unset here.
    std::unique_ptr<EffectGroup> makeGroup (int slot, int numCells, bool withExpand, int type = chorusType)
    {
        auto group = makeEffectGroup();
        const auto prefix = "effectSlot" + juce::String (slot);
        group->effectType = type;
        group->slotIndex = slot - 1;
        group->title = "Chorus";
        if (withExpand)
            group->expandButton = std::make_unique<MinimalCaretButton> (false, accents.accent);
        group->titleLabel = std::make_unique<juce::Label> (juce::String(), "WIDE");
        group->typeSelector = std::make_unique<EffectSelectorControl> ("CHORUS", accents.accent);
        group->presetSelector = std::make_unique<EffectSelectorControl> ("PRESET", accents.accent);
        makeEffectSelectorArrows (*group->presetSelector);
        group->removeButton = std::make_unique<MinimalCloseButton> (accents.accent);
        group->card = std::make_unique<EffectSelectorCard> ("CHORUS", accents.accent);
        group->caretUpButton = std::make_unique<MinimalCaretButton> (true, accents.accent);
        group->caretDownButton = std::make_unique<MinimalCaretButton> (false, accents.accent);
        group->insertAfterButton = std::make_unique<MinimalAddButton> (accents.accent);
        group->insertBeforeButton = std::make_unique<MinimalAddButton> (accents.accent);
        group->infoButton = std::make_unique<CardInfoButton> (accents.accent);

        for (int i = 0; i < numCells; ++i)
        {
            // The letter lags the index by one because Mix takes index 0: in slot 1, cell 0 is
            // effectSlot1Mix and cell 1 is effectSlot1A. The route id is the same with Mode
            // appended.
            const auto id = prefix + (i == 0 ? juce::String ("Mix") : juce::String::charToString ((juce::juce_wchar) ('A' + i - 1)));
            group->cells.push_back (makeKnobCell (*processor, parent, accents, id, id + "Mode",
                                                  i == 0 ? "Chorus" : "Cell " + juce::String (i), i != 0));
            group->cellInfoButtons.push_back (std::make_unique<CardInfoButton> (accents.accent));
        }
        // Comes last, so that the cells and buttons made above exist when the group hands them to
        // parent.
        group->addToParent (parent);
        return group;
    }

    // Looks at direct children and their own visible flag, so a component nested inside one of
    // them is not listed. Sets compare equal whatever order the children were added in.
    ComponentSet visibleChildren() const
    {
        ComponentSet visible;
        for (auto* child : parent.getChildren())
            if (child->isVisible())
                visible.insert (child);
        return visible;
    }
};

using Placements = std::vector<std::pair<juce::Component*, juce::Rectangle<int>>>;

// Compares bounds without looking at visibility, so hidden components can be listed too. A
// mismatch does not stop the loop, and the rectangle in the message tells which entry failed.
void expectPlaced (const Placements& placed)
{
    for (const auto& [component, bounds] : placed)
        EXPECT_EQ (component->getBounds(), bounds) << "expected at " << bounds.toString();
}

// Searches the badge's direct children for the label that reads MIN. Without one the result is a
// default colour, transparent black, so the caller compares against that and no null label is
// read.
juce::Colour minCaptionColour (const ThreeStateModButton& badge)
{
    for (auto* child : badge.getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == "MIN")
            return label->findColour (juce::Label::textColourId);
    return {};
}

//==============================================================================
TEST_F (Groups, CollapsedGroupShowsItsFirstCellAndTheButtonsAroundIt)
{
    for (const auto insertAllowed : { true, false })
    {
        SCOPED_TRACE (insertAllowed ? "insert buttons allowed" : "no insert buttons");
        auto group = makeGroup (1, 4, true);
        group->showInsertButtons = insertAllowed;
        // The list belongs to the fixture and outlives the pass, so it is emptied before being
        // compared as a whole.
        cards.clear();
        // The result is y plus 95 for a single row of cells plus 24, so 100 + 95 + 24 = 219,
        // although the group has four cells.
        EXPECT_EQ (group->layout (30, 100, 698, cards), 219);

        const auto& first = group->cells.front();
        // The comparison is exact, so it also proves that the caption, the title label, the
        // selector card, the group's infoButton and the other three cells stay hidden.
        ComponentSet expected { first.knob.get(),          first.badge.get(),          group->presetSelector.get(),
                                group->typeSelector.get(), group->removeButton.get(),  group->cellInfoButtons[0].get(),
                                group->expandButton.get(), group->caretUpButton.get(), group->caretDownButton.get() };
        if (insertAllowed)
            expected.insert ({ group->insertBeforeButton.get(), group->insertAfterButton.get() });
        EXPECT_EQ (visibleChildren(), expected);

        // The card starts 4 left of and 10 above the layout position (30, 100). Corner buttons are
        // 14 wide and stick out by 3: the remove button is at 26 - 3 = 23, the info button at 140
        // - 11 = 129. The carets and the expand button stand 2 outside the side edges, centred on
        // the card's middle at y 147.
        const juce::Rectangle<int> card (26, 90, 114, 115);
        EXPECT_EQ (cards, CardList { card });
        const Placements placed {
            { first.knob.get(), { 30, 118, 106, 61 } },
            { first.badge.get(), card },
            { group->presetSelector.get(), { 30, 92, 106, 10 } },
            { group->typeSelector.get(), first.caption->getBounds() },
            { group->removeButton.get(), { 23, 87, 14, 14 } },
            { group->cellInfoButtons[0].get(), { 129, 87, 14, 14 } },
            { group->expandButton.get(), { 142, 140, 14, 14 } },
            { group->caretUpButton.get(), { 10, 132, 14, 14 } },
            { group->caretDownButton.get(), { 10, 148, 14, 14 } },
            { group->insertBeforeButton.get(), { 23, 194, 14, 14 } },
            { group->insertAfterButton.get(), { 129, 194, 14, 14 } },
        };
        expectPlaced (placed);

        // The bounds reach past the card to take in the expand button, from x 26 to 156. The
        // carets at x 10 are left out.
        EXPECT_EQ (group->bounds, card.getUnion ({ 142, 140, 14, 14 }));
        EXPECT_TRUE (group->presetSelector->labelStyle);
        EXPECT_TRUE (group->typeSelector->labelStyle);
        EXPECT_FALSE (group->expandButton->pointsUp);

        // Destroyed components leave parent, so on the next pass visibleChildren sees just the new
        // group's components.
        group.reset();
    }
}

TEST_F (Groups, ExpandedHeightsCountTheCellsThatShow)
{
    struct Row
    {
        const char* name;
        bool withExpand;
        // An index of -1 leaves the captions as they are; otherwise that cell's caption is emptied
        // and showWithoutCaption decides whether it still takes a place. The height does not
        // include the 24 that layout adds below.
        int type, cells, emptyCaptionIndex;
        bool showWithoutCaption;
        int height;
    };
    // The first row is 95 high and a further one adds 121, a card of 115 plus a gap of 6, hence
    // 95, 216 and 337. With an expand button six cells fit in a row. Without one the selectors
    // take the first column, leaving 5 places in the first row and 6 in the next, so 11 cells fill
    // two rows and the twelfth opens a third.
    const Row rows[] {
        { "expand, 6 cells", true, chorusType, 6, -1, false, 95 },
        { "expand, 7 cells", true, chorusType, 7, -1, false, 216 },
        { "expand, 6 shown and one without caption", true, chorusType, 7, 3, false, 95 },
        { "expand, one shown without caption", true, chorusType, 7, 3, true, 216 },
        { "selector column, 5 cells", false, chorusType, 5, -1, false, 95 },
        { "selector column, 6 cells", false, chorusType, 6, -1, false, 216 },
        { "selector column, 11 cells", false, chorusType, 11, -1, false, 216 },
        { "selector column, 12 cells", false, chorusType, 12, -1, false, 337 },
        { "equaliser without cells", false, equaliserType, 0, -1, false, 260 },
        { "equaliser with cells", false, equaliserType, 9, -1, false, 260 },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.name);
        auto group = makeGroup (2, row.cells, row.withExpand, row.type);
        group->expanded = true;
        if (row.emptyCaptionIndex >= 0)
        {
            auto& cell = group->cells[(size_t) row.emptyCaptionIndex];
            cell.caption->setText ({}, juce::dontSendNotification);
            cell.showWithoutCaption = row.showWithoutCaption;
        }

        cards.clear();
        EXPECT_EQ (group->layout (30, 50, 600, cards), 50 + row.height + 24);
        if (! row.withExpand)
        {
            // Without an expand button the bounds are the full width given to layout and the
            // height of the rows, not the union of the cards.
            EXPECT_EQ (group->bounds, juce::Rectangle<int> (30, 50, 600, row.height));
        }

        if (row.emptyCaptionIndex >= 0)
        {
            const auto& cell = group->cells[(size_t) row.emptyCaptionIndex];
            EXPECT_EQ (cell.knob->isVisible(), row.showWithoutCaption);
            EXPECT_EQ (cell.badge->isVisible(), row.showWithoutCaption);
            EXPECT_EQ (group->cellInfoButtons[(size_t) row.emptyCaptionIndex]->isVisible(), row.showWithoutCaption);
            // A cell shown without caption takes its own place; otherwise the next one does.
            EXPECT_EQ (group->cells[4].caption->getX(), 30 + (row.showWithoutCaption ? 4 : 3) * 114);
        }
        group.reset();
    }
}

TEST_F (Groups, SelectorColumnGroupPlacesCellsFromTheSecondColumn)
{
    auto group = makeGroup (3, 7, false);
    group->categorySelector = std::make_unique<EffectSelectorControl> ("MODULATION", accents.accent);
    group->modelSelector = std::make_unique<EffectSelectorControl> ("CLASSIC", accents.accent);
    // makeGroup added the group before the two selectors above existed, so this call is what gives
    // them a parent.
    group->addToParent (parent);
    group->setVisible (true);

    EXPECT_EQ (group->layout (30, 50, 600, cards), 50 + 216 + 24);

    // Width 600: columns 100 apart, the first one for the selectors.
    const juce::Point<int> captionAt[] { { 130, 52 }, { 230, 52 }, { 330, 52 }, { 430, 52 }, { 530, 52 }, { 30, 173 }, { 130, 173 } };
    for (size_t i = 0; i < group->cells.size(); ++i)
    {
        EXPECT_EQ (group->cells[i].caption->getPosition(), captionAt[i]) << i;
        EXPECT_EQ (group->cells[i].caption->getWidth(), 92);
        // The card's edges are worked back from the caption. For the first cell the right edge is
        // 130 + 92 + 4 = 226 and the top is 52 - 2 - 10 = 40, which puts the button at 226 - 11 =
        // 215 and 40 - 3 = 37.
        EXPECT_EQ (group->cellInfoButtons[i]->getBounds(),
                   juce::Rectangle<int> (captionAt[i].x + 92 + 4 - 11, captionAt[i].y - 2 - 10 - 3, 14, 14));
    }
    // The selector card is a component of its own and adds no rectangle to the list; the seven
    // come from the cells.
    EXPECT_EQ (cards.size(), 7u);

    // The selectors are stacked 15 apart in the first column, and the insert-after button sits
    // inside the selector card, not on the last cell's card.
    const Placements placed {
        { group->card.get(), { 26, 40, 100, 115 } },
        { group->categorySelector.get(), { 30, 69, 92, 13 } },
        { group->typeSelector.get(), { 30, 84, 92, 13 } },
        { group->modelSelector.get(), { 30, 99, 92, 13 } },
        { group->presetSelector.get(), { 30, 114, 92, 13 } },
        { group->insertAfterButton.get(), { 106, 43, 16, 16 } },
        { group->titleLabel.get(), { 130, 42, 92, 10 } },
        // The remove button goes to the first cell's card.
        { group->removeButton.get(), { 123, 37, 14, 14 } },
    };
    expectPlaced (placed);
    EXPECT_FALSE (group->typeSelector->labelStyle);
    EXPECT_TRUE (group->card->isVisible());
    EXPECT_TRUE (group->cells.front().caption->isVisible());
}

TEST_F (Groups, ExpandedGroupWithExpandButton)
{
    auto group = makeGroup (1, 8, true);
    group->expanded = true;
    EXPECT_EQ (group->layout (30, 50, 698, cards), 50 + 216 + 24);
    EXPECT_TRUE (group->expandButton->pointsUp);

    const auto& first = group->cells.front();
    const auto firstCard = first.cardBounds;
    const auto lastCard = group->cells.back().cardBounds;
    EXPECT_EQ (firstCard, juce::Rectangle<int> (26, 40, 114, 115));
    // Eight cells wrap after six, so the last is the second of the lower row: one column of 114 to
    // the right and 40 + 121 = 161 down.
    EXPECT_EQ (lastCard, juce::Rectangle<int> (26 + 114, 161, 114, 115));

    // The type selector takes the first caption's bounds and the preset selector those of the
    // title label, so one of each pair has to be hidden. The casts give the braced list a single
    // element type, without which the loop would not compile.
    for (auto* hidden : { (juce::Component*) first.caption.get(), (juce::Component*) group->card.get(),
                          (juce::Component*) group->titleLabel.get() })
        EXPECT_FALSE (hidden->isVisible());

    const Placements placed {
        { group->titleLabel.get(), { 30, 42, 106, 10 } },
        { group->presetSelector.get(), { 30, 42, 106, 10 } },
        { group->typeSelector.get(), first.caption->getBounds() },
        { group->removeButton.get(), { 23, 37, 14, 14 } },
        { group->insertBeforeButton.get(), { 23, 144, 14, 14 } },
        { group->caretUpButton.get(), { 10, 82, 14, 14 } },
        { group->caretDownButton.get(), { 10, 98, 14, 14 } },
        // These follow the cards to the last one.
        { group->expandButton.get(), { 256, 211, 14, 14 } },
        { group->insertAfterButton.get(), { 243, 265, 14, 14 } },
    };
    expectPlaced (placed);
    for (const auto& [component, bounds] : placed)
    {
        if (component != group->titleLabel.get())
        {
            EXPECT_TRUE (component->isVisible()) << bounds.toString();
        }
    }
    EXPECT_TRUE (group->presetSelector->labelStyle);

    // The upper row already reaches x 26 + 6 * 114 = 710, so the expand button beside the last
    // card, ending at x 270, does not widen the bounds as it does in a collapsed group.
    auto expectedBounds = firstCard;
    for (const auto& cell : group->cells)
        expectedBounds = expectedBounds.getUnion (cell.cardBounds);
    EXPECT_EQ (group->bounds, expectedBounds.getUnion (group->expandButton->getBounds()));
}

TEST_F (Groups, EqualiserGroupGivesItsDisplayTheRest)
{
    auto group = makeGroup (4, 0, false, equaliserType);
    group->eqDisplay = std::make_unique<GraphicEqDisplay> (accents.accent);
    group->addToParent (parent);
    EXPECT_EQ (group->layout (30, 50, 600, cards), 50 + 260 + 24);
    // The display begins where the selectors' width of 92 ends, at 30 + 92 = 122, and runs to the
    // group's right edge at 630.
    EXPECT_EQ (group->eqDisplay->getBounds(), juce::Rectangle<int> (122, 50, 508, 260));
    EXPECT_EQ (group->bounds, juce::Rectangle<int> (30, 50, 600, 260));
}

TEST_F (Groups, VisibilityFollowsCaptionsAndControls)
{
    struct Row
    {
        int type;
        bool extraShown;
    };
    for (const auto& row : { Row { chorusType, true }, Row { bitcrusherType, false } })
    {
        auto group = makeGroup (1, 3, true, row.type);
        group->extraButton = std::make_unique<MinimalMenuButton> (accents.accent);
        // A cell without a caption counts as unused: its knob, badge and info button stay hidden
        // although the group is shown.
        group->cells[2].caption->setText ({}, juce::dontSendNotification);
        group->addToParent (parent);

        group->setVisible (true);
        EXPECT_EQ (group->extraButton->isVisible(), row.extraShown) << row.type;
        EXPECT_TRUE (group->cells[1].knob->isVisible());
        EXPECT_FALSE (group->cells[2].knob->isVisible());
        EXPECT_FALSE (group->cells[2].badge->isVisible());
        EXPECT_FALSE (group->cellInfoButtons[2]->isVisible());

        group->showInsertButtons = false;
        // showInsertButtons is a plain field, so the buttons change only when visibility is
        // applied again.
        group->setVisible (true);
        EXPECT_FALSE (group->insertAfterButton->isVisible());
        EXPECT_TRUE (group->removeButton->isVisible());

        group->setVisible (false);
        EXPECT_TRUE (visibleChildren().empty());

        // Another parent takes every component as it is.
        juce::Component other;
        group->addToParent (other);
        EXPECT_EQ (parent.getNumChildComponents(), 0);
        // The group itself has twelve components, eleven from makeGroup and the extraButton, and a
        // cell has four: caption, knob, badge and info button. That makes 24.
        EXPECT_EQ (other.getNumChildComponents(), 12 + 3 * 4);
        for (auto* child : other.getChildren())
            EXPECT_FALSE (child->isVisible());
        group.reset();
    }
}

//==============================================================================
TEST_F (Groups, AccentColoursNeedTheSlotOnAndTheCallerActive)
{
    struct Row
    {
        bool slotOn, active, coloured;
    };
    for (const auto& row : { Row { true, true, true }, Row { false, true, false }, Row { true, false, false } })
    {
        SCOPED_TRACE (juce::String ("slot ") + (row.slotOn ? "on" : "off") + (row.active ? ", active" : ", inactive"));
        auto group = makeGroup (1, 3, true);
        // The controls that makeGroup leaves out are made in red, so that one missed by
        // applyAccentColours does not pass for grey. The others start in the accent colour, which
        // makes the grey rows the ones that prove they are recoloured.
        group->modelSelector = std::make_unique<EffectSelectorControl> ("CLASSIC", juce::Colours::red);
        group->extraButton = std::make_unique<MinimalMenuButton> (juce::Colours::red);
        group->eqDisplay = std::make_unique<GraphicEqDisplay> (juce::Colours::red);
        group->slotOn = row.slotOn;
        group->applyAccentColours (row.active, accents);

        const auto grey = getGreyPalette()[1];
        const auto c = row.coloured ? accents.accent : grey;
        // Grey has no dim variant: the same palette entry replaces both accent shades, while the
        // knob's value text uses entry 0.
        const auto d = row.coloured ? accents.accentDim : grey;

        EXPECT_EQ (group->titleLabel->findColour (juce::Label::textColourId), d);
        EXPECT_EQ (group->typeSelector->colour, c);
        EXPECT_EQ (group->modelSelector->colour, c);
        EXPECT_EQ (group->modelSelector->labelTextColour, d);
        EXPECT_EQ (group->presetSelector->colour, c);
        EXPECT_EQ (group->presetSelector->labelTextColour, d);
        EXPECT_EQ (group->presetSelector->previousButton->accentColour, c);
        EXPECT_EQ (group->presetSelector->nextButton->accentColour, c);
        // The reference form of dynamic_cast throws on a mismatch, so extraButton has to be a
        // MinimalMenuButton here.
        for (const auto colour : { group->removeButton->accentColour, group->card->colour, group->caretUpButton->accentColour,
                                   group->caretDownButton->accentColour, group->insertAfterButton->accentColour,
                                   group->insertBeforeButton->accentColour, group->expandButton->accentColour,
                                   group->infoButton->accentColour, group->cellInfoButtons[2]->accentColour,
                                   group->eqDisplay->accentColour,
                                   dynamic_cast<MinimalMenuButton&> (*group->extraButton).accentColour })
            EXPECT_EQ (colour, c);

        for (const auto& cell : group->cells)
        {
            EXPECT_EQ (cell.knob->findColour (juce::Slider::thumbColourId), row.coloured ? accents.knobBase : grey);
            EXPECT_EQ (cell.knob->findColour (juce::Slider::textBoxTextColourId),
                       row.coloured ? accents.knobLight : getGreyPalette()[0]);
            EXPECT_EQ (cell.badge->getAccentColour(), c);
            // The casts cut off the fraction, and the expected value has to do the same to match
            // exactly: a channel of 255 gives 188.9 and so 188, not 189. Alpha is not scaled.
            EXPECT_EQ (minCaptionColour (*cell.badge),
                       juce::Colour ((juce::uint8) (c.getRed() * 0.7407407f), (juce::uint8) (c.getGreen() * 0.7407407f),
                                     (juce::uint8) (c.getBlue() * 0.7407407f), c.getAlpha()));
        }
        EXPECT_EQ (group->typeSelector->labelTextColour, group->cells.front().caption->findColour (juce::Label::textColourId));
        group.reset();
    }
}

TEST_F (Groups, KnobWhoseRouteIsOffStaysGrey)
{
    auto group = makeGroup (1, 2, true);
    // Mix is the switchable cell, so its route can be turned off, while cell 1 stays coloured for
    // comparison. slotOn keeps its default, which counts as on.
    setPlain ("effectSlot1MixModeOn", 0.0f);
    group->applyAccentColours (true, accents);

    const auto& mix = group->cells[0];
    EXPECT_EQ (mix.knob->findColour (juce::Slider::thumbColourId), getGreyPalette()[1]);
    EXPECT_EQ (mix.knob->findColour (juce::Slider::textBoxTextColourId), getGreyPalette()[0]);
    // The badge keeps the accent although its route is off; the knob and the caption are what turn
    // grey.
    EXPECT_EQ (mix.badge->getAccentColour(), accents.accent);
    EXPECT_EQ (group->cells[1].knob->findColour (juce::Slider::thumbColourId), accents.knobBase);
    EXPECT_EQ (group->typeSelector->labelTextColour, getGreyPalette()[1]) << "the first caption's colour";
}

//==============================================================================
struct RackLayout : Groups
{
    // The x and y at which a group was laid out, from its first cell's caption.
    static juce::Point<int> placedAt (const EffectGroup& group)
    {
        // A caption sits 2 below the y given to layout. The group needs at least one cell, so an
        // equaliser without cells is checked through its bounds instead.
        return group.cells.front().caption->getPosition() - juce::Point<int> (0, 2);
    }
};

TEST_F (RackLayout, CollapsedGroupsShareARow)
{
    std::vector<std::unique_ptr<EffectGroup>> groups;
    for (int slot = 1; slot <= 3; ++slot)
        groups.push_back (makeGroup (slot, 3, true));
    // The null moves the later groups to indices 2 and 3 but takes no column, so the group at
    // index 2 still lands in the second one.
    groups.insert (groups.begin() + 1, nullptr);  // skipped

    // Width 300: two columns. A collapsed card ends at 16 - 10 + 115 = 121, the next row 26 below.
    EXPECT_EQ (layoutEffectGroups (groups, 0, 300, cards), 147 + 131);
    EXPECT_EQ (placedAt (*groups[0]), juce::Point<int> (30, 16));
    EXPECT_EQ (placedAt (*groups[2]), juce::Point<int> (176, 16));
    EXPECT_EQ (placedAt (*groups[3]), juce::Point<int> (30, 147));

    for (const auto index : { 0, 2, 3 })
        EXPECT_EQ (groups[(size_t) index]->cardRects, CardList { groups[(size_t) index]->cells.front().cardBounds });
    EXPECT_EQ (cards.size(), 3u);
}

TEST_F (RackLayout, FullGroupsTakeRowsOfTheirOwn)
{
    std::vector<std::unique_ptr<EffectGroup>> groups;
    groups.push_back (makeGroup (1, 3, true));
    groups.push_back (makeGroup (2, 3, true));
    groups.back()->expanded = true;
    groups.push_back (makeGroup (3, 3, true));
    groups.push_back (makeGroup (4, 0, false, equaliserType));
    groups.push_back (makeGroup (5, 3, true));

    // A width of 698 has room for several collapsed groups side by side, so the row breaks below
    // come from the expanded group and the equaliser.
    const auto bottom = layoutEffectGroups (groups, 40, 698, cards);

    // Collapsed at 40; the expanded group below it (card bottom 145, + 26); the next
    // collapsed group below that; the equaliser on a row of its own; the last collapsed one.
    EXPECT_EQ (placedAt (*groups[0]), juce::Point<int> (30, 40));
    EXPECT_EQ (placedAt (*groups[1]), juce::Point<int> (30, 171));
    EXPECT_EQ (placedAt (*groups[2]), juce::Point<int> (30, 302));
    EXPECT_EQ (groups[3]->bounds.getPosition(), juce::Point<int> (30, 433));
    // The equaliser has no cards, so the next row is measured from its own bottom edge: 433 + 260
    // = 693, plus 26 is 719. A row of cards advances by 115 - 10 + 26 = 131 instead.
    EXPECT_EQ (placedAt (*groups[4]), juce::Point<int> (30, 433 + 260 + 26));
    EXPECT_EQ (bottom, 433 + 260 + 26 + 131);
    EXPECT_EQ (groups[1]->cardRects.size(), 3u);
    EXPECT_TRUE (groups[3]->cardRects.empty());

    // Rows start no higher than 16.
    cards.clear();
    layoutEffectGroups (groups, -50, 698, cards);
    EXPECT_EQ (placedAt (*groups[0]), juce::Point<int> (30, 16));
}

//==============================================================================
TEST_F (Groups, OutlineFollowsTwoRowsOfCards)
{
    EffectGroup group;
    group.cardRects = { { 120, 131, 100, 115 }, { 10, 10, 100, 115 }, { 120, 10, 100, 115 }, { 10, 131, 100, 115 },
                        { 300, 131, 0, 115 } };  // no area: skipped
    group.cardRects.erase (group.cardRects.begin());  // the lower row is narrower: one card
    group.bounds = { 10, 10, 210, 236 };

    // Rows grown by 4: (6, 6, 218, 123) and (6, 127, 108, 123); the step at 128.
    const auto outline = group.buildOutline();
    // The upper row ends at 6 + 123 = 129 and the lower one starts at 127, so they overlap by 2
    // and the step lies midway. The box ends at 127 + 123 = 250, hence 244 high.
    EXPECT_EQ (outline.getBounds(), juce::Rectangle<float> (6.0f, 6.0f, 218.0f, 244.0f));

    struct Probe
    {
        float x, y;
        bool inside;
    };
    // Points are paired across an edge: the lower row's right edge is 6 + 108 = 114, between 110
    // and 116. (7, 7) is within the box but cut off by the rounding.
    const Probe probes[] {
        { 200.0f, 127.5f, true },  { 200.0f, 128.5f, false }, // the step, halfway between the rows
        { 110.0f, 200.0f, true },  { 116.0f, 200.0f, false }, // the lower row's right edge
        { 222.0f, 60.0f, true },   { 226.0f, 60.0f, false },  // 4 px outside the upper cards
        { 7.0f, 7.0f, false },     { 30.0f, 30.0f, true },    // a rounded corner
        { 7.0f, 248.0f, false },   { 30.0f, 230.0f, true },
    };
    for (const auto& probe : probes)
        EXPECT_EQ (outline.contains (probe.x, probe.y), probe.inside) << probe.x << ", " << probe.y;

    // With no cards and no bounds the path is empty. With bounds alone it falls back to them,
    // grown by 4 on each side.
    EXPECT_TRUE (EffectGroup().buildOutline().isEmpty());
    EffectGroup boundsOnly;
    boundsOnly.bounds = { 0, 0, 50, 40 };
    EXPECT_EQ (boundsOnly.buildOutline().getBounds(), juce::Rectangle<float> (-4.0f, -4.0f, 58.0f, 48.0f));
}

TEST_F (Groups, OutlineIsStrokedInTheDarkKnobShade)
{
    EffectGroup group;
    group.cardRects = { { 10, 10, 100, 115 }, { 120, 10, 100, 115 }, { 10, 131, 100, 115 } };
    group.bounds = { 10, 10, 210, 236 };

    const auto image = test::paintWith (260, 280, [&] (juce::Graphics& g) { group.paintOutline (g, { 10, 5 }, accents); });
    test::keepSnapshot (image, "effect-group-outline");
    EXPECT_TRUE (test::pixelNear (image, 120, 11, accents.knobDark, 8)) << "top edge at y 6 + 5, 2 px wide";
    EXPECT_TRUE (test::pixelNear (image, 233, 70, accents.knobDark, 8)) << "right edge at x 224 + 10";
    EXPECT_TRUE (test::pixelNear (image, 200, 133, accents.knobDark, 8)) << "the step at 128 + 5";
    EXPECT_EQ (image.getPixelAt (120, 70).getAlpha(), 0) << "only the line is drawn";

    // Nothing without bounds, or into an empty clip.
    group.bounds = {};
    // cardRects still holds three cards, so the empty bounds alone stop the painting.
    EXPECT_TRUE (test::paintedBounds (test::paintWith (260, 280, [&] (juce::Graphics& g) { group.paintOutline (g, {}, accents); }))
                     .isEmpty());
    group.bounds = { 10, 10, 210, 236 };
    EXPECT_TRUE (test::paintedBounds (test::paintWith (260, 280,
                                                       [&] (juce::Graphics& g)
                                                       {
                                                           g.reduceClipRegion (juce::Rectangle<int>());
                                                           group.paintOutline (g, {}, accents);
                                                       }))
                     .isEmpty());
}

// A page of groups as the editor paints it, kept as a picture with ZARVO_UI_SNAPSHOTS.
TEST_F (Groups, PageSnapshot)
{
    std::vector<std::unique_ptr<EffectGroup>> groups;
    groups.push_back (makeGroup (1, 4, true));
    groups.push_back (makeGroup (2, 4, true));
    groups.push_back (makeGroup (3, 8, true));
    groups.back()->expanded = true;
    groups.push_back (makeGroup (4, 3, true));
    // Has to be set before the colours are applied below, so that the picture shows a grey group
    // beside coloured ones.
    groups[3]->slotOn = false;
    for (auto& group : groups)
    {
        group->titleLabel->setFont (makeFont (8.0f, juce::Font::bold));
        group->applyAccentColours (true, accents);
    }
    parent.setSize (726, 560);
    // The rows start at 16, 147 and 399: the first holds two collapsed groups, and the expanded
    // one with eight cells takes 131 + 121 = 252. The last row ends at 399 + 131 = 530, within
    // parent's height.
    const auto bottom = layoutEffectGroups (groups, 0, 698, cards);
    EXPECT_LE (bottom, 560);

    auto image = test::makeCanvas (parent.getWidth(), parent.getHeight());
    {
        // The Graphics ends with this block, before the image is read, because an image's drawing
        // context may finish its work only when it is destroyed.
        juce::Graphics g (image);
        g.fillAll (getSynthPalette().windowBackground);
        // Painted from back to front: panels, then outlines, then the components, so that neither
        // of the first two covers a knob.
        drawCardPanels (g, cards, {}, getSynthPalette().insetBackground);
        for (const auto& group : groups)
            group->paintOutline (g, {}, accents);
        parent.paintEntireComponent (g, false);
    }
    test::keepSnapshot (image, "effect-groups-page");
    // parent is painted at the image's origin, so bounds within parent are image coordinates too.
    const auto knobCentre = groups[2]->cells[1].knob->getBounds().getCentre();
    EXPECT_NE (image.getPixelAt (knobCentre.x, knobCentre.y), getSynthPalette().insetBackground) << "knobs are painted";
}

} // namespace
} // namespace zarvo
