#pragma once

#include "ui/visualisation/Scene.h"

namespace zarvo
{

// Scene 2: the spectrum's bands as bars with falling caps, and each sounding voice's
// harmonics marked along the top.
class SpectrumScene : public Scene
{
public:
    explicit SpectrumScene (const SceneSetup&) {}

    void step (const SceneContext&, float, int) override {}
    bool hasComeToRest (const SceneContext& context) override;
    void drawUnderlay (juce::Graphics& g, const SceneContext& context) override;
    void draw (SceneCanvas& g, const SceneContext& context) override;

    // What the last frame showed, to tell whether the next one differs.
    std::array<float, SceneContext::numBands> shownLevels {};
    std::array<float, SceneContext::numBands> shownPeaks {};
    ScopeVoiceCopy shownVoices {};

private:
    juce::Path bars;
};

} // namespace zarvo
