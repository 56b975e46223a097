/*
 * Exports saved user presets to a ZIP or a single XML file, and validates such files before an
 * import. Validation reads a ZIP into memory under a size cap, checks its records on the raw
 * bytes, and only then lets JUCE's reader open it; its presets then pass the same checks as a
 * single file. One PresetImportState carries the byte total, names and paths from preset to
 * preset. A ZIP export is read back through this same validation, so a rule added to the import
 * also limits what can be exported.
 */
#include "presets/BankArchive.h"

#include "presets/FileReplacement.h"
#include "presets/PresetIdentity.h"
#include "presets/PresetReader.h"
#include "presets/PresetWriter.h"
#include "presets/UserPresetLibrary.h"
#include "presets/XmlTextGuard.h"

#include <algorithm>

namespace zarvo
{
namespace
{
namespace text
{
    constexpr const char* archiveSize = "Preset backup exceeds the file size limit or is invalid.";
    constexpr const char* directoryNotFound = "Invalid preset backup directory.";
    constexpr const char* directoryUnsupported = "Unsupported or oversized preset backup directory.";
    constexpr const char* entryCount = "Empty, invalid or oversized preset backup.";
    constexpr const char* unsafePath = "Unsafe path in preset backup.";
    constexpr const char* unreadableEntry = "Could not read preset backup.";
    constexpr const char* notPresetFile = "A preset backup may contain only preset XML files.";
    constexpr const char* noPresets = "No presets in backup.";
    constexpr const char* mixedBanks = "A bank ZIP must contain exactly one bank with consistent metadata.";

    constexpr const char* unsupportedCompression = "Unsupported compression in preset backup.";
    constexpr const char* entryOutside = "A preset backup entry lies outside the archive.";

    constexpr const char* presetSize = "Preset data exceeds the import size limit.";
    constexpr const char* emptyPreset = "The preset file is empty.";
    constexpr const char* presetXml = "Invalid, oversized or unsupported preset XML.";
    constexpr const char* presetIds = "Invalid bank or preset ID.";
    constexpr const char* presetNames = "Invalid preset name, category or bank.";
    constexpr const char* duplicateIds = "The bank contains duplicate preset IDs.";
    constexpr const char* presetValues = "The preset contains invalid parameter values.";
    constexpr const char* noKnownParameters = "The preset contains no recognized parameters.";

