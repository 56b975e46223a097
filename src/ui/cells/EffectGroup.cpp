/*
 * Positions, shows, colours and outlines the controls of effect slots. layoutEffectGroups walks
 * the groups in order and calls layout on each, which goes to layoutCollapsed for a single compact
 * cell or places the full set through layoutCells. The cards of the cells collect in one shared
 * CardList; the part added by a group is copied to its cardRects, from which paintOutline later
 * builds the frame, so layout has to run before painting. Many members may be null and are then
 * skipped, so a group can be built with a subset of its controls.
 */
#include "ui/cells/EffectGroup.h"

#include "effects/catalogue/EffectControlLayouts.h"
#include "ui/widgets/KnobStyling.h"

#include <algorithm>
#include <cstdint>

namespace zarvo
{

namespace
{
// A grid of n rows is n * rowPitch - rowGap high: 95 for one row, 216 for two. One row plus
// groupGap is 119, the same as collapsedStep, so an expanded group of one row moves what follows
// down as far as a collapsed group does.
constexpr int rowPitch = 121, cellsPerRow = 6, cellShrink = 16;
constexpr int collapsedStep = 119, groupGap = 24, expandColumnWidth = 114;
constexpr int equaliserType = 14, equaliserHeight = 260;
constexpr int cornerButton = 14;
constexpr int presetSelectorWidth = 106;
constexpr int groupColumnPitch = 146, firstGroupX = 30, firstGroupY = 16, rowGap = 26;
constexpr float outlineGrowth = 4.0f, outlineCorner = 17.0f, outlineThickness = 2.0f;

// The classes are told apart by dynamic_cast because accentColour is set on the concrete type;
// false tells the caller to try the next class.
template <typename ButtonType>
bool setAccentIfA (juce::Button& button, juce::Colour colour)
{
    if (auto* typed = dynamic_cast<ButtonType*> (&button))
    {
        typed->accentColour = colour;
        return true;
    }
    return false;
}

// The extra button may be any of the kit's icon buttons.
void setIconButtonAccent (juce::Button& button, juce::Colour colour)
{
    setAccentIfA<MinimalCloseButton> (button, colour) || setAccentIfA<MinimalPowerButton> (button, colour)
        || setAccentIfA<MinimalDiceButton> (button, colour) || setAccentIfA<MinimalAddButton> (button, colour)
        || setAccentIfA<CardInfoButton> (button, colour) || setAccentIfA<MasterLimiterButton> (button, colour)
        || setAccentIfA<MinimalSettingsButton> (button, colour) || setAccentIfA<PageNavButton> (button, colour)
        || setAccentIfA<MinimalMenuButton> (button, colour) || setAccentIfA<MinimalSaveButton> (button, colour)
        || setAccentIfA<PresetFileIconButton> (button, colour) || setAccentIfA<MinimalCaretButton> (button, colour)
        || setAccentIfA<PresetActionButton> (button, colour);
}

// A null component is skipped. The bounds are set even when visible is false, so a component shown
// later is already in place.
void show (juce::Component* component, juce::Rectangle<int> area, bool visible = true)
{
    if (component == nullptr)
        return;
    component->setBounds (area);
    component->setVisible (visible);
}

void setVisibleIfAny (juce::Component* component, bool visible)
{
    if (component != nullptr)
        component->setVisible (visible);
}

void toFrontIfAny (juce::Component* component)
{
    if (component != nullptr)
        component->toFront (false);
}

juce::Rectangle<int> cornerAt (int x, int y)
{
    return { x, y, cornerButton, cornerButton };
}

// Beside a card: the expand button right of its middle, the carets left of it.
juce::Rectangle<int> expandButtonArea (juce::Rectangle<int> card)
{
    return cornerAt (card.getRight() + 2, card.getY() + card.getHeight() / 2 - 7);
}

// Both carets are placed or neither is. A card at y 100 and 95 high has its middle at 147, so the
// upper one spans 132 to 146 and the lower one 148 to 162, both 2 clear of the card's left edge.
void placeCarets (MinimalCaretButton* up, MinimalCaretButton* down, juce::Rectangle<int> card)
{
    if (up == nullptr || down == nullptr)
        return;
    const auto middle = card.getY() + card.getHeight() / 2;
    show (up, cornerAt (card.getX() - 16, middle - 15));
    show (down, cornerAt (card.getX() - 16, middle + 1));
}

// Everything the group owns besides its cells, in declaration order.
std::vector<juce::Component*> memberComponents (const EffectGroup& group)
{
    std::vector<juce::Component*> components;
    for (juce::Component* component :
         { (juce::Component*) group.expandButton.get(), (juce::Component*) group.titleLabel.get(),
           (juce::Component*) group.categorySelector.get(), (juce::Component*) group.typeSelector.get(),
           (juce::Component*) group.modelSelector.get(), (juce::Component*) group.presetSelector.get(),
           (juce::Component*) group.removeButton.get(), (juce::Component*) group.card.get(),
           (juce::Component*) group.caretUpButton.get(), (juce::Component*) group.caretDownButton.get(),
           (juce::Component*) group.insertAfterButton.get(), (juce::Component*) group.insertBeforeButton.get(),
           (juce::Component*) group.extraButton.get(), (juce::Component*) group.infoButton.get(),
           (juce::Component*) group.eqDisplay.get() })
        if (component != nullptr)
            components.push_back (component);
    return components;
}

// Cells past the end of cellInfoButtons have no info button; callers get null for them as for an
// unset entry.
CardInfoButton* cellInfoButton (const EffectGroup& group, std::size_t index)
{
    return index < group.cellInfoButtons.size() ? group.cellInfoButtons[index].get() : nullptr;
}
} // namespace

//==============================================================================
std::unique_ptr<EffectGroup> makeEffectGroup()
{
    return std::make_unique<EffectGroup>();
}

// An empty caption marks a cell as unused unless showWithoutCaption is set. setVisible, layout and
// layoutCells share this test, so the rows counted match the cells placed.
bool EffectGroup::showsCell (const KnobCell& cell)
{
    return cell.caption != nullptr && cell.knob != nullptr
           && (cell.caption->getText().isNotEmpty() || cell.showWithoutCaption);
}

void EffectGroup::setVisible (bool visible)
{
    for (juce::Component* component :
         { (juce::Component*) expandButton.get(), (juce::Component*) titleLabel.get(),
           (juce::Component*) categorySelector.get(), (juce::Component*) typeSelector.get(),
           (juce::Component*) modelSelector.get(), (juce::Component*) presetSelector.get(),
           (juce::Component*) removeButton.get(), (juce::Component*) card.get(),
           (juce::Component*) caretUpButton.get(), (juce::Component*) caretDownButton.get(),
           (juce::Component*) infoButton.get(), (juce::Component*) eqDisplay.get() })
        setVisibleIfAny (component, visible);

    setVisibleIfAny (insertAfterButton.get(), visible && showInsertButtons);
    setVisibleIfAny (insertBeforeButton.get(), visible && showInsertButtons);
    // The test for > 0 comes first, so a negative type never reaches the unsigned cast. An effect
    // without control descriptors gets no extra button.
    if (extraButton != nullptr)
        extraButton->setVisible (visible && effectType > 0
                                 && ! getEffectControlDescriptors (static_cast<std::uint32_t> (effectType)).empty());

    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        auto& cell = cells[i];
        if (cell.caption == nullptr || cell.knob == nullptr)
            continue;

        const auto cellVisible = visible && showsCell (cell);
        cell.caption->setVisible (cellVisible);
        cell.knob->setVisible (cellVisible);
        setVisibleIfAny (cell.badge.get(), cellVisible);
        setVisibleIfAny (cellInfoButton (*this, i), cellVisible);
    }
}

