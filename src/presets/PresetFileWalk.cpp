#include "presets/PresetFileWalk.h"

#include "presets/FileReplacement.h"
#include "presets/XmlTextGuard.h"

#if JUCE_LINUX || JUCE_BSD
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>

 #include <algorithm>
 #include <cstring>
 #include <set>
 #include <string>
 #include <string_view>
 #include <utility>
#endif

namespace zarvo
{

#if JUCE_LINUX || JUCE_BSD
namespace
{
bool hasPresetExtension (const char* name)
{
    const auto length = std::strlen (name);
    return length >= 4 && std::strcmp (name + length - 4, ".xml") == 0;
}

juce::int64 toMilliseconds (const timespec& time)
{
    return static_cast<juce::int64> (time.tv_sec) * 1000 + static_cast<juce::int64> (time.tv_nsec) / 1000000;
}

juce::int64 toNanoseconds (const timespec& time)
{
    return static_cast<juce::int64> (time.tv_sec) * 1000000000 + static_cast<juce::int64> (time.tv_nsec);
}

// The walk builds every path from its folder's, which is already in JUCE's form, and a name
// that is neither "." nor ".." nor holds a separator: JUCE's own parsing of it again would
// cost more than the rest of the walk's own work.
juce::File fileAt (const std::string& path)
{
    return juce::File::createFileWithoutCheckingPath (juce::String::fromUTF8 (path.data(), static_cast<int> (path.size())));
}

PresetFileInfo describeFile (const std::string& path, const struct stat& info)
{
    return { fileAt (path),
             static_cast<juce::int64> (info.st_size),
             toMilliseconds (info.st_mtim),
             toNanoseconds (info.st_mtim),
             toNanoseconds (info.st_ctim),
             static_cast<std::uint64_t> (info.st_dev),
             static_cast<std::uint64_t> (info.st_ino) };
}

using VisitedFolders = std::set<std::pair<dev_t, ino_t>>;

// Takes ownership of folderFd. Looking entries up relative to their folder keeps the kernel
// from resolving the whole path again for every file, which is most of the cost of a walk.
// `path` holds the folder's path on entry and on return; each entry's is appended in place.
void walkFolder (int folderFd, std::string& path, VisitedFolders& visited, std::vector<PresetFileInfo>& found)
{
    auto* folder = fdopendir (folderFd);

    if (folder == nullptr)
    {
        close (folderFd);
        return;
    }

    const auto folderLength = path.size();

    while (const auto* entry = readdir (folder))
    {
        const auto* name = entry->d_name;
        const auto nameLength = std::strlen (name);

        // JUCE 7 cannot hold a name that is not valid UTF-8 in a string without misplacing
        // its separators or reading past its end, so such a file, or a folder with everything
        // in it, is not listed; it stays on the disk as it is.
        if (std::strcmp (name, ".") == 0 || std::strcmp (name, "..") == 0 || ! isWellFormedUtf8 (name, nameLength))
            continue;

        // What a replacement writes before it takes its target's place is no preset, however
        // complete: a program killed before the rename leaves it behind.
        if (name[0] == '.' && isOwnTemporaryFileName ({ name, nameLength }))
            continue;

        struct stat info {};
        const auto readable = fstatat (dirfd (folder), name, &info, 0) == 0;
        const auto isFolder = readable && S_ISDIR (info.st_mode);

        if (! isFolder && ! (hasPresetExtension (name) && (! readable || S_ISREG (info.st_mode))))
            continue;

        path.resize (folderLength);
        path.append ("/").append (name, nameLength);

        if (isFolder)
        {
            if (! visited.insert ({ info.st_dev, info.st_ino }).second)
                continue;

            const auto childFd = openat (dirfd (folder), name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);

            if (childFd >= 0)
                walkFolder (childFd, path, visited, found);
        }
        else
        {
            // A link to nowhere is still listed, as a file whose attributes cannot be read.
            found.push_back (readable ? describeFile (path, info) : PresetFileInfo { fileAt (path) });
        }
    }

    path.resize (folderLength);
    closedir (folder);
}
} // namespace

std::vector<PresetFileInfo> findPresetFiles (const juce::File& folder)
{
    std::vector<PresetFileInfo> found;
    const auto path = folder.getFullPathName();
    struct stat info {};

    if (path.isEmpty() || stat (path.toRawUTF8(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return found;

    VisitedFolders visited { { info.st_dev, info.st_ino } };
    const auto folderFd = open (path.toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (folderFd >= 0)
    {
        // The root's children are "/name", not "//name".
        std::string walkPath (path == "/" ? "" : path.toRawUTF8());
        walkFolder (folderFd, walkPath, visited, found);
    }

    return found;
}

PresetFileInfo describePresetFile (const juce::File& file)
{
    struct stat info {};
    const std::string path (file.getFullPathName().toRawUTF8());
    return stat (path.c_str(), &info) == 0 ? describeFile (path, info) : PresetFileInfo { file };
}

namespace
{
// The walk's files directly inside the folder: a run that is whole only when the files below
// the folder's path are all direct children and lie side by side.
bool isDirectlyInside (const PresetFileInfo& file, const std::string& prefix)
{
    const std::string_view path (file.file.getFullPathName().toRawUTF8());
    return path.size() > prefix.size() && path.compare (0, prefix.size(), prefix) == 0
        && path.find ('/', prefix.size()) == std::string_view::npos;
}

bool isBelow (const PresetFileInfo& file, const std::string& prefix)
{
    return std::strncmp (file.file.getFullPathName().toRawUTF8(), prefix.data(), prefix.size()) == 0;
}
} // namespace

bool rereadPresetFolderInWalk (std::vector<PresetFileInfo>& files, const juce::File& folder)
{
    const std::string path (folder.getFullPathName().toRawUTF8());

    if (path.empty() || path == "/")
        return false;

    const auto prefix = path + "/";
    const auto first = std::find_if (files.begin(), files.end(), [&prefix] (const PresetFileInfo& file) { return isBelow (file, prefix); });
    const auto end = std::find_if_not (first, files.end(), [&prefix] (const PresetFileInfo& file) { return isDirectlyInside (file, prefix); });

    // A walk reaches a folder once, so what it met below it lies side by side; anything below
    // the folder outside that run means sub-folders, whose place only a new walk can tell.
    if (first == files.end()
        || std::any_of (end, files.end(), [&prefix] (const PresetFileInfo& file) { return isBelow (file, prefix); }))
        return false;

    const auto fresh = findPresetFiles (folder);

    if (! std::all_of (fresh.begin(), fresh.end(), [&prefix] (const PresetFileInfo& file) { return isDirectlyInside (file, prefix); }))
        return false;

    const auto at = files.erase (first, end);
    files.insert (at, fresh.begin(), fresh.end());
    return true;
}

#else

PresetFileInfo describePresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return { file };

    const auto modified = file.getLastModificationTime().toMilliseconds();
    return { file, file.getSize(), modified, modified * 1000000 };
}

std::vector<PresetFileInfo> findPresetFiles (const juce::File& folder)
{
    std::vector<PresetFileInfo> found;

    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*.xml", juce::File::FollowSymlinks::noCycles))
        if (! isOwnTemporaryFileName (file.getFileName().toStdString()))
            found.push_back (describePresetFile (file));

    return found;
}

bool rereadPresetFolderInWalk (std::vector<PresetFileInfo>&, const juce::File&)
{
    return false;
}

#endif

} // namespace zarvo
