/*
 * Fills a parameter list with the sequencer's controls: switch, rate and length first, then five
 * parameters for each step. The rate is held as an index into the name list and step ids are built
 * from the step number, so the order of the names and the spelling of the ids must stay stable for
 * stored values to keep their meaning.
 */
#include "parameters/SequencerParameters.h"

#include "parameters/HostParameters.h"

namespace zarvo
{

const juce::StringArray& getSequencerRateNames()
{
    // Twelve names, matching numSequencerRates; nothing here ties the two together, so change both
    // at once.
    static const juce::StringArray names { "1/32", "1/16T", "1/16", "1/16.", "1/8T", "1/8",
                                           "1/8.", "1/4T", "1/4", "1/4.", "1/2", "1 bar" };
    return names;
}

juce::String makeSeqLaneId (int laneNumber)
{
    return "seqLane" + juce::String (laneNumber);
}

void addSequencerParameters (ParameterList& list)
{
    // Meta: switching it on switches the arpeggiator off.
    list.push_back (std::make_unique<HostSwitchParameter> (makeParameterId ("seqOn"), "Sequencer", false,
                                                           juce::AudioParameterBoolAttributes().withMeta (true)));
    // Counted from 0, entry 5 of the rate names is "1/8".
    constexpr int eighthNote = 5;
    list.push_back (std::make_unique<HostChoiceParameter> (makeParameterId ("seqRateDivisionIndex"), "Seq Rate",
                                                           getSequencerRateNames(), eighthNote));
    // The length starts at 8, but all 32 steps get parameters whatever it is set to.
    list.push_back (std::make_unique<HostIntParameter> (makeParameterId ("seqLength"), "Seq Length", 1, numSequencerSteps, 8));

    // Every step starts disabled: a fresh sequencer plays nothing until a pattern is entered.
    for (int i = 0; i < numSequencerSteps; ++i)
    {
        // Steps count from 0, so the ids run from "seqStep0Offset" to "seqStep31Enabled".
        const auto prefix = "seqStep" + juce::String (i);
        list.push_back (std::make_unique<juce::AudioParameterInt> (makeParameterId (prefix + "Offset"), prefix + " Offset", 0, 11, 0));
        list.push_back (std::make_unique<juce::AudioParameterInt> (makeParameterId (prefix + "Octave"), prefix + " Octave", -2, 2, 0));
        list.push_back (std::make_unique<juce::AudioParameterInt> (makeParameterId (prefix + "Velocity"), prefix + " Velocity", 1, 127, 100));
        list.push_back (std::make_unique<juce::AudioParameterFloat> (makeParameterId (prefix + "Length"), prefix + " Length",
                                                                     juce::NormalisableRange<float> (0.02f, 2.0f), 0.5f));
        list.push_back (std::make_unique<juce::AudioParameterBool> (makeParameterId (prefix + "Enabled"), prefix + " Enabled", false));
    }
}

} // namespace zarvo
