#include "presets/PresetFolderIndex.h"

#include "presets/PresetFileHead.h"
#include "presets/PresetIdentity.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>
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
std::atomic<const PresetReadObserver*> readObserver { nullptr };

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

struct ReaderPause
{
    std::mutex lock;
    std::condition_variable resumed;
    int holders = 0;
};

ReaderPause& readerPause()
{
    static ReaderPause pause;
    return pause;
}

void waitWhileReaderPaused()
{
    auto& pause = readerPause();
    std::unique_lock<std::mutex> guard (pause.lock);
    pause.resumed.wait (guard, [&pause] { return pause.holders == 0; });
}

std::atomic<std::uint64_t> generations { 0 };

std::uint64_t newGeneration()
{
    return ++generations;
}

// The start of a file that no record answered for, as it was read.
struct HeadRecord
{
    FileStamp stamp;
    PresetFileHead head;
};

struct FolderIndex
{
    std::mutex lock;
    Records records;
    // The starts read for lookups (by a lookup, or by the list's reader ahead of its parses),
    // each kept until its file changes or a record answers for it: a library changed behind
    // the program's back is looked into once, not at every save.
    std::unordered_map<juce::String, HeadRecord, PathHash, SamePath> heads;
    std::uint64_t scans = 0;
    std::uint64_t generation = newGeneration();
    std::size_t walkOrder = 0;  // the last scan's walk, path by path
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

// When a read made now can be trusted for good: 0 when at once.
juce::int64 settlingTime (const PresetFileInfo& file, juce::int64 now)
{
    const auto lastChange = lastChangeMilliseconds (file, now);

    // Dated further ahead than any wait could cover.
    if (lastChange > now + presetSettleMilliseconds)
        return 0;

    const auto settlesAt = lastChange + presetSettleMilliseconds + 1;
    return settlesAt > now ? settlesAt : 0;
}

// A wait set before the clock went back cannot be trusted either; no wait is longer than this.
bool isDue (juce::int64 settlesAt, juce::int64 now)
{
    return settlesAt <= now || settlesAt > now + 2 * presetSettleMilliseconds + 1;
}

// A record of the file as `read` found it, listed when `read` says so: a user file that calls
// itself factory is left out; a factory scan marks every entry factory.
template <typename Read>
Record recordOf (const PresetFileInfo& file, bool factory, Read&& read)
{
    Record record;
    record.stamp = stampOf (file);
    record.settlesAt = settlingTime (file, presetScanTime());
    record.listed = read (record.entry) && (factory || ! record.entry.factory);

    if (record.listed)
        record.entry.factory = factory;
    else
        record.entry = {};

    return record;
}

// The one read of a file that every scan makes. The attributes were taken before it, so a
// change while it reads shows in them at the next scan.
Record readRecord (const PresetFileInfo& file, bool factory)
{
    return recordOf (file, factory, [&file, factory] (PresetListEntry& entry)
                     {
                         if (const auto* observer = readObserver.load())
                             (*observer) (file.file);

                         return readPresetListEntry (file.file, entry, factory);
                     });
}

const juce::String& pathOf (const PresetFileInfo& file)
{
    return file.file.getFullPathName();
}

bool isUnchanged (const Record& record, const PresetFileInfo& file)
{
    return record.stamp == stampOf (file);
}

// What a writer read back of its file, trusted only while the file still is as the walk found
// it: changed since, it is read.
bool isReadBack (const PresetFileReadBack* readBack, const PresetFileInfo& file)
{
    return readBack != nullptr && stampOf (readBack->file) == stampOf (file) && SamePath {}(pathOf (readBack->file), pathOf (file))
        && stampOf (describePresetFile (file.file)) == stampOf (file);
}

Record readBackRecord (const PresetFileReadBack& readBack, bool factory)
{
    return recordOf (readBack.file, factory, [&readBack] (PresetListEntry& entry)
                     {
                         entry = readBack.entry;
                         return true;
                     });
}

// The rule of what needs reading, shared by the scans, the byte count, the reader and the
// lookups.
bool needsReading (const Record* record, const PresetFileInfo& file)
{
    return record == nullptr || ! isUnchanged (*record, file) || record->settlesAt != 0;
}

const Record* find (const Records& records, const juce::String& path)
{
    const auto found = records.find (path);
    return found != records.end() ? &found->second : nullptr;
}

// Takes a read in; the folder's generation moves when what a list shows of the file changed.
// Called with the index locked.
void store (FolderIndex& index, const juce::String& path, Record read)
{
    // A record answers for the file from now on.
    index.heads.erase (path);
    const auto [found, inserted] = index.records.try_emplace (path);
    auto& record = found->second;

    if (! inserted)
    {
        // Read by another caller meanwhile, as well as it can be.
        if (record.stamp == read.stamp && record.settlesAt == 0)
            return;

        read.lastScan = record.lastScan;

        if (record.listed == read.listed && record.entry == read.entry)
        {
            record = std::move (read);
            return;
        }
    }

    record = std::move (read);
    index.generation = newGeneration();
}

// The walk's files as the records list them, after dropping the records of files that are
// gone. Called with the index locked.
PresetFolderList listWalk (FolderIndex& index, const std::vector<PresetFileInfo>& files, std::uint64_t knownGeneration)
{
    const auto scan = ++index.scans;
    std::vector<const Record*> walked;
    walked.reserve (files.size());
    std::size_t met = 0;
    std::size_t order = 0;

    for (const auto& file : files)
    {
        const auto& path = pathOf (file);
        order = order * 1099511628211u + PathHash {}(path);
        const auto found = index.records.find (path);

        // Forgotten by a scan of an older walk meanwhile: read again at the next scan.
        if (found == index.records.end())
            continue;

        // The same path twice in one walk is listed twice, as a plain scan would.
        met += found->second.lastScan != scan ? 1 : 0;
        found->second.lastScan = scan;
        walked.push_back (&found->second);
    }

    if (met != index.records.size())
    {
        for (auto record = index.records.begin(); record != index.records.end();)
            record = record->second.lastScan != scan ? index.records.erase (record) : std::next (record);

        index.generation = newGeneration();
    }

    if (order != index.walkOrder)
    {
        index.walkOrder = order;
        index.generation = newGeneration();
    }

    PresetFolderList list { index.generation, {} };

    if (list.generation != knownGeneration)
        for (const auto* record : walked)
            if (record->listed)
                list.entries.push_back (record->entry);

    return list;
}

bool matches (const PresetListEntry& entry, const PresetLookup& lookup)
{
    return lookup.presetIds.count (entry.presetId) != 0
        || (lookup.bankId.isNotEmpty() && entry.bankId == lookup.bankId)
        || (lookup.name.isNotEmpty() && presetNamesMatch (entry.name, lookup.name));
}

// A record read under the file's present attributes answers a lookup, whether or not its file
// has settled: it holds what the list's reader read of the file as it is on the disk now. Only
// a second change within the same tick of the file system's clock that left the size, both
// times and the file's identity as they were could make it wrong; the list reads such a file
// once more (needsReading), a lookup takes it as read.
bool answersLookup (const Record* record, const PresetFileInfo& file)
{
    return record != nullptr && isUnchanged (*record, file);
}

// What answers for a file in a lookup: its record, or else the start of it read before, either
// read under the file's present attributes; neither when the start needs reading. Called with
// the index locked; valid while it stays locked.
struct Answer
{
    const Record* record = nullptr;
    const PresetFileHead* head = nullptr;
};

Answer answerFor (const FolderIndex& index, const PresetFileInfo& file)
{
    const auto& path = pathOf (file);

    if (const auto* record = find (index.records, path); answersLookup (record, file))
        return { record, nullptr };

    if (const auto head = index.heads.find (path); head != index.heads.end() && head->second.stamp == stampOf (file))
        return { nullptr, &head->second.head };

    return {};
}

// Starts read in one go between two looks at the index.
constexpr std::size_t headBatch = 64;

// Hands every file of the walk to `take` with what answers for it, reading the start of each
// file nothing answers for, forwards or backwards through the walk. The index is looked at
// anew before each batch: the list's reader going forwards and a lookup going backwards split
// the reading of a library changed behind the program's back, and each passes over what the
// other read meanwhile. `take` runs with the index locked.
template <typename Take>
void visitWithHeads (FolderIndex& index, const std::vector<PresetFileInfo>& files, bool forwards, Take&& take)
{
    std::vector<std::size_t> unread;
    std::vector<std::pair<std::size_t, PresetFileHead>> heads;

    for (std::size_t done = 0; done < files.size();)
    {
        const auto end = std::min (files.size(), done + headBatch);
        unread.clear();
        heads.clear();

        {
            const std::lock_guard<std::mutex> guard (index.lock);

            for (auto k = done; k < end; ++k)
            {
                const auto i = forwards ? k : files.size() - 1 - k;

                if (const auto answer = answerFor (index, files[i]); answer.record != nullptr || answer.head != nullptr)
                    take (i, answer);
                else
                    unread.push_back (i);
            }
        }

        for (const auto i : unread)
            heads.emplace_back (i, readPresetFileHead (files[i].file));

        if (! heads.empty())
        {
            const std::lock_guard<std::mutex> guard (index.lock);

            for (auto& [i, head] : heads)
            {
                auto& kept = index.heads[pathOf (files[i])];
                kept = { stampOf (files[i]), std::move (head) };
                take (i, Answer { nullptr, &kept.head });
            }
        }

        done = end;
    }

    // Starts of files that are gone: no more are kept than the walk has files.
    const std::lock_guard<std::mutex> guard (index.lock);

    if (index.heads.size() > files.size())
    {
        std::unordered_map<juce::String, HeadRecord, PathHash, SamePath> kept;

        for (const auto& file : files)
            if (const auto head = index.heads.find (pathOf (file)); head != index.heads.end())
                kept.insert (*head);

        index.heads = std::move (kept);
    }
}

// False only when the file's start rules out that a full read lists it as a match: ids and
// banks a full read would make up for a file without them count as unknown or as the default.
bool couldMatch (const PresetFileHead& head, const PresetFileInfo& file, bool factory, const PresetLookup& lookup)
{
    if (! head.listable)
        return false;

    if (! head.known)
        return true;

    return (! lookup.presetIds.empty() && (! head.presetId.has_value() || lookup.presetIds.count (*head.presetId) != 0))
        || (lookup.bankId.isNotEmpty() && head.bankId.value_or (factory ? factoryBankId : defaultUserBankId) == lookup.bankId)
        || (lookup.name.isNotEmpty() && presetNamesMatch (head.name.value_or (file.file.getFileNameWithoutExtension()), lookup.name));
}
} // namespace

