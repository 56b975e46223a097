/*
 * Builds ZIP archives in memory, changes chosen bytes of them and compares the text that validate
 * returns with the exact message expected, an empty text meaning that the archive is accepted. A
 * helper starts from a well-formed CraftedArchive, finds the end record or a directory entry by
 * its offset, patches a field there and hands over the raw bytes. Since the checks answer with
 * different messages, a row also pins down which of them refuses and so the order they run in.
 * Tests that look at the result pass a list of ImportedPreset to be filled. Rows share no archive,
 * so none depends on an earlier one.
 */
#include "presets/BankArchiveTestSupport.h"

#include "presets/PresetReader.h"

#include <cstring>
#include <functional>
#include <string>

namespace zarvo
{
namespace
{
using test::CraftedArchive;
using test::importablePreset;
using test::numberedPresetId;
using test::validate;

// Gives the UTF-8 bytes without a terminating zero, as a preset file on disk would have them.
juce::MemoryBlock bytesOf (const juce::String& text)
{
    return { text.toRawUTF8(), text.getNumBytesAsUTF8() };
}

// The well-formed starting point for the structure tests. Each call builds a new archive, so a
// patch in one row cannot reach another.
CraftedArchive onePresetArchive()
{
    return CraftedArchive ({ { "Pads/Pad.xml", importablePreset (numberedPresetId (1)) } });
}

TEST (BankArchiveValidation, ArchiveStructure)
{
    // The comment is always ten bytes long and only the declared length varies: 10 ends exactly at
    // the end of the file, 5 leaves five bytes unaccounted for, and 11 points one byte past the
    // end.
    const auto withComment = [] (juce::uint32 declared)
    {
        auto archive = onePresetArchive();
        archive.appendComment ("ten bytes!", declared);
        return archive.bytes;
    };
    const auto patched = [] (auto patch)
    {
        auto archive = onePresetArchive();
        patch (archive);
        return archive.bytes;
    };

    // An end record takes 22 bytes, so 21 fails on size alone, while 22 zero bytes pass the size
    // check and fail for want of a signature. Offsets are counted from the record: 4 and 6 hold
    // disk numbers, 8 the entries on this disk, 12 the directory's size and 16 its offset. The
    // offset 0xfffffff0 is so high that adding the directory's size in 32 bits would wrap round to
    // a small number. Declaring 2 entries gets as far as the reader and has another message than
    // 2,049, which is refused on the count itself.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* error;
    } cases[] = {
        { "plain", onePresetArchive().bytes, "" },
        { "21 bytes", juce::MemoryBlock (21, true), "Preset backup exceeds the file size limit or is invalid." },
        { "64 MiB + 1", juce::MemoryBlock (67108865, true), "Preset backup exceeds the file size limit or is invalid." },
        { "22 bytes without a record", juce::MemoryBlock (22, true), "Invalid preset backup directory." },
        { "comment that fits", withComment (10), "" },
        { "comment longer than its field", withComment (5), "Invalid preset backup directory." },
        { "comment field beyond the end", withComment (11), "Invalid preset backup directory." },
        { "no entries", patched ([] (CraftedArchive& a) { a.declareEntries (0); }), "Unsupported or oversized preset backup directory." },
        { "2,049 entries", patched ([] (CraftedArchive& a) { a.declareEntries (2049); }), "Unsupported or oversized preset backup directory." },
        { "second disk", patched ([] (CraftedArchive& a) { a.set16 (a.record() + 4, 1); }), "Unsupported or oversized preset backup directory." },
        { "directory on another disk", patched ([] (CraftedArchive& a) { a.set16 (a.record() + 6, 1); }), "Unsupported or oversized preset backup directory." },
        { "entries on this disk differ", patched ([] (CraftedArchive& a) { a.set16 (a.record() + 8, 2); }), "Unsupported or oversized preset backup directory." },
        { "directory size off by one", patched ([] (CraftedArchive& a) { a.set32 (a.record() + 12, a.read32 (a.record() + 12) + 1); }),
          "Unsupported or oversized preset backup directory." },
        { "directory offset past the record", patched ([] (CraftedArchive& a) { a.set32 (a.record() + 16, 0xfffffff0u); }),
          "Unsupported or oversized preset backup directory." },
        { "reader finds fewer entries", patched ([] (CraftedArchive& a) { a.declareEntries (2); }), "Empty, invalid or oversized preset backup." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (validate (c.bytes), c.error);
    }
}

TEST (BankArchiveValidation, EntryPathsAndKinds)
{
    const auto preset = importablePreset (numberedPresetId (1));
    // A good preset comes first in the archive, so a result of no presets shows that one bad entry
    // refuses the whole archive rather than just being left out.
    const auto withEntry = [&] (const juce::String& path, const juce::String& content)
    { return CraftedArchive ({ { "Pads/Pad.xml", preset }, { path, content } }).bytes; };
    // Overwrites four bytes of the second entry in the central directory, with the field counted
    // from the start of that entry. The local header keeps its own values, so the refusal comes
    // from what the directory says.
    const auto patchedSecond = [&] (int field, juce::uint32 value)
    {
        CraftedArchive archive ({ { "Pads/Pad.xml", preset }, { "Pads/Other.xml", importablePreset (numberedPresetId (2)) } });
        archive.set32 (archive.centralEntry (1) + static_cast<size_t> (field), value);
        return archive.bytes;
    };

    // Field 38 holds the external attributes, whose upper 16 bits are a Unix mode: 0xA1ED is the
    // link type 0xA000 with permissions 0755. Field 24 is the uncompressed size. A folder entry is
    // passed over and leaves one preset, yet an archive with nothing else is refused for having
    // none.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* error;
        size_t presets;
    } cases[] = {
        { "parent component", withEntry ("Pads/../x.xml", preset), "Unsafe path in preset backup.", 0 },
        { "current component", withEntry ("./x.xml", preset), "Unsafe path in preset backup.", 0 },
        { "absolute", withEntry ("/x.xml", preset), "Unsafe path in preset backup.", 0 },
        { "drive", withEntry ("C:x.xml", preset), "Unsafe path in preset backup.", 0 },
        { "backslash", withEntry ("Pads\\x.xml", preset), "Unsafe path in preset backup.", 0 },
        { "symbolic link", patchedSecond (38, 0xA1ED0000u), "Unsafe path in preset backup.", 0 },
        { "folder entry", withEntry ("Pads/", ""), "", 1 },
        { "not XML", withEntry ("readme.txt", "hello"), "A preset backup may contain only preset XML files.", 0 },
        { "declares 3 MiB", patchedSecond (24, 3u * 1024 * 1024), "Preset data exceeds the import size limit.", 0 },
        { "upper-case extension", withEntry ("Pads/a.XML", importablePreset (numberedPresetId (2))), "", 2 },
        // Declared small, decompresses to more than a preset may be.
        { "understated size", [&] {
              // 2,097,153 is 2 MiB plus one byte, the smallest content that is too long.
              CraftedArchive archive ({ { "Pads/Pad.xml", preset }, { "Pads/big.xml", juce::String::repeatedString (" ", 2097153) } });
              // The declared 100 bytes pass any check of the directory, so only counting what is
              // really decompressed can refuse this entry.
              archive.set32 (archive.centralEntry (1) + 24, 100);
              return archive.bytes;
          }(),
          "Preset data exceeds the import size limit.", 0 },
        { "empty entry", withEntry ("Pads/empty.xml", ""), "The preset file is empty.", 0 },
        { "only a folder", CraftedArchive ({ { "Pads/", juce::String() } }).bytes, "No presets in backup.", 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<ImportedPreset> output;
        EXPECT_EQ (validate (c.bytes, output), c.error);
        // The count is checked for refused archives as well: presets read before the bad entry
        // must not reach the caller.
        EXPECT_EQ (output.size(), c.presets);
    }
}

// A name is checked as bytes before JUCE's reader makes a text of it: a name that is not valid
// UTF-8 once made the path check build a string of negative length.
TEST (BankArchiveValidation, EntryNamesThatAreNotTextAreUnsafe)
{
    // One central-directory entry named "a" + 0xAF, sizes and offsets 0, and the end record.
    juce::MemoryBlock smallest (70, true);
    // The 70 bytes are a fixed entry header of 46, a name of 2 and an end record of 22. Fields
    // that are not written below stay zero.
    auto* bytes = static_cast<juce::uint8*> (smallest.getData());
    const juce::uint8 entry[] = { 0x50, 0x4b, 0x01, 0x02 };
    // After the signature come two disk numbers of 0, both entry counts as 1 and a directory size
    // of 48, which is 46 + 2, low byte first. The directory's offset and the comment length keep
    // the zeros of the block.
    const juce::uint8 record[] = { 0x50, 0x4b, 0x05, 0x06, 0, 0, 0, 0, 1, 0, 1, 0, 48, 0, 0, 0 };
    std::memcpy (bytes, entry, sizeof (entry));
    // Low byte of the name length; the name itself starts at 46, right behind the fixed header.
    bytes[28] = 2;
    bytes[46] = 'a';
    bytes[47] = 0xaf;
    std::memcpy (bytes + 48, record, sizeof (record));
    // The entry's local header offset is 0, where no local header stands, so a check of that would
    // give a different message. The expected one shows that the name is looked at first.
    EXPECT_EQ (validate (smallest), "Unsafe path in preset backup.");

    // The second entry's name, written over a plain name of the same length.
    const auto named = [] (const std::string& name)
    {
        // The placeholder has as many bytes as the wanted name, so the length fields and all later
        // offsets are already right. The bytes cannot go through juce::String, which holds valid
        // text only.
        CraftedArchive archive ({ { "Pads/Pad.xml", importablePreset (numberedPresetId (1)) },
                                  { juce::String::repeatedString ("x", static_cast<int> (name.size())), importablePreset (numberedPresetId (2)) } });
        // Changes the name in the central directory only; the local header still has the row of x.
        // Copying by size rather than up to a zero byte lets a name contain NUL.
        std::memcpy (static_cast<char*> (archive.bytes.getData()) + archive.centralEntry (1) + 46, name.data(), name.size());
        return archive.bytes;
    };

    // The names are std::string with an explicit length where needed: the 12 keeps what follows
    // the NUL, which a plain literal would lose. The overlong pair C0 AF would decode to 0x2F, a
    // slash, and ED A0 80 to the surrogate U+D800. C2 85 is valid UTF-8 for U+0085, so it has to
    // be refused as a control character and not as bad encoding.
    const struct
    {
        const char* what;
        std::string name;
    } unsafe[] = {
        { "Latin-1 byte", "Pads/Synth\xe9/Bass.xml" },
        { "lead byte before a bracket", "Old\xc3(/legacy.xml" },
        { "lone continuation byte", "Pads/a\xaf.xml" },
        { "sequence cut off at the end", "Pads/x.xml\xf0" },
        { "overlong slash", "Pads\xc0\xafx.xml" },
        { "surrogate", "Pads/\xed\xa0\x80.xml" },
        { "NUL", std::string ("Pads/a\0b.xml", 12) },
        { "control character", "Pads/a\tb.xml" },
        { "C1 control character", "Pads/a\xc2\x85.xml" },
    };

    for (const auto& c : unsafe)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (validate (named (c.name)), "Unsafe path in preset backup.");
    }

