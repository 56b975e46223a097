#pragma once

#include "ui/visualisation/Scene.h"
#include "ui/visualisation/SceneSupport.h"

#include <array>

namespace zarvo
{

// Scene 10: five curtains of an aurora over a starry sky, each lit by the voices in its range
// of notes and shaped by the spectrum's bands.
class AuroraScene : public Scene
{
public:
    static constexpr int numCurtains = 5;

    explicit AuroraScene (const SceneSetup&) {}

    // A change of scene keeps the curtains as they are.
    void reset() override { extent.reset(); }
    void step (const SceneContext& context, float dt, int newSamples) override;
    juce::Rectangle<int> changedArea (const SceneContext& context, juce::Rectangle<int> band) override;
    void drawUnderlay (juce::Graphics& g, const SceneContext& context) override;
    void draw (SceneCanvas& g, const SceneContext& context) override;

    std::array<float, numCurtains> curtainLevels {};
    float time = 0.0f;
    juce::Path ribbon, edge;  // rebuilt in every frame, kept for their storage
    MovingExtent extent;
};

} // namespace zarvo