PresetFolderList scanPresetFiles (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory,
                                  std::uint64_t knownGeneration, const PresetFileReadBack* readBack)
{
    const auto index = indexFor (folder, factory);
    std::vector<std::size_t> toRead;

    {
        const std::lock_guard<std::mutex> guard (index->lock);

        for (std::size_t i = 0; i < files.size(); ++i)
            if (needsReading (find (index->records, pathOf (files[i])), files[i]))
                toRead.push_back (i);
    }

    // Parsed without the lock: other callers go on meanwhile.
    std::vector<Record> reads;
    reads.reserve (toRead.size());

    if (! toRead.empty())
    {
        const ScopedPresetReaderPause pause;

        for (const auto i : toRead)
            reads.push_back (isReadBack (readBack, files[i]) ? readBackRecord (*readBack, factory) : readRecord (files[i], factory));
    }

    const std::lock_guard<std::mutex> guard (index->lock);

    for (std::size_t k = 0; k < toRead.size(); ++k)
        store (*index, pathOf (files[toRead[k]]), std::move (reads[k]));

    return listWalk (*index, files, knownGeneration);
}

std::vector<PresetListEntry> listKnownPresetFiles (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory,
                                                   const PresetListEntry* earlier, std::size_t earlierCount,
                                                   const PresetFileReadBack* readBack)
{
    const auto index = indexFor (folder, factory);
    std::unordered_map<juce::String, const PresetListEntry*, PathHash, SamePath> shown;
    shown.reserve (earlierCount);

    for (std::size_t i = 0; i < earlierCount; ++i)
        shown.try_emplace (earlier[i].file.getFullPathName(), earlier + i);

    // The writer's file stands in the walk at most once worth taking in.
    std::optional<Record> written;

    if (readBack != nullptr)
        for (const auto& file : files)
            if (isReadBack (readBack, file))
            {
                written = readBackRecord (*readBack, factory);
                break;
            }

    std::vector<PresetListEntry> entries;
    entries.reserve (files.size());
    const std::lock_guard<std::mutex> guard (index->lock);

    if (written.has_value())
    {
        const auto& path = pathOf (readBack->file);
        const auto* record = find (index->records, path);

        if (record == nullptr || ! isUnchanged (*record, readBack->file))
            store (*index, path, std::move (*written));
    }

    for (const auto& file : files)
    {
        const auto& path = pathOf (file);

        if (const auto* record = find (index->records, path); record != nullptr && isUnchanged (*record, file))
        {
            if (record->listed)
                entries.push_back (record->entry);
        }
        else if (const auto before = shown.find (path); before != shown.end())
        {
            entries.push_back (*before->second);
        }
    }

    return entries;
}

