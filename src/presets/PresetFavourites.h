#pragma once

#include "presets/PresetLibrary.h"

#include <juce_core/juce_core.h>

#include <memory>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace zarvo
{

// The user's favourite presets, kept in one small XML file beside the preset library that the
// plug-in and the standalone program share. Nothing is cached: every call reads the file
// afresh, so what another instance wrote before the call counts, and every change of the file
// is made under the library lock (presets/LibraryLock.h), so that two programs marking
// favourites at once keep both their changes. Message thread only.

// The most favourites the list keeps; the file they make always reads back.
inline constexpr int maximumFavouritePresets = 10000;

inline constexpr const char* favouriteNotSavedMessage = "Could not save favourite selection.";
inline constexpr const char* favouritesFullMessage =
    "The favourites list is full (10,000 presets). Remove a favourite to add another.";

// <application data>/Zarvo Audio/Preset Ratings/Zarvo Kestan.xml; only forms the favourites path.
juce::File presetRatingsFile();
// <application data>/Zarvo Audio/Preset Favourites/Zarvo Kestan.xml
juce::File favouritesFile();

// Texts kept side by side in blocks of a few kilobytes, each where it was put for the life of
// the store. One block for thousands of texts would be large enough for the allocator to map
// fresh pages for it at every use, which cost more than the rest of a read of the favourites.
class TextBlocks
{
public:
    std::string_view keep (std::string_view text);

private:
    std::vector<std::unique_ptr<char[]>> blocks;
    std::size_t used = 0, size = 0;
};

// The favourites as one read of the file found them: for a list of presets, one read instead
// of one per preset. Empty when the file is missing, unreadable or malformed.
class FavouritePresets
{
public:
    bool contains (const juce::String& presetId, const juce::String& bankId) const;

private:
    friend class FavouritesFile;

    struct IdsHash
    {
        std::size_t operator() (const std::pair<std::string_view, std::string_view>& pair) const noexcept;
    };

    // Each favourite's ids as their bytes, looked up in constant time.
    TextBlocks texts;
    std::unordered_set<std::pair<std::string_view, std::string_view>, IdsHash> ids;
};

FavouritePresets readFavouritePresets();

// What the browser reads at each rebuild: which of the presets are favourites, after
// repairLegacyFavourites with them, in the one read of the file the repair makes when it
// finds nothing to repair. A preset that is not among them is not asked about.
FavouritePresets readRepairedFavouritePresets (const std::vector<PresetListEntry>& presets);

// False when the file is missing, unreadable or malformed.
bool isFavouritePreset (const juce::String& presetId, const juce::String& bankId);

// Marks or unmarks one preset. The result is what the user is told, empty when the file was
// replaced, or when there is no file to unmark a preset in (none is created then): empty ids
// and a failed write give favouriteNotSavedMessage, a busy library the lock's refusal, and a
// star beyond maximumFavouritePresets (or a list too large to read back) favouritesFullMessage;
// the file is then as it was. A file that exists but cannot be read, that the XML guard
// refuses, or whose root is not a favourites list is never overwritten: it is moved to a new
// name beside it, which `keptAside` receives, and a fresh list is started.
juce::String setFavouritePreset (const juce::String& presetId, const juce::String& bankId, bool favourite, juce::File* keptAside = nullptr);

// The star's click: setFavouritePreset with the other way round from what the list holds, as
// read under the same lock as the change (isFavouritePreset's rule).
juce::String toggleFavouritePreset (const juce::String& presetId, const juce::String& bankId, juce::File* keptAside = nullptr);

// What the user is told, once, about a favourites file that was kept aside.
juce::String describeKeptFavourites (const juce::File& keptAside);

// Gives records that name a preset by name, category and factory flag the ids of the one
// preset that matches; ambiguous or unmatched records stay as they are. Writes only when a
// record changed, never creates the file, reports no failure; while another program holds the
// library it leaves the file for a later call rather than wait.
void repairLegacyFavourites (const std::vector<PresetListEntry>& presets);

} // namespace zarvo
