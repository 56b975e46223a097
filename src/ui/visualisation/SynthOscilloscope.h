#pragma once

#include "processor/ScopeSnapshotReader.h"
#include "processor/ScopeTap.h"
#include "ui/visualisation/FrameUpscaler.h"
#include "ui/visualisation/SceneCanvas.h"
#include "ui/visualisation/SceneState.h"
#include "ui/visualisation/VisualisationScenes.h"
#include "ui/visualisation/VisualizationHeader.h"
#include "ui/visualisation/VisualizationSettings.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <complex>
#include <functional>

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

// One captured oscilloscope frame: two traces over 0..1 in x, the voices at capture and how
// their orbs are textured. Six of them make the scene's persistence.
struct ScopeFrame
{
    static constexpr int traceLength = 512;

    ScenePath traceLeft;
    ScenePath traceRight;
    std::array<juce::AffineTransform, ScopeTap::numVoiceSnapshots> voiceTransforms {};
    int textureIndex = 0;
    std::array<float, traceLength> traceSamples {};
    ScopeVoiceCopy voices {};
    juce::uint32 timestamp = 0;  // juce::Time::getMillisecondCounter at capture
    bool valid = false;
    // The traces as last drawn, kept while the frame fades: only their pixels are laid again.
    mutable SceneCoverage leftCoverage, rightCoverage;
    // Each orb's ring, at the newest frame's width and at the older frames' (kept apart, so a
    // ring that has not moved since this slot was last written is not made again).
    mutable std::array<SceneCoverage, ScopeTap::numVoiceSnapshots> newestRingCoverage, olderRingCoverage;

    // Empty and invalid again; the paths keep their storage.
    void reset() noexcept;
};

// Where the visualisation takes its time from; tests and benchmarks pass a fake one.
struct VisualisationClock
{
    std::function<double()> highResolutionMs;    // juce::Time::getMillisecondCounterHiRes
    std::function<juce::uint32()> milliseconds;  // juce::Time::getMillisecondCounter

    static VisualisationClock system();
};

// Frame pacing at frameRate frames per second on a millisecond clock. True when a frame is
// due at `now`, and then nextFrameMs moves on. A frame may come up to half a period early,
// so a timer whose interval is close to the period draws one frame per tick, and a late one
// never causes a burst of catch-up frames.
bool paceFrame (double& nextFrameMs, double now, int frameRate) noexcept;

// "<n>  <NAME>" for scenes 2 to 11, as drawn under the scene; empty for scene 1.
juce::String sceneCaptionText (int scene);

// The standalone program's full-window visualisation: an oscilloscope and ten scenes drawn
// from the audio and the voices the processor hands over through its scope tap, under a
// header with the product, the preset and its category. The editor creates, opens, feeds
// (updateFrame on its timer) and lays it out. Message thread only.
//
// The members are public: the scenes' steps and drawings (VisualisationScenes.h) are free
// functions over the component.
class SynthOscilloscope : public FullscreenVisualizationComponent,
                          public AnalyticSceneState,
                          public AnimatedSceneState
{
public:
    static constexpr int numScenes = 11;
    static constexpr int historySize = 4096;
    static constexpr int numScopeFrames = 6;
    static constexpr int fftSize = 2048;
    static constexpr int numBands = 96;
    static constexpr double fallbackSampleRate = 48000.0;
    static inline const juce::Colour backgroundColour { 0xff080604 };

    // Makes the scene textures and sprites; draws nothing, starts no timer and leaves the
    // tap's capture as it is. The tap may be null (then nothing is ever read).
    SynthOscilloscope (ScopeTap* tap, juce::Colour accent, const juce::String& titleText);

    int getNumScenes() const override { return numScenes; }
    // Clamped to 1..11. A new scene resets the per-scene state a scene change resets and
    // repaints; the oscilloscope frames, the histories and the capture stay as they are.
    void setScene (int n) override;
    void renderScene (SceneCanvas& canvas) override;
    void drawHeader (juce::Graphics& g) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    // Clamped to 0.2..4; a change below 0.001 is ignored.
    void setUiScale (float s);
    // Render height and frame rate; the next paced call draws at once.
    void applySettings (const VisualizationSettings& settings);
    // Empties the tap, the histories and the frame ring, and switches capture on: called each
    // time the visualisation opens, before its first frame.
    void resetCapture();

    // The editor's timer tick: nothing while the component is not showing.
    void updateFrame (const juce::String& presetNameToShow, const juce::String& category);
    // The same tick for a component drawn off screen (benchmarks, tests): pacing, intake,
    // time step, scene step and repaints.
    void runPacedFrame (const juce::String& presetNameToShow, const juce::String& category);

    // The caption under scenes 2 to 11.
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
    juce::Path gridPath;
    // The orbs' glow: a radial gradient around the origin with radius 1, its transform set
    // to each orb as it is drawn.
    juce::FillType glowFill;
    // Each voice's glow as last drawn: an orb that stays where it is lays the same pixels.
    std::array<SceneFillCache, ScopeTap::numVoiceSnapshots> glowCaches;
    std::array<juce::Image, 3> dotTextures;
    // Each texture's dots, as squares of texels: all of it that is not clear.
    std::array<std::vector<juce::Rectangle<int>>, 3> dotSquares;
    // Paths the scenes rebuild in every frame, kept so their storage is.
    juce::Path scratchShape, scratchLine;
    float uiScale = 1.0f;
    std::array<float, historySize> historyLeft {};
    std::array<float, historySize> incomingLeft {};
    std::array<float, historySize> historyRight {};
    std::array<float, historySize> incomingRight {};
    int historyCount = 0;
    std::array<ScopeFrame, numScopeFrames> scopeFrames;
    int frameIndex = 0;
    int scene = 1;
    double lastUpdateMs = 0.0;
    float lastFrameStep = 0.0f;  // seconds: the time step the last paced frame passed to its scene
    ScopeVoiceCopy sceneVoices {};
    std::array<std::complex<float>, fftSize> fftBuffer {};
    std::array<float, numBands> bandLevels {};
    std::array<float, numBands> bandPeaks {};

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
    // Where the oscilloscope drew at the last frame (component pixels), to be repainted when
    // its content moves on.
    juce::Rectangle<int> lastScopeContent;

private:
    void rebuildGrid();
    void prepareFrameImages (float physicalScale);
    void prepareLayers (juce::Rectangle<int> frame, const juce::AffineTransform& transform);
    void renderFrame (juce::Image& frame, juce::Rectangle<int> clip, const juce::AffineTransform& transform);
    juce::Rectangle<int> changedSceneArea (juce::Rectangle<int> band);
    int takeNewSamples();
    void runSceneStep (float dt, int newSamples);
    void repaintHeaderWhenChanged();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SynthOscilloscope)
};

} // namespace zarvo
