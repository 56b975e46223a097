#pragma once

#include "ui/cells/KnobCell.h"
#include "ui/cells/MessageThreadParameterListener.h"
#include "ui/rack/EffectSelectorControl.h"
#include "ui/rack/GraphicEqDisplay.h"

#include <array>
#include <memory>
#include <vector>

namespace zarvo
{

// The components that show one effect slot of the rack, or one help card: selectors and
// buttons of the first column, then knob cells in rows of six. Every member but the cells
// is optional; a missing one is skipped everywhere. Members die in reverse order, so the
// attachments at the end go before the widgets they drive and the cells before nothing
// they need. Message thread only.
struct EffectGroup
{
    bool slotOn = true;       // false: the group is grey whatever the colouring asks for
    bool expanded = false;    // with an expand button: all cells (true) or only the first
    bool showInsertButtons = true;
    std::unique_ptr<MinimalCaretButton> expandButton;  // absent: the group cannot collapse
    juce::String title;
    int slotIndex = -1;
    int effectType = 0;  // 14 lays the group out around its equaliser display
    std::unique_ptr<juce::Label> titleLabel;
    std::unique_ptr<EffectSelectorControl> categorySelector, typeSelector, modelSelector, presetSelector;
    int presetIndex = -1;
    std::unique_ptr<MinimalCloseButton> removeButton;
    std::unique_ptr<EffectSelectorCard> card;
    std::unique_ptr<MinimalCaretButton> caretUpButton, caretDownButton;
    std::unique_ptr<MinimalAddButton> insertAfterButton, insertBeforeButton;
    std::unique_ptr<juce::Button> extraButton;  // any icon button; shown only for types with extra controls
    std::vector<KnobCell> cells;
    juce::Rectangle<int> bounds;
    CardList cardRects;
    std::unique_ptr<CardInfoButton> infoButton;
    std::vector<std::unique_ptr<CardInfoButton>> cellInfoButtons;  // index = cell index; entries may be null

    // What the group's builder adds. The power switch may move on the audio thread for the
    // card's whole life, so its listener never posts from there.
    std::unique_ptr<MessageThreadParameterListener> powerAttachment, modelAttachment;
    std::unique_ptr<PolledParameterAttachment> syncAttachment;
    std::unique_ptr<GraphicEqDisplay> eqDisplay;
    std::array<std::unique_ptr<PolledParameterAttachment>, 17> eqAttachments;

    // Places the group at (x, y) and returns the next free y. A collapsible group that is
    // collapsed shows only its first cell with the selectors and buttons around its card.
    int layout (int x, int y, int width, CardList& cards);
    // The collapsed group: its first cell, with the selectors and buttons around its card.
    int layoutCollapsed (int x, int y, CardList& cards);
    // The open group's shown cells, cellsPerRow to a row after leadingSlots columns; the first
    // carries the title, and a collapsible group's selectors and buttons go around the cards.
    void layoutCells (int x, int y, int columnWidth, int leadingSlots, CardList& cards);

    // Cells with an empty caption stay hidden unless they are marked to show without one.
    void setVisible (bool visible);

    // Adds every component not yet a child of the parent, keeping it hidden or shown.
    void addToParent (juce::Component& parent);

    // Accent colours while active and the slot is on; greys otherwise.
    void applyAccentColours (bool active, const AccentColours& colours);

    // The line around the group's cards, row by row, with rounded corners; empty without cards.
    juce::Path buildOutline() const;
    void paintOutline (juce::Graphics& g, juce::Point<int> origin, const AccentColours& colours) const;

    // The insert buttons at the card's bottom corners (before only with includeBefore).
    void placeInsertButtons (juce::Rectangle<int> cardArea, bool includeBefore);

    // Selectors and buttons above the cells, those that show.
    void bringButtonsToFront();

    // Whether the cell has a caption and a knob and shows in the group.
    static bool showsCell (const KnobCell& cell);
};

std::unique_ptr<EffectGroup> makeEffectGroup();

// Lays out the rack's (or a help card's) groups from max(top, 16): collapsed groups side by
// side in columns 146 apart from x = 30, a full group on a row of its own. Returns the bottom.
int layoutEffectGroups (std::vector<std::unique_ptr<EffectGroup>>& groups, int top, int width, CardList& cards);

} // namespace zarvo