juce::int64 presetBytesToRead (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory)
{
    const auto index = indexFor (folder, factory);
    const std::lock_guard<std::mutex> guard (index->lock);
    juce::int64 bytes = 0;

    for (const auto& file : files)
        if (needsReading (find (index->records, pathOf (file)), file))
            bytes += std::max (file.size, smallestReadBytes);

    return bytes;
}

bool readPresetFilesAhead (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory,
                           PresetReadAhead& ahead, juce::int64 byteBudget)
{
    const auto index = indexFor (folder, factory);
    const auto now = presetScanTime();
    const auto waitFor = [&ahead] (juce::int64 settlesAt)
    {
        if (settlesAt != 0)
            ahead.settlesAt = ahead.settlesAt == 0 ? settlesAt : std::min (ahead.settlesAt, settlesAt);
    };

    std::vector<std::size_t> toRead;
    juce::int64 bytes = 0;

    {
        const std::lock_guard<std::mutex> guard (index->lock);

        for (; ahead.position < files.size() && bytes < byteBudget; ++ahead.position)
        {
            const auto& file = files[ahead.position];
            const auto* record = find (index->records, pathOf (file));

            if (! needsReading (record, file))
                continue;

            if (record != nullptr && isUnchanged (*record, file) && ! isDue (record->settlesAt, now))
            {
                waitFor (record->settlesAt);
                continue;
            }

            toRead.push_back (ahead.position);
            bytes += std::max (file.size, smallestReadBytes);
        }
    }

    std::vector<Record> reads;
    reads.reserve (toRead.size());

    for (const auto i : toRead)
    {
        waitWhileReaderPaused();
        reads.push_back (readRecord (files[i], factory));
    }

    if (! reads.empty())
    {
        const std::lock_guard<std::mutex> guard (index->lock);

        for (std::size_t k = 0; k < toRead.size(); ++k)
        {
            waitFor (reads[k].settlesAt);
            store (*index, pathOf (files[toRead[k]]), std::move (reads[k]));
        }
    }

    return ahead.position < files.size();
}

