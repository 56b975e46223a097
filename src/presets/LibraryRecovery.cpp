#include "presets/LibraryRecovery.h"

#include "presets/FileReplacement.h"
#include "presets/LibraryFolderOperations.h"
#include "presets/LibraryLock.h"
#include "presets/RegularFileRead.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zarvo
{
namespace
{
// A record is two short lines, and a line for each file the commit carries over.
constexpr juce::int64 maximumRecordBytes = 1024 * 1024;

juce::String replacedPrefix (const juce::File& userFolder)
{
    return userFolder.getFileName() + "_replaced";
}

juce::File commitRecordFile (const juce::File& userFolder)
{
    return userFolder.getSiblingFile ("." + userFolder.getFileName() + ".commit");
}

bool isRealFolder (const juce::File& folder)
{
    return folder.isDirectory() && ! folder.isSymbolicLink();
}

bool isMissingOrEmpty (const juce::File& userFolder)
{
    if (! userFolder.exists() && ! userFolder.isSymbolicLink())
        return true;

    return isRealFolder (userFolder)
           && juce::RangedDirectoryIterator (userFolder, false, "*", juce::File::findFilesAndDirectories) == juce::RangedDirectoryIterator();
}

// "<folder>_temp" and hexadecimal digits: an earlier version's staging folder.
bool isEarlierStagingFolder (const juce::String& name, const juce::File& userFolder)
{
    const auto prefix = userFolder.getFileName() + "_temp";
    const auto digits = name.substring (prefix.length());
    return name.startsWith (prefix) && digits.isNotEmpty() && digits.containsOnly ("0123456789abcdef");
}

bool isLeftByLibraryWrite (std::string_view name) noexcept
{
    return isLibraryTemporaryFileName (name) || isEarlierPresetTemporaryFileName (name);
}

struct CommitRecord
{
    juce::File aside;        // none when the record names no folder a commit moves aside
    juce::String committed;  // the staged copy's identity (folderIdentity), empty when unknown
    std::vector<std::string> carried;  // what goes from the old library into the copy, relative paths
};

// A path as one line of hexadecimal digits: a name on the disk may hold a line break, or bytes
// that are no UTF-8.
juce::String asRecordLine (const std::string& path)
{
    return juce::String::toHexString (path.data(), static_cast<int> (path.size()), 0);
}

std::optional<std::string> fromRecordLine (const juce::String& line)
{
    if (line.isEmpty() || line.length() % 2 != 0 || ! line.containsOnly ("0123456789abcdef"))
        return std::nullopt;

    std::string path;
    for (int i = 0; i < line.length(); i += 2)
        path.push_back (static_cast<char> (line.substring (i, i + 2).getHexValue32()));

    // A path below the library, never one that climbs out of it.
    if (path.front() == '/' || ("/" + path + "/").find ("/../") != std::string::npos || path.find ('\0') != std::string::npos)
        return std::nullopt;

    return path;
}

// Nothing when there is no record; a record that cannot be read names nothing.
std::optional<CommitRecord> readCommitRecord (const juce::File& userFolder)
{
    const auto file = commitRecordFile (userFolder);
    juce::MemoryBlock bytes;

    switch (readRegularFile (file, maximumRecordBytes, bytes))
    {
        case RegularFileRead::missing: return std::nullopt;
        case RegularFileRead::refused: return CommitRecord {};
        case RegularFileRead::read:    break;
    }

    const auto lines = juce::StringArray::fromLines (textFromFileBytes (bytes.getData(), bytes.getSize()));
    const auto prefix = replacedPrefix (userFolder);
    CommitRecord record;

    if (const auto name = lines[0]; name.startsWith (prefix) && name.substring (prefix.length()).containsOnly ("0123456789"))
        record.aside = userFolder.getSiblingFile (name);

    record.committed = lines[1];

    for (int i = 2; i < lines.size(); ++i)
        if (const auto path = fromRecordLine (lines[i]))
            record.carried.push_back (*path);

    return record;
}

// What the latest commit or recovery in this process could not put into the library, for the
// user, until a window takes it.
class KeptAsideNotice
{
public:
    void note (const juce::String& text)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        notice = notice.isEmpty() ? text : notice + "\n\n" + text;
        pending = true;
    }

    juce::String take()
    {
        if (! pending.load())
            return {};

        const std::lock_guard<std::mutex> lock (mutex);
        pending = false;
        return std::exchange (notice, {});
    }

private:
    std::mutex mutex;
    juce::String notice;
    std::atomic<bool> pending { false };
};

KeptAsideNotice& keptAsideNotice()
{
    static KeptAsideNotice notice;
    return notice;
}

juce::String describeKeptAside (const juce::File& kept, const std::vector<std::string>& stayed)
{
    constexpr std::size_t namedAtMost = 3;
    juce::StringArray named;

    for (std::size_t i = 0; i < stayed.size() && i < namedAtMost; ++i)
        named.add ("\"" + juce::String::fromUTF8 (stayed[i].data(), static_cast<int> (stayed[i].size())) + "\"");

    if (stayed.size() > namedAtMost)
        named.add ("and " + juce::String (static_cast<int> (stayed.size() - namedAtMost)) + " more");

    return "Some files could not be moved into your preset library (" + named.joinIntoString (", ")
         + "). Nothing was deleted: they are kept in \"" + kept.getFullPathName() + "\".";
}

// With the library lock held exclusively: no commit is under way, so a record is one that was
// interrupted. The record goes once the library is as that commit left it or as it was before.
void finishInterruptedCommit (const juce::File& userFolder)
{
    const auto record = readCommitRecord (userFolder);

    if (! record.has_value())
        return;

    const auto& aside = record->aside;
    auto settled = true;

    if (record->committed.isNotEmpty() && folderIdentity (userFolder) == record->committed)
    {
        // The copy is in place. What the commit was to carry over from the old library goes
        // into it first; the rest of the old library is what the commit would have deleted.
        // What cannot come is kept aside under a name the user is told of.
        if (isRealFolder (aside))
        {
            if (std::vector<std::string> stayed; ! moveEntriesInto (aside, userFolder, record->carried, &stayed))
                settled = keepLibraryLeftoversAside (userFolder, aside, stayed);
            else
                deleteFolderExactly (aside);
        }
    }
    else if (isRealFolder (aside))
    {
        const auto nothingInItsPlace = isMissingOrEmpty (userFolder);

        if (nothingInItsPlace && aside.moveFileTo (userFolder))
        {
            // Moved aside, and the copy never moved in. An empty folder in its place was made
            // meanwhile by an earlier version, which never looked for the library aside.
        }
        else if ((nothingInItsPlace || record->committed.isNotEmpty()) && isRealFolder (userFolder))
        {
            // Moved aside, and a library that is not the copy made in its place since: a preset
            // added by hand, or saved by an earlier version or where the lock is refused; or an
            // empty folder that cannot be replaced (another file system mounted there). Its own
            // files stay, and everything aside comes back beside them; a name both hold is kept
            // twice, the one coming back under a new name. What cannot come back is kept aside,
            // all of it as it was, under a name the user is told of.
            std::vector<std::string> stayed;
            moveEntriesInto (aside, userFolder, listFolderNames (aside), &stayed);

            if (! stayed.empty() || ! deleteFolderExactly (aside))
                settled = keepLibraryLeftoversAside (userFolder, aside, stayed.empty() ? listFolderNames (aside) : stayed, false);
        }
        else if (nothingInItsPlace)
        {
            // Neither back nor anywhere else: the record stays, and the next holder tries again.
            settled = false;
        }
    }

    // Otherwise the commit stopped before its first move, and the library is as it was. Where
    // the system keeps no folder identity, a folder aside beside a library that may or may not be
    // the copy may be the user's only one: it stays.
    if (settled)
        commitRecordFile (userFolder).deleteFile();
}

// The folders whose leftovers this process has removed: once at its start is enough, as every
// later import removes them again before it stages.
class TidiedFolders
{
public:
    bool contains (const juce::File& folder)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        return paths.count (folder.getFullPathName()) > 0;
    }

    void add (const juce::File& folder)
    {
        const std::lock_guard<std::mutex> lock (mutex);
        paths.insert (folder.getFullPathName());
    }

private:
    std::mutex mutex;
    std::set<juce::String> paths;
};