// Components already in parent are skipped, so the call can be repeated after cells were added.
// addChildComponent leaves visibility as it is; setVisible and the layout methods decide that.
void EffectGroup::addToParent (juce::Component& parent)
{
    std::vector<juce::Component*> components = memberComponents (*this);
    for (const auto& cell : cells)
        cell.appendComponents (components);
    for (const auto& button : cellInfoButtons)
        if (button != nullptr)
            components.push_back (button.get());

    for (auto* component : components)
        if (component->getParentComponent() != &parent)
            parent.addChildComponent (component);
}

// The group gets its accent only when both the caller's active and its own slotOn hold; otherwise
// the same grey stands in for both accent shades.
void EffectGroup::applyAccentColours (bool active, const AccentColours& colours)
{
    const auto on = active && slotOn;
    const auto grey = getGreyPalette()[1];
    const auto c = on ? colours.accent : grey;
    const auto d = on ? colours.accentDim : grey;

    if (titleLabel != nullptr)
        titleLabel->setColour (juce::Label::textColourId, d);
    for (auto* selector : { categorySelector.get(), typeSelector.get(), modelSelector.get() })
        if (selector != nullptr)
            selector->colour = c;
    if (presetSelector != nullptr)
    {
        presetSelector->colour = c;
        presetSelector->labelTextColour = d;
        for (auto* arrow : { presetSelector->previousButton.get(), presetSelector->nextButton.get() })
            if (arrow != nullptr)
                arrow->accentColour = c;
    }

    if (removeButton != nullptr)
        removeButton->accentColour = c;
    if (card != nullptr)
        card->colour = c;
    for (auto* caret : { caretUpButton.get(), caretDownButton.get(), expandButton.get() })
        if (caret != nullptr)
            caret->accentColour = c;
    for (auto* insert : { insertAfterButton.get(), insertBeforeButton.get() })
        if (insert != nullptr)
            insert->accentColour = c;
    if (extraButton != nullptr)
        setIconButtonAccent (*extraButton, c);
    if (infoButton != nullptr)
        infoButton->accentColour = c;
    for (const auto& button : cellInfoButtons)
        if (button != nullptr)
            button->accentColour = c;
    if (eqDisplay != nullptr)
        eqDisplay->accentColour = c;

    for (auto& cell : cells)
    {
        if (cell.caption == nullptr || cell.knob == nullptr)
            continue;

        // A badge with modulationOn false greys its knob even in a group that is on; a cell
        // without a badge follows the group alone.
        const auto knobOn = on && (cell.badge == nullptr || cell.badge->modulationOn);
        applyKnobColours (*cell.knob, *cell.caption, colours, knobOn);
        cell.knob->setColour (juce::Slider::textBoxTextColourId, knobOn ? colours.knobLight : getGreyPalette()[0]);
        // The badge darkens its MIN/MAX captions from this colour itself.
        if (cell.badge != nullptr)
            cell.badge->setAccentColour (c);
    }

    // Has to follow the cell loop, which colours the first caption: in expandable groups the type
    // selector stands in that caption's place and must match it.
    if (typeSelector != nullptr && ! cells.empty() && cells.front().caption != nullptr)
        typeSelector->labelTextColour = cells.front().caption->findColour (juce::Label::textColourId);
    if (modelSelector != nullptr)
        modelSelector->labelTextColour = d;

    // Assigning a colour field draws nothing by itself, so the group's components are repainted
    // here.
    for (auto* component : memberComponents (*this))
        component->repaint();
    for (const auto& cell : cells)
    {
        std::vector<juce::Component*> cellComponents;
        cell.appendComponents (cellComponents);
        for (auto* component : cellComponents)
            component->repaint();
    }
    for (const auto& button : cellInfoButtons)
        if (button != nullptr)
            button->repaint();
}

