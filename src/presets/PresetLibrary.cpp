#include "presets/PresetLibrary.h"

#include "presets/ApplicationDataFolder.h"
#include "presets/LibraryRecovery.h"
#include "presets/PresetDescription.h"
#include "presets/PresetFileWalk.h"
#include "presets/PresetFolderIndex.h"
#include "presets/PresetFormat.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetReader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <numeric>
#include <string_view>
#include <unordered_map>

namespace zarvo
{
namespace
{
std::optional<juce::File>& factoryPresetFolderOverride()
{
    static std::optional<juce::File> folder;
    return folder;
}

std::atomic<std::uint64_t> presetListEntryReads { 0 };

juce::String orIfEmpty (const juce::String& text, const char* fallback)
{
    return text.isEmpty() ? juce::String (fallback) : text;
}

// Presets of the FM engine share the folders; their label says how many operators they run.
juce::String fmEngineLabel (const juce::XmlElement& preset)
{
    bool isFmPreset = false;
    double operatorCount = -1.0;

    for (const auto* child : preset.getChildIterator())
    {
        if (! isPresetParamElement (*child))
            continue;

        const auto id = child->getStringAttribute ("id");
        isFmPreset = isFmPreset || id == "op1Ratio" || id == "sixOperatorAlgorithm";

        if (id == "operatorCount")
        {
            double value = 0.0;
            // nearbyint rounds halves to the even neighbour.
            operatorCount = parsePresetNumber (child->getStringAttribute ("value"), value) && value >= 0.0 && value <= 2.0
                              ? std::nearbyint (value)
                              : -1.0;
        }
    }

    if (! isFmPreset)
        return {};
    if (operatorCount == 0.0)
        return "OP 2 - UNISON 7";
    return operatorCount == 2.0 ? "OP 6" : "OP 4";
}
} // namespace

juce::File factoryPresetFolderFor (const juce::File& moduleFile)
{
    auto folder = moduleFile.getParentDirectory();

    for (int level = 0; level < 4; ++level, folder = folder.getParentDirectory())
        if (folder.hasFileExtension ("vst3"))
            return folder.getChildFile ("Contents").getChildFile ("Resources").getChildFile ("Presets");

    return moduleFile.getSiblingFile ("Presets");
}

juce::File factoryPresetFolder()
{
    if (const auto& folder = factoryPresetFolderOverride())
        return *folder;

    // The plug-in's shared object when loaded by a host, the program file when standalone.
    return factoryPresetFolderFor (juce::File::getSpecialLocation (juce::File::currentExecutableFile));
}

void setFactoryPresetFolderOverride (std::optional<juce::File> folder)
{
    factoryPresetFolderOverride() = std::move (folder);
}

juce::File userPresetFolderLocation()
{
    const auto applicationData = getApplicationDataFolder();

    // A child of the empty file would land at the file-system root.
    if (applicationData == juce::File())
        return {};

    return applicationData.getChildFile (presetProductName).getChildFile ("Presets");
}

juce::File userPresetFolder()
{
    const auto folder = userPresetFolderLocation();

    if (folder == juce::File())
        return {};

    // Before anything reads it, or an empty one is made: an import that died may have left it
    // aside, and one under way in another program is about to move its copy into this place.
    if (recoverUserPresetLibrary (folder))
        folder.createDirectory();
    return folder;
}

bool readPresetListEntry (const juce::File& file, PresetListEntry& entry, bool factory)
{
    ++presetListEntryReads;

    // The reading checks already refuse a root other than "PARAMETERS" and a preset without
    // a "PARAM" carrying "id" and "value".
    const auto preset = loadPresetXmlFile (file);
    return preset != nullptr && fillPresetListEntry (*preset, file, entry, factory);
}

bool fillPresetListEntry (juce::XmlElement& preset, const juce::File& file, PresetListEntry& entry, bool factory)
{
    if (! ensurePresetIdentity (preset, factory))
        return false;

    entry.presetId = preset.getStringAttribute ("presetId");
    entry.bankId = preset.getStringAttribute ("bankId");
    entry.name = preset.hasAttribute ("name") ? preset.getStringAttribute ("name") : file.getFileNameWithoutExtension();
    entry.category = preset.getStringAttribute ("category");

    const auto description = preset.getStringAttribute ("description").trim();
    entry.description = description.isNotEmpty() ? description : describePreset (preset, entry.category);
    entry.author = preset.getStringAttribute ("author").trim();
    entry.bank = orIfEmpty (preset.getStringAttribute ("bank").trim(), factory ? factoryBankTitle : defaultUserBankTitle);

    if (auto label = fmEngineLabel (preset); label.isNotEmpty())
        entry.engineLabel = label;

    entry.factory = preset.getBoolAttribute ("factory");
    entry.featured = preset.getBoolAttribute ("featured");
    entry.markedForDeletion = preset.getBoolAttribute ("markedForDeletion");
    entry.maximumCpuPercent = static_cast<float> (preset.getDoubleAttribute ("maximumCpuPercent", -1.0));
    entry.maximumOutputDb = static_cast<float> (preset.getDoubleAttribute ("maximumOutputDb", -1000.0));
    entry.file = file;
    return true;
}

std::uint64_t presetListEntryReadCount() noexcept
{
    return presetListEntryReads.load();
}

std::vector<PresetListEntry> scanPresetFolder (const juce::File& folder, bool factory)
{
    return scanPresetFiles (folder, findPresetFiles (folder), factory).entries;
}

std::vector<PresetListEntry> findPresetEntries (const juce::File& folder, bool factory, const juce::String& presetId,
                                               const juce::String& bankId)
{
    auto entries = lookUpPresetFolder (folder, factory, { { presetId }, {}, {} });
    entries.erase (std::remove_if (entries.begin(), entries.end(), [&bankId] (const PresetListEntry& entry) { return entry.bankId != bankId; }),
                   entries.end());
    return entries;
}

bool operator== (const PresetListEntry& a, const PresetListEntry& b)
{
    return a.name == b.name && a.category == b.category && a.description == b.description && a.engineLabel == b.engineLabel
        && a.author == b.author && a.bank == b.bank && a.presetId == b.presetId && a.bankId == b.bankId
        && a.maximumCpuPercent == b.maximumCpuPercent && a.maximumOutputDb == b.maximumOutputDb && a.factory == b.factory
        && a.featured == b.featured && a.markedForDeletion == b.markedForDeletion && a.file == b.file;
}

bool operator!= (const PresetListEntry& a, const PresetListEntry& b)
{
    return ! (a == b);
}

bool presetNamesMatch (const juce::String& a, const juce::String& b)
{
    return a.trim().equalsIgnoreCase (b.trim());
}

std::vector<PresetBank> collectPresetBanks (const std::vector<PresetListEntry>& entries)
{
    std::vector<PresetBank> banks;
    // Each bank's place, by its id's bytes: JUCE's own comparison decodes every character, and a
    // search of the banks for every entry takes the number of banks times the entries.
    std::unordered_map<std::string_view, std::size_t> places;

    for (const auto& entry : entries)
    {
        if (const auto [place, isNew] = places.try_emplace (entry.bankId.toRawUTF8(), banks.size()); ! isNew)
            banks[place->second].factory = banks[place->second].factory || entry.factory;
        else
            banks.push_back ({ entry.bankId, entry.bank, entry.factory });
    }

    return banks;
}

juce::String presetFolderSignature (const juce::File& folder)
{
    return presetFolderSignature (findPresetFiles (folder));
}

juce::String presetFolderSignature (const std::vector<PresetFileInfo>& files)
{
    std::vector<const char*> paths;
    paths.reserve (files.size());

    for (const auto& found : files)
        paths.push_back (found.file.getFullPathName().toRawUTF8());

    std::vector<std::size_t> order (files.size());
    std::iota (order.begin(), order.end(), std::size_t { 0 });

    // Any fixed order will do; byte order of the paths is the cheapest.
    std::sort (order.begin(), order.end(), [&paths] (std::size_t a, std::size_t b) { return std::strcmp (paths[a], paths[b]) < 0; });

    // A stream grows its buffer geometrically; appending to a String copies it every time.
    juce::MemoryOutputStream signature;

    for (const auto i : order)
        signature << paths[i] << "|" << files[i].size << "|" << files[i].modifiedMilliseconds << "\n";

    return signature.toUTF8();
}

} // namespace zarvo
