#pragma once

#include "presets/PresetLibrary.h"
#include "ui/widgets/IconButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace zarvo
{

// One category of the browser list: its caption (owned, a child of the list content) and its
// preset buttons in order (owned by the editor's button list).
struct PresetCategorySection
{
    std::unique_ptr<juce::Label> caption;
    std::vector<PresetActionButton*> buttons;
};

// What a preset button's click needs: the editor and a full copy of the entry. The click
// rebuilds the browser and so deletes the button that holds this: copy it before use.
template <typename Editor>
struct PresetEntryCapture
{
    Editor* editor = nullptr;
    PresetListEntry entry;
};

// The order of the presets inside one section of the list: by name ignoring case, equal names
// by preset id, so neither the folder walk nor a rescan moves a preset.
bool comesBeforeInSection (const PresetListEntry& first, const PresetListEntry& second);

// Flows the buttons left to right in rows of the given height 6 pixels apart: each as wide as
// its bold text plus 28, at least 64, at most maxWidth, 8 pixels between buttons. Sets each
// button's font height first (half the row height when 0 or less); returns the height used.
int layoutFlowButtons (const std::vector<std::unique_ptr<PresetActionButton>>& buttons, int maxWidth, int rowHeight,
                       float fontHeight);

// Places the sections one below the other: a 20-pixel caption row, then the buttons in five
// columns 6 pixels apart on a 26-pixel row pitch. Returns the height used.
int layoutButtonGroups (const std::vector<PresetCategorySection>& sections, int width, float fontHeight);

} // namespace zarvo
