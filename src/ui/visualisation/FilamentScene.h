#pragma once

#include "ui/visualisation/Scene.h"
#include "ui/visualisation/SceneSupport.h"

#include <array>

namespace zarvo
{

// Scene 7: a glowing filament across the scene, the newest audio riding on a sine whose
// ripples and height follow the voices' pressure, with fading echoes of its shape behind it.
class FilamentScene : public Scene
{
public:
    static constexpr int numPoints = 400;
    static constexpr int numEchoes = 8;

    explicit FilamentScene (const SceneSetup&) {}

    void reset() override;
    void step (const SceneContext& context, float dt, int newSamples) override;
    juce::Rectangle<int> changedArea (const SceneContext& context, juce::Rectangle<int> band) override;
    void draw (SceneCanvas& g, const SceneContext& context) override;

    // Echo i's age at `now`, 0..1 while it shows; 1 or more when it is gone or empty.
    float echoAge (size_t i, double now) const noexcept;

    juce::Path path;
    std::array<ScenePath, numEchoes> echoes;
    std::array<SceneCoverage, numEchoes> echoCoverage;  // each echo's stroke, kept while it fades
    std::array<double, numEchoes> echoTimes {};          // high-resolution milliseconds; 0: empty
    int echoIndex = 0;
    float phase = 0.0f;
    float level = 0.0f;
    float pressure = 0.0f;
    MovingParts movingParts;
};

} // namespace zarvo