// The 14 wide buttons overhang the card by 3 at its lower corners: right - 11 + 14 is right + 3.
void EffectGroup::placeInsertButtons (juce::Rectangle<int> cardArea, bool includeBefore)
{
    const auto bottom = cardArea.getBottom() - 11;
    if (includeBefore && insertBeforeButton != nullptr)
    {
        show (insertBeforeButton.get(), cornerAt (cardArea.getX() - 3, bottom), showInsertButtons);
        insertBeforeButton->toFront (false);
    }
    if (insertAfterButton != nullptr)
    {
        show (insertAfterButton.get(), cornerAt (cardArea.getRight() - 11, bottom), showInsertButtons);
        insertAfterButton->toFront (false);
    }
}

// Later entries end up on top, so the cell info buttons lie above the others listed. Hidden
// components are left out, so this belongs after layout has set what is visible.
void EffectGroup::bringButtonsToFront()
{
    std::vector<juce::Component*> components {
        categorySelector.get(),   typeSelector.get(),       modelSelector.get(),     presetSelector.get(),
        removeButton.get(),       insertBeforeButton.get(), insertAfterButton.get(), expandButton.get(),
        infoButton.get(),
    };
    for (const auto& button : cellInfoButtons)
        components.push_back (button.get());

    for (auto* component : components)
        if (component != nullptr && component->isVisible())
            component->toFront (false);
}