void readPresetFileHeadsAhead (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory)
{
    visitWithHeads (*indexFor (folder, factory), files, true, [] (std::size_t, const Answer&) {});
}

std::vector<PresetListEntry> lookUpPresetFolder (const juce::File& folder, bool factory, const PresetLookup& lookup)
{
    return lookUpPresetFiles (folder, findPresetFiles (folder), factory, lookup);
}

std::vector<PresetListEntry> lookUpPresetFiles (const juce::File& folder, const std::vector<PresetFileInfo>& files, bool factory,
                                                const PresetLookup& wanted)
{
    auto lookup = wanted;
    lookup.presetIds.erase (juce::String());
    const auto index = indexFor (folder, factory);
    std::vector<std::pair<std::size_t, PresetListEntry>> found;
    std::vector<std::size_t> toParse;

    // Backwards: the list's reader reads starts ahead from the front.
    visitWithHeads (*index, files, false, [&] (std::size_t i, const Answer& answer)
                    {
                        if (answer.record != nullptr)
                        {
                            if (answer.record->listed && matches (answer.record->entry, lookup))
                                found.emplace_back (i, answer.record->entry);
                        }
                        else if (couldMatch (*answer.head, files[i], factory, lookup))
                        {
                            toParse.push_back (i);
                        }
                    });

    if (! toParse.empty())
    {
        std::vector<std::pair<std::size_t, Record>> reads;

        {
            const ScopedPresetReaderPause pause;

            for (const auto i : toParse)
                reads.emplace_back (i, readRecord (files[i], factory));
        }

        const std::lock_guard<std::mutex> guard (index->lock);

        for (auto& [i, read] : reads)
        {
            if (read.listed && matches (read.entry, lookup))
                found.emplace_back (i, read.entry);

            store (*index, pathOf (files[i]), std::move (read));
        }
    }

    std::sort (found.begin(), found.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PresetListEntry> entries;
    entries.reserve (found.size());

    for (auto& match : found)
        entries.push_back (std::move (match.second));

    return entries;
}

std::optional<PresetListEntry> lookUpPresetFile (const juce::File& folder, bool factory, const juce::File& file)
{
    const auto info = describePresetFile (file);

    // Nothing stands at the path, or nothing that can be described: no walk would list it.
    if (info.inode == 0 && info.modifiedNanoseconds == 0)
        return std::nullopt;

    const auto index = indexFor (folder, factory);
    const auto listedEntry = [] (const Record& record) { return record.listed ? std::optional (record.entry) : std::nullopt; };

    {
        const std::lock_guard<std::mutex> guard (index->lock);

        if (const auto* record = find (index->records, pathOf (info)); answersLookup (record, info))
            return listedEntry (*record);
    }

    auto read = [&]
    {
        const ScopedPresetReaderPause pause;
        return readRecord (info, factory);
    }();

    auto entry = listedEntry (read);
    const std::lock_guard<std::mutex> guard (index->lock);
    store (*index, pathOf (info), std::move (read));
    return entry;
}

ScopedPresetReaderPause::ScopedPresetReaderPause()
{
    auto& pause = readerPause();
    const std::lock_guard<std::mutex> guard (pause.lock);
    ++pause.holders;
}

ScopedPresetReaderPause::~ScopedPresetReaderPause()
{
    auto& pause = readerPause();

    {
        const std::lock_guard<std::mutex> guard (pause.lock);
        --pause.holders;
    }

    pause.resumed.notify_all();
}

juce::int64 presetScanTime()
{
    return juce::Time::currentTimeMillis() + scanTimeOffset.load();
}

void setPresetScanTimeOffset (juce::int64 milliseconds)
{
    scanTimeOffset.store (milliseconds);
}

void setPresetReadObserver (const PresetReadObserver* observer)
{
    readObserver.store (observer);
}

void forgetPresetFolderScans()
{
    auto& known = registry();
    const std::lock_guard<std::mutex> guard (known.lock);
    known.folders.clear();
}

} // namespace zarvo
