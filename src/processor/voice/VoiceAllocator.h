/*
 * Turns note events into changes of the voice slots and of the tables in voiceBookkeeping, which
 * share the slot index with engine.voices. requestNoteOn updates the mono held-note list and the
 * swell, then calls noteOn, which either redirects a sounding voice or takes a slot from
 * chooseVoice, fades others out and fills the slot through startVoice. releaseNote marks a voice
 * released or, in the mono modes, returns to the note held before through noteOn. New notes start
 * below firstTailSlot; a sound that has to give up its slot is copied above it, together with its
 * table entries.
 */
#pragma once

#include "dsp/Rounding.h"
#include "processor/voice/ExpressionInput.h"
#include "processor/voice/VoiceEngineState.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace zarvo
{

// Note-on, note-off, slot choice and stealing of the voice engine. Audio thread only;
// nothing here allocates or locks. The engine's members of the same names delegate here.
// Every hook (resetVoiceDsp, computeVoicePitchBend, initialChannelValue) is called on the
// engine type given, so a test may stand in its own voice.

// Moving a voice into a tail is one plain copy on the audio thread.
static_assert (std::is_trivially_copyable_v<SynthVoice>, "a voice must not own heap memory");

constexpr int firstTailSlot = numPlayableVoices;
// About -90 dB against a level of 1. A released voice below this gives up its slot without a tail.
constexpr float silentVoiceLevel = 3.0e-5f;
// Levels this close count as equal when choosing the quietest held note (one float step at 1).
constexpr float levelTieTolerance = 1.1920929e-7f;

// Equal temperament around key 69 at 440 Hz: key 57 gives 220 Hz and key 81 gives 880 Hz.
inline double noteFrequency (int key) noexcept
{
    return 440.0 * std::pow (2.0, (key - 69) / 12.0);
}

inline double velocityGainFor (int velocity, float sensitivity) noexcept
{
    const auto v = juce::jlimit (1, 127, velocity);
    const auto s = juce::jlimit (0.0, 1.0, static_cast<double> (sensitivity));
    return 1.0 - (1.0 - v / 127.0) * s;
}

// The slot is not checked: the -1 that newestSlot and moveVoiceToTail can return would turn into a
// huge index, so callers test for it first.
template <typename Synth>
SynthVoice& voiceAt (Synth& synth, int slot) noexcept
{
    return synth.engine.voices[static_cast<std::size_t> (slot)];
}

// At least 1, so chooseVoice has a slot to fall back on whatever the setting says.
template <typename Synth>
int playableVoiceCount (const Synth& synth) noexcept
{
    return juce::jlimit (1, numPlayableVoices, synth.playableVoices);
}

template <typename Synth>
bool isHeldVoice (const Synth& synth, int slot) noexcept
{
    const auto& voice = synth.engine.voices[static_cast<std::size_t> (slot)];
    return voice.active && ! voice.released && voice.noteNumber >= 0;
}

// Looks at all playable slots, not just playableVoiceCount, so a note still held above a lowered
// voice count is found too.
template <typename Synth>
bool anyHeldPlayableVoice (const Synth& synth) noexcept
{
    for (int slot = 0; slot < numPlayableVoices; ++slot)
        if (isHeldVoice (synth, slot))
            return true;
    return false;
}

template <typename Synth>
bool anyActiveVoice (const Synth& synth) noexcept
{
    for (const auto& voice : synth.engine.voices)
        if (voice.active)
            return true;
    return false;
}

// The newest slot among the first `count` that pass the filter (later slot on equal stamps),
// or -1.
template <typename Synth, typename Filter>
int newestSlot (const Synth& synth, int count, Filter&& filter) noexcept
{
    const auto& stamps = synth.voiceBookkeeping.voiceStartStamp;
    int newest = -1;
    // The test for newest < 0 comes first, so that -1 is not used as an index into the stamps.
    for (int slot = 0; slot < count; ++slot)
        if (filter (slot) && (newest < 0 || stamps[static_cast<std::size_t> (slot)] >= stamps[static_cast<std::size_t> (newest)]))
            newest = slot;
    return newest;
}

// Copies the voice of slot into a tail slot, released, so it plays out there while its own
// slot takes a new note. Returns the tail, or -1 (nothing copied) when every tail is busy
// and none has a level that compares below the largest float.
template <typename Synth>
int moveVoiceToTail (Synth& synth, int slot) noexcept
{
    auto& book = synth.voiceBookkeeping;
    int tail = -1;
    for (int t = firstTailSlot; t < numVoiceSlots && tail < 0; ++t)
        if (! voiceAt (synth, t).active)
            tail = t;

    if (tail < 0)
    {
        // With no tail free, the quietest one is overwritten and its sound ends there. The strict
        // comparison passes over NaN levels and keeps the first of equal ones.
        auto quietest = std::numeric_limits<float>::max();
        for (int t = firstTailSlot; t < numVoiceSlots; ++t)
        {
            const auto level = book.voiceLevel[static_cast<std::size_t> (t)];
            if (level < quietest)
            {
                quietest = level;
                tail = t;
            }
        }
        if (tail < 0)
            return -1;
    }

    const auto from = static_cast<std::size_t> (slot);
    const auto to = static_cast<std::size_t> (tail);
    // The whole signal state is copied, so the sound carries on without a break. The source slot
    // stays active and unchanged; the caller has to restart or redirect it.
    synth.engine.voices[to] = synth.engine.voices[from];
    synth.engine.voices[to].released = true;
    book.voiceLevel[to] = book.voiceLevel[from];
    book.voiceFadeOut[to] = book.voiceFadeOut[from];
    book.voiceFadeOutLength[to] = book.voiceFadeOutLength[from];
    book.voiceStartStamp[to] = book.voiceStartStamp[from];
    // A fade-in still running is not carried over. The legato path of noteOn allows for it by
    // starting the tail's fade-out part of the way down.
    book.voiceFadeIn[to] = -1;
    return tail;
}

// Always a playable slot: a free one, a silent released one, the oldest released one, else
// the quietest held one (the older on near-equal levels), whose sound moves to a tail.
template <typename Synth>
int chooseVoice (Synth& synth) noexcept
{
    const auto& book = synth.voiceBookkeeping;
    const auto count = playableVoiceCount (synth);
    const auto level = [&book] (int slot) { return book.voiceLevel[static_cast<std::size_t> (slot)]; };
    const auto stamp = [&book] (int slot) { return book.voiceStartStamp[static_cast<std::size_t> (slot)]; };

    for (int slot = 0; slot < count; ++slot)
        if (! voiceAt (synth, slot).active)
            return slot;

    // What is left of such a voice is too quiet to be worth a tail slot, so the slot is returned
    // as it is.
    for (int slot = 0; slot < count; ++slot)
        if (voiceAt (synth, slot).released && level (slot) < silentVoiceLevel)
            return slot;

    int chosen = -1;
    // Age is counted from the note's start, not from its release; on equal stamps the lower slot
    // stays chosen.
    for (int slot = 0; slot < count; ++slot)
        if (voiceAt (synth, slot).released && (chosen < 0 || stamp (slot) < stamp (chosen)))
            chosen = slot;

    if (chosen < 0)
    {
        auto quietest = std::numeric_limits<float>::max();
        for (int slot = 0; slot < count; ++slot)
        {
            const auto l = level (slot);
            // Slot 0 at 0.5 with stamp 9 and slot 1 at 0.50000006 with stamp 4 differ by less than
            // the tolerance, so the older slot 1 is chosen. The reference stays at 0.5 through
            // jmin, so a row of near ties cannot creep upwards.
            if (l < quietest || (chosen >= 0 && std::abs (l - quietest) <= levelTieTolerance && stamp (slot) < stamp (chosen)))
            {
                quietest = juce::jmin (quietest, l);
                chosen = slot;
            }
        }
    }

    // Only levels that compare with nothing (NaN from a voice gone wrong) get here: the
    // oldest note gives way.
    if (chosen < 0)
    {
        chosen = 0;
        for (int slot = 1; slot < count; ++slot)
            if (stamp (slot) < stamp (chosen))
                chosen = slot;
    }

    // Applies to a released voice that is still audible as well as to a held one. The result is
    // not needed: without a tail the old sound is cut, and the new note starts all the same.
    moveVoiceToTail (synth, chosen);
    return chosen;
}

// Counts up before storing, so the first stamp after resetTables is 1, above the 0 of slots
// without a note.
template <typename Synth>
void stampVoiceStart (Synth& synth, int slot) noexcept
{
    auto& book = synth.voiceBookkeeping;
    ++book.noteOnCounter;
    book.voiceStartStamp[static_cast<std::size_t> (slot)] = book.noteOnCounter;
}

// Overwrites the slot in place, so any sound worth keeping must have been moved to a tail before.
template <typename Synth>
void startVoice (Synth& synth, int slot, int velocity, int key, int channel) noexcept
{
    auto& book = synth.voiceBookkeeping;
    const auto& engine = synth.engine;
    auto& voice = voiceAt (synth, slot);
    const auto index = static_cast<std::size_t> (slot);

    voice.noteNumber = key;
    voice.channel = clampChannel (channel);
    voice.samplesSinceStart = 0.0;
    voice.samplesSinceRelease = 0.0;
    voice.pan = 0.0;
    voice.pitchOrderPan = 0.0;

    voice.targetFrequency = noteFrequency (key);
    const auto legatoMode = engine.monoMode && ! engine.retrigger;
    // Glide starts from the note started last, so lastStartedFrequency is read here before the
    // next line replaces it: key 57 followed by key 69 starts at 220 Hz and heads for 440 Hz. In
    // legato mode a fresh start begins on its own pitch, and noteOn moves the target of the
    // sounding voice instead.
    voice.currentFrequency = engine.glideOn && ! legatoMode ? book.lastStartedFrequency : voice.targetFrequency;
    book.lastStartedFrequency = voice.targetFrequency;

    voice.velocityGain = velocityGainFor (velocity, engine.velocitySensitivity);
    voice.smoothedVelocityGain = voice.velocityGain;

    if (synth.expressionCells.isGeneratedNoteMode())
    {
        // Value and target are set together, here and below, so the note does not slide in from
        // what the slot's last note left behind.
        voice.pressure = voice.pressureTarget = synth.generatedNotePressure;
        voice.slide = voice.slideTarget = synth.generatedNoteSlide;
    }
    else
    {
        voice.pressure = voice.pressureTarget = synth.initialChannelValue (synth.channelTables.pressure, voice.channel);
        voice.slide = voice.slideTarget = synth.initialChannelValue (synth.channelTables.slide, voice.channel);
    }

    voice.bendLatch = synth.appliedExpression.tuneLock <= 0.0;
    // The hook is handed the voice itself, so the key, channel and latch above must already be
    // those of the new note.
    voice.noteBend = voice.bendTarget = synth.computeVoicePitchBend (voice);

    // The seed wraps as uint32 by design.
    book.voiceRandomSeed = book.voiceRandomSeed * 1664525u + 1013904223u;
    // From the initial seed of 1 the first voice gets 1664525 + 1013904223 = 1015568748.
    voice.randomWord = book.voiceRandomSeed;

    voice.released = false;
    voice.active = true;
    stampVoiceStart (synth, slot);
    // The slot's former note may have left a fade running, which would otherwise act on the new
    // one.
    book.voiceFadeOut[index] = -1;
    book.voiceFadeIn[index] = -1;
    book.voiceLevel[index] = 0.0f;

    synth.resetVoiceDsp (voice);
}

// Starts a note, or in "Legato" hands the sounding voice a new pitch target.
template <typename Synth>
void noteOn (Synth& synth, int velocity, int key, int channel, bool legatoTransition) noexcept
{
    auto& book = synth.voiceBookkeeping;
    const auto& engine = synth.engine;
    const auto fadeSamples = synth.noteStopFadeSamples;

    // releaseNote passes legatoTransition as true in both mono modes; with retrigger on, this test
    // sends its note through a full start instead.
    if (engine.monoMode && ! engine.retrigger && legatoTransition)
    {
        // Released voices count as well, so a note that is dying away can be taken up again. With
        // nothing active, the normal start below runs.
        const auto slot = newestSlot (synth, numPlayableVoices, [&synth] (int s) { return voiceAt (synth, s).active; });
        if (slot >= 0)
        {
            const auto index = static_cast<std::size_t> (slot);
            // A voice still fading in hands over only as much sound as it has reached.
            const auto reached = book.voiceFadeIn[index] >= 0
                                     ? 1.0 - book.voiceFadeIn[index] / static_cast<double> (juce::jmax (1, book.voiceFadeInLength[index]))
                                     : 1.0;

            const auto tail = moveVoiceToTail (synth, slot);
            if (tail >= 0)
            {
                const auto tailIndex = static_cast<std::size_t> (tail);
                // The tail takes over at the level the voice had reached: with a fade of 400
                // samples and 100 of the fade-in left, reached is 0.75 and the tail has 300 of 400
                // samples to go. The slot fades in over the same length.
                book.voiceFadeOut[tailIndex] = roundHalfEven (fadeSamples * reached);
                book.voiceFadeOutLength[tailIndex] = fadeSamples;
                book.voiceFadeIn[index] = fadeSamples;
                book.voiceFadeInLength[index] = fadeSamples;
            }

            auto& voice = voiceAt (synth, slot);
            voice.released = false;
            voice.samplesSinceRelease = 0.0;
            voice.noteNumber = key;
            voice.channel = clampChannel (channel);
            // Only targets change from here on. The current frequency, smoothed gain, pressure,
            // slide and bend keep their values, and resetVoiceDsp is not called, so the sound
            // moves to the new note without a restart.
            voice.targetFrequency = noteFrequency (key);
            voice.velocityGain = velocityGainFor (velocity, engine.velocitySensitivity);
            voice.pressureTarget = synth.initialChannelValue (synth.channelTables.pressure, voice.channel);
            voice.slideTarget = synth.initialChannelValue (synth.channelTables.slide, voice.channel);
            voice.bendLatch = synth.appliedExpression.tuneLock <= 0.0;
            voice.bendTarget = synth.computeVoicePitchBend (voice);
            stampVoiceStart (synth, slot);
            return;
        }
    }

    // Must come before the fade loop, so that a tail made here is faded out along with the others.
    const auto slot = chooseVoice (synth);
    const auto clampedChannel = clampChannel (channel);
    const auto fadeLength = engine.monoMode ? fadeSamples : synth.shortFadeSamples;

    for (int other = 0; other < numVoiceSlots; ++other)
    {
        const auto index = static_cast<std::size_t> (other);
        const auto& voice = voiceAt (synth, other);
        // The chosen slot is about to be overwritten, and a voice already fading keeps its count,
        // since setting it again would start the fade over.
        if (other == slot || ! voice.active || book.voiceFadeOut[index] >= 0)
            continue;
        // The mono modes fade everything else, tails included; otherwise just earlier voices of
        // the same key and channel go, so repeated notes do not pile up.
        if (engine.monoMode || (voice.noteNumber == key && voice.channel == clampedChannel))
        {
            book.voiceFadeOut[index] = fadeLength;
            book.voiceFadeOutLength[index] = fadeLength;
        }
    }

    startVoice (synth, slot, velocity, key, channel);
}

// Keeps the mono modes' list of held notes, oldest first; a repeated key moves to the end.
template <typename Synth>
void rememberMonoHeldNote (Synth& synth, int velocity, int key, int channel) noexcept
{
    auto& book = synth.voiceBookkeeping;
    auto& notes = book.monoHeldNotes;
    auto& count = book.monoHeldCount;

    int found = -1;
    for (int i = 0; i < count && found < 0; ++i)
        if (notes[static_cast<std::size_t> (i)].key == key && notes[static_cast<std::size_t> (i)].channel == channel)
            found = i;

    if (found < 0 && count == VoiceBookkeeping::maxMonoHeldNotes)
        found = 0;  // the oldest gives way
    // A repeated key and a full list share this removal. With 8 notes held, a ninth drops entry 0,
    // moves entries 1 to 7 down and is written at index 7, so the append below stays inside the
    // array.
    if (found >= 0)
    {
        for (int i = found; i + 1 < count; ++i)
            notes[static_cast<std::size_t> (i)] = notes[static_cast<std::size_t> (i + 1)];
        --count;
    }

    notes[static_cast<std::size_t> (count++)] = { key, channel, velocity };
}

template <typename Synth>
void requestNoteOn (Synth& synth, int velocity, int key, int channel) noexcept
{
    auto& book = synth.voiceBookkeeping;
    const auto& engine = synth.engine;
    // Read before rememberMonoHeldNote adds the new note, after which the list is no longer empty.
    const auto wasHeld = engine.monoMode && book.monoHeldCount > 0;

    auto phraseStart = false;
    auto legatoTransition = false;
    if (engine.monoMode)
    {
        rememberMonoHeldNote (synth, velocity, key, clampChannel (channel));
        legatoTransition = ! engine.retrigger && wasHeld;
        phraseStart = ! legatoTransition;
    }
    else
    {
        // Asked before noteOn, whose new voice would count as held. Voices that are just ringing
        // out do not prevent a new phrase.
        phraseStart = ! anyHeldPlayableVoice (synth);
    }

    if (phraseStart)
    {
        synth.modulationClock.swellPhase = 0.0f;
        // The level drops to 0 only in silence; while a release or a tail still sounds, it is left
        // where it is.
        if (! anyActiveVoice (synth))
            synth.modulationClock.swellLevel.store (0.0f);
    }

    noteOn (synth, velocity, key, channel, legatoTransition);
}

template <typename Synth>
void releaseNote (Synth& synth, int key, int channel) noexcept
{
    auto& book = synth.voiceBookkeeping;
    const auto clampedChannel = clampChannel (channel);

    if (synth.engine.monoMode)
    {
        auto& notes = book.monoHeldNotes;
        int found = -1;
        for (int i = 0; i < book.monoHeldCount && found < 0; ++i)
            if (notes[static_cast<std::size_t> (i)].key == key && notes[static_cast<std::size_t> (i)].channel == clampedChannel)
                found = i;

        // A note pushed out of the full list is no longer found, so its note-off changes nothing.
        if (found < 0)
            return;

        const auto wasNewest = found == book.monoHeldCount - 1;
        for (int i = found; i + 1 < book.monoHeldCount; ++i)
            notes[static_cast<std::size_t> (i)] = notes[static_cast<std::size_t> (i + 1)];
        --book.monoHeldCount;

        // The newest note is the one sounding, so letting go of an older one just shortens the
        // list.
        if (! wasNewest)
            return;

        if (book.monoHeldCount > 0)
        {
            // With keys 60 and 64 held, releasing 64 plays 60 again at its stored velocity.
            // Calling noteOn directly leaves the held list and the swell alone.
            const auto back = notes[static_cast<std::size_t> (book.monoHeldCount - 1)];
            noteOn (synth, back.velocity, back.key, back.channel, true);
            return;
        }
    }

    // Reached in poly mode and for the last mono note. One note-off releases one voice, the newest
    // match not yet released.
    const auto slot = newestSlot (synth, numPlayableVoices, [&] (int s)
    {
        const auto& voice = voiceAt (synth, s);
        return voice.active && ! voice.released && voice.noteNumber == key && voice.channel == clampedChannel;
    });

    // The slot stays active and plays out its release, but chooseVoice now prefers it to held
    // ones.
    if (slot >= 0)
        voiceAt (synth, slot).released = true;
}

} // namespace zarvo
