#pragma once

#include "ui/visualisation/Scene.h"

namespace zarvo
{

// Scene 3: the spectrum's last ten seconds scrolling from right to left, a column of its 96
// bands 24 times a second.
class FrequencyHistoryScene : public Scene
{
public:
    static constexpr int historyColumns = 240;  // ten seconds at 24 columns per second

    explicit FrequencyHistoryScene (const SceneSetup&) {}

    void reset() override;
    void step (const SceneContext& context, float dt, int newSamples) override;
    bool hasComeToRest (const SceneContext&) override { return ! pictureChanged; }
    bool hasOverlay() const override { return true; }
    void drawOverlay (juce::Graphics& g, const SceneContext& context) override;
    void draw (SceneCanvas& g, const SceneContext& context) override;

    // 240 columns of the 96 bands, RGB; null until the scene's first step and again after a
    // scene change.
    juce::Image image;
    int column = 0;                  // the next column to write
    float timeAccumulator = 0.0f;    // seconds not yet turned into a column
    std::array<bool, historyColumns> columnsLit {};  // the column is not all silence
    int litCount = 0;
    bool pictureChanged = true;      // the last step changed what the scene shows
};

} // namespace zarvo
