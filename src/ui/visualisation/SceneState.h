#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace zarvo
{

// The state the scenes keep between frames, in two families, each in its own record so the
// scenes grow without touching the frame pipeline. SynthOscilloscope derives from both, so
// the scene steps and drawings reach these members on the component itself.

// Scenes 2 to 4: the spectrum, the frequency history and the stereo field.
struct AnalyticSceneState
{
    static constexpr int historyColumns = 240;  // ten seconds at 24 columns per second
    static constexpr int numStereoPaths = 4;

    // Scene 3: 240 columns of the 96 bands, RGB; null until the scene's first step and again
    // after a scene change.
    juce::Image historyImage;
    int historyColumn = 0;                 // the next column to write
    float historyTimeAccumulator = 0.0f;   // seconds not yet turned into a column

    // Scene 4: the newest goniometer path and its three predecessors.
    std::array<juce::Path, numStereoPaths> stereoPaths;
    int stereoPathIndex = 0;               // the path the next step writes
};

// Scenes 5 to 11: the volcano, dunes, filament, lava drops, ripples, aurora and agate.
struct AnimatedSceneState
{
    // The dunes' clock and star flash; a capture reset puts them back as they start.
    float duneTime = 0.0f;        // seconds in the scene
    float duneNextFlash = 6.0f;   // dune time of the next star flash
    float duneFlashStart = 0.0f;  // dune time of the last flash
    int duneFlashStar = -1;       // the flashing star; -1: none

    void resetDunesClock() noexcept
    {
        const AnimatedSceneState initial;
        duneTime = initial.duneTime;
        duneNextFlash = initial.duneNextFlash;
        duneFlashStart = initial.duneFlashStart;
        duneFlashStar = initial.duneFlashStar;
    }

    // Seeded randomly once, never reseeded.
    juce::Random sceneRandom;
};

} // namespace zarvo
