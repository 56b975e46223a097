#pragma once

#include "processor/ScopeSnapshotReader.h"
#include "ui/visualisation/AnalyticScenes.h"
#include "ui/visualisation/SceneCanvas.h"
#include "ui/visualisation/SceneColours.h"

#include <juce_graphics/juce_graphics.h>

namespace zarvo
{

class SynthOscilloscope;

// Shared by the animated scenes (AnimatedScenes.cpp, FieldScenes.cpp, SkyScenes.cpp).

// The colour with a fraction 0..1 as its alpha (alphaByte's rounding).
juce::Colour withFractionAlpha (juce::Colour colour, float fraction) noexcept;

// Where a note (with its bend) sits across the scene: 0.02 at note 20.5 and below, 0.98 at
// 108.5 and above.
float notePosition (float noteWithBend) noexcept;

// The steps of juce::Random from a fixed seed, for star fields that stay in place: restarted
// every frame, they give the same values without storing them.
struct SceneStarSequence
{
    explicit SceneStarSequence (juce::int64 initialSeed) noexcept : seed (initialSeed) {}

    float nextFloat() noexcept;

    juce::int64 seed;
};

// Scene 5: the ground height at horizontal distance d from the crater axis.
float volcanoProfile (float d) noexcept;

// Scene 6: layer k's surface at position p, and the caravan's step (the end of updateDunes).
float duneHeight (const SynthOscilloscope& component, int layer, float position) noexcept;
void updateDuneRiders (SynthOscilloscope& component, float dt);
void drawDuneRider (const SynthOscilloscope& component, SceneCanvas& g, juce::Point<float> position,
                    float sizeInPixels, float gaitPhase, float tilt, float depth);

// Scenes 8 and 9: the dark-to-accent ramp at t in 0..1, and its 256-entry table.
juce::Colour levelColour (juce::Colour accent, float t) noexcept;
void rebuildSceneColourRamp (SynthOscilloscope& component) noexcept;

// The per-pixel fields of scenes 8 and 9 for a scene area of the given aspect (width over
// height), written into the existing images. The lava field is only worked out again when its
// drops moved, and tells which of the image's pixels changed (empty: none).
juce::Rectangle<int> computeLavaField (SynthOscilloscope& component, float aspect) noexcept;
void computeRippleField (SynthOscilloscope& component, float aspect) noexcept;

// Scenes 8, 10 and 11: the part of the band to repaint (component pixels). `drawn` is where
// this frame draws (empty: nothing), to which where the last frame drew is added so that it
// is cleared; with `sinceLast`, `drawn` is already all that changed since the last frame. The
// whole band when the scene or its area changed since the last frame.
juce::Rectangle<int> movingSceneRepaint (SynthOscilloscope& component, juce::Rectangle<float> drawn, bool sinceLast,
                                         juce::Rectangle<int> band);

} // namespace zarvo
