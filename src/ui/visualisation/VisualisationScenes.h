#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <complex>

namespace zarvo
{

class SynthOscilloscope;

// The scenes' steps and drawings, called by the frame pipeline (SynthOscilloscope.cpp). A
// step runs once per paced frame with the frame's time step in seconds (0..0.1); a drawing
// gets the scene area in component coordinates, after the caption has been drawn. Each
// family's definitions live in its own source file.

// Filling and stroking for long or detailed shapes smaller than the frame (AnalyticScenes.cpp).
// The software renderer sizes a filled shape's scan table by the clip's height times the
// shape's complexity: a long stroke or a detailed outline in a full frame asks for megabytes,
// fresh pages each time the allocator returns them. These clip to the shape's own bounds
// first, so the table covers the shape's rows only; the pixels are the same as the plain call's.
void fillPathInOwnBounds (juce::Graphics& g, const juce::Path& path, const juce::AffineTransform& transform = {});
void strokePathInOwnBounds (juce::Graphics& g, const juce::Path& path, const juce::PathStrokeType& stroke,
                            const juce::AffineTransform& transform = {});

// Spectrum analysis, shared by scenes 2, 3, 6, 10 and 11 (AnalyticScenes.cpp).
void fftInPlace (std::complex<float>* data) noexcept;
void analyseSpectrum (SynthOscilloscope& component, float dt);

// Scene 1, the oscilloscope (AnalyticScenes.cpp). The constructor has sized the dot
// textures, cleared; makeOscilloscopeSprites draws their contents and sets the glow.
// The capture writes scopeFrames[frameIndex] from the histories (newSamples: how many
// arrived this frame) and advances frameIndex.
void makeOscilloscopeSprites (SynthOscilloscope& component);
void captureOscilloscopeFrame (SynthOscilloscope& component, int newSamples);
void drawOscilloscopeScene (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);

// Scenes 2 to 4 (AnalyticScenes.cpp).
void drawSpectrumScene (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
void updateFrequencyHistory (SynthOscilloscope& component, float dt);
void drawFrequencyHistoryScene (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
void updateStereoField (SynthOscilloscope& component);
void drawStereoFieldScene (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
// What a change of scene resets in scenes 2 to 4 (band levels and peaks are reset by the
// component itself).
void resetAnalyticScenes (SynthOscilloscope& component);

// Scenes 5 to 11 (AnimatedScenes.cpp). makeAnimatedSceneSprites runs once, in the constructor.
void makeAnimatedSceneSprites (SynthOscilloscope& component);
void updateVolcano (SynthOscilloscope& component, float dt);
void drawVolcanoScene (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
void updateDunes (SynthOscilloscope& component, float dt);
void drawDunesScene (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
void updateFilament (SynthOscilloscope& component, float dt);
void drawFilamentScene (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
void updateLavaDrops (SynthOscilloscope& component, float dt);
void drawLavaDropsScene (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
void updateRipples (SynthOscilloscope& component, float dt);
void drawRipplesScene (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
void updateAurora (SynthOscilloscope& component, float dt);
void drawAuroraScene (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
void updateAgate (SynthOscilloscope& component, float dt);
void drawAgateScene (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
// What a change of scene resets in scenes 5 to 11.
void resetAnimatedScenes (SynthOscilloscope& component);

} // namespace zarvo