TidiedFolders& tidiedFolders()
{
    static TidiedFolders folders;
    return folders;
}
} // namespace

juce::File makeReplacedLibraryFolder (const juce::File& userFolder)
{
    return userFolder.getSiblingFile (replacedPrefix (userFolder)).getNonexistentSibling (false);
}

bool recordLibraryCommit (const juce::File& userFolder, const juce::File& aside, const juce::File& stagingFolder,
                          const std::vector<std::string>& carried)
{
    auto text = aside.getFileName() + "\n" + folderIdentity (stagingFolder) + "\n";
    for (const auto& path : carried)
        text << asRecordLine (path) << "\n";
    const auto write = [&text] (juce::OutputStream& output) { return output.writeText (text, false, false, nullptr); };
    return replaceFileVerified (commitRecordFile (userFolder), write) == FileReplaceResult::replaced;
}

void removeLibraryCommitRecord (const juce::File& userFolder)
{
    commitRecordFile (userFolder).deleteFile();
}

bool settleLibraryCommit (const juce::File& userFolder, const ScopedLibraryLock& lock)
{
    if (! isLibraryCommitRecorded (userFolder))
        return true;

    if (! lock.isExclusive())
        return false;

    finishInterruptedCommit (userFolder);

    // A record that could not be settled (nothing beside the library can be changed) is tried
    // again by the next holder of the lock; none of the library moves meanwhile.
    return ! isLibraryCommitRecorded (userFolder) || isRealFolder (userFolder);
}

