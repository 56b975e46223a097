#pragma once

#include "ui/visualisation/Scene.h"

#include <array>
#include <vector>

namespace zarvo
{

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

// The pieces of the oscilloscope that it computes from its inputs alone.

// The oscilloscope's window: 25 ms of samples, 512..2048.
int oscilloscopeWindow (float sampleRate) noexcept;

// The first rising crossing above 0.002 of left (4096 samples, oldest first) in the searched
// range for this history count and window; the earliest searchable position without one.
int findScopeTriggerStart (const float* left, int historyCount, int window) noexcept;

// Which dot texture the orbs use for this many sounding voices: 0 (up to 4), 1 (up to 8), 2.
int scopeTextureIndex (int soundingVoices) noexcept;

// How a captured frame draws at millisecond `now`.
struct ScopeFrameLook
{
    bool drawn = false;   // valid and younger than 220 ms
    bool traces = false;  // the newest, or younger than 120 ms
    float alpha = 0.0f;
};
ScopeFrameLook scopeFrameLook (const ScopeFrame& frame, bool newest, juce::uint32 now) noexcept;

// A voice's orb in the scene area at UI scale u.
struct ScopeOrb
{
    juce::Point<float> centre;
    float radius = 0.0f;
};
ScopeOrb scopeOrb (const ScopeVoiceValues& voice, juce::Rectangle<float> area, float u) noexcept;

// The grid the oscilloscope strokes under its traces: 11 vertical and 7 horizontal lines over
// the scene area; empty when the area is.
void makeOscilloscopeGrid (juce::Path& grid, juce::Rectangle<float> area);

// Scene 1: the left and right traces of the newest audio, triggered on a rising crossing, with
// their fading persistence, and an orb for each sounding voice.
class OscilloscopeScene : public Scene
{
public:
    static constexpr int numFrames = 6;

    // Draws the dot textures and sets the glow.
    explicit OscilloscopeScene (const SceneSetup& setup);

    void resetCapture() override;
    // Writes frames[frameIndex] from the histories and advances frameIndex.
    void step (const SceneContext& context, float dt, int newSamples) override;
    juce::Rectangle<int> changedArea (const SceneContext& context, juce::Rectangle<int> band) override;
    void drawUnderlay (juce::Graphics& g, const SceneContext& context) override;
    void draw (SceneCanvas& g, const SceneContext& context) override;

    // Where the oscilloscope draws at `now` (component pixels): the traces and orbs of the
    // frames still shown.
    juce::Rectangle<int> contentBounds (const SceneContext& context, juce::uint32 now) const;

    std::array<ScopeFrame, numFrames> frames;
    int frameIndex = 0;
    // The orbs' glow: a radial gradient around the origin with radius 1, its transform set
    // to each orb as it is drawn.
    juce::FillType glowFill;
    // Each voice's glow as last drawn: an orb that stays where it is lays the same pixels.
    std::array<SceneFillCache, ScopeTap::numVoiceSnapshots> glowCaches;
    std::array<juce::Image, 3> dotTextures;
    // Each texture's dots, as squares of texels: all of it that is not clear.
    std::array<std::vector<juce::Rectangle<int>>, 3> dotSquares;
    juce::Path grid;

private:
    template <typename Visit>
    void forEachShownFrame (juce::uint32 now, Visit&& visit) const;
    void captureTrace (const SceneContext& context, ScopeFrame& frame);
    void addFrameCoverages (SceneCanvas& g, const SceneContext& context, const ScopeFrame& frame, const ScopeFrameLook& look,
                            bool newest, SceneCanvas::KeptFill* fills, size_t& count);
    void drawNewestOrbs (SceneCanvas& g, const SceneContext& context, const ScopeFrame& frame, const ScopeFrameLook& look);
    void drawDotTexture (SceneCanvas& g, int textureIndex, const juce::AffineTransform& toScreen, float opacity);

    juce::Rectangle<int> lastContent;  // where it drew at the last frame, to be repainted when that moves on
};

} // namespace zarvo
