#include "presets/LibraryFolderOperations.h"

#include "presets/FileReplacement.h"

#include <algorithm>
#include <tuple>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>

 #include <cerrno>
 #include <cstring>
 #include <string>
 #include <vector>
#endif

namespace zarvo
{

bool FolderEntryStamp::operator== (const FolderEntryStamp& other) const noexcept
{
    return std::tie (path, mode, size, modifiedNanoseconds, changedNanoseconds, inode)
        == std::tie (other.path, other.mode, other.size, other.modifiedNanoseconds, other.changedNanoseconds, other.inode);
}

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
namespace
{
// A folder or file descriptor that closes itself.
class Descriptor
{
public:
    explicit Descriptor (int descriptor) noexcept : fd (descriptor) {}
    ~Descriptor() { if (fd >= 0) close (fd); }

    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int get() const noexcept { return fd; }
    bool isOpen() const noexcept { return fd >= 0; }

    // Closes now and tells whether the system took the data: a full disk can show only here.
    bool closeChecked() noexcept
    {
        const auto closed = close (fd) == 0;
        fd = -1;
        return closed;
    }

private:
    int fd;
};

std::string pathBytes (const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}

Descriptor openFolder (int parent, const char* name)
{
    return Descriptor (openat (parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The names in an open folder, read in full before anything in it changes, and with `kinds`
// each one's kind as the listing gives it (DT_UNKNOWN where the file system keeps none). False
// when the folder could not be read to its end.
bool listNames (int folder, std::vector<std::string>& names, std::vector<unsigned char>* kinds = nullptr)
{
    const auto listing = openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    auto* directory = listing >= 0 ? fdopendir (listing) : nullptr;

    if (directory == nullptr)
    {
        if (listing >= 0)
            close (listing);
        return false;
    }

    for (;;)
    {
        errno = 0;
        const auto* entry = readdir (directory);

        if (entry == nullptr)
            break;

        if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
            continue;

        names.emplace_back (entry->d_name);

        if (kinds != nullptr)
            kinds->push_back (entry->d_type);
    }

    const auto complete = errno == 0;
    closedir (directory);
    return complete;
}

bool writeAll (int file, const char* data, juce::int64 size, juce::int64& written)
{
    const auto limit = getFileWriteLimitOverride();

    while (size > 0)
    {
        auto wanted = size;

        if (limit)
            wanted = juce::jmin (wanted, *limit - written);

        if (wanted <= 0)
            return false;

        const auto put = write (file, data, static_cast<size_t> (wanted));

        if (put < 0 && errno == EINTR)
            continue;

        if (put <= 0)
            return false;

        data += put;
        size -= put;
        written += put;
    }

    return true;
}

bool copyFile (int sourceFolder, int targetFolder, const char* name, mode_t mode)
{
    Descriptor source (openat (sourceFolder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    Descriptor target (openat (targetFolder, name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode & 0777));

    if (! source.isOpen() || ! target.isOpen())
        return false;

    char buffer[65536];
    juce::int64 written = 0;

    for (;;)
    {
        const auto got = read (source.get(), buffer, sizeof (buffer));

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return false;

        if (got == 0)
            break;

        if (! writeAll (target.get(), buffer, got, written))
            return false;
    }

    struct stat copied {};
    return fstat (target.get(), &copied) == 0 && copied.st_size == written && target.closeChecked();
}

// Puts everything written to the folder's file system on the disk: once for the whole copy
// costs far less than once for each of a thousand presets.
bool flushFileSystemOf (int folder)
{
   #if JUCE_LINUX
    return syncfs (folder) == 0;
   #else
    sync();
    return folder >= 0;
   #endif
}

bool copyContents (int sourceFolder, int targetFolder)
{
    std::vector<std::string> names;

    if (! listNames (sourceFolder, names))
        return false;

    for (const auto& name : names)
    {
        struct stat info {};

        if (fstatat (sourceFolder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return false;

        if (S_ISREG (info.st_mode))
        {
            if (! copyFile (sourceFolder, targetFolder, name.c_str(), info.st_mode))
                return false;
        }
        else if (S_ISDIR (info.st_mode))
        {
            if (mkdirat (targetFolder, name.c_str(), (info.st_mode & 0777) | S_IRWXU) != 0)
                return false;

            const auto from = openFolder (sourceFolder, name.c_str());
            const auto to = openFolder (targetFolder, name.c_str());

            if (! from.isOpen() || ! to.isOpen() || ! copyContents (from.get(), to.get()))
                return false;
        }
        else
        {
            // Links and special files: the import refuses links before it copies anything.
            return false;
        }
    }

    return true;
}

bool deleteContents (int folder)
{
    std::vector<std::string> names;

    if (! listNames (folder, names))
        return false;

    auto deletedAll = true;

    for (const auto& name : names)
    {
        struct stat info {};

        if (fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            deletedAll = false;
            continue;
        }

        if (S_ISDIR (info.st_mode))
        {
            const auto child = openFolder (folder, name.c_str());
            deletedAll = child.isOpen() && deleteContents (child.get()) && deletedAll;
            deletedAll = unlinkat (folder, name.c_str(), AT_REMOVEDIR) == 0 && deletedAll;
        }
        else
        {
            deletedAll = unlinkat (folder, name.c_str(), 0) == 0 && deletedAll;
        }
    }

    return deletedAll;
}

// Visits every entry below the folder, a folder before what it holds, never following a link,
// with its path relative to the folder; stops, and gives true, as soon as `visit` does.
template <typename Visit>
bool walkBelow (int folder, const Visit& visit, const std::string& prefix = {})
{
    std::vector<std::string> names;
    listNames (folder, names);

    for (const auto& name : names)
    {
        struct stat info {};

        if (fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;

        const auto path = prefix + name;

        if (visit (path, info))
            return true;

        if (S_ISDIR (info.st_mode))
            if (const auto child = openFolder (folder, name.c_str()); child.isOpen() && walkBelow (child.get(), visit, path + "/"))
                return true;
    }

    return false;
}

bool hasLinkIn (int folder)
{
    return walkBelow (folder, [] (const std::string&, const struct stat& info) { return S_ISLNK (info.st_mode); });
}

// Runs at every save: only a name that may go and a folder to walk into are looked at closely.
// The listing tells a folder from a file where the file system keeps the kind, so a library
// of thousands of presets costs a read of each folder, not a look at each file.
void removeTemporariesIn (int folder, TemporaryNameTest isLeftover)
{
    std::vector<std::string> names;
    std::vector<unsigned char> kinds;
    listNames (folder, names, &kinds);

    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const auto* name = names[i].c_str();
        struct stat info {};
        const auto look = [&] { return fstatat (folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0; };

        if (isLeftover (names[i]))
        {
            if (look() && S_ISREG (info.st_mode))
                unlinkat (folder, name, 0);
        }
        else if (kinds[i] == DT_DIR || (kinds[i] == DT_UNKNOWN && look() && S_ISDIR (info.st_mode)))
        {
            if (const auto child = openFolder (folder, name); child.isOpen())
                removeTemporariesIn (child.get(), isLeftover);
        }
    }
}

juce::int64 nanosecondsOf (const timespec& time)
{
    return static_cast<juce::int64> (time.tv_sec) * 1000000000 + static_cast<juce::int64> (time.tv_nsec);
}

 #if JUCE_MAC
const timespec& modifiedTime (const struct stat& info) { return info.st_mtimespec; }
const timespec& changedTime (const struct stat& info) { return info.st_ctimespec; }
 #else
const timespec& modifiedTime (const struct stat& info) { return info.st_mtim; }
const timespec& changedTime (const struct stat& info) { return info.st_ctim; }
 #endif

void snapshotBelow (int folder, std::vector<FolderEntryStamp>& entries)
{
    walkBelow (folder, [&entries] (const std::string& path, const struct stat& info)
               {
                   entries.push_back ({ path, static_cast<juce::uint32> (info.st_mode), static_cast<juce::int64> (info.st_size),
                                        nanosecondsOf (modifiedTime (info)), nanosecondsOf (changedTime (info)),
                                        static_cast<juce::uint64> (info.st_ino) });
                   return false;
               });
}
} // namespace

bool hasSymbolicLinkBelow (const juce::File& folder)
{
    const Descriptor opened (open (pathBytes (folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return opened.isOpen() && hasLinkIn (opened.get());
}

bool copyFolderExactly (const juce::File& source, const juce::File& target)
{
    const auto sourcePath = pathBytes (source);
    const auto targetPath = pathBytes (target);
    struct stat info {};

    if (sourcePath.empty() || targetPath.empty() || lstat (sourcePath.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode)
        || mkdir (targetPath.c_str(), (info.st_mode & 0777) | S_IRWXU) != 0)
        return false;

    const Descriptor from (open (sourcePath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const Descriptor to (open (targetPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    return from.isOpen() && to.isOpen() && copyContents (from.get(), to.get()) && flushFileSystemOf (to.get());
}

void removeTemporariesBelow (const juce::File& folder, TemporaryNameTest isLeftover)
{
    if (const Descriptor opened (open (pathBytes (folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); opened.isOpen())
        removeTemporariesIn (opened.get(), isLeftover);
}

std::vector<FolderEntryStamp> snapshotFolder (const juce::File& folder)
{
    std::vector<FolderEntryStamp> entries;

    if (const Descriptor opened (open (pathBytes (folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); opened.isOpen())
        snapshotBelow (opened.get(), entries);

    // A folder listed twice may list its names in another order.
    std::sort (entries.begin(), entries.end(), [] (const FolderEntryStamp& a, const FolderEntryStamp& b) { return a.path < b.path; });
    return entries;
}

juce::String folderIdentity (const juce::File& folder)
{
    struct stat info {};

    if (const auto path = pathBytes (folder); path.empty() || lstat (path.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return {};

    return juce::String (static_cast<juce::uint64> (info.st_dev)) + ":" + juce::String (static_cast<juce::uint64> (info.st_ino));
}

bool deleteFolderExactly (const juce::File& folder)
{
    const auto path = pathBytes (folder);
    struct stat info {};

    if (path.empty() || lstat (path.c_str(), &info) != 0)
        return errno == ENOENT;

    if (! S_ISDIR (info.st_mode))
        return unlink (path.c_str()) == 0;

    {
        const Descriptor opened (open (path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

        if (! opened.isOpen())
            return false;

        deleteContents (opened.get());
    }

    return rmdir (path.c_str()) == 0;
}

#else

bool hasSymbolicLinkBelow (const juce::File& folder)
{
    for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        if (item.isSymbolicLink())
            return true;

    return false;
}

bool copyFolderExactly (const juce::File& source, const juce::File& target)
{
    return ! target.exists() && source.copyDirectoryTo (target);
}

bool deleteFolderExactly (const juce::File& folder)
{
    return folder.deleteRecursively() && ! folder.exists();
}

void removeTemporariesBelow (const juce::File& folder, TemporaryNameTest isLeftover)
{
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        if (isLeftover (file.getFileName().toStdString()))
            file.deleteFile();
}

std::vector<FolderEntryStamp> snapshotFolder (const juce::File& folder)
{
    std::vector<FolderEntryStamp> entries;

    for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        entries.push_back ({ item.getRelativePathFrom (folder).toStdString(), item.isDirectory() ? 1u : 0u, item.getSize(),
                             item.getLastModificationTime().toMilliseconds() * 1000000, 0, 0 });

    std::sort (entries.begin(), entries.end(), [] (const FolderEntryStamp& a, const FolderEntryStamp& b) { return a.path < b.path; });
    return entries;
}

juce::String folderIdentity (const juce::File&)
{
    return {};
}

#endif

} // namespace zarvo
