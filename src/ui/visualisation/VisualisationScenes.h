#pragma once

#include "ui/visualisation/SceneCanvas.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <complex>

namespace zarvo
{

class SynthOscilloscope;

// The scenes' steps and drawings, called by the frame pipeline (SynthOscilloscope.cpp). A
// step runs once per paced frame with the frame's time step in seconds (0..0.1); a drawing
// gets the scene area in component coordinates and draws on the frame's canvas, over the
// scene's underlay. An underlay (drawn under the scene: its still parts, after the caption)
// and an overlay (drawn over it: still text) go through juce::Graphics into kept layers,
// once for each size, scale and scene. A "changed" test tells, after the step, whether the
// picture differs from the last frame's, and a "changed area" which part of the band. Each family's definitions live in its own source
// file.

// Spectrum analysis, shared by scenes 2, 3, 6, 10 and 11 (AnalyticScenes.cpp).
void fftInPlace (std::complex<float>* data) noexcept;
void analyseSpectrum (SynthOscilloscope& component, float dt);

// Scene 1, the oscilloscope (AnalyticScenes.cpp). The constructor has sized the dot
// textures, cleared; makeOscilloscopeSprites draws their contents and sets the glow.
// The capture writes scopeFrames[frameIndex] from the histories (newSamples: how many
// arrived this frame) and advances frameIndex.
void makeOscilloscopeSprites (SynthOscilloscope& component);
void captureOscilloscopeFrame (SynthOscilloscope& component, int newSamples);
void drawOscilloscopeUnderlay (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
void drawOscilloscopeScene (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area);
// Where the oscilloscope draws at `now` (component pixels): the traces and orbs of the frames
// still shown.
juce::Rectangle<int> oscilloscopeContentBounds (const SynthOscilloscope& component, juce::uint32 now);

// Scenes 2 to 4 (AnalyticScenes.cpp).
void drawSpectrumUnderlay (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
void drawSpectrumScene (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area);
bool spectrumChanged (SynthOscilloscope& component);
void updateFrequencyHistory (SynthOscilloscope& component, float dt);
void drawFrequencyHistoryScene (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area);
void drawFrequencyHistoryOverlay (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
bool frequencyHistoryChanged (SynthOscilloscope& component);
void updateStereoField (SynthOscilloscope& component);
void drawStereoFieldUnderlay (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
void drawStereoFieldScene (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area);
bool stereoFieldChanged (SynthOscilloscope& component);
// What a change of scene resets in scenes 2 to 4 (band levels and peaks are reset by the
// component itself).
void resetAnalyticScenes (SynthOscilloscope& component);

// Scenes 5 to 11 (AnimatedScenes.cpp). makeAnimatedSceneSprites runs once, in the constructor.
void makeAnimatedSceneSprites (SynthOscilloscope& component);
void updateVolcano (SynthOscilloscope& component, float dt);
void drawVolcanoUnderlay (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
void drawVolcanoScene (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area);
void updateDunes (SynthOscilloscope& component, float dt);
void drawDunesScene (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area);
void updateFilament (SynthOscilloscope& component, float dt);
void drawFilamentScene (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area);
void updateLavaDrops (SynthOscilloscope& component, float dt);
void drawLavaDropsScene (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area);
void updateRipples (SynthOscilloscope& component, float dt);
void drawRipplesScene (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area);
bool ripplesChanged (SynthOscilloscope& component);
void updateAurora (SynthOscilloscope& component, float dt);
void drawAuroraUnderlay (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
void drawAuroraScene (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area);
void updateAgate (SynthOscilloscope& component, float dt);
void drawAgateUnderlay (SynthOscilloscope& component, juce::Graphics& g, juce::Rectangle<float> area);
void drawAgateScene (SynthOscilloscope& component, SceneCanvas& g, juce::Rectangle<float> area);
// The part of the scene band (component pixels) the last step of a scene that moves by itself
// changed: these scenes move in every frame, but not all over. Scenes 5 to 7 share one
// (where their moving parts were and are, or the whole band when their still parts change).
juce::Rectangle<int> animatedSceneChangedArea (SynthOscilloscope& component, juce::Rectangle<int> band);
juce::Rectangle<int> lavaDropsChangedArea (SynthOscilloscope& component, juce::Rectangle<int> band);
juce::Rectangle<int> auroraChangedArea (SynthOscilloscope& component, juce::Rectangle<int> band);
juce::Rectangle<int> agateChangedArea (SynthOscilloscope& component, juce::Rectangle<int> band);
// What a change of scene resets in scenes 5 to 11.
void resetAnimatedScenes (SynthOscilloscope& component);

} // namespace zarvo
