#include "presets/LibraryRecovery.h"

#include "presets/FileReplacement.h"
#include "presets/LibraryFolderOperations.h"
#include "presets/LibraryLock.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <sys/stat.h>
#endif

namespace zarvo
{
namespace
{
juce::String replacedPrefix (const juce::File& userFolder)
{
    return userFolder.getFileName() + "_replaced";
}

bool isMissingOrEmpty (const juce::File& userFolder)
{
    if (! userFolder.exists())
        return true;

    return userFolder.isDirectory() && ! userFolder.isSymbolicLink()
           && juce::RangedDirectoryIterator (userFolder, false, "*", juce::File::findFilesAndDirectories) == juce::RangedDirectoryIterator();
}

// When the folder's entry last changed: a move sets it, whatever the folder holds.
juce::int64 statusChangeTime (const juce::File& folder)
{
   #if JUCE_LINUX || JUCE_BSD || JUCE_MAC
    struct stat info {};
    if (lstat (folder.getFullPathName().toRawUTF8(), &info) == 0)
        return static_cast<juce::int64> (info.st_ctime);
   #endif
    return folder.getLastModificationTime().toMilliseconds() / 1000;
}

// The folders a commit moved aside, the last one moved last.
std::vector<juce::File> replacedLibraries (const juce::File& userFolder)
{
    const auto prefix = replacedPrefix (userFolder);
    std::vector<std::pair<juce::int64, juce::File>> found;

    for (const auto& item : userFolder.getParentDirectory().findChildFiles (juce::File::findDirectories, false, prefix + "*",
                                                                            juce::File::FollowSymlinks::no))
        if (item.getFileName().substring (prefix.length()).containsOnly ("0123456789") && ! item.isSymbolicLink())
            found.emplace_back (statusChangeTime (item), item);

    std::stable_sort (found.begin(), found.end(), [] (const auto& a, const auto& b) { return a.first < b.first; });

    std::vector<juce::File> folders;
    for (auto& item : found)
        folders.push_back (item.second);
    return folders;
}

// "<folder>_temp" and hexadecimal digits: an earlier version's staging folder.
bool isEarlierStagingFolder (const juce::String& name, const juce::File& userFolder)
{
    const auto prefix = userFolder.getFileName() + "_temp";
    const auto digits = name.substring (prefix.length());
    return name.startsWith (prefix) && digits.isNotEmpty() && digits.containsOnly ("0123456789abcdef");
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

void recoverUserPresetLibrary (const juce::File& userFolder)
{
    if (userFolder == juce::File())
        return;

    const auto restore = isMissingOrEmpty (userFolder) && ! replacedLibraries (userFolder).empty();
    const auto tidy = ! tidiedFolders().contains (userFolder);

    if (! restore && ! tidy)
        return;

    // Without waiting: whoever holds it may be in the middle of that very commit, and will
    // finish it.
    const ScopedLibraryLock lock (userFolder, 0);

    if (! lock.isHeld())
        return;

    // The import that moved it aside never moved its copy in: the library as it was before
    // that import goes back. An empty folder in its place was made afterwards by an earlier
    // version, which never looked for the library aside.
    if (restore && isMissingOrEmpty (userFolder))
        if (const auto replaced = replacedLibraries (userFolder); ! replaced.empty())
            replaced.back().moveFileTo (userFolder);

    if (tidy)
    {
        removeLibraryLeftovers (userFolder);
        tidiedFolders().add (userFolder);
    }
}

void removeLibraryLeftovers (const juce::File& userFolder)
{
    for (const auto& item : userFolder.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                                            juce::File::FollowSymlinks::no))
    {
        const auto name = item.getFileName();

        if (isOwnTemporaryFileName (name.toStdString()) || isEarlierStagingFolder (name, userFolder))
            deleteFolderExactly (item);
    }

    removeOwnTemporariesBelow (userFolder);
}

} // namespace zarvo
