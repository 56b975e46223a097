/*
 * Turns the held keys into generated notes, one step at a time. Each block, run either silences
 * everything or lets the timeline walker call back at the samples where a pattern note ends or a
 * step is due; a step then picks its notes from the sorted held list. Notes of the ordinary modes
 * are recorded in stepNotes and end when the next step fires, while pattern notes carry their own
 * remaining time in patternNotes. Both records must match what was sent, because stop and the next
 * step write their note-offs from them.
 */
#include "processor/engine/ArpeggiatorState.h"

#include "dsp/Rounding.h"
#include "effects/catalogue/SyncDivisions.h"
#include "parameters/ParameterCell.h"

#include <algorithm>

namespace zarvo
{
namespace
{

int defaultStepNote (int step) noexcept { return step < 8 ? step + 1 : 0; }
} // namespace

double generatorStepSamples (double tempoBpm, double beats, double sampleRate) noexcept
{
    // At 120 BPM, one beat and 48000 Hz this gives 0.5 * 48000 = 24000 samples. The floor of one
    // sample keeps the step clock moving forward even for a tiny division.
    return std::max (1.0, 60.0 / std::clamp (tempoBpm, 30.0, 300.0) * beats * sampleRate);
}

void writeGeneratedNoteOn (juce::MidiBuffer& midi, int key, int velocity, int samplePosition) noexcept
{
    // The low nibble 0xf is channel 16. Velocity is capped only at the top, and MIDI reads a
    // note-on with velocity 0 as a note-off, so callers that scale a velocity clamp it to at least
    // 1.
    const juce::uint8 bytes[] { 0x9f, static_cast<juce::uint8> (key & 0x7f),
                                static_cast<juce::uint8> (std::min (velocity, 127)) };
    midi.addEvent (bytes, 3, samplePosition);
}

void writeGeneratedNoteOff (juce::MidiBuffer& midi, int key, int samplePosition) noexcept
{
    const juce::uint8 bytes[] { 0x8f, static_cast<juce::uint8> (key & 0x7f), 0 };
    midi.addEvent (bytes, 3, samplePosition);
}

void ArpeggiatorState::bind (const RawValueFinder& findRawParameterValue)
{
    arpOn = findRawParameterValue ("arpOn");
    arpMode = findRawParameterValue ("arpMode");
    arpRatePercent = findRawParameterValue ("arpRatePercent");
    arpPatternLength = findRawParameterValue ("arpPatternLength");

    for (int i = 0; i < numPatternSteps; ++i)
    {
        // Step ids count from zero: arpStep0Note up to arpStep31Note, and likewise for the other
        // three cells.
        const auto prefix = "arpStep" + juce::String (i);
        auto& cells = steps[static_cast<std::size_t> (i)];
        cells.note = findRawParameterValue (prefix + "Note");
        cells.velocity = findRawParameterValue (prefix + "Velocity");
        cells.length = findRawParameterValue (prefix + "Length");
        cells.octave = findRawParameterValue (prefix + "Octave");
    }
}

void ArpeggiatorState::addHeldNote (int key, int velocity) noexcept
{
    // Dropping an earlier press of the same key first keeps keys unique, and lets a repeated key
    // back in when the list is full.
    removeHeldNote (key);

    if (heldCount >= maxHeldNotes)
        return;

    // The list stays sorted by key, so the new note slides in from the top.
    auto i = heldCount++;
    // With 60, 64, 67 held, adding 62 moves 67 to index 3 and 64 to index 2, then 62 lands at
    // index 1.
    for (; i > 0 && heldNotes[static_cast<std::size_t> (i - 1)].key > key; --i)
        heldNotes[static_cast<std::size_t> (i)] = heldNotes[static_cast<std::size_t> (i - 1)];
    heldNotes[static_cast<std::size_t> (i)] = { key, velocity, ++pressCounter };
}

void ArpeggiatorState::removeHeldNote (int key) noexcept
{
    for (int i = 0; i < heldCount; ++i)
    {
        if (heldNotes[static_cast<std::size_t> (i)].key != key)
            continue;

        // Closes the gap and keeps the order. Copying forwards is valid for this overlap because
        // the destination starts before the source.
        std::copy (heldNotes.begin() + i + 1, heldNotes.begin() + heldCount, heldNotes.begin() + i);
        heldNotes[static_cast<std::size_t> (--heldCount)] = {};
        return;
    }
}

// Ends what both records say is sounding, at the first sample of the block. run calls this in each
// idle block; once the records are empty, further calls write no events.
void ArpeggiatorState::stop (juce::MidiBuffer& midi) noexcept
{
    for (int i = 0; i < stepNoteCount; ++i)
        writeGeneratedNoteOff (midi, stepNotes[static_cast<std::size_t> (i)], 0);
    stepNoteCount = 0;

    for (auto& note : patternNotes)
    {
        if (note.active)
            writeGeneratedNoteOff (midi, note.key, 0);
        note.active = false;
    }

    // Makes the next active run choose a fresh start position and fire its first step at once.
    started = false;
    samplesToNextStep = 0.0;
    currentStep.exchange (-1);
}

void ArpeggiatorState::run (double tempoBpm, int numSamples, double sampleRate, juce::MidiBuffer& midi) noexcept
{
    if (readCell (arpOn, 0.0f) < 0.5f || heldCount == 0)
    {
        stop (midi);
        return;
    }

    const auto mode = static_cast<int> (readCell (arpMode, 0.0f));
    // A start or a mode change restarts the walk without waiting for the current step to run out.
    if (! started || mode != lastMode)
    {
        started = true;
        lastMode = mode;
        samplesToNextStep = 0.0;
        direction = mode == 5 ? -1 : 1;
        // Each start value makes the first step land correctly: -1 advances to index 0, 0 in mode
        // 1 steps back to the top key, and heldCount in mode 5 is out of range, which step
        // resolves to the top key.
        position = mode == 1 ? 0 : (mode == 5 ? heldCount : -1);
    }

    const auto division = percentToSyncDivisionIndex (readCell (arpRatePercent, 40.0f));
    const auto stepSamples = generatorStepSamples (tempoBpm, static_cast<double> (syncDivisionBeats[static_cast<std::size_t> (division)]),
                                                   sampleRate);

    if (numSamples <= 0)
        return;

    // The rate is read for each block, but the countdown is reloaded only when a step fires, so a
    // new rate takes effect from the following step.
    walkGeneratedNoteTimeline (
        samplesToNextStep, patternNotes, numSamples,
        [&] (int key, int at) { writeGeneratedNoteOff (midi, key, at); },
        [&] (int at)
        {
            // Pattern mode never fills the step notes, but a switch into it finds the last
            // step of the previous mode sounding: it ends here instead of hanging on.
            for (int i = 0; i < stepNoteCount; ++i)
                writeGeneratedNoteOff (midi, stepNotes[static_cast<std::size_t> (i)], at);
            // Must be cleared before step runs: modes 2 and 3 append from this count, and
            // stepNotes has room for just one full set of held notes.
            stepNoteCount = 0;

            step (mode, at, stepSamples, midi);
            samplesToNextStep = stepSamples;
        });
}

void ArpeggiatorState::playHeldNote (int index, int samplePosition, juce::MidiBuffer& midi) noexcept
{
    // index picks the held note, while currentStep publishes position; the two differ in mode 6,
    // so the caller sets position first.
    const auto& note = heldNotes[static_cast<std::size_t> (index)];
    writeGeneratedNoteOn (midi, note.key, note.velocity, samplePosition);
    stepNotes[0] = note.key;
    stepNoteCount = 1;
    currentStep.exchange (position);
}

void ArpeggiatorState::step (int mode, int samplePosition, double stepSamples, juce::MidiBuffer& midi) noexcept
{
    const auto n = heldCount;
    // Protects the modulo operations below, including the one by heldCount in patternStep.
    if (n == 0)
        return;

    switch (mode)
    {
        case 0:
            // The modulo also recovers after keys were released: position 5 with three keys left
            // becomes 6 % 3 = 0.
            position = (position + 1) % n;
            playHeldNote (position, samplePosition, midi);
            break;

        case 1:
            position = (position + n - 1) % n;
            playHeldNote (position, samplePosition, midi);
            break;

        case 2:
        case 3:
        {
            position = (position + 1) % n;
            currentStep.exchange (position);
            const auto k = mode == 2 ? position + 1 : n - position;
            // Plays all held notes as a chord whose loudness ramps over n steps. With four keys,
            // mode 2 scales by 0.4375, 0.625, 0.8125 and 1.0, and mode 3 runs the same values
            // downwards.
            const auto f = static_cast<double> (k) / n * 0.75 + 0.25;
            for (int i = 0; i < n; ++i)
            {
                const auto& note = heldNotes[static_cast<std::size_t> (i)];
                writeGeneratedNoteOn (midi, note.key, std::clamp (roundHalfEven (note.velocity * f), 1, 127), samplePosition);
                stepNotes[static_cast<std::size_t> (stepNoteCount++)] = note.key;
            }
            break;
        }

        case 4:
        case 5:
        {
            // A single key has no neighbour to turn towards; the turn below would move the
            // position to -1.
            if (n < 2)
            {
                position = 0;
            }
            else
            {
                auto p = position;
                // Out of range means a fresh start or a list that shrank. Otherwise the walk turns
                // at the ends without repeating them: four keys in mode 4 give 0, 1, 2, 3, 2, 1,
                // 0.
                if (p < 0 || p >= n)
                    p = mode == 5 ? n - 1 : 0;
                else if (direction > 0 && p == n - 1)
                    direction = -1, p = p - 1;
                else if (direction < 0 && p == 0)
                    direction = 1, p = p + 1;
                else
                    p += direction;
                position = p;
            }
            playHeldNote (position, samplePosition, midi);
            break;
        }

        case 6:
        {
            position = (position + 1) % n;
            // The (position + 1)-th oldest press: count the notes pressed before each one.
            for (int i = 0; i < n; ++i)
            {
                // Pressing 64, 60, 67 stores 60, 64, 67 with orders 2, 1, 3, so position 0 finds
                // index 1 and plays 64. Press orders are unique, so exactly one note matches.
                int older = 0;
                for (int j = 0; j < n; ++j)
                    if (heldNotes[static_cast<std::size_t> (j)].pressOrder < heldNotes[static_cast<std::size_t> (i)].pressOrder)
                        ++older;

                if (older == position)
                {
                    playHeldNote (i, samplePosition, midi);
                    break;
                }
            }
            break;
        }

        case 7:
        {
            // An xorshift generator: a non-zero state stays non-zero, so it cannot get stuck.
            randomState ^= randomState << 13;
            randomState ^= randomState >> 17;
            randomState ^= randomState << 5;
            auto p = static_cast<int> (randomState % static_cast<std::uint32_t> (n));
            // Avoids playing the same index twice in a row by taking the next one up, wrapping at
            // the top.
            if (n > 1 && p == position)
                p = (p + 1) % n;
            position = p;
            playHeldNote (position, samplePosition, midi);
            break;
        }

        case patternMode:
            patternStep (samplePosition, stepSamples, midi);
            break;

        default:
            break;
    }
}

void ArpeggiatorState::patternStep (int samplePosition, double stepSamples, juce::MidiBuffer& midi) noexcept
{
    const auto length = std::clamp (static_cast<int> (readCell (arpPatternLength, 8.0f)), 1, numPatternSteps);
    // A shorter pattern length can leave the position beyond it; the modulo brings it back.
    position = (position + 1) % length;
    // Published before the rest check, so the editor's step also advances over rests.
    currentStep.exchange (position);

    const auto& cells = steps[static_cast<std::size_t> (position)];
    const auto note = static_cast<int> (readCell (cells.note, static_cast<float> (defaultStepNote (position))));
    if (note <= 0)
        return;

    // Step notes count from 1 and wrap within the held keys: note 5 with three keys gives index 4
    // % 3 = 1, the second lowest. The wrap adds no octave.
    const auto& held = heldNotes[static_cast<std::size_t> ((note - 1) % heldCount)];
    const auto stepVelocity = static_cast<int> (readCell (cells.velocity, 100.0f));
    // The step velocity is scaled by how hard the key was pressed: 100 with a held velocity of 64
    // gives 50.39, rounded to 50.
    const auto velocity = std::clamp (roundHalfEven (static_cast<double> (stepVelocity) * held.velocity / 127.0), 1, 127);
    const auto key = std::clamp (held.key + 12 * static_cast<int> (readCell (cells.octave, 0.0f)), 0, 127);
    // Measured in steps. A length above 1 overlaps the following step, which is why pattern notes
    // need several slots.
    const auto noteLength = std::clamp (static_cast<double> (readCell (cells.length, 0.5f)), 0.02, 2.0);

    auto* slot = &patternNotes[0];
    auto found = false;
    for (auto& candidate : patternNotes)
    {
        if (! candidate.active)
        {
            slot = &candidate;
            found = true;
            break;
        }
    }

    // With all slots sounding, the note closest to its end gives way. Its note-off goes out before
    // the slot is overwritten, or that key would hang.
    if (! found)
    {
        for (auto& candidate : patternNotes)
            if (candidate.samplesLeft < slot->samplesLeft)
                slot = &candidate;
        writeGeneratedNoteOff (midi, slot->key, samplePosition);
    }

    writeGeneratedNoteOn (midi, key, velocity, samplePosition);
    *slot = { key, noteLength * stepSamples, true };
}

} // namespace zarvo
