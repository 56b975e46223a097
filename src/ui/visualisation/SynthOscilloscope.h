#pragma once

#include "processor/ScopeSnapshotReader.h"
#include "processor/ScopeTap.h"
#include "ui/visualisation/FrameUpscaler.h"
#include "ui/visualisation/Scene.h"
#include "ui/visualisation/SceneCanvas.h"
#include "ui/visualisation/SceneColours.h"
#include "ui/visualisation/SpectrumAnalysis.h"
#include "ui/visualisation/VisualizationHeader.h"
#include "ui/visualisation/VisualizationSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <complex>
#include <memory>
#include <vector>

namespace zarvo
{

// A full-window visualisation with numbered scenes and a header line.
class FullscreenVisualizationComponent : public juce::Component
{
public:
    virtual int getNumScenes() const = 0;
    virtual void setScene (int n) = 0;
    // Background, scene and caption, in component coordinates (not the header), into the
    // frame the canvas draws on.
    virtual void renderScene (SceneCanvas& canvas) = 0;
    virtual void drawHeader (juce::Graphics& g) = 0;
};

// Frame pacing at frameRate frames per second on a millisecond clock. True when a frame is
// due at `now`, and then nextFrameMs moves on. A frame may come up to half a period early,
// so a timer whose interval is close to the period draws one frame per tick, and a late one
// never causes a burst of catch-up frames.
bool paceFrame (double& nextFrameMs, double now, int frameRate) noexcept;

// "<n>  <NAME>" for the scenes with a caption (2 to 11); empty for scene 1.
juce::String sceneCaptionText (int scene);

// The standalone program's full-window visualisation: the scenes of SceneTable.cpp drawn
// from the audio and the voices the processor hands over through its scope tap, under a
// header with the product, the preset and its category. The editor creates, opens, feeds
// (updateFrame on its timer) and lays it out. It holds the frame's inputs (the histories, the
// voices, the spectrum) and the scenes, and knows nothing of what a scene keeps. Message
// thread only.
class SynthOscilloscope : public FullscreenVisualizationComponent
{
public:
    static constexpr int historySize = SceneContext::historySize;
    static constexpr int fftSize = spectrum::fftSize;
    static constexpr int numBands = SceneContext::numBands;
    static constexpr double fallbackSampleRate = 48000.0;
    static inline const juce::Colour backgroundColour = sceneBackgroundColour;

    // Makes the scenes; draws nothing, starts no timer and leaves the tap's capture as it is.
    // The tap may be null (then nothing is ever read).
    SynthOscilloscope (ScopeTap* tap, juce::Colour accent, const juce::String& titleText);
    ~SynthOscilloscope() override;

    int getNumScenes() const override;
    // Clamped to 1..getNumScenes(). A new scene resets the spectrum and every scene's state a
    // scene change resets, and repaints; the histories and the capture stay as they are.
    void setScene (int n) override;
    void renderScene (SceneCanvas& canvas) override;
    void drawHeader (juce::Graphics& g) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Clamped to 0.2..4; a change below 0.001 is ignored.
    void setUiScale (float s);
    // Render height and frame rate; the next paced call draws at once.
    void applySettings (const VisualizationSettings& settings);
    // Empties the tap, the histories and what each scene captured, and switches capture on:
    // called each time the visualisation opens, before its first frame.
    void resetCapture();

    // The editor's timer tick: nothing while the component is not showing.
    void updateFrame (const juce::String& presetNameToShow, const juce::String& category);
    // The same tick for a component drawn off screen (benchmarks, tests): pacing, intake,
    // time step, scene step and repaints.
    void runPacedFrame (const juce::String& presetNameToShow, const juce::String& category);

    // The spectrum of the histories into bandLevels and bandPeaks, with the time step `dt`.
    void analyseSpectrum (float dt);

