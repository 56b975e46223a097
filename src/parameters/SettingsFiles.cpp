#include "parameters/SettingsFiles.h"

#include "presets/FileReplacement.h"
#include "presets/LibraryFolderOperations.h"
#include "presets/LibraryLock.h"
#include "presets/RegularFileRead.h"

#include <array>
#include <iterator>
#include <limits>
#include <memory>
#include <utility>

namespace zarvo
{
namespace
{
constexpr const char* productName = "Zarvo Kestan";
constexpr const char* lineEnd = "\r\n";

// ASCII digits only, as C's atol reads them.
bool isDecimalDigit (juce::juce_wchar c) noexcept
{
    return c >= '0' && c <= '9';
}

struct ExpressionField
{
    int ExpressionInputSettings::*member;
    int minimum;
    int maximum;
    int partsNeeded;  // the field is read only when the file has at least this many parts
};

// In file order.
constexpr ExpressionField expressionFields[] = {
    { &ExpressionInputSettings::expressionMode, 0, 4, 3 },
    { &ExpressionInputSettings::pitchBendRange, 1, 96, 3 },
    { &ExpressionInputSettings::mpePitchBendRange, 1, 96, 3 },
    { &ExpressionInputSettings::mpeLowerMembers, 1, 15, 6 },
    { &ExpressionInputSettings::mpeUpperMembers, 1, 15, 6 },
    { &ExpressionInputSettings::slideController, 0, 127, 6 },
    { &ExpressionInputSettings::controllerProfile, 0, 7, 7 },
    { &ExpressionInputSettings::slideMode, 0, 3, 8 },
    { &ExpressionInputSettings::customExpressionMode, 0, 4, 15 },
    { &ExpressionInputSettings::customPitchBendRange, 1, 96, 15 },
    { &ExpressionInputSettings::customMpePitchBendRange, 1, 96, 15 },
    { &ExpressionInputSettings::customMpeLowerMembers, 1, 15, 15 },
    { &ExpressionInputSettings::customMpeUpperMembers, 1, 15, 15 },
    { &ExpressionInputSettings::customSlideController, 0, 127, 15 },
    { &ExpressionInputSettings::customSlideMode, 0, 3, 15 },
};

constexpr int numExpressionFields = 15;
static_assert (std::size (expressionFields) == numExpressionFields);

// The seven parameters that the file's current values set, with their fields.
struct ExpressionParameter
{
    const char* parameterId;
    int ExpressionInputSettings::*member;
};

constexpr ExpressionParameter expressionParameters[] = {
    { "expressionMode", &ExpressionInputSettings::expressionMode },
    { "pitchBendRange", &ExpressionInputSettings::pitchBendRange },
    { "mpePitchBendRange", &ExpressionInputSettings::mpePitchBendRange },
    { "mpeLowerMembers", &ExpressionInputSettings::mpeLowerMembers },
    { "mpeUpperMembers", &ExpressionInputSettings::mpeUpperMembers },
    { "slideController", &ExpressionInputSettings::slideController },
    { "slideMode", &ExpressionInputSettings::slideMode },
};

// A stored profile 8 is the old number of profile 5.
int readExpressionField (const ExpressionField& field, const juce::String& part)
{
    auto value = parseLeadingInteger (part);
    if (field.member == &ExpressionInputSettings::controllerProfile && value == 8)
        value = 5;
    return juce::jlimit (field.minimum, field.maximum, value);
}

// The text as its file holds it: LF written as CR LF. Nothing when it would make a file larger
// than `maximumBytes`, which its reader would refuse.
std::optional<juce::MemoryBlock> settingsFileBytes (const juce::String& text, juce::int64 maximumBytes)
{
    juce::MemoryOutputStream bytes;

    if (! bytes.writeText (text, false, false, lineEnd) || static_cast<juce::int64> (bytes.getDataSize()) > maximumBytes)
        return std::nullopt;

    return bytes.getMemoryBlock();
}

bool replaceWithBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    const auto write = [&bytes] (juce::OutputStream& out) { return out.write (bytes.getData(), bytes.getSize()); };
    return replaceFileVerified (file, write) == FileReplaceResult::replaced;
}

// A write into the settings folder: the folder made where it is missing, then its lock taken
// within the wait. Held alone, the lock proves that no writer of a settings file is at work, so
// the temporaries that only such a writer names are left by one that died, and go.
class SettingsFolderWrite
{
public:
    SettingsFolderWrite (const juce::File& file, std::optional<int> waitMilliseconds)
    {
        const auto folder = file.getParentDirectory();

        if (file == juce::File() || ! folder.createDirectory().wasOk())
            return;

        ready = true;
        lock = std::make_unique<ScopedSettingsLock> (folder, waitMilliseconds);

        if (lock->isExclusive())
            removeTemporariesDirectlyIn (folder, isSettingsTemporaryFileName);
    }

