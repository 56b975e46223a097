#pragma once

#include "presets/ApplicationDataFolder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <limits>
#include <optional>
#include <set>
#include <vector>

namespace zarvo
{

// Settings that belong to the player's setup rather than to a sound live in small text
// files in a per-user folder that the plug-in and the standalone program share. Readers are
// lenient (a missing or malformed file gives defaults, silently); writers replace the whole
// file through a hidden temporary one, with CR LF line ends. Message thread only.

// One learned controller as the MIDI-learn file stores it: "cc|parameterId|enabled|modeId".
struct MidiLearnEntry
{
    int cc = -1;
    juce::String parameterId;
    bool enabled = true;
    juce::String modeId;

    bool operator== (const MidiLearnEntry& other) const
    {
        return cc == other.cc && parameterId == other.parameterId && enabled == other.enabled && modeId == other.modeId;
    }
};

// The expression-input file's fifteen fields, in file order. The first eight mirror the
// live parameters (the controller profile excepted); the custom ones are the custom
// profile's stored values, which the editor restores when that profile is picked.
struct ExpressionInputSettings
{
    int expressionMode = 1;
    int pitchBendRange = 2;
    int mpePitchBendRange = 48;
    int mpeLowerMembers = 15;
    int mpeUpperMembers = 15;
    int slideController = 74;
    int controllerProfile = 0;  // 0: the custom profile
    int slideMode = 1;
    int customExpressionMode = 1;
    int customPitchBendRange = 2;
    int customMpePitchBendRange = 48;
    int customMpeLowerMembers = 15;
    int customMpeUpperMembers = 15;
    int customSlideController = 74;
    int customSlideMode = 1;

    // Replaces the file with the fields as they are (no range checks); true when it was replaced.
    bool write() const;

    bool operator== (const ExpressionInputSettings& other) const;
};

// <application data>/Zarvo Audio/Settings/<fileName>; empty when the folder is unknown.
juce::File getSettingsFile (const juce::String& fileName);

// The building blocks of every settings file, for the readers and writers elsewhere.

// C's atol without its undefined overflow: leading white space, an optional sign, then
// digits up to the first other character; no digits reads as 0, and a number beyond the
// 32-bit range reads as the nearest end of it.
int parseLeadingInteger (const juce::String& text);
// The same over the characters from `start` up to the byte `end`.
int parseLeadingInteger (juce::CharPointer_UTF8 start, const char* end);

// Splits at every separator; an empty text or a trailing separator gives an empty last part.
juce::StringArray splitAt (const juce::String& text, juce::juce_wchar separator);

// A settings file holds a line or a few numbers; the MIDI-learn file one line per learned
// control. Larger files are refused unread, like unreadable ones.
inline constexpr juce::int64 maximumSettingsFileBytes = 64 * 1024;
inline constexpr juce::int64 maximumMidiLearnFileBytes = 1024 * 1024;

// Nothing when the path is unknown, is not a regular file (a folder, a FIFO: nothing waits on
// one) or holds more than `maximumBytes`; otherwise the whole text. The file stays as it is.
std::optional<juce::String> readSettingsText (const juce::File& file, juce::int64 maximumBytes = maximumSettingsFileBytes);

// Replaces the file with the text, LF written as CR LF, through a hidden temporary file that
// must reach the disk whole (presets/FileReplacement.h): a failed or short write leaves the
// old file as it was and answers false. Creates the parent folder when it is missing; false
// when the path is unknown. A text that would make the file larger than `maximumBytes`, which
// its reader would refuse, is refused before anything is touched. Takes the settings folder's
// lock (presets/LibraryLock.h) for the write, and writes also when another program holds it;
// held alone, what settings writes that died left in the folder goes first.
bool replaceSettingsFile (const juce::File& file, const juce::String& text, juce::int64 maximumBytes = maximumSettingsFileBytes);

juce::File getMidiChannelSettingsFile();
juce::File getMidiLearnSettingsFile();
juce::File getExpressionInputSettingsFile();

// The marker that the help tutorial has been shown once. Only its existence as a file
// counts; its content is never read.
juce::File helpSeenMarkerFile();
// Writes the marker: the single character "1", no line end. Writes nothing when the folder is
// unknown or a folder stands at the marker's path; true when the file was written.
bool writeHelpSeenMarker();

// The stored choice index of "midiChannel", or nothing when the file is missing, is a
// folder, or its trimmed text does not start with a digit.
std::optional<int> readMidiChannelSetting();
bool writeMidiChannelSetting (int choiceIndex);

// The entries in file order, at most `maximumEntries` of them (the first ones).
std::vector<MidiLearnEntry> readMidiLearnSettings (std::size_t maximumEntries = std::numeric_limits<std::size_t>::max());

// The MIDI-learn file is one map of the user's, which every instance of the plug-in and the
// standalone program adds to: an instance writes only what it changed, on top of the file as
// it is now.
//
// The stored entries with those of every parameter in `changedIds` replaced by the parameter's
// entries in `entries`, in their order, where the parameter's first stored entry stood (at the
// end for a parameter not stored); a changed parameter without entries loses its stored ones.
// Other stored entries stay as they are; entries of parameters not in `changedIds` are ignored.
std::vector<MidiLearnEntry> mergeMidiLearnEntries (const std::vector<MidiLearnEntry>& stored,
                                                   const std::set<juce::String>& changedIds,
                                                   const std::vector<MidiLearnEntry>& entries);

// Reads the file, merges the changes into it as above and writes it back, all under the settings
// folder's lock. False, with the file as it was, when the lock was not taken within the wait
// (another program writes the settings), the file would be larger than its reader takes (ids
// read from a hand-made file may be that long), or the write failed. Nothing changed writes the
// file as read (an empty one when there was none). A file that is there but cannot be read (not
// a regular file, over its reader's limit, not readable by this user) is never written over: it
// is moved to a new name beside it (keepUnreadableFileAside), which `keptAside` receives, and
// the changes start a new file; false, with the file where it was, when it cannot be moved.
bool updateMidiLearnSettings (const std::set<juce::String>& changedIds, const std::vector<MidiLearnEntry>& entries,
                              std::optional<int> lockWaitMilliseconds = std::nullopt, juce::File* keptAside = nullptr);

// What the user is told, once, about a MIDI-learn file that was kept aside.
juce::String describeKeptMidiLearnFile (const juce::File& keptAside);

ExpressionInputSettings readExpressionInputSettings();

// Set the host-visible tree's parameters from the files, with host notification: the MIDI
// channel, and the seven expression-input parameters (never the profile or custom fields).
void restoreMidiChannelSetting (juce::AudioProcessorValueTreeState& tree);
void restoreExpressionInputSettings (juce::AudioProcessorValueTreeState& tree);

} // namespace zarvo