    // The counterpart to the refusals: C3 A9 is a proper two-byte sequence, so names beyond ASCII
    // are allowed. It also shows that the differing name in the local header does not matter.
    std::vector<ImportedPreset> output;
    EXPECT_EQ (validate (named ("Pads/Caf\xc3\xa9.xml"), output), "");
    EXPECT_EQ (output.size(), 2u);
}

// Each refusal of an entry names its own cause.
TEST (BankArchiveValidation, EntryRefusalsNameTheirCause)
{
    const auto preset = importablePreset (numberedPresetId (1));
    // Level 0 stores the data uncompressed, which the rows about the compressed size rely on. The
    // patch receives the offset of the entry in the central directory, and fields are counted from
    // there.
    const auto patched = [&] (int compressionLevel, std::function<void (CraftedArchive&, size_t entry)> patch)
    {
        CraftedArchive archive ({ { "Pads/Pad.xml", preset } }, compressionLevel);
        patch (archive, archive.centralEntry (0));
        return archive.bytes;
    };

    // Fields of the entry: 8 flags, with bit 0 for encryption; 10 compression method, where 12 is
    // bzip2; 20 compressed size; 24 uncompressed size; 42 offset of the local header. 0x80000000
    // would be negative as a signed 32-bit number, so it must not slip under the limit. With a
    // single stored entry the data end where the directory begins, and one byte more already
    // overlaps it. The unpatched "stored" row proves that level 0 alone is no reason for refusal.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* error;
    } cases[] = {
        { "declares 2 GiB", patched (6, [] (CraftedArchive& a, size_t e) { a.set32 (e + 24, 0x80000000u); }),
          "Preset data exceeds the import size limit." },
        { "bzip2", patched (6, [] (CraftedArchive& a, size_t e) { a.set16 (e + 10, 12); }), "Unsupported compression in preset backup." },
        { "encrypted", patched (6, [] (CraftedArchive& a, size_t e) { a.set16 (e + 8, a.read16 (e + 8) | 1u); }),
          "Unsupported compression in preset backup." },
        { "local header past the file", patched (6, [] (CraftedArchive& a, size_t e) { a.set32 (e + 42, 0x7fffffffu); }),
          "A preset backup entry lies outside the archive." },
        { "local header inside the directory", patched (6, [] (CraftedArchive& a, size_t e) { a.set32 (e + 42, static_cast<juce::uint32> (e)); }),
          "A preset backup entry lies outside the archive." },
        { "data running into the directory", patched (0, [] (CraftedArchive& a, size_t e) { a.set32 (e + 20, a.read32 (e + 20) + 1); }),
          "A preset backup entry lies outside the archive." },
        { "no local header there", patched (6, [] (CraftedArchive& a, size_t) { a.set32 (0, 0); }),
          "A preset backup entry lies outside the archive." },
        { "stored data missing", patched (0, [] (CraftedArchive& a, size_t e) { a.set32 (e + 20, 0); }), "Could not read preset backup." },
        { "stored", patched (0, [] (CraftedArchive&, size_t) {}), "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        EXPECT_EQ (validate (c.bytes), c.error);
    }

    // A single preset file that is empty says so, too.
    std::vector<ImportedPreset> output;
    // The last argument says that the bytes are a bare preset file and not a ZIP; the message is
    // the same as for an empty entry in an archive.
    EXPECT_EQ (validate ({}, output, acceptAnyParameterId, {}, false), "The preset file is empty.");
}

TEST (BankArchiveValidation, PresetChecks)
{
    const auto id = numberedPresetId (1);
    // Only one parameter counts as known here, so that a preset with nothing but foreign
    // parameters can be told from a usable one.
    const auto onlyCutoffKnown = [] (const juce::String& parameterId) { return parameterId == "filterCutoff"; };
    // An empty text lets the preset pass; any other text must come back unchanged as the error of
    // the whole archive.
    const auto refuseNamedVeto = [] (const juce::XmlElement& preset)
    { return preset.getStringAttribute ("name") == "Veto" ? juce::String ("Unsupported parameter choice: x.") : juce::String(); };
    const auto single = [] (const juce::String& text) { return CraftedArchive ({ { "Pads/Pad.xml", text } }).bytes; };
    const auto pair = [] (const juce::String& first, const juce::String& second)
    { return CraftedArchive ({ { "Pads/a.xml", first }, { "Pads/b.xml", second } }).bytes; };

    // Two equal upper-case ids are reported as invalid and not as duplicates, so the form of an id
    // is checked first. The tab is written as a character reference and becomes a control
    // character only once the XML is parsed. 1e39 fits a double but lies above the largest float,
    // about 3.4e38. The 300,000 characters take four bytes each, 1.2 MB and within 2 MiB, but 3 MB
    // once written as ten-byte references such as &#1114109;.
    const struct
    {
        const char* what;
        juce::MemoryBlock bytes;
        const char* error;
    } cases[] = {
        { "not XML", single ("<PARAMETERS"), "Invalid, oversized or unsupported preset XML." },
        { "upper-case id", single (importablePreset (id.toUpperCase())), "Invalid bank or preset ID." },
        { "upper-case id repeated", pair (importablePreset (id.toUpperCase()), importablePreset (id.toUpperCase())), "Invalid bank or preset ID." },
        { "no instrument identity", single (test::presetXml ("name=\"Old\"")),
          "This old preset has no instrument identifier. Export it from its original instrument first." },
        { "other instrument", single (test::presetXml ("name=\"X\" productId=\"com.example.other\"")), "This preset belongs to a different instrument." },
        { "vetoed by the extra check", single (importablePreset (id, "Veto")), "Unsupported parameter choice: x." },
        { "no name", single (test::presetXml ("productId=\"com.zarvoaudio.kestan\"")), "Invalid preset name, category or bank." },
        { "unsafe category", single (test::presetXml ("name=\"A\" category=\"Pads/Old\" productId=\"com.zarvoaudio.kestan\"")),
          "Invalid preset name, category or bank." },
        { "control character in the bank", single (importablePreset (id, "Pad", test::archiveBankId, "Mi&#9;ne")), "Invalid preset name, category or bank." },
        { "duplicate ids", pair (importablePreset (id, "A"), importablePreset (id, "B")), "The bank contains duplicate preset IDs." },
        { "value beyond float", single (importablePreset (id, "Pad", test::archiveBankId, "Mine", {}, R"(<PARAM id="filterCutoff" value="1e39"/>)")),
          "The preset contains invalid parameter values." },
        { "no known parameter", single (importablePreset (id, "Pad", test::archiveBankId, "Mine", {}, R"(<PARAM id="someOtherSynth" value="1"/>)")),
          "The preset contains no recognized parameters." },
        { "two banks", pair (importablePreset (id), importablePreset (numberedPresetId (2), "Pad", test::otherArchiveBankId)),
          "A bank ZIP must contain exactly one bank with consistent metadata." },
        { "two titles of one bank", pair (importablePreset (id), importablePreset (numberedPresetId (2), "Pad", test::archiveBankId, "Yours")),
          "A bank ZIP must contain exactly one bank with consistent metadata." },
        { "one bank", pair (importablePreset (id), importablePreset (numberedPresetId (2))), "" },
        // Characters beyond ASCII kept raw: stored again, each becomes a ten-byte reference.
        { "grows beyond the reader once stored",
          single (importablePreset (id, "Pad", test::archiveBankId, "Mine",
                                    "notes=\"" + juce::String::repeatedString (juce::String::charToString (0x10fffd), 300000) + "\"")),
          "Preset data exceeds the import size limit." },
        { "longer than a label", single (importablePreset (id, juce::String::repeatedString ("N", maximumPresetLabelLength + 1))),
          "Invalid, oversized or unsupported preset XML." },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        std::vector<ImportedPreset> output;
        // Makes the list non-empty beforehand: a refusal must leave this element in front, and an
        // accepted archive must replace it rather than append to it.
        output.push_back ({ "sentinel", "Pads", nullptr });
        const auto error = validate (c.bytes, output, onlyCutoffKnown, refuseNamedVeto);
        EXPECT_EQ (error, c.error);
        // A refused archive leaves the caller's list as it was.
        EXPECT_EQ (output.front().name, error.isEmpty() ? "Pad" : "sentinel");
    }
}

TEST (BankArchiveValidation, AcceptedPresetsAreMadeUserPresets)
{
    // Leaves out category, bank and soundVersion, which the import has to fill in, and carries
    // flags that a user's preset must not keep.
    const auto text = test::presetXml (R"(name="Glass" presetId="33333333-3333-4333-8333-000000000001" productId="com.zarvoaudio.kestan" )"
                                       R"(factory="1" featured="1" markedForDeletion="1")",
                                       R"(<PARAM id="filterCutoff" value="0.1"/>)");

    // The same text goes in once inside a ZIP and once as a bare file, and both ways must give the
    // same preset.
    for (const auto isZip : { true, false })
    {
        SCOPED_TRACE (isZip);
        std::vector<ImportedPreset> output;
        const auto bytes = isZip ? CraftedArchive ({ { "x/Glass.xml", text } }).bytes : bytesOf (text);
        ASSERT_EQ (validate (bytes, output, acceptAnyParameterId, {}, isZip), "");
        ASSERT_EQ (output.size(), 1u);

        const auto& preset = *output.front().preset;
        EXPECT_EQ (output.front().name, "Glass");
        EXPECT_EQ (output.front().category, "Uncategorized");
        // The category is held both beside the XML and in it, and the two have to agree.
        EXPECT_EQ (preset.getStringAttribute ("category"), "Uncategorized");
        EXPECT_EQ (preset.getStringAttribute ("bank"), "User");
        EXPECT_EQ (preset.getStringAttribute ("bankId"), defaultUserBankId);
        EXPECT_EQ (preset.getStringAttribute ("factory"), "0");
        EXPECT_EQ (preset.getStringAttribute ("featured"), "0");
        EXPECT_FALSE (preset.hasAttribute ("markedForDeletion"));
        EXPECT_EQ (preset.getStringAttribute ("soundVersion"), "1");
        // The value is stored as the nearest float to 0.1, about 0.10000000149, written with nine
        // significant digits, which are enough to read the same float back.
        EXPECT_EQ (preset.getChildElement (0)->getStringAttribute ("value"), "0.100000001");
    }
}

// Each preset may decompress to 2 MiB, all of them together to 64 MiB: 32 full presets reach
// the total exactly, one byte more anywhere goes over it.
TEST (BankArchiveValidation, RunningTotalOfDecompressedPresets)
{
    // Padded with a comment, which the library does not store again.
    const auto fullPreset = [] (int n)
    {
        const juce::String param = R"(<PARAM id="filterCutoff" value="0.1"/>)";
        const auto text = importablePreset (numberedPresetId (n), "Pad", test::archiveBankId, "Mine", {}, "<!---->" + param);
        // The text already contains the seven bytes of the empty comment, and the replacement
        // keeps those and adds one byte for each letter, so the result is exactly the maximum
        // size.
        const auto padding = static_cast<int> (maximumPresetFileBytes) - static_cast<int> (text.getNumBytesAsUTF8());
        return text.replace ("<!---->", "<!--" + juce::String::repeatedString ("a", padding) + "-->");
    };

    std::vector<std::pair<juce::String, juce::String>> entries;
    for (int n = 1; n <= 32; ++n)
        entries.push_back ({ "Pads/" + juce::String (n) + ".xml", fullPreset (n) });

    // Guards the arithmetic above: if the presets were shorter, the total would not reach the
    // limit and the test would prove nothing.
    ASSERT_EQ (entries.front().second.getNumBytesAsUTF8(), static_cast<size_t> (maximumPresetFileBytes));

    std::vector<ImportedPreset> output;
    // Reaching the total exactly is still allowed. The archive must itself stay within 64 MiB,
    // which works because the long runs of one letter compress well.
    EXPECT_EQ (validate (CraftedArchive (entries).bytes, output), "");
    EXPECT_EQ (output.size(), 32u);

    // The 33rd preset is small and fine on its own, so only the running total can refuse it.
    entries.push_back ({ "Pads/33.xml", importablePreset (numberedPresetId (33)) });
    EXPECT_EQ (validate (CraftedArchive (entries).bytes), "Preset data exceeds the import size limit.");
}

} // namespace
} // namespace zarvo
