/*
 * Copies, moves, compares, cleans and deletes whole folder trees, with entries named by their path
 * below a root folder. The POSIX half walks trees through open folder descriptors and calls
 * relative to them, and looks at each entry itself rather than at what a link points to; the other
 * half does the same work through juce::File. The stamps copyFolderExactly collects are what
 * isStillAsCopied compares a folder with later, while findEntriesNotIn reports what a set of paths
 * lacks. Moves never aim at a name already in use: two folders are merged, anything else gets a
 * numbered name. Two overrides are shared state: one refuses moves by path, the other limits the
 * bytes each copied file takes.
 */
#include "presets/LibraryFolderOperations.h"

#include "presets/FileReplacement.h"

#include <algorithm>
#include <set>
#include <tuple>

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
 #include <dirent.h>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>

 #include <cerrno>
 #include <cstdio>
 #include <cstring>
 #include <string>
 #include <vector>
#endif

namespace zarvo
{

// The changed time and the inode count too, so a file rewritten at the same size with its
// modification time set back still differs. Stamps made through juce::File hold 0 in both, which
// leaves path, kind, size and modification time to decide.
bool FolderEntryStamp::operator== (const FolderEntryStamp& other) const noexcept
{
    return std::tie (path, mode, size, modifiedNanoseconds, changedNanoseconds, inode)
        == std::tie (other.path, other.mode, other.size, other.modifiedNanoseconds, other.changedNanoseconds, other.inode);
}

namespace
{
// The function lives in a local static, built at first use, so it is ready whatever order other
// statics are initialised in.
std::function<bool (const std::string&)>& entryMoveRefused()
{
    static std::function<bool (const std::string&)> refused;
    return refused;
}

// The test for an empty function comes first, since calling an empty std::function throws; with
// none set, no move is refused.
bool isMoveRefusedByTest (const std::string& path)
{
    const auto& refused = entryMoveRefused();
    return refused && refused (path);
}

// The paths of the folders on the way to each kept path, below the folder they are relative to.
std::set<std::string> foldersOnTheWay (const std::vector<std::string>& keptPaths)
{
    std::set<std::string> folders;
    // "Banks/Soft/Pad.xml" gives "Banks" and "Banks/Soft", but not the path itself; a path without
    // a slash gives nothing.
    for (const auto& path : keptPaths)
        for (auto slash = path.find ('/'); slash != std::string::npos; slash = path.find ('/', slash + 1))
            folders.insert (path.substr (0, slash));
    return folders;
}
} // namespace

// Puts the number between stem and extension and shortens the stem until the whole fits the limit:
// "Pad.xml" with 2 becomes "Pad (2).xml". An empty result means no such name fits, and the callers
// stop trying then.
std::string makeNumberedName (const std::string& name, int n, std::size_t maximumBytes)
{
    const auto suffix = " (" + std::to_string (n) + ")";
    const auto dot = name.find_last_of ('.');
    // A dot at the very start marks a hidden name, not an extension: ".hidden" becomes ".hidden
    // (2)".
    auto split = dot == std::string::npos || dot == 0 ? name.size() : dot;

    // An extension that leaves no room for the number and a stem is no extension to keep.
    if (name.size() - split + suffix.size() >= maximumBytes)
        split = name.size();

    const auto extension = name.substr (split);

    // By now this holds only when the number alone fills the limit. It also keeps the unsigned
    // subtraction below from wrapping round.
    if (suffix.size() + extension.size() >= maximumBytes)
        return {};

    // With a limit of 255, " (2)" and ".xml" take 4 bytes each and leave 247 for the stem. If a
    // two-byte character sits at bytes 246 and 247, byte 247 is a continuation, so the cut steps
    // back to 246 and the character is dropped whole.
    auto stemBytes = std::min (split, maximumBytes - suffix.size() - extension.size());

    // Cut before the sequence the first byte left out continues, never inside it.
    while (stemBytes > 0 && stemBytes < split && (static_cast<unsigned char> (name[stemBytes]) & 0xc0) == 0x80)
        --stemBytes;

    // The first character was wider than the room left, so nothing of the stem would remain.
    if (stemBytes == 0 && split > 0)
        return {};

    return name.substr (0, stemBytes) + suffix + extension;
}

// The function gets the same slash-separated relative path the move was asked for, and the paths
// below it when folders are merged. An empty function lifts the refusal.
void setEntryMoveRefusedOverride (std::function<bool (const std::string& relativePath)> refused)
{
    entryMoveRefused() = std::move (refused);
}

#if JUCE_LINUX || JUCE_BSD || JUCE_MAC
namespace
{
// A folder or file descriptor that closes itself.
class Descriptor
{
public:
    // Takes over the descriptor, also the -1 of a failed open, which isOpen reports and the
    // destructor leaves alone.
    explicit Descriptor (int descriptor) noexcept : fd (descriptor) {}
    ~Descriptor() { if (fd >= 0) close (fd); }