    // The folder is there to write into.
    bool isReady() const noexcept { return ready; }
    // ... and no other program writes into it meanwhile, as far as the file system can tell.
    bool isLocked() const noexcept { return ready && lock->isHeld(); }

private:
    bool ready = false;
    std::unique_ptr<ScopedSettingsLock> lock;
};

// The MIDI-learn file's text: one line per entry with a controller and an id, in order.
juce::String midiLearnText (const std::vector<MidiLearnEntry>& entries)
{
    juce::String text;
    for (const auto& entry : entries)
        if (entry.cc >= 0 && entry.parameterId.isNotEmpty())
            text << entry.cc << "|" << entry.parameterId << "|" << (entry.enabled ? "1" : "0") << "|" << entry.modeId << "\n";
    return text;
}

// The plain value goes through the parameter's range, so a value past either end selects
// that end; listeners and the host hear of the change.
void setPlainValueNotifyingHost (juce::AudioProcessorValueTreeState& tree, const juce::String& parameterId, int value)
{
    if (auto* parameter = tree.getParameter (parameterId))
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (static_cast<float> (value)));
}
// The entries of the MIDI-learn file's text, in file order, at most `maximumEntries` of them.
std::vector<MidiLearnEntry> midiLearnEntriesIn (const juce::String& text, std::size_t maximumEntries)
{
    std::vector<MidiLearnEntry> entries;

    // One walk over the text, its lines and fields found in place: a file at its size limit may
    // hold a hundred thousand lines, and only the entries kept make strings of their own. A
    // line ends at CR, LF or CR LF; "|" is never part of a longer UTF-8 sequence.
    for (const auto* p = text.toRawUTF8(); entries.size() < maximumEntries;)
    {
        const auto* line = p;
        while (*p != 0 && *p != '\r' && *p != '\n')
            ++p;

        // The first four fields; those after the fourth are ignored.
        std::array<std::pair<const char*, const char*>, 4> fields;
        std::size_t count = 0;
        for (auto* field = line, *q = line; count < fields.size(); ++q)
        {
            if (q == p || *q == '|')
            {
                fields[count++] = { field, q };
                field = q + 1;
                if (q == p)
                    break;
            }
        }

        const auto cc = count >= 2 ? parseLeadingInteger (juce::CharPointer_UTF8 (fields[0].first), fields[0].second) : -1;

        if (cc >= 0 && fields[1].first != fields[1].second)
        {
            const auto textOf = [] (const std::pair<const char*, const char*>& field)
            { return juce::String (juce::CharPointer_UTF8 (field.first), juce::CharPointer_UTF8 (field.second)); };

            MidiLearnEntry entry;
            entry.cc = cc;
            entry.parameterId = textOf (fields[1]);
            entry.enabled = count < 3 || parseLeadingInteger (juce::CharPointer_UTF8 (fields[2].first), fields[2].second) != 0;
            entry.modeId = count > 3 ? textOf (fields[3]) : juce::String();
            entries.push_back (std::move (entry));
        }

        if (*p == 0)
            break;
        p += p[0] == '\r' && p[1] == '\n' ? 2 : 1;
    }
    return entries;
}

// The MIDI-learn file as it stands: missing, read (`entries` its entries), or refused: there,
// but not a regular file, over its reader's limit, or not readable by this user.
RegularFileRead readMidiLearnFile (std::vector<MidiLearnEntry>& entries, std::size_t maximumEntries)
{
    const auto file = getMidiLearnSettingsFile();
    juce::MemoryBlock bytes;

    if (file == juce::File())
        return RegularFileRead::missing;

    const auto read = readRegularFile (file, maximumMidiLearnFileBytes, bytes);

    if (read == RegularFileRead::read)
        entries = midiLearnEntriesIn (textFromFileBytes (bytes.getData(), bytes.getSize()), maximumEntries);

    return read;
}
} // namespace

int parseLeadingInteger (const juce::String& text)
{
    const auto start = text.getCharPointer();
    return parseLeadingInteger (start, start.getAddress() + text.getNumBytesAsUTF8());
}

