#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zarvo
{

// A modulatable parameter's Mode id: its id without a trailing unit word ("Db", "Ms",
// "Sec", "Level" or "Percent"), followed by "Mode". "attackMs" gives "attackMode".
juce::String modeIdFor (const juce::String& parameterId);

// Writes parameters together with their routes for the random-sound action. Message
// thread only: every call looks its parameters up by id and notifies the host.
class PatchParameterWriter
{
public:
    PatchParameterWriter (juce::AudioProcessorValueTreeState& mainTree, juce::AudioProcessorValueTreeState* internalTree) noexcept
        : main (mainTree), internal (internalTree)
    {
    }

    // The plain value, snapped to the parameter's grid. An unknown id does nothing.
    void setValue (const juce::String& parameterId, float plainValue);

    // Keeps the parameter at least at `fraction` of its range and opens its route so that
    // pressure and slide sweep it down to about `fraction`: Min at most (m - fraction) x 100,
    // On, At and Slide set.
    void setWithExpressionRange (const juce::String& parameterId, float fraction);

    juce::RangedAudioParameter* find (const juce::String& parameterId) const;

private:
    juce::AudioProcessorValueTreeState& main;
    juce::AudioProcessorValueTreeState* internal = nullptr;
};

// Rounds every 0 to 100 parameter of the processor to a whole number: "ModeMin" values
// down, the others to the nearest (halves away from zero). Other ranges stay as they are.
void roundPercentParameters (PatchParameterWriter& writer, juce::AudioProcessor& processor);

} // namespace zarvo
