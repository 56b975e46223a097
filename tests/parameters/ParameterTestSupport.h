#pragma once

#include "processor/SubtractiveProcessor.h"

#include <gtest/gtest.h>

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

// A parameter of a built list by its id, or null.
inline juce::RangedAudioParameter* findInList (const ParameterList& list, const juce::String& id)
{
    for (const auto& parameter : list)
        if (parameter->getParameterID() == id)
            return parameter.get();
    return nullptr;
}

} // namespace zarvo::test