    constexpr const char* notUserPreset = "Only saved user presets can be exported.";
    constexpr const char* unreadablePreset = "Could not read ";
    constexpr const char* exportIdentity = "Invalid preset identity.";
    constexpr const char* exportValues = "Invalid preset values.";
    constexpr const char* presetNotExported = "Could not export preset.";
    constexpr const char* presetTooLarge = "Too large to export: ";
    constexpr const char* nothingToExport = "There are no saved user presets to export.";
    constexpr const char* archiveNotWritten = "Could not write preset backup.";
    constexpr const char* verificationFailed = "Backup verification failed. Existing file was not replaced.";
    constexpr const char* targetNotReplaced = "Could not replace backup file.";
} // namespace text

constexpr const char* uncategorised = "Uncategorized";
constexpr int archiveCompressionLevel = 6;

// End-of-central-directory record: its size without the comment, and how far before the end
// of the file it may start (the record plus the longest comment its 16-bit length allows).
constexpr juce::int64 directoryRecordBytes = 22;
constexpr juce::int64 directoryRecordSearchBytes = directoryRecordBytes + 65535;
constexpr juce::uint32 directoryRecordSignature = 0x06054b50;
// The sizes cover just the fixed part of a header; the variable-length fields behind it are added
// from the lengths the header states.
constexpr juce::int64 directoryEntryBytes = 46;
constexpr juce::uint32 directoryEntrySignature = 0x02014b50;
constexpr juce::int64 localHeaderBytes = 30;
constexpr juce::uint32 localHeaderSignature = 0x04034b50;

// Deflate, or stored as it is; nothing else is read, and nothing encrypted.
constexpr juce::uint32 storedMethod = 0;
constexpr juce::uint32 deflateMethod = 8;
constexpr juce::uint32 encryptedFlag = 1;

// Reads until the stream ends or `limit` bytes are in; a stream's declared length is never
// trusted for the allocation.
juce::int64 readAtMost (juce::InputStream& input, juce::int64 limit, juce::MemoryBlock& bytes)
{
    // The false makes the stream start at the front of the block instead of appending to what it
    // holds.
    juce::MemoryOutputStream output (bytes, false);
    char buffer[65536];

    while (output.getDataSize() < static_cast<size_t> (limit))
    {
        // The last request shrinks to what is left, so the result cannot pass the limit: with a
        // limit of 100000 the requests are at most 65536 and then 34464 bytes.
        const auto wanted = static_cast<int> (std::min<juce::int64> (sizeof (buffer), limit - static_cast<juce::int64> (output.getDataSize())));
        const auto got = input.read (buffer, wanted);

        if (got <= 0)
            break;

        output.write (buffer, static_cast<size_t> (got));
    }

    // The stream lets the block grow ahead of its content; flushing trims it to the bytes written.
    output.flush();
    return static_cast<juce::int64> (output.getDataSize());
}

juce::uint32 littleEndian16 (const juce::uint8* bytes) noexcept
{
    return juce::ByteOrder::littleEndianShort (bytes);
}

juce::uint32 littleEndian32 (const juce::uint8* bytes) noexcept
{
    return juce::ByteOrder::littleEndianInt (bytes);
}

// The offset of the record whose comment reaches exactly to the end, or -1.
juce::int64 findDirectoryRecord (const juce::uint8* bytes, juce::int64 size)
{
    // A file shorter than the search range is searched from its start. With fewer than 22 bytes
    // the loop does not run at all and the result is -1.
    const auto lowest = std::max<juce::int64> (0, size - directoryRecordSearchBytes);

    // The search runs backwards from the shortest possible comment. In a file of 1000 bytes with a
    // comment of 10, the first try is at 978 and the match at 968, since 968 + 22 + 10 = 1000. A
    // signature that merely occurs inside the comment fails the length test unless its own length
    // field fits too.
    for (auto offset = size - directoryRecordBytes; offset >= lowest; --offset)
        if (littleEndian32 (bytes + offset) == directoryRecordSignature
            && offset + directoryRecordBytes + littleEndian16 (bytes + offset + 20) == size)
            return offset;

    return -1;
}

// One disk, a sane number of entries, and a central directory that ends where the record
// starts: anything else is an archive no reader here should try to make sense of.
bool isSupportedDirectory (const juce::uint8* record, juce::int64 recordOffset)
{
    const auto total = littleEndian16 (record + 10);
    const auto directorySize = static_cast<juce::uint64> (littleEndian32 (record + 12));
    const auto directoryOffset = static_cast<juce::uint64> (littleEndian32 (record + 16));

    // The entry count for this disk must equal the total, and both disk numbers must be zero. The
    // sum is taken in 64 bits so that two large 32-bit fields cannot wrap round to a match: a
    // directory at 900 with 68 bytes fits a record at 968. An archive without entries is refused
    // here as well.
    return total >= 1 && total <= maximumPresetBackupEntries
        && littleEndian16 (record + 4) == 0
        && littleEndian16 (record + 6) == 0
        && littleEndian16 (record + 8) == total
        && directorySize + directoryOffset == static_cast<juce::uint64> (recordOffset);
}

// What an entry's central-directory header says, read from the bytes before JUCE's reader
// makes a text of its name.
struct DirectoryEntry
{
    juce::uint32 flags = 0;
    juce::uint32 method = 0;
    juce::int64 compressedSize = 0;
    juce::int64 localOffset = 0;
    bool nameIsText = false;
};

// Valid UTF-8 without control characters (C0, DEL, C1), as every name the export writes is.
bool isTextName (const juce::uint8* name, juce::int64 length)
{
    if (! isWellFormedUtf8 (reinterpret_cast<const char*> (name), static_cast<size_t> (length)))
        return false;

    // The bytes are known to be well-formed here, so a C1 control can appear only as 0xc2 followed
    // by 0x80 to 0x9f. A no-break space, 0xc2 0xa0, passes.
    for (juce::int64 i = 0; i < length; ++i)
        if (name[i] < 0x20 || name[i] == 0x7f || (name[i] == 0xc2 && i + 1 < length && name[i + 1] < 0xa0))
            return false;

    return true;
}

// Every header the record declares, each inside the directory; false when they are not there.
bool readDirectory (const juce::uint8* bytes, juce::int64 recordOffset, std::vector<DirectoryEntry>& entries)
{
    const auto* record = bytes + recordOffset;
    auto offset = static_cast<juce::int64> (littleEndian32 (record + 16));

    for (auto i = littleEndian16 (record + 10); i > 0; --i)
    {
        // The bounds test has to come first, because the signature may be read only when the whole
        // fixed header lies before the record.
        if (offset + directoryEntryBytes > recordOffset || littleEndian32 (bytes + offset) != directoryEntrySignature)
            return false;

        const auto* header = bytes + offset;
        const auto nameLength = static_cast<juce::int64> (littleEndian16 (header + 28));
        // The next header follows the name, the extra field and the comment: a name of 12 bytes
        // with neither of the others puts it 58 bytes further on.
        const auto end = offset + directoryEntryBytes + nameLength + littleEndian16 (header + 30) + littleEndian16 (header + 32);

        if (end > recordOffset)
            return false;

        // The name is inspected only now that `end` is known to lie inside the directory. Entries
        // are stored in directory order, which validatePresetBackupZip relies on when it pairs
        // them with JUCE's entries by index. The unsigned 32-bit sizes and offsets are widened to
        // 64 bits and so stay non-negative.
        entries.push_back ({ littleEndian16 (header + 8), littleEndian16 (header + 10), littleEndian32 (header + 20),
                             littleEndian32 (header + 42), isTextName (header + directoryEntryBytes, nameLength) });
        offset = end;
    }

    return true;
}

bool isSupportedCompression (const DirectoryEntry& entry)
{
    return (entry.flags & encryptedFlag) == 0 && (entry.method == storedMethod || entry.method == deflateMethod);
}

// The local header and the data after it must lie before the central directory.
bool liesInsideArchive (const juce::uint8* bytes, juce::int64 directoryOffset, const DirectoryEntry& entry)
{
    const auto header = entry.localOffset;

    if (header + localHeaderBytes > directoryOffset || littleEndian32 (bytes + header) != localHeaderSignature)
        return false;

    // The local header states its own name and extra lengths, which may differ from those in the
    // directory, so the start of the data is taken from here: a header at 0 with a name of 12
    // bytes and no extra field puts it at 42. The compressed size is the directory's.
    const auto dataStart = header + localHeaderBytes + littleEndian16 (bytes + header + 26) + littleEndian16 (bytes + header + 28);
    return dataStart + entry.compressedSize <= directoryOffset;
}

bool isUnsafeEntryPath (const juce::ZipFile::ZipEntry& entry)
{
    const auto& path = entry.filename;

    // Backslash and colon are refused anywhere in the path, since on Windows they act as a
    // separator and a drive mark.
    if (entry.isSymbolicLink || path.containsAnyOf ("\\:") || path.startsWithChar ('/'))
        return true;

    const auto components = juce::StringArray::fromTokens (path, "/", "");
    // Whole components are compared, so "a/../b" is refused while "a..b/c.xml" passes.
    return components.contains (".") || components.contains ("..");
}

bool hasKnownParameter (const juce::XmlElement& preset, const ParameterIdPredicate& isKnownParameterId)
{
    // One known id among the direct children is enough; unknown ones beside it do not refuse the
    // preset.
    for (const auto* child : preset.getChildIterator())
        if (isKnownParameterId (child->getStringAttribute ("id")))
            return true;

    return false;
}

bool isFactoryEntryOrBadlyNamed (const PresetListEntry& entry)
{
    return entry.factory || checkPresetName (entry.name, 0).isNotEmpty() || ! isSafeFileName (entry.category);
}

// The preset of a list entry as it goes into an archive or an exported file, or the error text.
juce::String prepareExportedPreset (const PresetListEntry& entry, const PresetFormat& format, std::unique_ptr<juce::XmlElement>& preset)
{
    if (isFactoryEntryOrBadlyNamed (entry))
        return text::notUserPreset;

    preset = loadPresetXmlFile (entry.file);

    if (preset == nullptr)
        return text::unreadablePreset + entry.name;

    if (! ensurePresetIdentity (*preset, false))
        return text::exportIdentity;

    if (const auto error = checkPresetCompatibility (*preset, format, true); error.isNotEmpty())
        return error;

    if (! canonicalisePresetValues (*preset))
        return text::exportValues;

    // The list entry decides over what the file itself says, so the exported preset carries the
    // name, category and bank that the library lists.
    preset->setAttribute ("name", entry.name);
    preset->setAttribute ("category", entry.category);
    preset->setAttribute ("bank", entry.bank.isEmpty() ? juce::String (defaultUserBankTitle) : entry.bank);
    preset->setAttribute ("factory", 0);
    return {};
}

// The legal-file-name rule, with every control character (C0, DEL, C1) as "_": a category may
// hold one, and the read-back refuses an entry name with it. The preset keeps its category.
juce::String archivePathPart (const juce::String& text)
{
    const auto legal = juce::File::createLegalFileName (text);
    juce::String part;

    for (auto p = legal.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        part << (c < 0x20 || (c >= 0x7f && c < 0xa0) ? juce::juce_wchar ('_') : c);
    }

    return part;
}

// "<category>/<name>.xml" after archivePathPart; " 2", " 3", ... for a taken path.
juce::String archivePathFor (const PresetListEntry& entry, juce::StringArray& takenPaths)
{
    // Two presets named "Lead" in category "Bass" become "Bass/Lead.xml" and "Bass/Lead 2.xml".
    // The slash is added after both parts are cleaned, so it remains the one separator.
    const auto stem = archivePathPart (entry.category) + "/" + archivePathPart (entry.name);
    auto path = stem + ".xml";

    for (int number = 2; takenPaths.contains (path); ++number)
        path = stem + " " + juce::String (number) + ".xml";

    // The path must be recorded before the next entry asks, or equal names would get the same
    // path.
    takenPaths.add (path);
    return path;
}

// Names the parser has not met before each cost it more the more it holds: an archive whose
// presets each bring new ones is refused before their number grows.
bool addNamesWithinLimit (PresetImportState& state, const juce::XmlElement& preset)
{
    // The set belongs to the whole validation, so a name counts once however many presets use it.
    // The root and its direct children are visited.
    const auto addElement = [&state] (const juce::XmlElement& element)
    {
        state.names.insert (element.getTagName());
        for (int i = 0; i < element.getNumAttributes(); ++i)
            state.names.insert (element.getAttributeName (i));
    };

    addElement (preset);
    for (const auto* child : preset.getChildIterator())
        addElement (*child);

    // A total of exactly 256 still passes. Names stay in the set even when the limit is broken,
    // which does no harm because the caller gives up the validation then.
    return state.names.size() <= static_cast<size_t> (maximumPresetBackupDistinctNames);
}

bool verifyArchive (const juce::File& file, const PresetFormat& format, size_t expectedPresets)
{
    juce::FileInputStream input (file);
    std::vector<ImportedPreset> presets;

    // The order matters: `presets` is filled by the validation and counted after it. The archive
    // rules apply here too, so an export of entries from more than one bank, or with the same ids
    // twice, fails at this point.
    return input.openedOk()
        && validatePresetBackupZip (input, true, "PARAMETERS", format, acceptAnyParameterId, presets).isEmpty()
        && presets.size() == expectedPresets;
}
} // namespace

// Even with this predicate hasKnownParameter needs at least one child to ask about, so a preset
// without children is still refused.
bool acceptAnyParameterId (const juce::String&)
{
    return true;
}

juce::String readImportedPreset (PresetImportState& state, juce::InputStream& input)
{
    juce::MemoryBlock bytes;
    // One byte more than allowed is requested, so that a file of exactly the maximum passes and a
    // longer one shows itself as count > maximumPresetFileBytes without being read to its end.
    const auto count = readAtMost (input, maximumPresetFileBytes + 1, bytes);
    state.totalBytes += count;

    if (count == 0)
        return text::emptyPreset;

    if (count > maximumPresetFileBytes || state.totalBytes > state.byteLimit)
        return text::presetSize;

    auto preset = readPresetBytes (bytes.getData(), static_cast<std::size_t> (count));

    // The null test guards the two that follow. The names are added to the shared set only for a
    // preset with the expected tag.
    if (preset == nullptr || ! preset->getTagName().equalsIgnoreCase (state.expectedTag) || ! addNamesWithinLimit (state, *preset))
        return text::presetXml;

    if (! ensurePresetIdentity (*preset, false))
        return text::presetIds;

    if (const auto error = checkPresetCompatibility (*preset, state.format, false); error.isNotEmpty())
        return error;

    if (state.extraPresetCheck)
        if (const auto error = state.extraPresetCheck (*preset); error.isNotEmpty())
            return error;

    const auto name = preset->getStringAttribute ("name");
    const auto category = preset->getStringAttribute ("category", uncategorised);
    const auto bank = preset->getStringAttribute ("bank", defaultUserBankTitle);

    // The defaults are already in place here, so a missing bank or category passes, whereas a
    // missing name reaches the check as an empty text.
    if (checkPresetName (name, 0).isNotEmpty() || checkPresetName (bank, 0).isNotEmpty() || ! isSafeFileName (category))
        return text::presetNames;

    preset->setAttribute ("bank", bank);
    // The library lists a preset by its own attribute, so the default must be stored too.
    preset->setAttribute ("category", category);

    // The path is built from the two ids, so it can be formed only after ensurePresetIdentity has
    // accepted them.
    const auto path = presetFileFor (preset->getStringAttribute ("bankId"), preset->getStringAttribute ("presetId"));

    // The true ignores case: two ids that differ only in case would name the same file on a file
    // system that does not tell them apart.
    if (state.seenPaths.contains (path, true))
        return text::duplicateIds;

    state.seenPaths.add (path);

    if (! canonicalisePresetValues (*preset))
        return text::presetValues;

    // An empty std::function would throw when called, so a state without a predicate falls back to
    // the one that accepts any id.
    if (! hasKnownParameter (*preset, state.isKnownParameterId ? state.isKnownParameterId : ParameterIdPredicate (acceptAnyParameterId)))
        return text::noKnownParameters;

    // These marks come from the imported file and do not carry over: whatever it claimed, the
    // preset enters as an ordinary user preset.
    preset->setAttribute ("factory", 0);
    preset->setAttribute ("featured", 0);
    preset->removeAttribute ("markedForDeletion");

    // The library stores it anew, every character outside ASCII written as a reference: a
    // preset whose texts came raw may grow beyond what the reader takes.
    if (! readsBackAsWritten (*preset, presetFileTextFormat()))
        return text::presetSize;

    state.presets.push_back ({ name, category, std::move (preset) });
    return {};
}

juce::String validatePresetBackupZip (juce::InputStream& input,
                                      bool isZip,
                                      const juce::String& expectedTag,
                                      const PresetFormat& format,
                                      const ParameterIdPredicate& isKnownParameterId,
                                      std::vector<ImportedPreset>& output,
                                      const ExtraPresetCheck& extraPresetCheck)
{
    PresetImportState state;
    state.expectedTag = expectedTag;
    state.format = format;
    state.extraPresetCheck = extraPresetCheck;
    state.isKnownParameterId = isKnownParameterId;

    // A single file needs no archive checks. Its size is bounded inside readImportedPreset, and
    // `output` is assigned only after that has succeeded.
    if (! isZip)
    {
        if (auto error = readImportedPreset (state, input); error.isNotEmpty())
            return error;

        output = std::move (state.presets);
        return {};
    }

    juce::MemoryBlock archive;
    const auto size = readAtMost (input, maximumPresetBackupBytes + 1, archive);

    // Fewer than 22 bytes cannot hold the end record. The read above asks for one byte beyond the
    // maximum, so a larger archive is recognised here without being loaded whole.
    if (size < directoryRecordBytes || size > maximumPresetBackupBytes)
        return text::archiveSize;

    const auto* bytes = static_cast<const juce::uint8*> (archive.getData());
    const auto recordOffset = findDirectoryRecord (bytes, size);

    if (recordOffset < 0)
        return text::directoryNotFound;

    if (! isSupportedDirectory (bytes + recordOffset, recordOffset))
        return text::directoryUnsupported;

    std::vector<DirectoryEntry> directory;

    if (! readDirectory (bytes, recordOffset, directory))
        return text::entryCount;

    // JUCE's reader turns each name into a string, which must not see bytes that are not text.
    if (! std::all_of (directory.begin(), directory.end(), [] (const DirectoryEntry& entry) { return entry.nameIsText; }))
        return text::unsafePath;

    // The comment is left out: the reader then finds the very record checked above, and in it
    // the headers just read.
    juce::MemoryInputStream archiveStream (bytes, static_cast<size_t> (recordOffset + directoryRecordBytes), false);
    // The stream was told not to copy, so both it and the reader work on `archive`, which must
    // outlive them and stay unchanged.
    juce::ZipFile zip (archiveStream);

    // The loop below uses one index for both lists, so they must agree in length before it starts.
    if (static_cast<size_t> (zip.getNumEntries()) != directory.size())
        return text::entryCount;

    const auto directoryOffset = static_cast<juce::int64> (littleEndian32 (bytes + recordOffset + 16));

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto& entry = *zip.getEntry (i);
        const auto& header = directory[static_cast<size_t> (i)];

        // This comes before folders are skipped, so a folder entry with a bad path refuses the
        // archive too.
        if (isUnsafeEntryPath (entry))
            return text::unsafePath;

        // Folder entries carry no preset. An archive holding nothing else reaches the end of the
        // loop and is refused for having no presets.
        if (entry.filename.endsWithChar ('/'))
            continue;

        if (! entry.filename.endsWithIgnoreCase (".xml"))
            return text::notPresetFile;

        // The declared size allows an early refusal, before anything is inflated. It is not relied
        // on: readImportedPreset counts the bytes that really come out.
        if (entry.uncompressedSize > maximumPresetFileBytes)
            return text::presetSize;

        if (! isSupportedCompression (header))
            return text::unsupportedCompression;

        // This has to precede the opening of the entry's stream, which reads at the offset the
        // header states.
        if (! liesInsideArchive (bytes, directoryOffset, header))
            return text::entryOutside;

        const std::unique_ptr<juce::InputStream> entryStream (zip.createStreamForEntry (i));

        if (entryStream == nullptr)
            return text::unreadableEntry;

        // The state is shared across the loop, so entries that are each small enough are still
        // refused once their inflated total passes 67108864 bytes. The first error ends the
        // validation for the whole archive.
        if (auto error = readImportedPreset (state, *entryStream); error.isNotEmpty())
        {
            // Data that inflates to nothing although it declares a size is damaged, not empty.
            return error == text::emptyPreset && entry.uncompressedSize > 0 ? juce::String (text::unreadableEntry) : error;
        }
    }