int parseLeadingInteger (juce::CharPointer_UTF8 p, const char* end)
{
    while (p.getAddress() < end && juce::CharacterFunctions::isWhitespace (*p))
        ++p;

    auto negative = false;
    if (p.getAddress() < end && (*p == '+' || *p == '-'))
        negative = p.getAndAdvance() == '-';

    constexpr auto limit = static_cast<long long> (std::numeric_limits<int>::max()) + 1;
    long long magnitude = 0;
    for (; p.getAddress() < end && isDecimalDigit (*p); ++p)
        magnitude = juce::jmin (limit, magnitude * 10 + static_cast<long long> (*p - '0'));

    const auto value = negative ? -magnitude : magnitude;
    return static_cast<int> (juce::jlimit<long long> (std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), value));
}

juce::StringArray splitAt (const juce::String& text, juce::juce_wchar separator)
{
    // One walk over the text: JUCE's indexes into a UTF-8 string count from its start each time.
    juce::StringArray parts;
    auto start = text.getCharPointer();
    for (auto p = start;; ++p)
    {
        if (p.isEmpty())
        {
            parts.add (juce::String (start, p));
            return parts;
        }
        if (*p == separator)
        {
            parts.add (juce::String (start, p));
            start = p + 1;
        }
    }
}

std::optional<juce::String> readSettingsText (const juce::File& file, juce::int64 maximumBytes)
{
    juce::MemoryBlock bytes;

    if (file == juce::File() || readRegularFile (file, maximumBytes, bytes) != RegularFileRead::read)
        return std::nullopt;

    return textFromFileBytes (bytes.getData(), bytes.getSize());
}

bool replaceSettingsFile (const juce::File& file, const juce::String& text, juce::int64 maximumBytes)
{
    const auto bytes = settingsFileBytes (text, maximumBytes);

    if (! bytes)
        return false;

    // The whole file is replaced by one rename, so a write while another program holds the lock
    // loses nothing of it: the last writer wins, as without the lock.
    const SettingsFolderWrite write (file, std::nullopt);
    return write.isReady() && replaceWithBytes (file, *bytes);
}

bool ExpressionInputSettings::operator== (const ExpressionInputSettings& other) const
{
    for (const auto& field : expressionFields)
        if (this->*field.member != other.*field.member)
            return false;
    return true;
}

bool ExpressionInputSettings::write() const
{
    juce::StringArray parts;
    for (const auto& field : expressionFields)
        parts.add (juce::String (this->*field.member));
    return replaceSettingsFile (getExpressionInputSettingsFile(), parts.joinIntoString (","));
}

juce::File getSettingsFile (const juce::String& fileName)
{
    const auto folder = getApplicationDataFolder();
    if (folder == juce::File())
        return {};
    return folder.getChildFile ("Zarvo Audio").getChildFile ("Settings").getChildFile (fileName);
}

juce::File getMidiChannelSettingsFile() { return getSettingsFile (juce::String (productName) + "-midi-channel.txt"); }
juce::File getMidiLearnSettingsFile() { return getSettingsFile (juce::String (productName) + "-midi-learn.txt"); }
juce::File getExpressionInputSettingsFile() { return getSettingsFile (juce::String (productName) + "-expression-input.txt"); }
juce::File helpSeenMarkerFile() { return getSettingsFile (juce::String (productName) + "-help-seen.txt"); }

bool writeHelpSeenMarker()
{
    // Replacing a folder with the file would delete the folder, were it empty.
    const auto marker = helpSeenMarkerFile();
    if (marker.isDirectory())
        return false;
    return replaceSettingsFile (marker, "1");
}

std::optional<int> readMidiChannelSetting()
{
    const auto text = readSettingsText (getMidiChannelSettingsFile());
    if (! text)
        return std::nullopt;

    // Text that is no number at all changes nothing rather than switching MIDI off.
    const auto trimmed = text->trim();
    if (! isDecimalDigit (trimmed[0]))
        return std::nullopt;
    return parseLeadingInteger (trimmed);
}

bool writeMidiChannelSetting (int choiceIndex)
{
    return replaceSettingsFile (getMidiChannelSettingsFile(), juce::String (choiceIndex));
}

std::vector<MidiLearnEntry> readMidiLearnSettings (std::size_t maximumEntries)
{
    std::vector<MidiLearnEntry> entries;
    readMidiLearnFile (entries, maximumEntries);
    return entries;
}