// Returns the y below the group. A group without an expand button is laid out in full and calling
// setVisible is left to the caller; one with the button is either collapsed or has its visibility
// set here.
int EffectGroup::layout (int x, int y, int width, CardList& cards)
{
    const auto hasExpand = expandButton != nullptr;
    for (auto* selector : { typeSelector.get(), modelSelector.get() })
        if (selector != nullptr)
            selector->labelStyle = hasExpand;
    if (hasExpand)
    {
        expandButton->pointsUp = expanded;
        expandButton->repaint();
    }

    if (hasExpand && ! expanded && ! cells.empty())
        return layoutCollapsed (x, y, cards);

    // Shows the whole group first; the parts an expandable group does not use are hidden again
    // further down, so the order must stay.
    if (hasExpand)
        setVisible (true);

    // Rounds up to whole rows. Six shown cells with an expand button make (6 + 0 + 5) / 6 = 1 row;
    // without one the leading slot makes it (6 + 1 + 5) / 6 = 2.
    const auto shown = static_cast<int> (std::count_if (cells.begin(), cells.end(), showsCell));
    const auto leadingSlots = hasExpand ? 0 : 1;  // without an expand button the selectors take the first column
    const auto rows = juce::jmax (1, (shown + leadingSlots + cellsPerRow - 1) / cellsPerRow);
    const auto height = effectType == equaliserType ? equaliserHeight : rows * rowPitch - rowGap;

    // Provisional: for an expandable group with placed cells, layoutCells replaces this with the
    // area of their cards and the expand button.
    bounds = { x, y, width, height };
    // Emptied first; layoutCells gives the title an area again when the first cell is shown.
    if (titleLabel != nullptr)
        titleLabel->setBounds ({});
    if (infoButton != nullptr)
        infoButton->setBounds ({});

    // A fixed column for expandable groups, a sixth of the width otherwise: 900 gives 150.
    const auto columnWidth = hasExpand ? expandColumnWidth : width / cellsPerRow;
    const auto cardWidth = juce::jmax (0, columnWidth);
    if (card != nullptr)
    {
        card->setBounds (x - 4, y - 10, cardWidth, 115);
        card->toBack();
    }

    // Only selectors that exist take a line, so the stack has no gaps: y + 19, y + 34 and so on.
    auto stacked = 0;
    for (auto* selector : { categorySelector.get(), typeSelector.get(), modelSelector.get(), presetSelector.get() })
        if (selector != nullptr)
            selector->setBounds (x, y + 19 + 15 * stacked++, columnWidth - 8, 13);

    if (removeButton != nullptr)
        removeButton->setBounds (x, y - 7, 16, 16);
    if (insertAfterButton != nullptr)
        insertAfterButton->setBounds (x + cardWidth - 24, y - 7, 16, 16);
    for (auto* component : { (juce::Component*) removeButton.get(), (juce::Component*) insertAfterButton.get(),
                              (juce::Component*) caretUpButton.get(), (juce::Component*) caretDownButton.get() })
        toFrontIfAny (component);

    // The display takes the place of the cells: it starts 8 before the end of the first column and
    // ends at x + width. layoutCells is not reached, so no card is added on this path.
    if (effectType == equaliserType)
    {
        if (eqDisplay != nullptr)
            eqDisplay->setBounds (x + columnWidth - 8, y, width - columnWidth + 8, height);
        return y + height + groupGap;
    }

    // layoutCells shows the preset selector, carets and insert button again where they apply; the
    // category selector, card and title label stay hidden. The title label still lends its style
    // to the preset selector.
    if (hasExpand)
        for (juce::Component* component :
             { (juce::Component*) categorySelector.get(), (juce::Component*) presetSelector.get(),
               (juce::Component*) card.get(), (juce::Component*) caretUpButton.get(),
               (juce::Component*) caretDownButton.get(), (juce::Component*) insertAfterButton.get(),
               (juce::Component*) titleLabel.get() })
            setVisibleIfAny (component, false);

    layoutCells (x, y, columnWidth, leadingSlots, cards);
    return y + height + groupGap;
}

// Called with at least one cell and an expand button, as layout checks. The group is hidden, then
// the first cell and the controls around it are shown again. If that cell lacks a caption or knob,
// the group stays hidden and takes no height.
int EffectGroup::layoutCollapsed (int x, int y, CardList& cards)
{
    setVisible (false);
    auto& first = cells.front();
    if (first.caption == nullptr || first.knob == nullptr)
        return y;

    first.knob->setVisible (true);
    setVisibleIfAny (first.badge.get(), true);
    // Has to come before the lines below, which read the cardBounds and caption bounds that it
    // sets.
    first.setBoundsCompact (x, y, cards);
    const auto cardArea = first.cardBounds;
    bounds = cardArea;

    if (presetSelector != nullptr)
    {
        if (titleLabel != nullptr)
            presetSelector->matchLabelStyle (*titleLabel);
        show (presetSelector.get(), { x, y - 8, presetSelectorWidth, 10 });
    }
    if (typeSelector != nullptr)
    {
        // The type selector takes the place and style of the caption, which stays hidden.
        typeSelector->matchLabelStyle (*first.caption);
        show (typeSelector.get(), first.caption->getBounds());
    }
    show (removeButton.get(), cornerAt (cardArea.getX() - 3, cardArea.getY() - 3));
    show (cellInfoButton (*this, 0), cornerAt (cardArea.getRight() - 11, cardArea.getY() - 3));
    show (expandButton.get(), expandButtonArea (cardArea));
    placeCarets (caretUpButton.get(), caretDownButton.get(), cardArea);
    placeInsertButtons (cardArea, true);
    // The expand button sticks out to the right of the card, so the union makes bounds 16 wider.
    bounds = cardArea.getUnion (expandButton->getBounds());
    return y + collapsedStep;
}

