/*
 * Ties the sequencer to its parameters: bind looks each one up by name once and keeps the
 * pointers, so playback reads atomics without building strings or searching. The step cells follow
 * a naming scheme that counts from zero.
 */
#include "processor/engine/SequencerState.h"

namespace zarvo
{

void SequencerState::bind (const RawValueFinder& findRawParameterValue, int lanes, int baseNoteNumber)
{
    laneCount = lanes;
    baseNote = baseNoteNumber;

    seqOn = findRawParameterValue ("seqOn");
    seqLength = findRawParameterValue ("seqLength");
    seqRateDivisionIndex = findRawParameterValue ("seqRateDivisionIndex");
    seqLaneMode = findRawParameterValue ("seqLaneMode");
    seqLaneTranspose = findRawParameterValue ("seqLaneTranspose");

    for (int i = 0; i < numSteps; ++i)
    {
        // Step 0 asks for "seqStep0Enabled" and step 31 for "seqStep31Enabled".
        const auto prefix = "seqStep" + juce::String (i);
        auto& step = steps[static_cast<std::size_t> (i)];
        step.enabled = findRawParameterValue (prefix + "Enabled");
        step.offset = findRawParameterValue (prefix + "Offset");
        step.octave = findRawParameterValue (prefix + "Octave");
        step.velocity = findRawParameterValue (prefix + "Velocity");
        step.length = findRawParameterValue (prefix + "Length");
    }
}

} // namespace zarvo
