#pragma once

#include "ui/visualisation/AgateChainRasteriser.h"
#include "ui/visualisation/BandRasteriser.h"
#include "ui/visualisation/Scene.h"
#include "ui/visualisation/SceneSupport.h"

#include <array>

namespace zarvo
{

// Scene 11: an agate growing ring by ring from its centre, a ring every quarter second whose
// thickness, colour and wobble come from the voices and the spectrum.
class AgateScene : public Scene
{
public:
    struct Ring
    {
        float radius = 0.0f, thickness = 0.0f, colourPosition = 0.0f;
        std::array<float, 5> amplitude {};
        std::array<float, 5> phase {};
    };

    static constexpr int maxRings = 96;

    explicit AgateScene (const SceneSetup&) {}

    // A change of scene empties the rings and keeps the clocks.
    void reset() override;
    void step (const SceneContext& context, float dt, int newSamples) override;
    juce::Rectangle<int> changedArea (const SceneContext& context, juce::Rectangle<int> band) override;
    void drawUnderlay (juce::Graphics& g, const SceneContext& context) override;
    void draw (SceneCanvas& g, const SceneContext& context) override;

    std::array<Ring, maxRings> rings {};  // oldest first
    int ringCount = 0;
    float time = 0.0f;
    float ringAccumulator = 0.0f;

private:
    // Lays the ring being drawn straight on the pixels; its storage is kept.
    BandRasteriser band;
    AgateChainRasteriser chains;
    juce::Path outline;
    MovingExtent extent;
};

} // namespace zarvo
