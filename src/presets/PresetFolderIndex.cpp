#include "presets/PresetFolderIndex.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>

namespace zarvo
{
namespace
{
// Opening and walking to a file costs about as much as reading a few kilobytes of it.
constexpr juce::int64 smallestReadBytes = 4096;
constexpr std::size_t rememberedFolders = 8;
constexpr juce::int64 nanosecondsPerMillisecond = 1000000;

std::atomic<juce::int64> scanTimeOffset { 0 };

struct FileStamp
{
    juce::int64 size = 0;
    juce::int64 modifiedNanoseconds = 0;
    juce::int64 changedNanoseconds = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;

    bool operator== (const FileStamp& other) const noexcept
    {
        return size == other.size && modifiedNanoseconds == other.modifiedNanoseconds
            && changedNanoseconds == other.changedNanoseconds && device == other.device && inode == other.inode;
    }
};

FileStamp stampOf (const PresetFileInfo& file)
{
    return { file.size, file.modifiedNanoseconds, file.changedNanoseconds, file.device, file.inode };
}

struct Record
{
    FileStamp stamp;
    juce::int64 settlesAt = 0;  // 0: read well after its last change; else when a read would be
    bool listed = false;
    PresetListEntry entry;      // empty when not listed
    std::uint64_t lastScan = 0; // the complete scan that last met the file
};

// Paths as their bytes: JUCE's own comparison decodes every character.
struct PathHash
{
    std::size_t operator() (const juce::String& path) const noexcept
    {
        return std::hash<std::string_view> {}(std::string_view (path.toRawUTF8()));
    }
};

struct SamePath
{
    bool operator() (const juce::String& a, const juce::String& b) const noexcept
    {
        return std::strcmp (a.toRawUTF8(), b.toRawUTF8()) == 0;
    }
};

using Records = std::unordered_map<juce::String, Record, PathHash, SamePath>;

struct FolderIndex
{
    std::mutex lock;
    Records records;
    std::uint64_t scans = 0;
};

struct RememberedFolder
{
    juce::String path;
    bool factory = false;
    std::uint64_t lastUse = 0;
    std::shared_ptr<FolderIndex> index;
};

struct Registry
{
    std::mutex lock;
    std::vector<RememberedFolder> folders;
    std::uint64_t uses = 0;
};

Registry& registry()
{
    static Registry folders;
    return folders;
}

// The least recently scanned folder is forgotten first; a scan still running keeps its own.
std::shared_ptr<FolderIndex> indexFor (const juce::File& folder, bool factory)
{
    auto& known = registry();
    const std::lock_guard<std::mutex> guard (known.lock);
    const auto path = folder.getFullPathName();
    ++known.uses;

    for (auto& remembered : known.folders)
    {
        if (remembered.factory == factory && remembered.path == path)
        {
            remembered.lastUse = known.uses;
            return remembered.index;
        }
    }

    if (known.folders.size() >= rememberedFolders)
        known.folders.erase (std::min_element (known.folders.begin(), known.folders.end(),
                                               [] (const RememberedFolder& a, const RememberedFolder& b) { return a.lastUse < b.lastUse; }));

    known.folders.push_back ({ path, factory, known.uses, std::make_shared<FolderIndex>() });
    return known.folders.back().index;
}

// When the file last changed, as far as a second change in the same tick could hide. A
// modification time beyond the clock was set by a program and says nothing about that; the
// status change time, which follows every change, still does.
juce::int64 lastChangeMilliseconds (const PresetFileInfo& file, juce::int64 now)
{
    const auto changed = file.changedNanoseconds / nanosecondsPerMillisecond;
    const auto modified = file.modifiedNanoseconds / nanosecondsPerMillisecond;
    return modified <= now + presetSettleMilliseconds ? std::max (changed, modified) : changed;
}

// The one read of a file that every scan makes. The attributes were taken before it, so a
// change while it reads shows in them at the next scan.
Record readRecord (const PresetFileInfo& file, bool factory)
{
    Record record;
    record.stamp = stampOf (file);

    const auto readAt = presetScanTime();
    const auto settlesAt = lastChangeMilliseconds (file, readAt) + presetSettleMilliseconds + 1;
    record.settlesAt = settlesAt > readAt ? settlesAt : 0;

    // A user file that calls itself factory is left out; a factory scan marks every entry factory.
    record.listed = readPresetListEntry (file.file, record.entry, factory) && (factory || ! record.entry.factory);

    if (record.listed)
        record.entry.factory = factory;
    else
        record.entry = {};

    return record;
}

bool isUnchanged (const Record& record, const PresetFileInfo& file)
{
    return record.stamp == stampOf (file);
}

bool needsScanRead (const Record* record, const PresetFileInfo& file)
{
    return record == nullptr || ! isUnchanged (*record, file) || record->settlesAt != 0;
}

const Record* find (const Records& records, const juce::String& path)
{
    const auto found = records.find (path);
    return found != records.end() ? &found->second : nullptr;
}
} // namespace

std::vector<PresetListEntry> scanPresetFiles (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory)
{
    const auto index = indexFor (folder, factory);
    const std::lock_guard<std::mutex> guard (index->lock);
    const auto scan = ++index->scans;
    std::vector<PresetListEntry> entries;
    std::size_t met = 0;

    for (const auto& file : files)
    {
        const auto& path = file.file.getFullPathName();
        auto found = index->records.find (path);

        if (found == index->records.end())
            found = index->records.emplace (path, readRecord (file, factory)).first;
        else if (needsScanRead (&found->second, file))
            found->second = readRecord (file, factory);

        // The same path twice in one walk is listed twice, as a plain scan would.
        met += found->second.lastScan != scan ? 1 : 0;
        found->second.lastScan = scan;

        if (found->second.listed)
            entries.push_back (found->second.entry);
    }

    // Files that are gone are forgotten.
    if (met != index->records.size())
        for (auto record = index->records.begin(); record != index->records.end();)
            record = record->second.lastScan != scan ? index->records.erase (record) : std::next (record);

    return entries;
}

juce::int64 presetBytesToRead (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory)
{
    const auto index = indexFor (folder, factory);
    const std::lock_guard<std::mutex> guard (index->lock);
    juce::int64 bytes = 0;

    for (const auto& file : files)
        if (needsScanRead (find (index->records, file.file.getFullPathName()), file))
            bytes += std::max (file.size, smallestReadBytes);

    return bytes;
}

juce::int64 readPresetFilesAhead (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory,
                                  juce::int64 byteBudget)
{
    const auto index = indexFor (folder, factory);
    const std::lock_guard<std::mutex> guard (index->lock);
    const auto now = presetScanTime();
    juce::int64 bytesRead = 0;
    juce::int64 next = 0;

    // A change dated ahead of the clock (a clock set back since) is not waited for.
    const auto noteSettling = [&next, now] (const Record& record)
    {
        if (record.settlesAt > now && record.settlesAt <= now + 2 * presetSettleMilliseconds)
            next = next == 0 ? record.settlesAt : std::min (next, record.settlesAt);
    };

    for (const auto& file : files)
    {
        const auto& path = file.file.getFullPathName();
        const auto* record = find (index->records, path);

        if (record != nullptr && isUnchanged (*record, file) && (record->settlesAt == 0 || record->settlesAt > now))
        {
            noteSettling (*record);
            continue;
        }

        if (bytesRead >= byteBudget)
            return now;

        bytesRead += std::max (file.size, smallestReadBytes);
        noteSettling (index->records.insert_or_assign (path, readRecord (file, factory)).first->second);
    }

    return next;
}

juce::int64 presetScanTime()
{
    return juce::Time::currentTimeMillis() + scanTimeOffset.load();
}

void setPresetScanTimeOffset (juce::int64 milliseconds)
{
    scanTimeOffset.store (milliseconds);
}

void forgetPresetFolderScans()
{
    auto& known = registry();
    const std::lock_guard<std::mutex> guard (known.lock);
    known.folders.clear();
}

} // namespace zarvo
