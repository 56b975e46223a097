#pragma once

#include "ui/visualisation/Scene.h"

#include <array>

namespace zarvo
{

// Scene 9: rings spreading over water from where each note starts (across by pitch, up by
// slide), with drips while the pressure holds, a field worked out per pixel of a small image
// stretched over the scene.
class RipplesScene : public Scene
{
public:
    static constexpr int maxRipples = 24;
    static constexpr int imageWidth = 128, imageHeight = 72;

    struct Ripple
    {
        float x = 0.0f, y = 0.0f, amplitude = 0.0f, birthTime = 0.0f;
    };

    explicit RipplesScene (const SceneSetup& setup);

    void reset() override;
    void step (const SceneContext& context, float dt, int newSamples) override;
    bool hasComeToRest (const SceneContext&) override { return ! pictureChanged; }
    void draw (SceneCanvas& g, const SceneContext& context) override;

    // The field for a scene area of this aspect (width over height) written into the image,
    // made first if need be.
    void computeField (float aspect) noexcept;

    std::array<Ripple, maxRipples> ripples {};  // oldest first
    int rippleCount = 0;
    std::array<float, ScopeTap::numVoiceSnapshots> previousLevels {};
    std::array<float, ScopeTap::numVoiceSnapshots> accumulators {};
    float time = 0.0f;
    juce::Image image;
    std::array<juce::uint32, 256> colourRamp {};  // levelColour's 256 steps
    bool pictureChanged = true;  // the last step had rings, or the one before it

private:
    void addRipple (float x, float y, float amplitude) noexcept;
};

} // namespace zarvo