void EffectGroup::layoutCells (int x, int y, int columnWidth, int leadingSlots, CardList& cards)
{
    const auto hasExpand = expandButton != nullptr;
    auto placed = 0;
    juce::Rectangle<int> placedCards;
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        auto& cell = cells[i];
        if (! showsCell (cell))
            continue;

        // Counts shown cells, so hidden ones leave no hole. With one leading slot and columns of
        // 150, the sixth shown cell has position 6 and starts the second row at x, y + 121.
        const auto position = placed + leadingSlots;
        const auto cellX = x + (position % cellsPerRow) * columnWidth;
        const auto cellY = y + (position / cellsPerRow) * rowPitch;
        cell.setBounds (cellX, cellY, columnWidth - 8, cellShrink, cards);
        const auto cardArea = cell.cardBounds;
        if (cell.badge != nullptr)
            cell.badge->setBounds (cardArea);

        if (i == 0)
        {
            const juce::Rectangle<int> titleArea (cellX, cellY - 8, columnWidth - 8, 10);
            if (titleLabel != nullptr)
                titleLabel->setBounds (titleArea);
            if (hasExpand)
            {
                cell.caption->setVisible (false);
                if (presetSelector != nullptr)
                {
                    if (titleLabel != nullptr)
                        presetSelector->matchLabelStyle (*titleLabel);
                    show (presetSelector.get(), titleArea);
                    presetSelector->toFront (false);
                }
                if (typeSelector != nullptr)
                {
                    typeSelector->matchLabelStyle (*cell.caption);
                    typeSelector->setBounds (cell.caption->getBounds());
                }
                placeInsertButtons (cardArea, true);
            }
            if (removeButton != nullptr)
                removeButton->setBounds (cornerAt (cardArea.getX() - 3, cardArea.getY() - 3));
        }

        show (cellInfoButton (*this, i), cornerAt (cardArea.getRight() - 11, cardArea.getY() - 3));

        if (hasExpand)
        {
            // Moved again for each placed cell, so the expand and insert-after buttons end up at
            // the last card, while the carets stay at the first.
            show (expandButton.get(), expandButtonArea (cardArea));
            if (insertAfterButton != nullptr)
                show (insertAfterButton.get(), cornerAt (cardArea.getRight() - 11, cardArea.getBottom() - 11),
                      showInsertButtons);
            if (placed == 0)
                placeCarets (caretUpButton.get(), caretDownButton.get(), cardArea);
        }

        for (juce::Component* component :
             { (juce::Component*) cellInfoButton (*this, i), (juce::Component*) removeButton.get(),
               (juce::Component*) expandButton.get(), (juce::Component*) insertAfterButton.get(),
               (juce::Component*) insertBeforeButton.get(), (juce::Component*) caretUpButton.get(),
               (juce::Component*) caretDownButton.get() })
            toFrontIfAny (component);

        placedCards = placed == 0 ? cardArea : placedCards.getUnion (cardArea);
        ++placed;
    }

    if (hasExpand && placed > 0)
        bounds = placedCards.getUnion (expandButton->getBounds());
}

