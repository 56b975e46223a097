/*
 * Declares the arpeggiator's parameters by appending them to the caller's list: four Host-type
 * controls that read typed text strictly, then four plain JUCE parameters for each of the 32
 * steps, 132 in all. The ids are built here from literals and the step number, so code that looks
 * these parameters up must spell them the same way.
 */
#include "parameters/ArpeggiatorParameters.h"

#include "parameters/HostParameters.h"
#include "parameters/ValueText.h"

namespace zarvo
{

const juce::StringArray& getArpModeNames()
{
    // The position is the mode's parameter value, so reordering or inserting names changes what a
    // stored index means. The count must stay equal to numArpModes, which nothing here checks.
    static const juce::StringArray names { "Up", "Down", "Step Up", "Step Down", "Up/Down",
                                           "Down/Up", "As Played", "Random", "Pattern" };
    return names;
}

void addArpeggiatorParameters (ParameterList& list)
{
    // Meta: switching it on switches the sequencer off.
    list.push_back (std::make_unique<HostSwitchParameter> (makeParameterId ("arpOn"), "Arp", false,
                                                           juce::AudioParameterBoolAttributes().withMeta (true)));
    list.push_back (std::make_unique<HostChoiceParameter> (makeParameterId ("arpMode"), "Arp Mode", getArpModeNames(), 0));
    list.push_back (std::make_unique<HostFloatParameter> (makeParameterId ("arpRatePercent"), "Arp Rate",
                                                          juce::NormalisableRange<float> (0.0f, 100.0f), 40.0f,
                                                          oneDecimalAttributes ("%")));
    list.push_back (std::make_unique<HostIntParameter> (makeParameterId ("arpPatternLength"), "Arp Length", 1, numArpSteps, 8));

    // The default pattern walks up through the first eight held notes, then rests.
    constexpr int stepsPlayingByDefault = 8;
    // Ids count from 0 and display names from 1: i = 0 gives "arpStep0Note" shown as "Arp Step 1".
    for (int i = 0; i < numArpSteps; ++i)
    {
        const auto id = "arpStep" + juce::String (i);
        const auto name = "Arp Step " + juce::String (i + 1);
        // Steps 0 to 7 default to notes 1 to 8, steps 8 to 31 to 0, the rest.
        list.push_back (std::make_unique<juce::AudioParameterInt> (makeParameterId (id + "Note"), name, 0, 16,
                                                                   i < stepsPlayingByDefault ? i + 1 : 0));
        list.push_back (std::make_unique<juce::AudioParameterInt> (makeParameterId (id + "Velocity"), name + " Velocity", 1, 127, 100));
        list.push_back (std::make_unique<juce::AudioParameterFloat> (makeParameterId (id + "Length"), name + " Length",
                                                                     juce::NormalisableRange<float> (0.02f, 2.0f), 0.5f));
        list.push_back (std::make_unique<juce::AudioParameterInt> (makeParameterId (id + "Octave"), name + " Octave", -2, 2, 0));
    }
}

} // namespace zarvo
