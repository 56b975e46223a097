#pragma once

#include "processor/ScopeSnapshotReader.h"
#include "processor/ScopeTap.h"
#include "ui/visualisation/SceneCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace zarvo
{

// Where the visualisation takes its time from; tests and benchmarks pass a fake one.
struct VisualisationClock
{
    std::function<double()> highResolutionMs;    // juce::Time::getMillisecondCounterHiRes
    std::function<juce::uint32()> milliseconds;  // juce::Time::getMillisecondCounter

    static VisualisationClock system();
};

// What the frame pipeline (SynthOscilloscope) hands a scene for a step or a drawing: the
// frame's inputs and the scene's geometry. A scene reads them and keeps none of them.
struct SceneContext
{
    static constexpr int historySize = 4096;
    static constexpr int numBands = 96;

    // The newest samples, oldest first; the last historyCount of them are real audio.
    const std::array<float, historySize>& historyLeft;
    const std::array<float, historySize>& historyRight;
    int historyCount;
    // The frame's copy of the tap's voices, for the scenes whose row asks for it.
    const ScopeVoiceCopy& voices;
    // The spectrum's 96 bands, 0..1, and their falling peaks.
    const std::array<float, numBands>& bandLevels;
    const std::array<float, numBands>& bandPeaks;
    ScopeTap* tap;      // null when there is none
    double sampleRate;  // the tap's, or 48000
    const VisualisationClock& clock;
    juce::Random& random;  // shared by the scenes, seeded once

    juce::Rectangle<float> area;  // the scene area, component pixels
    juce::Rectangle<int> bounds;  // the component's own bounds
    float uiScale;
    juce::Colour accent;

    // While a frame is drawn: the still layer under the scene (RGB, the frame's pixels) and
    // the transform it was drawn through; null otherwise.
    const juce::Image* underlay = nullptr;
    juce::AffineTransform underlayTransform;
};

// What a scene is made with.
struct SceneSetup
{
    juce::Colour accent;
};

// One of the visualisation's scenes: its state between frames and its drawing. The frame
// pipeline steps the scene shown once per paced frame, asks what of the picture that step
// changed, and draws it on the frame's canvas over its still layers. Every scene is reset at
// a change of scene. Message thread only.
class Scene
{
public:
    virtual ~Scene() = default;

    // What a change of scene resets.
    virtual void reset() {}
    // What opening the visualisation resets (its capture starting again).
    virtual void resetCapture() {}

    // One paced frame: `dt` seconds since the last one (0..0.1), `newSamples` samples taken
    // into the histories.
    virtual void step (const SceneContext& context, float dt, int newSamples) = 0;

    // After a step: whether the picture is the last frame's (then nothing is repainted).
    // Asked once after every step.
    virtual bool hasComeToRest (const SceneContext& context)
    {
        juce::ignoreUnused (context);
        return false;
    }
    // After a step that changed the picture: the part of the scene band (component pixels)
    // to repaint.
    virtual juce::Rectangle<int> changedArea (const SceneContext& context, juce::Rectangle<int> band)
    {
        juce::ignoreUnused (context);
        return band;
    }

    // The still parts under the scene and over it, drawn with juce::Graphics into kept layers
    // once for each size, scale and scene (the underlay after the scene's caption).
    virtual void drawUnderlay (juce::Graphics& g, const SceneContext& context) { juce::ignoreUnused (g, context); }
    virtual bool hasOverlay() const { return false; }
    virtual void drawOverlay (juce::Graphics& g, const SceneContext& context) { juce::ignoreUnused (g, context); }

    // The moving picture, on the frame's canvas over the underlay.
    virtual void draw (SceneCanvas& g, const SceneContext& context) = 0;
};

} // namespace zarvo