bool isLibraryCommitRecorded (const juce::File& userFolder)
{
    return userFolder != juce::File() && commitRecordFile (userFolder).exists();
}

juce::File keptAsideFolderFor (const juce::File& userFolder)
{
    return userFolder.getSiblingFile (userFolder.getFileName() + " kept aside");
}

bool keepLibraryLeftoversAside (const juce::File& userFolder, const juce::File& aside, const std::vector<std::string>& stayed,
                                bool deleteTheRest)
{
    if (deleteTheRest)
        deleteEntriesExcept (aside, stayed);

    // A folder of that name the user still has is never merged into.
    const auto kept = keptAsideFolderFor (userFolder).getNonexistentSibling (true);

    if (! aside.moveFileTo (kept))
        return false;

    keptAsideNotice().note (describeKeptAside (kept, stayed));
    return true;
}

juce::String takeLibraryKeptAsideNotice()
{
    return keptAsideNotice().take();
}

juce::File locateLibraryFile (const juce::File& userFolder, const juce::File& file)
{
    if (file.exists() || userFolder == juce::File() || ! file.isAChildOf (userFolder))
        return file.exists() ? file : juce::File();

    if (const auto record = readCommitRecord (userFolder); record.has_value() && isRealFolder (record->aside))
        if (const auto moved = record->aside.getChildFile (file.getRelativePathFrom (userFolder)); moved.exists())
            return moved;

    return {};
}

bool recoverUserPresetLibrary (const juce::File& userFolder)
{
    if (userFolder == juce::File())
        return true;

    const auto recorded = commitRecordFile (userFolder).exists();
    const auto tidy = ! tidiedFolders().contains (userFolder);

    if (! recorded && ! tidy)
        return true;

    {
        // A recorded commit is over in a moment, or was interrupted: worth the usual wait.
        // Leftovers alone are not: whoever holds the lock may be in the middle of an import.
        const ScopedLibraryLock lock (userFolder, recorded ? std::nullopt : std::optional<int> (0));

        if (lock.isExclusive())
        {
            if (tidy)
            {
                removeLibraryLeftovers (userFolder);
                tidiedFolders().add (userFolder);
            }
            else
            {
                finishInterruptedCommit (userFolder);
            }
        }
    }

    return ! commitRecordFile (userFolder).exists();
}

void removeLibraryLeftovers (const juce::File& userFolder)
{
    finishInterruptedCommit (userFolder);

    for (const auto& item : userFolder.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                                            juce::File::FollowSymlinks::no))
    {
        const auto name = item.getFileName();
        const auto bytes = name.toStdString();

        // A folder with a temporary's name beside the library is an import's: its staging copy or
        // the old library it was deleting (an earlier version named both as any temporary). A
        // file with such a name is someone's recording or export unless a library write made it.
        if (isLibraryTemporaryFileName (bytes) || (isRealFolder (item) && (isOwnTemporaryFileName (bytes) || isEarlierStagingFolder (name, userFolder))))
            deleteFolderExactly (item);
    }

    removeLibraryTemporaries (userFolder);
}

void removeLibraryTemporaries (const juce::File& folder)
{
    removeTemporariesBelow (folder, isLeftByLibraryWrite);
}

} // namespace zarvo
