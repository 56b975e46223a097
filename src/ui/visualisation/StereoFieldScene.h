#pragma once

#include "ui/visualisation/Scene.h"

namespace zarvo
{

// Scene 4: a goniometer of the newest 1024 samples, left against right, with the three paths
// before it fading behind.
class StereoFieldScene : public Scene
{
public:
    static constexpr int numPaths = 4;

    explicit StereoFieldScene (const SceneSetup&) {}

    void reset() override;
    void step (const SceneContext& context, float dt, int newSamples) override;
    bool hasComeToRest (const SceneContext&) override { return sameSteps >= numPaths; }
    void drawUnderlay (juce::Graphics& g, const SceneContext& context) override;
    void draw (SceneCanvas& g, const SceneContext& context) override;

    // The newest goniometer path and its three predecessors.
    std::array<ScenePath, numPaths> paths;
    std::array<SceneCoverage, numPaths> coverage;  // each path's faded stroke, kept
    int pathIndex = 0;   // the path the next step writes
    int sameSteps = 0;   // steps in a row whose path equalled the one before
};

} // namespace zarvo