    if (state.presets.empty())
        return text::noPresets;

    // Taking the front is valid only after the empty test above.
    const auto& first = *state.presets.front().preset;
    const auto sameBank = [&first] (const ImportedPreset& imported)
    {
        // Both the id and the title must match. readImportedPreset has already stored the default
        // title where one was missing, so a preset without a title agrees with one that spells the
        // default out.
        return imported.preset->getStringAttribute ("bankId") == first.getStringAttribute ("bankId")
            && imported.preset->getStringAttribute ("bank") == first.getStringAttribute ("bank");
    };

    if (! std::all_of (state.presets.begin(), state.presets.end(), sameBank))
        return text::mixedBanks;

    output = std::move (state.presets);
    return {};
}

juce::String exportUserPresetsZip (const std::vector<PresetListEntry>& entries,
                                   const PresetFormat& format,
                                   const juce::File& target,
                                   bool asZip)
{
    // The time is taken once, so every entry of the archive carries the same one.
    const auto exportTime = juce::Time::getCurrentTime();
    juce::ZipFile::Builder builder;
    juce::StringArray takenPaths;

    for (const auto& entry : entries)
    {
        std::unique_ptr<juce::XmlElement> preset;

        // The first preset that cannot be prepared ends the export. For a ZIP nothing has been
        // written by then, as the entries are only gathered in the builder.
        if (auto error = prepareExportedPreset (entry, format, preset); error.isNotEmpty())
            return error;

        // A single-file export returns in the first round of the loop, so later entries are not
        // even looked at.
        if (! asZip)
            return writePresetXmlVerified (target, *preset) ? juce::String() : juce::String (text::presetNotExported);

        // The empty format is the default one that toString() uses below, so what is tested is the
        // text that goes into the archive.
        if (! readsBackAsWritten (*preset, {}))
            return text::presetTooLarge + entry.name;

        const auto content = preset->toString();
        juce::MemoryBlock bytes (content.toRawUTF8(), content.getNumBytesAsUTF8());
        // The builder takes ownership of the new stream, and the stream holds the moved bytes, so
        // nothing here depends on `content` or `preset` after this round.
        builder.addEntry (new juce::MemoryInputStream (std::move (bytes)), archiveCompressionLevel, archivePathFor (entry, takenPaths), exportTime);
    }

    // With no entries the loop does nothing in either mode, so this one test serves both, and it
    // comes before the target is touched.
    if (entries.empty())
        return text::nothingToExport;

    const auto write = [&builder] (juce::OutputStream& output) { return builder.writeToStream (output, nullptr); };
    // Each entry added exactly one preset to the builder, so the read-back must find as many as
    // there are entries. Both lambdas hold references to locals and parameters and must not be
    // kept beyond this call.
    const auto readsBack = [&format, &entries] (const juce::File& written) { return verifyArchive (written, format, entries.size()); };

    switch (replaceFileVerified (target, write, readsBack))
    {
        case FileReplaceResult::replaced:    return {};
        case FileReplaceResult::notWritten:  return text::archiveNotWritten;
        case FileReplaceResult::notVerified: return text::verificationFailed;
        case FileReplaceResult::notReplaced: return text::targetNotReplaced;
    }

    // Each case above returns, so this answers only a result that none of them names.
    return text::archiveNotWritten;
}

} // namespace zarvo
