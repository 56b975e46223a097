#pragma once

#include "presets/BankArchive.h"
#include "presets/PresetLibraryTestSupport.h"

#include <map>
#include <string>
#include <vector>

namespace zarvo::test
{

constexpr const char* archiveBankId = "44444444-4444-4444-8444-444444444444";
constexpr const char* otherArchiveBankId = "66666666-6666-4666-8666-666666666666";

// A preset id that differs by its last digits; n below 10,000.
inline juce::String numberedPresetId (int n)
{
    return "abcdef33-3333-4333-8333-" + juce::String (n).paddedLeft ('0', 12);
}

// A preset of this instrument with the given ids and title; `extra` adds root attributes.
inline juce::String importablePreset (const juce::String& presetId,
                                      const juce::String& name = "Pad",
                                      const juce::String& bankId = archiveBankId,
                                      const juce::String& bankTitle = "Mine",
                                      const juce::String& extra = {},
                                      const juce::String& params = R"(<PARAM id="filterCutoff" value="0.1"/>)")
{
    return presetXml ("name=\"" + name + "\" category=\"Pads\" presetId=\"" + presetId + "\" bankId=\"" + bankId + "\" bank=\""
                          + bankTitle + "\" productId=\"" + presetPluginIdentifier + "\" " + extra,
                      params);
}

// A ZIP as JUCE's builder writes it, with byte patches for the fields a damaged or hostile
// archive gets wrong. Offsets follow the common layout; the builder writes no comment and no
// extra fields, so the end-of-central-directory record is the last 22 bytes.
struct CraftedArchive
{
    explicit CraftedArchive (const std::vector<std::pair<juce::String, juce::String>>& entries, int compressionLevel = 6)
    {
        juce::ZipFile::Builder builder;

        for (const auto& [path, content] : entries)
            builder.addEntry (new juce::MemoryInputStream (juce::MemoryBlock (content.toRawUTF8(), content.getNumBytesAsUTF8())),
                              compressionLevel, path, juce::Time::getCurrentTime());

        juce::MemoryOutputStream output (bytes, false);
        builder.writeToStream (output, nullptr);
    }

    static CraftedArchive of (juce::MemoryBlock existing)
    {
        CraftedArchive archive ({});
        archive.bytes = std::move (existing);
        return archive;
    }

    size_t record() const { return bytes.getSize() - 22; }

    juce::uint32 read32 (size_t offset) const { return juce::ByteOrder::littleEndianInt (static_cast<const char*> (bytes.getData()) + offset); }
    juce::uint32 read16 (size_t offset) const { return juce::ByteOrder::littleEndianShort (static_cast<const char*> (bytes.getData()) + offset); }

    void set16 (size_t offset, juce::uint32 value)
    {
        bytes[offset] = static_cast<char> (value & 0xff);
        bytes[offset + 1] = static_cast<char> ((value >> 8) & 0xff);
    }

    void set32 (size_t offset, juce::uint32 value)
    {
        set16 (offset, value & 0xffff);
        set16 (offset + 2, value >> 16);
    }

    // Start of the central-directory header of an entry.
    size_t centralEntry (int index) const
    {
        auto offset = static_cast<size_t> (read32 (record() + 16));

        for (int i = 0; i < index; ++i)
            offset += 46 + read16 (offset + 28) + read16 (offset + 30) + read16 (offset + 32);

        return offset;
    }

    void declareEntries (juce::uint32 count)
    {
        set16 (record() + 8, count);
        set16 (record() + 10, count);
    }

    void appendComment (const juce::String& comment, juce::uint32 declaredLength)
    {
        set16 (record() + 20, declaredLength);
        bytes.append (comment.toRawUTF8(), comment.getNumBytesAsUTF8());
    }

    juce::MemoryBlock bytes;
};

inline juce::String validate (const juce::MemoryBlock& bytes,
                              std::vector<ImportedPreset>& output,
                              const ParameterIdPredicate& isKnown = acceptAnyParameterId,
                              const ExtraPresetCheck& extraCheck = {},
                              bool isZip = true)
{
    juce::MemoryInputStream input (bytes, false);
    return validatePresetBackupZip (input, isZip, "PARAMETERS", makeInstrumentPresetFormat(), isKnown, output, extraCheck);
}

inline juce::String validate (const juce::MemoryBlock& bytes)
{
    std::vector<ImportedPreset> output;
    return validate (bytes, output);
}

// Every file and folder below a folder with its bytes, to show that a refused operation
// changed nothing.
inline std::map<juce::String, std::string> folderContents (const juce::File& folder)
{
    std::map<juce::String, std::string> contents;

    for (const auto& item : folder.findChildFiles (juce::File::findFilesAndDirectories, true, "*", juce::File::FollowSymlinks::no))
    {
        // Not through MemoryBlock's copy: it hands an empty block's null data to memcpy.
        std::string content = "<folder>";
        juce::MemoryBlock bytes;
        if (! item.isDirectory() && item.loadFileAsData (bytes))
            content.assign (bytes.begin(), bytes.end());
        contents[item.getRelativePathFrom (folder)] = content;
    }

    return contents;
}

inline juce::StringArray childNames (const juce::File& folder)
{
    juce::StringArray names;
    for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
        names.add (child.getFileName());
    names.sort (false);
    return names;
}

} // namespace zarvo::test