//==============================================================================
juce::Path EffectGroup::buildOutline() const
{
    // A copy, as it is sorted here. Without cards the bounds stand in as one rectangle.
    auto rectangles = cardRects;
    if (rectangles.empty() && ! bounds.isEmpty())
        rectangles.push_back (bounds);
    // Rows are found by comparing with the last one only, so the cards must come in order of y.
    std::stable_sort (rectangles.begin(), rectangles.end(),
                      [] (const auto& a, const auto& b) { return a.getY() < b.getY(); });

    std::vector<juce::Rectangle<float>> rows;
    for (const auto& rectangle : rectangles)
    {
        if (rectangle.getWidth() == 0 || rectangle.getHeight() == 0)
            continue;
        // Cards join a row only when their y is equal: cards at y 16, 16 and 137 give two rows,
        // the first spanning both of its cards.
        if (! rows.empty() && (int) rows.back().getY() == rectangle.getY())
            rows.back() = rows.back().getUnion (rectangle.toFloat());
        else
            rows.push_back (rectangle.toFloat());
    }

    juce::Path path;
    if (rows.empty())
        return path;

    for (auto& row : rows)
        row = { row.getX() - outlineGrowth, row.getY() - outlineGrowth,
                juce::jmax (0.0f, row.getWidth() + 2.0f * outlineGrowth),
                juce::jmax (0.0f, row.getHeight() + 2.0f * outlineGrowth) };

    // Halfway between a row and the one above it, where the outline steps sideways.
    const auto stepHeight = [&rows] (std::size_t i) { return (rows[i - 1].getBottom() + rows[i].getY()) / 2.0f; };

    // Equal neighbours (rows of one width) would give the corner rounding zero-length sides.
    path.startNewSubPath (rows.front().getTopLeft());
    auto last = rows.front().getTopLeft();
    const auto lineTo = [&path, &last] (float x, float y)
    {
        if (juce::Point<float> (x, y) == last)
            return;
        path.lineTo (x, y);
        last = { x, y };
    };

    // Clockwise: along the top, down the right side with a step at each row change, then along the
    // bottom and up the left side.
    lineTo (rows.front().getRight(), rows.front().getY());
    for (std::size_t i = 1; i < rows.size(); ++i)
    {
        lineTo (rows[i - 1].getRight(), stepHeight (i));
        lineTo (rows[i].getRight(), stepHeight (i));
    }
    lineTo (rows.back().getRight(), rows.back().getBottom());
    lineTo (rows.back().getX(), rows.back().getBottom());
    // Stops at 1 because stepHeight needs a row above, and the unsigned index must not go below 0.
    for (auto i = rows.size() - 1; i > 0; --i)
    {
        lineTo (rows[i].getX(), stepHeight (i));
        lineTo (rows[i - 1].getX(), stepHeight (i));
    }
    path.closeSubPath();
    return path.createPathWithRoundedCorners (outlineCorner);
}

// The path is in the coordinates of the cards; origin shifts it to those of g. Nothing is built
// when the clip is empty.
void EffectGroup::paintOutline (juce::Graphics& g, juce::Point<int> origin, const AccentColours& colours) const
{
    if (bounds.isEmpty() || g.getClipBounds().isEmpty())
        return;

    const auto outline = buildOutline();
    if (outline.isEmpty())
        return;

    g.setColour (colours.knobDark);
    g.strokePath (outline,
                  juce::PathStrokeType (outlineThickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt),
                  juce::AffineTransform::translation (origin.toFloat()));
}

// Collapsed groups sit side by side in columns of 146; a full group takes a row to itself. Returns
// the y where further content can start, which without any groups is top or 16, whichever is
// larger.
int layoutEffectGroups (std::vector<std::unique_ptr<EffectGroup>>& groups, int top, int width, CardList& cards)
{
    auto y = juce::jmax (top, firstGroupY);
    auto column = 0;
    auto rowTop = y;
    const auto columnsPerRow = juce::jmax (1, width / groupColumnPitch);

    for (auto& group : groups)
    {
        if (group == nullptr)
            continue;

        const auto full = group->expandButton == nullptr || group->expanded;
        // Closes a row that collapsed groups have begun, so the full group starts below them.
        if (full && column > 0)
        {
            rowTop = y;
            column = 0;
        }

        // Cards from this index on are this group's own, since layout adds to the end of the
        // shared list.
        const auto firstCard = cards.size();
        y = group->layout (firstGroupX + column * groupColumnPitch, rowTop, width, cards);
        group->cardRects.assign (cards.begin() + static_cast<std::ptrdiff_t> (firstCard), cards.end());
        group->bringButtonsToFront();

        // Keeps 26 free below the area the group covers when that reaches further than the y
        // layout returned.
        if (! group->bounds.isEmpty())
            y = juce::jmax (y, group->bounds.getBottom() + rowGap);

        // A full group ends its row without touching the count. With 6 columns the sixth collapsed
        // group raises column from 5 to 6, and the next one starts a new row.
        if (full || ++column >= columnsPerRow)
        {
            column = 0;
            rowTop = y;
        }
    }
    return y;
}

} // namespace zarvo
