#pragma once

#include "parameters/PatchParameterWriter.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace zarvo
{

// What a random sound is called and which category it was drawn for.
struct RandomSoundResult
{
    juce::String name;
    juce::String category;
};

// The engine's own part of a random sound: writes its voice parameters for the category.
using RandomSoundEnginePart = std::function<void (PatchParameterWriter&, juce::Random&, const juce::String&)>;

// The categories a random subtractive sound is drawn from, in draw order.
const juce::StringArray& getRandomSoundCategories();

// "Adjective Noun Word": the noun is drawn first, then the adjective; the word is the
// category's ("Pad" for "Pads", "Pluck" for "Plucked", "Effect" for "FX").
juce::String randomPresetName (juce::Random& random, const juce::String& category);

// Resets both trees to their defaults, draws the parameters every engine shares for the
// requested category (any category when it is not in the list), runs the engine part and
// names the sound. The draw order is fixed: a seeded generator reproduces the whole sound.
// Message thread only.
RandomSoundResult generateRandomSound (juce::AudioProcessorValueTreeState& mainTree,
                                       juce::AudioProcessorValueTreeState* internalTree, juce::Random& random,
                                       const juce::String& requestedCategory, const juce::StringArray& categories,
                                       const RandomSoundEnginePart& enginePart);

RandomSoundResult generateRandomSubtractiveSound (juce::AudioProcessorValueTreeState& mainTree,
                                                  juce::AudioProcessorValueTreeState* internalTree,
                                                  juce::Random& random, const juce::String& requestedCategory);

// The subtractive voice's parameters, the "Pads" extras and effect chain, then the expression
// ranges of cutoff and vibrato. generateRandomSubtractiveSound then rounds every 0 to 100
// parameter of both trees to a whole number.
void randomizeSubtractiveSound (PatchParameterWriter& writer, juce::Random& random, const juce::String& category);

// The value, its minimum, an expression range of at least 30 % and the route from the source
// ("Lfo" or "Swell") switched on.
void setParameterWithSourceRoute (PatchParameterWriter& writer, const juce::String& parameterId, float minimum,
                                  float value, const juce::String& source);

} // namespace zarvo
