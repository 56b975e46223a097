#pragma once

#include "parameters/AudioThreadParameterWrites.h"
#include "parameters/MidiLearnMapping.h"
#include "parameters/ModulationRouteCache.h"
#include "parameters/ParameterLayout.h"
#include "parameters/SettingsFiles.h"

#include <array>
#include <atomic>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace zarvo
{

// Controller learning: a table of bindings of a MIDI controller to a parameter (one row for
// every control the editor can learn, parameters/MidiLearnMapping.h), kept in the MIDI-learn
// settings file. The editor arms a row, the audio thread stores the next
// controller number into it, and from then on that controller sets the parameter. Bound to
// a knob, the sustain pedal (controller 64) leaves the knob alone and holds the knob's
// modulation route fully on while it is down; bound to a switch, any controller toggles it
// on each press.
//
// A learn is answered only by a controller the user moved (applyMidiLearnControllerToTable),
// and ends unanswered when the processor is released or destroyed.
//
// Threads: the id strings are written on the message thread only (and at construction);
// the audio thread touches only the rows' atomics, `pressed`, the slot and the route cells.

// The table and the MIDI-learn file. The file is one map of the user's that every instance
// adds to (parameters/SettingsFiles.h): an instance writes only the bindings it changed since
// it last read or wrote the file, on top of the file as it is then, so another instance's
// bindings stay. A binding another instance learns meanwhile is taken up at the next start,
// as the table is filled only when the processor is built. Arming a control that had a
// controller clears its binding in the table at once, and so in the file too: a learning that
// never gets a controller leaves the control unbound in both.

// Message thread: what of the table the file does not hold yet.
struct MidiLearnFileState
{
    // Parameters whose binding was cleared by an arm or switched on or off since the last write.
    // A captured controller is found by its row's number instead (lastSavedMidiLearnCc).
    std::set<juce::String> changedIds;
    // The millisecond counter at the last failed write, while writes fail.
    std::optional<juce::uint32> failedAt;
    // What the user is to be told when an editor next looks (takeMidiLearnNotice): a learn the
    // table could not hold, a file kept aside. Empty when there is nothing.
    juce::String notice;
};

static_assert (numModeIds <= numMidiLearnMappings, "every control the editor can learn needs a row of its own");

// What the user is told when a control cannot learn because every row holds a binding; only a
// file made or grown by hand, or with bindings of parameters this version lacks, gets there.
inline juce::String midiLearnTableFullMessage()
{
    return "All " + juce::String (numMidiLearnMappings)
         + " MIDI-learn bindings are in use, so this control cannot learn a controller. To free one, start learning on a "
           "learned control and cancel it.";
}

// A failed write is tried again by the timer after this long, not on every tick.
inline constexpr juce::uint32 midiLearnRetryMilliseconds = 1000;

// Message thread. The first row bound to the id (exact, case-sensitive), or null; an empty
// id names no row.
MidiLearnMapping* findMidiLearnRow (MidiLearnTable& table, const juce::String& parameterId) noexcept;

// Message thread. The first row bound to nothing, or null.
MidiLearnMapping* findFreeMidiLearnRow (MidiLearnTable& table) noexcept;

// Message thread. The fixed-level cell of the route that a controller bound to the
// parameter drives, or null: the route keyed by modeId, else by the id followed by "Mode",
// else the envelope stages' own route, else the id without a unit suffix plus "Mode".
std::atomic<float>* findMidiLearnRouteLevel (ModulationRouteCache& routes, const juce::String& parameterId,
                                             const juce::String& modeId);

// Whether a block's MIDI holds a channel-mode message (controllers 120 to 127: all sound off,
// reset all controllers, all notes off, ...) on any channel. Audio thread.
bool holdsChannelModeMessage (const juce::MidiBuffer& midi) noexcept;

// Audio thread: one controller message of any channel. Captures it into the armed row when
// `mayCapture` and it is no channel-mode message, then lets every enabled row bound to it act.
// Raises `changed` when a value or route level moved. Values go through writes: the
// parameters' listeners and the host hear of them later, on the message thread, and no lock is
// taken here.
//
// A host resets its instruments on stop, on mute and before it closes them with a burst in one
// block: all-notes-off or all-sound-off on every channel, with the sustain pedal (controller
// 64 = 0), often the modulation wheel and a reset of all controllers among them. A controller of
// such a block is the host's, not the user's: block processing passes `mayCapture` false for a
// block that holds a channel-mode message, and the learn waits on. No knob, fader or pedal sends
// a channel-mode message, and a user's move that falls into a reset's block is followed by the
// rest of the move. Judged by the block, not by a controller's value, so a button that sends
// the same value at every press still binds.
void applyMidiLearnControllerToTable (MidiLearnTable& table, std::atomic<int>& slot, std::atomic<bool>& changed,
                                      AudioThreadParameterWrites& writes, int controllerNumber, int value,
                                      bool mayCapture = true) noexcept;

//==============================================================================
// The processor's side; Processor is CommonSynthProcessor. Message thread only.

namespace detail
{
template <typename Processor>
void bindMidiLearnRow (Processor& processor, MidiLearnMapping& row, const juce::String& parameterId, const juce::String& modeId)
{
    row.parameterId = parameterId;
    row.modeId = modeId;
    row.valueCell.store (processor.findRawParameterValue (parameterId));
    row.parameter.store (processor.findParameter (parameterId));
    row.routeLevel.store (processor.findMidiLearnTargetValue (parameterId, modeId));
    row.pedalValue.store (0.0f);
}
} // namespace detail

// Binds the first free row to the parameter; null when every row is in use. The row's
// controller and press state stay as they were.
template <typename Processor>
MidiLearnMapping* assignMidiLearnSlot (Processor& processor, const juce::String& parameterId, const juce::String& modeId)
{
    // An empty id would leave the row looking free.
    if (parameterId.isEmpty())
        return nullptr;

    auto* row = findFreeMidiLearnRow (processor.midiLearnMappings);
    if (row == nullptr)
        return nullptr;

    detail::bindMidiLearnRow (processor, *row, parameterId, modeId);
    row->enabled.store (true);
    return row;
}

namespace detail
{
enum class MidiLearnWrite
{
    nothingToWrite,
    written,
    failed
};

// Writes this instance's changes into the file as it is now: the bindings of every parameter it
// changed, learned or cleared since the last write; with `evenUnchanged` the file is written
// back as read when there are none. A failed write keeps the changes for the next one.
template <typename Processor>
MidiLearnWrite writeMidiLearnChanges (Processor& processor, bool evenUnchanged, std::optional<int> lockWaitMilliseconds, juce::uint32 now)
{
    auto& table = processor.midiLearnMappings;
    auto& file = processor.midiLearnFile;
    std::array<int, numMidiLearnMappings> controllers {};
    auto changedIds = file.changedIds;

    for (std::size_t i = 0; i < table.size(); ++i)
    {
        controllers[i] = table[i].cc.load();
        if (controllers[i] != processor.lastSavedMidiLearnCc[i] && table[i].parameterId.isNotEmpty())
            changedIds.insert (table[i].parameterId);
    }

    if (changedIds.empty() && ! evenUnchanged)
        return MidiLearnWrite::nothingToWrite;

    // Built from the numbers just compared, so a capture in between is seen by the next tick.
    std::vector<MidiLearnEntry> entries;
    for (std::size_t i = 0; i < table.size(); ++i)
        if (controllers[i] >= 0 && changedIds.count (table[i].parameterId) > 0)
            entries.push_back ({ controllers[i], table[i].parameterId, table[i].enabled.load(), table[i].modeId });

    juce::File keptAside;

    if (! updateMidiLearnSettings (changedIds, entries, lockWaitMilliseconds, &keptAside))
    {
        file.failedAt = now;
        return MidiLearnWrite::failed;
    }

    if (keptAside != juce::File())
        file.notice = describeKeptMidiLearnFile (keptAside);

    for (std::size_t i = 0; i < table.size(); ++i)
        processor.lastSavedMidiLearnCc[i] = controllers[i];
    file.changedIds.clear();
    file.failedAt.reset();
    return MidiLearnWrite::written;
}
} // namespace detail

// Fills the table from the settings file; entries beyond the table's rows are dropped. Every
// row's controller counts as saved afterwards.
template <typename Processor>
void restoreMidiLearnMappings (Processor& processor)
{
    processor.lastSavedMidiLearnCc.fill (-1);

    for (const auto& entry : readMidiLearnSettings (processor.midiLearnMappings.size()))
    {
        auto* row = findFreeMidiLearnRow (processor.midiLearnMappings);
        if (row == nullptr)
            break;

        detail::bindMidiLearnRow (processor, *row, entry.parameterId, entry.modeId);
        row->cc.store (entry.cc);
        row->enabled.store (entry.enabled);

        // The pedal starts up: its route gets a fixed level of 0 rather than none.
        if (auto* level = row->routeLevel.load(); entry.cc == 64 && entry.enabled && level != nullptr)
            level->store (0.0f);
    }

    for (std::size_t i = 0; i < processor.midiLearnMappings.size(); ++i)
        processor.lastSavedMidiLearnCc[i] = processor.midiLearnMappings[i].cc.load();
}

// Writes the file now, with whatever this instance changed merged in; true when it was written.
template <typename Processor>
bool saveMidiLearnMappings (Processor& processor)
{
    return detail::writeMidiLearnChanges (processor, true, std::nullopt, juce::Time::getMillisecondCounter())
        == detail::MidiLearnWrite::written;
}

// Writes the file when this instance changed a binding since the last successful write (a
// controller captured, a binding cleared, switched on or off); true when it was written. A
// failed write keeps the changes, so a later call writes them. The processor's destructor
// calls it, waiting the settings lock's usual time.
template <typename Processor>
bool saveMidiLearnIfChanged (Processor& processor)
{
    return detail::writeMidiLearnChanges (processor, false, std::nullopt, juce::Time::getMillisecondCounter())
        == detail::MidiLearnWrite::written;
}

// The processor's timer, `now` being the millisecond counter: writes what changed, as above.
// It never waits for another program that holds the settings lock: that counts as a failed
// write. After a failed write it tries again once midiLearnRetryMilliseconds have passed.
template <typename Processor>
void saveMidiLearnOnTick (Processor& processor, juce::uint32 now)
{
    // Compared as a difference: the counter wraps around.
    if (const auto failedAt = processor.midiLearnFile.failedAt; failedAt && now - *failedAt < midiLearnRetryMilliseconds)
        return;

    detail::writeMidiLearnChanges (processor, false, 0, now);
}

// Arms learning for a control: the next controller message the user sends binds it. Null when
// the control has no row and every row is in use; then nothing changes but the notice, which
// tells the user why.
template <typename Processor>
MidiLearnMapping* armMidiLearn (Processor& processor, const juce::String& parameterId, const juce::String& modeId)
{
    auto* row = findMidiLearnRow (processor.midiLearnMappings, parameterId);
    if (row == nullptr)
        row = assignMidiLearnSlot (processor, parameterId, modeId);
    if (row == nullptr)
    {
        if (parameterId.isNotEmpty())
            processor.midiLearnFile.notice = midiLearnTableFullMessage();
        return nullptr;
    }

    // The old binding stops driving its route before the row is rebound.
    if (auto* level = row->routeLevel.load())
        level->store (-1.0f);
    processor.midiLearnChanged.store (true);

    if (modeId.isNotEmpty())
    {
        row->modeId = modeId;
        row->routeLevel.store (processor.findMidiLearnTargetValue (parameterId, modeId));
    }

    // The binding it had is gone from the table now, and goes from the file with the next write.
    if (row->cc.load() >= 0)
        processor.midiLearnFile.changedIds.insert (parameterId);

    const auto index = static_cast<int> (row - processor.midiLearnMappings.data());
    row->cc.store (-1);
    row->enabled.store (true);
    processor.lastSavedMidiLearnCc[static_cast<std::size_t> (index)] = -1;
    processor.midiLearnSlot.store (index);
    return row;
}

// Ends an armed learning unanswered, whichever control it was for: the processor is released or
// goes, and a controller sent meanwhile (a host's reset as it stops the plug-in, the first
// message after it resumes) is not the user's answer. The row keeps its parameter without a
// controller, as the arm left it, so its cleared binding still leaves the file at the next write.
// Only the slot changes, by an exchange: any thread.
template <typename Processor>
void endArmedMidiLearn (Processor& processor) noexcept
{
    processor.midiLearnSlot.store (-1);
}

// What the user is to be told about MIDI learn (MidiLearnFileState::notice), once: empty when
// there is nothing new.
template <typename Processor>
juce::String takeMidiLearnNotice (Processor& processor)
{
    return std::exchange (processor.midiLearnFile.notice, {});
}

// Takes back an armed learning for the control and frees its row. Fails, changing nothing,
// when the control is not the armed one or the audio thread captured a controller first.
template <typename Processor>
bool cancelMidiLearn (Processor& processor, const juce::String& parameterId)
{
    auto* row = findMidiLearnRow (processor.midiLearnMappings, parameterId);
    if (row == nullptr)
        return false;

    auto expected = static_cast<int> (row - processor.midiLearnMappings.data());
    if (! processor.midiLearnSlot.compare_exchange_strong (expected, -1))
        return false;

    if (auto* level = row->routeLevel.load())
        level->store (-1.0f);
    processor.midiLearnChanged.store (true);
    row->cc.store (-1);
    row->parameter.store (nullptr);
    row->parameterId.clear();
    row->modeId.clear();
    saveMidiLearnMappings (processor);
    return true;
}

// Switches the control's binding on or off. A pedal binding hands its route the pedal's
// position when switched on and no fixed level when switched off.
template <typename Processor>
void setMidiLearnEnabled (Processor& processor, const juce::String& parameterId, bool enabled)
{
    auto* row = findMidiLearnRow (processor.midiLearnMappings, parameterId);
    if (row == nullptr)
        return;

    row->enabled.store (enabled);
    if (auto* level = row->routeLevel.load(); row->cc.load() == 64 && level != nullptr)
        level->store (enabled ? row->pedalValue.load() : -1.0f);
    processor.midiLearnChanged.store (true);
    processor.midiLearnFile.changedIds.insert (parameterId);
    saveMidiLearnMappings (processor);
}

} // namespace zarvo
