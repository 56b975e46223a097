#pragma once

#include "presets/PresetLibrary.h"
#include "ui/widgets/IconButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <string_view>
#include <unordered_map>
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
// rebuilds the browser, which replaces the click that holds this (and may delete its button):
// copy it before use.
template <typename Editor>
struct PresetEntryCapture
{
    Editor* editor = nullptr;
    PresetListEntry entry;
};

// Components of the browser's last rebuild by their component ids, for the next rebuild to take
// again: a row that shows again keeps its component, so a rebuild makes, deletes and repaints
// only what changed. Whatever is not taken again is deleted with the pool.
template <typename ComponentType>
class KeptComponents
{
public:
    void keep (std::unique_ptr<ComponentType> component)
    {
        if (component != nullptr)
        {
            const auto id = component->getComponentID();
            kept[id] = std::move (component);
        }
    }

    void keep (std::vector<std::unique_ptr<ComponentType>>& components)
    {
        for (auto& component : components)
            keep (std::move (component));
        components.clear();
    }

    // The component kept under this id, or null.
    std::unique_ptr<ComponentType> take (const juce::String& id)
    {
        const auto found = kept.find (id);
        if (found == kept.end())
            return nullptr;

        auto component = std::move (found->second);
        kept.erase (found);
        return component;
    }

private:
    // Ids hashed as their bytes: JUCE's own hash decodes every character, which a rebuild of a
    // few thousand rows keyed by file paths would notice.
    struct IdHash
    {
        std::size_t operator() (const juce::String& id) const noexcept { return std::hash<std::string_view> {}(id.toRawUTF8()); }
    };

    std::unordered_map<juce::String, std::unique_ptr<ComponentType>, IdHash> kept;
};

// The kept button of this id brought to the text and the selected look given (repainted only
// when they changed), or a new one, made visible in `parent`. The caller sets its click.
std::unique_ptr<PresetActionButton> takeBrowserButton (KeptComponents<PresetActionButton>& kept, const juce::String& id,
                                                       const juce::String& text, bool on, juce::Colour accent,
                                                       juce::Component& parent);

// Hides the component while it lives. A child's isShowing then stops at it instead of asking
// the window system whether the window is minimised: a rebuild or a layout that adds, deletes
// or moves many rows makes no round trip per row. Nothing paints in between. A row that had the
// keyboard focus loses it.
class HiddenWhileChanging
{
public:
    explicit HiddenWhileChanging (juce::Component& component);
    ~HiddenWhileChanging();

    HiddenWhileChanging (const HiddenWhileChanging&) = delete;
    HiddenWhileChanging& operator= (const HiddenWhileChanging&) = delete;

private:
    juce::Component& hidden;
    const bool wasVisible;
};

// The order of the presets inside one section of the list: by name ignoring case, equal names
// by preset id, so neither the folder walk nor a rescan moves a preset.
bool comesBeforeInSection (const PresetListEntry& first, const PresetListEntry& second);

// Flows the buttons left to right in rows of the given height 6 pixels apart from `origin` on:
// each as wide as its bold text plus 28, at least 64, at most maxWidth, 8 pixels between
// buttons. Sets each button's font height first (half the row height when 0 or less); returns
// the height used.
int layoutFlowButtons (const std::vector<std::unique_ptr<PresetActionButton>>& buttons, int maxWidth, int rowHeight,
                       float fontHeight, juce::Point<int> origin = {});

// Places the sections one below the other: a 20-pixel caption row, then the buttons in five
// columns 6 pixels apart on a 26-pixel row pitch. Returns the height used.
int layoutButtonGroups (const std::vector<PresetCategorySection>& sections, int width, float fontHeight);

} // namespace zarvo
