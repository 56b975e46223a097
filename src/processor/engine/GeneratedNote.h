#pragma once

#include <algorithm>

namespace zarvo
{

// A note that the arpeggiator's pattern mode or the step sequencer holds for a length.
struct GeneratedNote
{
    int key = -1;
    double samplesLeft = 0.0;
    bool active = false;
};

// Step and note-end times are fractional sample counts; this much is "due now".
constexpr double generatedNoteDueTolerance = 1e-6;

// Walks one block of a note generator from event to event: the step clock and every
// sounding note advance together, notes that ran out end (endNote (key, sample)), then a
// due step plays (playStep (sample)), which must set samplesToNextStep again. Events that
// fall on the block's end are written on its last sample. Audio thread; allocates nothing.
template <typename Notes, typename EndNote, typename PlayStep>
void walkGeneratedNoteTimeline (double& samplesToNextStep, Notes& notes, int numSamples,
                                EndNote&& endNote, PlayStep&& playStep) noexcept
{
    for (double w = 0.0; w < numSamples;)
    {
        auto next = samplesToNextStep;
        for (const auto& note : notes)
            if (note.active)
                next = std::min (next, note.samplesLeft);

        const auto advance = std::clamp (next, 0.0, numSamples - w);
        samplesToNextStep -= advance;
        for (auto& note : notes)
            if (note.active)
                note.samplesLeft -= advance;
        w += advance;

        const auto at = std::clamp (static_cast<int> (w), 0, numSamples - 1);

        for (auto& note : notes)
        {
            if (note.active && note.samplesLeft <= generatedNoteDueTolerance)
            {
                endNote (note.key, at);
                note.active = false;
            }
        }

        if (samplesToNextStep <= generatedNoteDueTolerance)
            playStep (at);

        if (advance <= 0.0 && samplesToNextStep <= 0.0)
            break;
    }
}

} // namespace zarvo
