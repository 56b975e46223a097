#pragma once

#include "processor/SubtractiveProcessor.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace zarvo::test
{

// Sets a parameter by its plain value the way an editor control does, telling the host.
inline void setPlain (SubtractiveProcessor& processor, const juce::String& id, float value)
{
    auto* parameter = processor.findParameter (id);
    ASSERT_NE (parameter, nullptr) << id;
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// The plain value the audio thread reads.
inline float plain (SubtractiveProcessor& processor, const juce::String& id)
{
    auto* cell = processor.findRawParameterValue (id);
    EXPECT_NE (cell, nullptr) << id;
    return cell != nullptr ? cell->load() : -12345.0f;
}

// The processor's state as a host saves it, and restored as a host restores it.
inline juce::MemoryBlock saveState (juce::AudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

inline void restoreState (juce::AudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

// A parameter of a built list by its id, or null.
inline juce::RangedAudioParameter* findInList (const ParameterList& list, const juce::String& id)
{
    for (const auto& parameter : list)
        if (parameter->getParameterID() == id)
            return parameter.get();
    return nullptr;
}

// Every switch and choice parameter of both trees, moved to a value between two positions
// that still reads as the position it held, as a host may set it; then checked to hold the
// exact value of that position once a state or preset is applied, and the host told of
// exactly those parameters whose value the apply changed.
class SwitchPositionCheck
{
public:
    explicit SwitchPositionCheck (SubtractiveProcessor& processorToCheck) : processor (processorToCheck)
    {
        for (auto* owner : { static_cast<juce::AudioProcessor*> (&processor),
                             static_cast<juce::AudioProcessor*> (&processor.getInternalParameterProcessor()) })
        {
            for (auto* parameter : owner->getParameters())
                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
                    ranged != nullptr && (ranged->isBoolean() || dynamic_cast<juce::AudioParameterChoice*> (ranged) != nullptr))
                    checked.push_back ({ ranged, owner, 0.0f });
            owner->addListener (&notifications);
        }
    }

    ~SwitchPositionCheck()
    {
        processor.removeListener (&notifications);
        processor.getInternalParameterProcessor().removeListener (&notifications);
    }

    std::size_t size() const noexcept { return checked.size(); }

    // Each parameter on (or its last choice) when high, else off (or its first choice), and
    // the value it then holds remembered; the arpeggiator's and the sequencer's switches keep
    // each other apart.
    void setExactPositions (bool high)
    {
        for (auto& entry : checked)
            entry.parameter->setValueNotifyingHost (high ? 1.0f : 0.0f);
        for (auto& entry : checked)
            entry.exact = entry.parameter->getValue();
    }

    // Moves each parameter from its remembered value a little towards the next position.
    void moveBetweenPositions()
    {
        for (auto& entry : checked)
        {
            const auto step = 1.0f / (float) juce::jmax (1, entry.parameter->getNumSteps() - 1);
            entry.parameter->setValueNotifyingHost (entry.exact >= 0.5f ? entry.exact - 0.28f * step : entry.exact + 0.12f * step);
        }
    }

    // Runs the apply and checks every parameter and what the host heard.
    void expectExactAfter (const std::function<void()>& apply)
    {
        std::set<std::pair<juce::AudioProcessor*, int>> moved;
        for (const auto& entry : checked)
            if (entry.parameter->getValue() != entry.exact)
                moved.insert ({ entry.owner, entry.parameter->getParameterIndex() });

        notifications.heard.clear();
        apply();

        for (const auto& entry : checked)
            EXPECT_EQ (entry.parameter->getValue(), entry.exact) << entry.parameter->getParameterID();
        EXPECT_EQ (notifications.heard, moved) << "the host hears of the parameters the apply moved, and only of them";
    }

private:
    struct Entry
    {
        juce::RangedAudioParameter* parameter;
        juce::AudioProcessor* owner;
        float exact;
    };

    struct Notifications : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor* owner, int index, float) override { heard.insert ({ owner, index }); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        std::set<std::pair<juce::AudioProcessor*, int>> heard;
    };

    SubtractiveProcessor& processor;
    std::vector<Entry> checked;
    Notifications notifications;
};

} // namespace zarvo::test