    // The caption under the scenes that have one.
    void drawSceneCaption (juce::Graphics& g, juce::Rectangle<float> area);
    juce::Colour captionColour() const noexcept;
    // The still layer under the scene (background, caption and the scene's own still parts)
    // copied into the canvas's frame.
    void drawSceneUnderlay (SceneCanvas& canvas);

    // Scene geometry, recomputed from the size and scale on every use.
    int headerHeight() const;
    int sceneMargin() const;
    juce::Rectangle<float> sceneArea() const;

    // The tap's sample rate for the scenes to divide by: 48000 when there is no tap or the
    // stored rate is not a finite number above 0.
    double getScopeSampleRate() const noexcept;

    // What the scenes are given for a step or a drawing now.
    SceneContext sceneContext();
    // Scene n (1..getNumScenes()), as it stands.
    Scene& sceneObject (int n);

    //==============================================================================
    int maxRenderHeight = 720;
    int frameRate = 30;
    double nextFrameMs = 0.0;
    juce::Image cachedFrame;
    ScopeTap* scopeTap;
    juce::Colour accentColour;
    juce::String title;
    juce::String presetName;
    juce::String presetCategory;
    juce::String lastHeaderText;
    float uiScale = 1.0f;
    int scene = 1;
    double lastUpdateMs = 0.0;
    float lastFrameStep = 0.0f;  // seconds: the time step the last paced frame passed to its scene

    // The frame's inputs for the scenes.
    std::array<float, historySize> historyLeft {};
    std::array<float, historySize> incomingLeft {};
    std::array<float, historySize> historyRight {};
    std::array<float, historySize> incomingRight {};
    int historyCount = 0;
    ScopeVoiceCopy sceneVoices {};
    std::array<float, numBands> bandLevels {};
    std::array<float, numBands> bandPeaks {};
    // Seeded randomly once, never reseeded (tests seed it with setSeed); shared by the scenes.
    juce::Random sceneRandom;

    // Paces and ages the frames; replaceable for tests and benchmarks.
    VisualisationClock clock = VisualisationClock::system();

    //==============================================================================
    // The reduced-height frame scaled to full size a strip of rows at a time, each strip
    // copied to the screen while its pixels are still in the processor's cache: the same
    // bilinear picture the renderer's scaled draw gives, at a fraction of its cost.
    static constexpr int scaledStripRows = 32;
    juce::Image scaledStrip;
    FrameUpscaler frameUpscaler;
    bool cachedFrameUndrawn = false;  // cachedFrame is new and not yet drawn whole
    // The frame at full size when no reduced height applies (the scene is not drawn on the
    // window's Graphics, whose renderer allocates for every shape).
    juce::Image directFrame;
    SceneCanvas canvas;

    // The scene's still layers for the frame being drawn: under the scene (RGB, the whole
    // frame) and over it (ARGB, only for scenes with still text on top; with the box of its
    // visible pixels), drawn with juce::Graphics when the frame's geometry or the scene change.
    struct SceneLayers
    {
        juce::Image under, over;
        juce::Rectangle<int> overBounds;
        juce::Rectangle<int> frame;
        juce::AffineTransform transform;
        juce::Rectangle<int> component;
        float uiScale = 0.0f;
        int scene = 0;
        juce::Colour accent;
    };
    SceneLayers layers;

private:
    void prepareFrameImages (float physicalScale);
    void prepareLayers (juce::Rectangle<int> frame, const juce::AffineTransform& transform);
    void renderFrame (juce::Image& frame, juce::Rectangle<int> clip, const juce::AffineTransform& transform);
    juce::Rectangle<int> changedSceneArea (juce::Rectangle<int> band);
    int takeNewSamples();
    void runSceneStep (float dt, int newSamples);
    void repaintHeaderWhenChanged();

    std::vector<std::unique_ptr<Scene>> scenes;  // scene n at n - 1
    std::array<std::complex<float>, fftSize> fftBuffer {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthOscilloscope)
};

} // namespace zarvo
