#pragma once

#include "presets/PresetLibrary.h"
#include "ui/widgets/IconButtons.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>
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
            inOrder.push_back (std::move (component));
    }

    void keep (std::vector<std::unique_ptr<ComponentType>>& components)
    {
        inOrder.reserve (inOrder.size() + components.size());

        for (auto& component : components)
            keep (std::move (component));
        components.clear();
    }

    // The component kept under this id, or null. A rebuild mostly asks for its rows in the order
    // the last one kept them: the one after the last taken is tried first, and the ids are
    // looked up only when it is not the one.
    std::unique_ptr<ComponentType> take (const juce::String& id)
    {
        if (next < inOrder.size() && inOrder[next] != nullptr && SameId {}(inOrder[next]->getComponentID(), id))
            return std::move (inOrder[next++]);

        if (! indexed)
        {
            positions.reserve (inOrder.size());

            for (std::size_t i = 0; i < inOrder.size(); ++i)
                if (inOrder[i] != nullptr)
                    positions.emplace (inOrder[i]->getComponentID(), i);

            indexed = true;
        }

        // Ids kept twice: each is taken once.
        for (auto [at, end] = positions.equal_range (id); at != end; ++at)
        {
            if (auto& component = inOrder[at->second]; component != nullptr)
            {
                next = at->second + 1;
                positions.erase (at);
                return std::move (component);
            }
        }

        return nullptr;
    }

private:
    // Ids hashed as their bytes: JUCE's own hash decodes every character, which a rebuild of a
    // few thousand rows keyed by file paths would notice.
    struct IdHash
    {
        std::size_t operator() (const juce::String& id) const noexcept { return std::hash<std::string_view> {}(id.toRawUTF8()); }
    };

    struct SameId
    {
        bool operator() (const juce::String& a, const juce::String& b) const noexcept { return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) == 0; }
    };

    std::vector<std::unique_ptr<ComponentType>> inOrder;  // a taken one leaves null behind
    std::size_t next = 0;
    bool indexed = false;
    std::unordered_multimap<juce::String, std::size_t, IdHash, SameId> positions;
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