std::vector<MidiLearnEntry> mergeMidiLearnEntries (const std::vector<MidiLearnEntry>& stored,
                                                   const std::set<juce::String>& changedIds,
                                                   const std::vector<MidiLearnEntry>& entries)
{
    std::vector<MidiLearnEntry> merged;
    merged.reserve (stored.size() + entries.size());
    std::set<juce::String> placed;

    const auto place = [&] (const juce::String& parameterId)
    {
        if (! placed.insert (parameterId).second)
            return;

        for (const auto& entry : entries)
            if (entry.parameterId == parameterId)
                merged.push_back (entry);
    };

    for (const auto& entry : stored)
    {
        if (changedIds.count (entry.parameterId) == 0)
            merged.push_back (entry);
        else
            place (entry.parameterId);
    }

    // Changed parameters the file did not hold, in the order their entries come.
    for (const auto& entry : entries)
        if (changedIds.count (entry.parameterId) > 0)
            place (entry.parameterId);

    return merged;
}

bool updateMidiLearnSettings (const std::set<juce::String>& changedIds, const std::vector<MidiLearnEntry>& entries,
                              std::optional<int> lockWaitMilliseconds, juce::File* keptAside)
{
    const auto file = getMidiLearnSettingsFile();
    const SettingsFolderWrite write (file, lockWaitMilliseconds);

    // From the read to the rename: another program's binding written in between would be lost.
    if (! write.isLocked())
        return false;

    std::vector<MidiLearnEntry> stored;
    juce::File aside;

    // A file this program cannot read may still hold bindings the user wants back: merged as
    // empty, it would be replaced by this instance's changes alone. It goes aside untouched.
    if (readMidiLearnFile (stored, std::numeric_limits<std::size_t>::max()) == RegularFileRead::refused)
    {
        aside = keepUnreadableFileAside (file);

        if (aside == juce::File())
            return false;
    }

    const auto bytes = settingsFileBytes (midiLearnText (mergeMidiLearnEntries (stored, changedIds, entries)), maximumMidiLearnFileBytes);

    if (! bytes || ! replaceWithBytes (file, *bytes))
    {
        // Nothing new stands in its place: the unreadable file goes back where it was.
        if (aside != juce::File())
            aside.moveFileTo (file);

        return false;
    }

    if (keptAside != nullptr)
        *keptAside = aside;

    return true;
}

juce::String describeKeptMidiLearnFile (const juce::File& keptAside)
{
    return "The MIDI-learn file could not be read. It was kept as " + keptAside.getFullPathName() + " and a new one was started.";
}

ExpressionInputSettings readExpressionInputSettings()
{
    ExpressionInputSettings settings;
    const auto text = readSettingsText (getExpressionInputSettingsFile());
    if (! text)
        return settings;

    const auto parts = splitAt (*text, ',');
    for (int i = 0; i < numExpressionFields; ++i)
    {
        const auto& field = expressionFields[i];
        if (parts.size() >= field.partsNeeded)
            settings.*field.member = readExpressionField (field, parts[i]);
    }

    // An older, shorter file has no custom profile of its own: under the custom profile it
    // is the current values, under any other the defaults.
    if (parts.size() < numExpressionFields)
    {
        const ExpressionInputSettings defaults;
        const auto fromCurrent = settings.controllerProfile == 0;
        const auto& source = fromCurrent ? settings : defaults;
        settings.customExpressionMode = source.expressionMode;
        settings.customPitchBendRange = source.pitchBendRange;
        settings.customMpePitchBendRange = source.mpePitchBendRange;
        settings.customMpeLowerMembers = source.mpeLowerMembers;
        settings.customMpeUpperMembers = source.mpeUpperMembers;
        settings.customSlideController = source.slideController;
        settings.customSlideMode = source.slideMode;
    }
    return settings;
}

void restoreMidiChannelSetting (juce::AudioProcessorValueTreeState& tree)
{
    if (const auto choice = readMidiChannelSetting())
        setPlainValueNotifyingHost (tree, "midiChannel", *choice);
}

void restoreExpressionInputSettings (juce::AudioProcessorValueTreeState& tree)
{
    const auto settings = readExpressionInputSettings();
    for (const auto& parameter : expressionParameters)
        setPlainValueNotifyingHost (tree, parameter.parameterId, settings.*parameter.member);
}

} // namespace zarvo