    // Two owners would close the same number twice, the second time perhaps when it already
    // belongs to another file. openFolder can still return one by value, because the returned
    // temporary is built in place.
    Descriptor (const Descriptor&) = delete;
    Descriptor& operator= (const Descriptor&) = delete;

    int get() const noexcept { return fd; }
    bool isOpen() const noexcept { return fd >= 0; }

    // Closes now and tells whether the system took the data: a full disk can show only here.
    bool closeChecked() noexcept
    {
        const auto closed = close (fd) == 0;
        // Keeps the destructor from closing the number again. It is given up even when close
        // reports an error.
        fd = -1;
        return closed;
    }

private:
    int fd;
};

// An empty juce::File gives an empty string, which callers that join paths must catch before they
// add a slash to it.
std::string pathBytes (const juce::File& file)
{
    return file.getFullPathName().toRawUTF8();
}

Descriptor openFolder (int parent, const char* name)
{
    // With O_NOFOLLOW, a link that took the folder's place after it was looked at makes the open
    // fail instead of leading the walk out of the tree.
    return Descriptor (openat (parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The names in an open folder, read in full before anything in it changes, and with `kinds`
// each one's kind as the listing gives it (DT_UNKNOWN where the file system keeps none). False
// when the folder could not be read to its end.
bool listNames (int folder, std::vector<std::string>& names, std::vector<unsigned char>* kinds = nullptr)
{
    // Opening "." again gives the listing a descriptor and a reading position of its own. closedir
    // closes that one, and the caller's folder stays open for the calls that follow.
    const auto listing = openat (folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    auto* directory = listing >= 0 ? fdopendir (listing) : nullptr;

    // fdopendir takes the descriptor over only when it succeeds; after a failure it still has to
    // be closed here.
    if (directory == nullptr)
    {
        if (listing >= 0)
            close (listing);
        return false;
    }

    for (;;)
    {
        // readdir gives null both at the end and on an error. Only errno tells them apart, so it
        // is cleared before each call.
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

    // Read before closedir, which may change errno itself.
    const auto complete = errno == 0;
    closedir (directory);
    return complete;
}

// `written` runs on over all calls for one file, so the limit holds for the file and not for each
// buffer. With a limit of 100000 and buffers of 65536 bytes, the first goes out whole, the second
// stops after 34464 bytes, and the next round finds no room and fails.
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

        // A signal came before any byte was taken, so the same bytes are offered again.
        if (put < 0 && errno == EINTR)
            continue;

        // Zero counts as a failure as well: going on without progress could loop for ever.
        if (put <= 0)
            return false;

        // write may take less than it was offered; the rest goes out in the next round.
        data += put;
        size -= put;
        written += put;
    }

    return true;
}

bool copyFile (int sourceFolder, int targetFolder, const char* name, mode_t mode)
{
    Descriptor source (openat (sourceFolder, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    // O_EXCL makes the copy fail when the name is already there, so no existing file is written
    // over. Only the permission bits are carried across, less what the process's umask takes away.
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
    // The size is asked while the descriptor is still open and must match the bytes counted. The
    // close comes last, because its result is part of the answer.
    return fstat (target.get(), &copied) == 0 && copied.st_size == written && target.closeChecked();
}

// Puts everything written to the folder's file system on the disk: once for the whole copy
// costs far less than once for each of a thousand presets.
bool flushFileSystemOf (int folder)
{
   #if JUCE_LINUX
    return syncfs (folder) == 0;
   #else
    // sync reports nothing, so the descriptor's validity is all that can be returned here.
    sync();
    return folder >= 0;
   #endif
}

FolderEntryStamp stampOf (const std::string& path, const struct stat& info);

// What the copy holds, with each entry as it was looked at just before it was copied.
struct CopiedEntries
{
    // Null means every name is copied.
    TemporaryNameTest skip = nullptr;
    // Null means no stamps are collected.
    std::vector<FolderEntryStamp>* stamps = nullptr;
};

// Stops at the first entry that cannot be copied and leaves what was copied so far in the target.
// The prefix is the path from the top folder, ending in a slash, so stamps at any depth carry full
// relative paths.
bool copyContents (int sourceFolder, int targetFolder, const CopiedEntries& copied = {}, const std::string& prefix = {})
{
    std::vector<std::string> names;

    if (! listNames (sourceFolder, names))
        return false;

    for (const auto& name : names)
    {
        // A skipped name leaves neither a copy nor a stamp; if it is a folder, nothing below it is
        // looked at.
        if (copied.skip != nullptr && copied.skip (name))
            continue;

        struct stat info {};

        if (fstatat (sourceFolder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return false;

        // The stamp comes from the look taken before the content is read. A file changed during or
        // after its copy then no longer matches its stamp, whereas a later look could hide a
        // change the copy missed.
        if (copied.stamps != nullptr)
            copied.stamps->push_back (stampOf (prefix + name, info));

        if (S_ISREG (info.st_mode))
        {
            if (! copyFile (sourceFolder, targetFolder, name.c_str(), info.st_mode))
                return false;
        }
        else if (S_ISDIR (info.st_mode))
        {
            // The owner's rights are added so that a read-only folder can be filled: 0555 in the
            // source becomes 0755 in the copy.
            if (mkdirat (targetFolder, name.c_str(), (info.st_mode & 0777) | S_IRWXU) != 0)
                return false;

            const auto from = openFolder (sourceFolder, name.c_str());
            const auto to = openFolder (targetFolder, name.c_str());

            if (! from.isOpen() || ! to.isOpen() || ! copyContents (from.get(), to.get(), copied, prefix + name + "/"))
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

        // An entry that went away since the listing is passed over rather than ending the walk.
        if (fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            continue;

        const auto path = prefix + name;

        if (visit (path, info))
            return true;

        // The look above describes a link itself, so a link to a folder is visited but never
        // entered.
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
void removeTemporariesIn (int folder, TemporaryNameTest isLeftover, bool alsoBelow = true)
{
    // Both lists are filled in step, so names[i] and kinds[i] describe the same entry even if the
    // listing breaks off early.
    std::vector<std::string> names;
    std::vector<unsigned char> kinds;
    listNames (folder, names, &kinds);

    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const auto* name = names[i].c_str();
        struct stat info {};
        // Fills `info` only when called. The conditions below ask it last, so `info` is read only
        // after a look that succeeded.
        const auto look = [&] { return fstatat (folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0; };

        if (isLeftover (names[i]))
        {
            // Only a regular file is removed. A folder or link with such a name stays, and such a
            // folder is not searched either, since the name has already chosen this branch.
            if (look() && S_ISREG (info.st_mode))
                unlinkat (folder, name, 0);
        }
        else if (alsoBelow && (kinds[i] == DT_DIR || (kinds[i] == DT_UNKNOWN && look() && S_ISDIR (info.st_mode))))
        {
            if (const auto child = openFolder (folder, name); child.isOpen())
                removeTemporariesIn (child.get(), isLeftover);
        }
    }
}

juce::int64 nanosecondsOf (const timespec& time)
{
    // 2 seconds and 5 nanoseconds give 2000000005. The seconds are widened before the
    // multiplication, and 64 bits then reach well past the year 2200.
    return static_cast<juce::int64> (time.tv_sec) * 1000000000 + static_cast<juce::int64> (time.tv_nsec);
}

 #if JUCE_MAC
const timespec& modifiedTime (const struct stat& info) { return info.st_mtimespec; }
const timespec& changedTime (const struct stat& info) { return info.st_ctimespec; }
 #else
const timespec& modifiedTime (const struct stat& info) { return info.st_mtim; }
const timespec& changedTime (const struct stat& info) { return info.st_ctim; }
 #endif

FolderEntryStamp stampOf (const std::string& path, const struct stat& info)
{
    // The mode is kept whole, with the bits for the kind of entry, so isStillAsCopied can ask
    // S_ISDIR of a stamp.
    return { path, static_cast<juce::uint32> (info.st_mode), static_cast<juce::int64> (info.st_size), nanosecondsOf (modifiedTime (info)),
             nanosecondsOf (changedTime (info)), static_cast<juce::uint64> (info.st_ino) };
}

// The entries below the folder whose paths the set lacks, the topmost of each branch only: a
// folder the set lacks stands for everything in it.
void findEntriesNotIn (int folder, const std::set<std::string>& paths, std::vector<std::string>& found, const std::string& prefix = {})
{
    // With "A" and "A/x.xml" in the set, a folder holding A/x.xml, A/y.xml and B/z.xml gives
    // "A/y.xml" and "B". The set must name the folders as well as the files: without "A" in it,
    // "A" itself would be reported.
    std::vector<std::string> names;
    std::vector<unsigned char> kinds;
    listNames (folder, names, &kinds);

    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const auto path = prefix + names[i];

        if (paths.count (path) == 0)
        {
            found.push_back (path);
            continue;
        }

        struct stat info {};
        // The closer look is taken only where the listing kept no kind.
        const auto isFolder = kinds[i] == DT_DIR || (kinds[i] == DT_UNKNOWN && fstatat (folder, names[i].c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR (info.st_mode));

        if (isFolder)
            if (const auto child = openFolder (folder, names[i].c_str()); child.isOpen())
                findEntriesNotIn (child.get(), paths, found, path + "/");
    }
}

// Moves without ever replacing what stands at the target: false with EEXIST when something does.
bool renameWithoutReplacing (const std::string& from, const std::string& to)
{
   #if JUCE_LINUX
    // Here the check for an existing entry and the move are one step, so nothing can appear at the
    // target in between.
    if (renameat2 (AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;

    // A file system that knows no such rename.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
   #endif

    // A plain rename would silently replace a file, so the target is looked at first. lstat also
    // finds a link that points nowhere, which stat would report as absent.
    struct stat info {};

    if (lstat (to.c_str(), &info) == 0)
    {
        // Set by hand so that callers see the same error as from renameat2 and go on to a merge or
        // a numbered name.
        errno = EEXIST;
        return false;
    }

    return rename (from.c_str(), to.c_str()) == 0;
}

// Parent folders of the path below the root that are missing are made.
bool makeParentFolders (const std::string& root, const std::string& relativePath)
{
    // "A/B/x.xml" makes "A", then "A/B", below the root, which must exist already. EEXIST also
    // passes when a file has the folder's name; the entry then stays behind, because a later step
    // cannot go through that file.
    for (auto slash = relativePath.find ('/'); slash != std::string::npos; slash = relativePath.find ('/', slash + 1))
        if (const auto folder = root + "/" + relativePath.substr (0, slash); mkdir (folder.c_str(), 0777) != 0 && errno != EEXIST)
            return false;

    return true;
}

// The longest name the file system of the folder takes.
std::size_t longestNameIn (const std::string& folder)
{
    // pathconf gives -1 when it fails or knows no limit; 255 is assumed then.
    const auto limit = pathconf (folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t> (limit) : 255;
}

// Tries a plain rename first, which carries a whole folder in one step, and turns to merging or
// numbering only when the name is taken. After a merge, `notMoved` names the entries below that
// stayed, and the folder itself only when it could not be listed or removed.
bool moveEntryInto (const std::string& source, const std::string& target, const std::string& path, std::vector<std::string>& notMoved)
{
    const auto stays = [&notMoved, &path]
    {
        notMoved.push_back (path);
        return false;
    };

    const auto from = source + "/" + path;
    const auto to = target + "/" + path;
    struct stat moving {}, standing {};

    // An entry that is gone counts as moved, so the same list can be run again after a move that
    // got only part of the way.
    if (lstat (from.c_str(), &moving) != 0)
        return errno == ENOENT || stays();  // moved already

    if (isMoveRefusedByTest (path) || ! makeParentFolders (target, path))
        return stays();

    if (renameWithoutReplacing (from, to))
        return true;

    // Any other error, such as a target on another file system, would not go away under a
    // different name.
    if (errno != EEXIST && errno != ENOTEMPTY)
        return stays();

    // Two folders of one name become one, what each holds kept.
    if (S_ISDIR (moving.st_mode) && lstat (to.c_str(), &standing) == 0 && S_ISDIR (standing.st_mode))
    {
        const Descriptor opened (open (from.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        // The names are collected before the first move, since each move changes the folder being
        // listed.
        std::vector<std::string> names;

        if (! opened.isOpen() || ! listNames (opened.get(), names))
            return stays();

        auto movedAll = true;
        // The call stands before `&& movedAll`, so one entry that stays does not keep the others
        // from being tried.
        for (const auto& name : names)
            movedAll = moveEntryInto (source, target, path + "/" + name, notMoved) && movedAll;

        // What stayed below it keeps the folder; an entry that came meanwhile stays with it.
        return movedAll && (rmdir (from.c_str()) == 0 || stays());
    }

    // "A/Pad.xml" splits into "A/" and "Pad.xml"; a path without a slash leaves the folder part
    // empty. Only the last name is numbered.
    const auto slash = path.find_last_of ('/');
    const auto folder = slash == std::string::npos ? std::string() : path.substr (0, slash + 1);
    const auto name = path.substr (folder.size());
    const auto longest = longestNameIn (target + "/" + folder);

    // The entry already there counts as the first, so numbering starts at 2. Each rename is its
    // own test of whether the name is free.
    for (int n = 2; n < 10000; ++n)
    {
        const auto numbered = makeNumberedName (name, n, longest);

        if (numbered.empty())
            return stays();

        if (renameWithoutReplacing (from, target + "/" + folder + numbered))
            return true;

        if (errno != EEXIST && errno != ENOTEMPTY)
            return stays();
    }

    return stays();
}

// Deletes what is below the folder but the kept paths and the folders on their way.
bool deleteContentsExcept (int folder, const std::set<std::string>& kept, const std::set<std::string>& onTheWay, const std::string& prefix = {})
{
    // Goes on after a failure and deletes what it can; the result tells whether everything that
    // had to go went.
    std::vector<std::string> names;

    if (! listNames (folder, names))
        return false;

    auto deletedAll = true;

    for (const auto& name : names)
    {
        const auto path = prefix + name;

        // A kept folder keeps everything in it, since it is never entered.
        if (kept.count (path) > 0)
            continue;

        struct stat info {};

        if (fstatat (folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        {
            deletedAll = false;
            continue;
        }

        if (S_ISDIR (info.st_mode))
        {
            const auto child = openFolder (folder, name.c_str());

            if (onTheWay.count (path) > 0)
            {
                // A folder on the way to a kept path stays, and only its other contents go. The
                // path is passed on so that deeper entries can be matched against the sets.
                deletedAll = child.isOpen() && deleteContentsExcept (child.get(), kept, onTheWay, path + "/") && deletedAll;
                continue;
            }

            // Nothing below this folder is kept, so the empty sets hold for the whole branch and
            // no prefix is needed.
            deletedAll = child.isOpen() && deleteContentsExcept (child.get(), {}, {}) && deletedAll;
            // Removes only an empty folder: if something below could not be deleted, this fails as
            // well.
            deletedAll = unlinkat (folder, name.c_str(), AT_REMOVEDIR) == 0 && deletedAll;
        }
        else
        {
            // For a link this removes the link and leaves what it points to alone.
            deletedAll = unlinkat (folder, name.c_str(), 0) == 0 && deletedAll;
        }
    }

    return deletedAll;
}

bool deleteContents (int folder)
{
    return deleteContentsExcept (folder, {}, {});
}
} // namespace

bool hasSymbolicLinkBelow (const juce::File& folder)
{
    // The folder itself may be reached through a link, as O_NOFOLLOW is left out here; only what
    // lies below it is judged.
    const Descriptor opened (open (pathBytes (folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    return opened.isOpen() && hasLinkIn (opened.get());
}

bool copyFolderExactly (const juce::File& source, const juce::File& target, TemporaryNameTest skip, std::vector<FolderEntryStamp>* copied)
{
    const auto sourcePath = pathBytes (source);
    const auto targetPath = pathBytes (target);
    struct stat info {};

    // mkdir fails when anything stands at the target, so a copy never mixes with older content.
    // The target's parent must exist, and a source that is itself a link is refused.
    if (sourcePath.empty() || targetPath.empty() || lstat (sourcePath.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode)
        || mkdir (targetPath.c_str(), (info.st_mode & 0777) | S_IRWXU) != 0)
        return false;

    const Descriptor from (open (sourcePath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const Descriptor to (open (targetPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    // The flush runs last and only after a complete copy. When one of these steps fails, the
    // unfinished target is left in place.
    return from.isOpen() && to.isOpen() && copyContents (from.get(), to.get(), { skip, copied }) && flushFileSystemOf (to.get());
}

bool isStillAsCopied (const juce::File& folder, const std::vector<FolderEntryStamp>& copied)
{
    const Descriptor opened (open (pathBytes (folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

    if (! opened.isOpen())
        return false;

    // Only the stamped entries are looked at and no content is read: added files go unnoticed here
    // and are findEntriesNotIn's to report. An empty list matches any folder that opens.
    for (const auto& entry : copied)
    {
        struct stat info {};

        if (fstatat (opened.get(), entry.path.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
            return false;

        // A folder's own times change as files come and go in it.
        if (S_ISDIR (entry.mode) ? ! S_ISDIR (info.st_mode) : ! (stampOf (entry.path, info) == entry))
            return false;
    }

    return true;
}

std::vector<std::string> findEntriesNotIn (const juce::File& folder, const std::set<std::string>& paths)
{
    std::vector<std::string> found;

    if (const Descriptor opened (open (pathBytes (folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); opened.isOpen())
        findEntriesNotIn (opened.get(), paths, found);

    return found;
}

bool moveEntriesInto (const juce::File& source, const juce::File& target, const std::vector<std::string>& relativePaths,
                      std::vector<std::string>* notMoved)
{
    const auto from = pathBytes (source);
    const auto to = pathBytes (target);
    std::vector<std::string> stayed;

    for (const auto& path : relativePaths)
    {
        // An empty folder path joined with "/" would name an entry at the root of the file system,
        // so every entry is reported as not moved instead.
        if (from.empty() || to.empty())
            stayed.push_back (path);
        else
            moveEntryInto (from, to, path, stayed);
    }

    // Appends to the caller's list without clearing it. The result rests on this call's own list,
    // so earlier entries there do not turn it false.
    if (notMoved != nullptr)
        notMoved->insert (notMoved->end(), stayed.begin(), stayed.end());

    return stayed.empty();
}

juce::File moveFileUnderFreeName (const juce::File& file, const juce::File& target)
{
    const auto from = pathBytes (file);
    const auto folder = target.getParentDirectory();
    const auto name = std::string (target.getFileName().toRawUTF8());
    const auto longest = longestNameIn (pathBytes (folder));

    // The target's own name is tried first: "Pad.xml", then "Pad (2).xml", "Pad (3).xml" and so
    // on. The file returned has the name that was really taken.
    for (int n = 1; n < 10000 && ! from.empty(); ++n)
    {
        const auto free = n == 1 ? name : makeNumberedName (name, n, longest);

        if (free.empty())
            break;

        if (renameWithoutReplacing (from, pathBytes (folder) + "/" + free))
            return folder.getChildFile (juce::String::fromUTF8 (free.data(), static_cast<int> (free.size())));

        // Only a taken name is worth another number; any other error ends the search with an empty
        // file.
        if (errno != EEXIST && errno != ENOTEMPTY)
            break;
    }

    return {};
}

bool deleteEntriesExcept (const juce::File& folder, const std::vector<std::string>& keptPaths)
{
    // O_NOFOLLOW matters here: if a link stood in the folder's place, following it would empty the
    // folder it points to. The folder itself is not removed.
    const Descriptor opened (open (pathBytes (folder).c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    const std::set<std::string> kept (keptPaths.begin(), keptPaths.end());
    return opened.isOpen() && deleteContentsExcept (opened.get(), kept, foldersOnTheWay (keptPaths));
}

std::vector<std::string> listFolderNames (const juce::File& folder)
{
    // Hidden names and links are included, "." and ".." are not, and the order is whatever the
    // file system gives.
    std::vector<std::string> names;

    if (const Descriptor opened (open (pathBytes (folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); opened.isOpen())
        listNames (opened.get(), names);

    return names;
}

void removeTemporariesBelow (const juce::File& folder, TemporaryNameTest isLeftover)
{
    if (const Descriptor opened (open (pathBytes (folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); opened.isOpen())
        removeTemporariesIn (opened.get(), isLeftover);
}

void removeTemporariesDirectlyIn (const juce::File& folder, TemporaryNameTest isLeftover)
{
    // The last argument keeps the search to this folder's own entries.
    if (const Descriptor opened (open (pathBytes (folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)); opened.isOpen())
        removeTemporariesIn (opened.get(), isLeftover, false);
}

juce::String folderIdentity (const juce::File& folder)
{
    struct stat info {};

    if (const auto path = pathBytes (folder); path.empty() || lstat (path.c_str(), &info) != 0 || ! S_ISDIR (info.st_mode))
        return {};

    // Device and inode, as in "2049:131", stay the same when the folder is renamed within its file
    // system and differ for another folder put at the same path. A link or a file gives an empty
    // string.
    return juce::String (static_cast<juce::uint64> (info.st_dev)) + ":" + juce::String (static_cast<juce::uint64> (info.st_ino));
}

bool deleteFolderExactly (const juce::File& folder)
{
    const auto path = pathBytes (folder);
    struct stat info {};

    if (path.empty() || lstat (path.c_str(), &info) != 0)
        return errno == ENOENT;

    // A file or a link is simply removed, without touching what the link points to.
    if (! S_ISDIR (info.st_mode))
        return unlink (path.c_str()) == 0;

    {
        const Descriptor opened (open (path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));

        if (! opened.isOpen())
            return false;

        // The result can be ignored, because rmdir below fails as long as anything is left in the
        // folder. The block closes the descriptor before that.
        deleteContents (opened.get());
    }

    return rmdir (path.c_str()) == 0;
}

#else

namespace
{
// A folder's mode is 1, a file's 0: all that JUCE tells of either here.
FolderEntryStamp stampOfItem (const juce::File& folder, const juce::File& item)
{
    // Milliseconds are scaled to the nanoseconds the field holds, 1500 becoming 1500000000. The
    // changed time and the inode are 0, so they compare equal in stamps made here.
    return { item.getRelativePathFrom (folder).toStdString(), item.isDirectory() ? 1u : 0u, item.getSize(),
             item.getLastModificationTime().toMilliseconds() * 1000000, 0, 0 };
}
} // namespace

bool hasSymbolicLinkBelow (const juce::File& folder)
{
    for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        if (item.isSymbolicLink())
            return true;

    return false;
}

bool copyFolderExactly (const juce::File& source, const juce::File& target, TemporaryNameTest skip, std::vector<FolderEntryStamp>* copied)
{
    // An existing target is refused first, so the copy is not merged into a folder that is already
    // there.
    if (target.exists() || ! source.copyDirectoryTo (target))
        return false;

    // Everything is copied first and the names to skip are deleted from the copy afterwards, with
    // all they hold.
    for (const auto& item : target.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
        if (skip != nullptr && skip (item.getFileName().toStdString()))
            item.deleteRecursively();

    // The list of entries comes from the cleaned copy, so skipped names get no stamp; the stamps
    // themselves describe the source's items, not the copies.
    if (copied != nullptr)
        for (const auto& item : target.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
            if (item.exists())
                copied->push_back (stampOfItem (source, source.getChildFile (item.getRelativePathFrom (target))));

    return true;
}

bool isStillAsCopied (const juce::File& folder, const std::vector<FolderEntryStamp>& copied)
{
    for (const auto& entry : copied)
    {
        const auto item = folder.getChildFile (juce::String (entry.path));

        // A folder only has to be a folder still, since its times change with its contents; a file
        // must match its whole stamp.
        if (! item.exists() || (entry.mode == 1u ? ! item.isDirectory() : ! (stampOfItem (folder, item) == entry)))
            return false;
    }

    return true;
}

std::vector<std::string> findEntriesNotIn (const juce::File& folder, const std::set<std::string>& paths)
{
    std::vector<std::string> found;
    // A queue takes the place of recursion. Only folders the set names are added to it, so a
    // missing folder is reported once and not searched.
    juce::Array<juce::File> pending { folder };

    while (! pending.isEmpty())
    {
        for (const auto& item : pending.removeAndReturn (0).findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        {
            // The set's paths use forward slashes, so the platform's separators are turned into
            // them before the lookup.
            const auto path = item.getRelativePathFrom (folder).replaceCharacter ('\\', '/').toStdString();

            if (paths.count (path) == 0)
                found.push_back (path);
            else if (item.isDirectory())
                pending.add (item);
        }
    }

    return found;
}

bool moveEntriesInto (const juce::File& source, const juce::File& target, const std::vector<std::string>& relativePaths,
                      std::vector<std::string>* notMoved)
{
    // The longest name most file systems take, in bytes of UTF-8 or in UTF-16 units.
    constexpr std::size_t longestName = 255;
    std::vector<std::string> stayed;

    for (const auto& path : relativePaths)
    {
        const auto from = source.getChildFile (juce::String (path));

        // As in the POSIX version, an entry that is gone counts as moved.
        if (! from.exists())
            continue;

        if (isMoveRefusedByTest (path))
        {
            stayed.push_back (path);
            continue;
        }

        auto to = target.getChildFile (juce::String (path));
        to.getParentDirectory().createDirectory();

        if (from.isDirectory() && to.isDirectory())
        {
            std::vector<std::string> below;
            for (const auto& item : from.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
                below.push_back (path + "/" + item.getFileName().toStdString());

            // The emptied folder is deleted only when everything below it has moved. The inner
            // call has already added what stayed to the list, so the folder's own path is added
            // only when its deletion fails.
            if (moveEntriesInto (source, target, below, &stayed) && ! from.deleteFile())
                stayed.push_back (path);
            continue;
        }

        for (int n = 2; to.exists() && n < 10000; ++n)
        {
            // Numbers the original name each time, not the last one tried, so a second clash gives
            // "Pad (3).xml" and not "Pad (2) (3).xml".
            const auto numbered = makeNumberedName (from.getFileName().toStdString(), n, longestName);
            to = numbered.empty() ? juce::File() : to.getSiblingFile (juce::String (numbered));

            if (to == juce::File())
                break;
        }

        // moveFileTo deletes an existing target first, so the test for a free name has to come
        // before it, also when the numbers ran out.
        if (to == juce::File() || to.exists() || ! from.moveFileTo (to))
            stayed.push_back (path);
    }

    if (notMoved != nullptr)
        notMoved->insert (notMoved->end(), stayed.begin(), stayed.end());

    return stayed.empty();
}

juce::File moveFileUnderFreeName (const juce::File& file, const juce::File& target)
{
    const auto name = target.getFileName().toStdString();

    for (int n = 1; n < 10000 && file.existsAsFile(); ++n)
    {
        const auto free = n == 1 ? name : makeNumberedName (name, n, 255);

        if (free.empty())
            break;

        // The first free name decides: if the move to it fails, no further number is tried.
        if (const auto to = target.getSiblingFile (juce::String (free)); ! to.exists())
            return file.moveFileTo (to) ? to : juce::File();
    }

    return {};
}

bool deleteEntriesExcept (const juce::File& folder, const std::vector<std::string>& keptPaths)
{
    const std::set<std::string> kept (keptPaths.begin(), keptPaths.end());
    const auto onTheWay = foldersOnTheWay (keptPaths);
    auto deletedAll = true;
    juce::Array<juce::File> pending { folder };

    while (! pending.isEmpty())
    {
        for (const auto& item : pending.removeAndReturn (0).findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        {
            const auto path = item.getRelativePathFrom (folder).replaceCharacter ('\\', '/').toStdString();

            if (kept.count (path) > 0)
                continue;

            // A folder that leads to a kept path is searched later instead of deleted. For the
            // rest, the deletion is called before the earlier result is considered, so one failure
            // does not stop the others.
            if (onTheWay.count (path) > 0 && item.isDirectory())
                pending.add (item);
            else
                deletedAll = item.deleteRecursively() && deletedAll;
        }
    }

    return deletedAll;
}

std::vector<std::string> listFolderNames (const juce::File& folder)
{
    std::vector<std::string> names;
    for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
        names.push_back (item.getFileName().toStdString());
    return names;
}

bool deleteFolderExactly (const juce::File& folder)
{
    // The path must also be free afterwards, whatever the deletion itself reports.
    return folder.deleteRecursively() && ! folder.exists();
}

void removeTemporariesBelow (const juce::File& folder, TemporaryNameTest isLeftover)
{
    // Only files are listed, so a folder with a leftover's name stays, though the files in it are
    // still checked.
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*", juce::File::FollowSymlinks::no))
        if (isLeftover (file.getFileName().toStdString()))
            file.deleteFile();
}

void removeTemporariesDirectlyIn (const juce::File& folder, TemporaryNameTest isLeftover)
{
    for (const auto& file : folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no))
        if (isLeftover (file.getFileName().toStdString()))
            file.deleteFile();
}

juce::String folderIdentity (const juce::File&)
{
    // No identity is worked out here, so the result is the same empty string the POSIX version
    // gives for a path that is no folder.
    return {};
}

#endif

} // namespace zarvo
