#pragma once

#include "ui/visualisation/Scene.h"
#include "ui/visualisation/SceneSupport.h"

#include <array>

namespace zarvo
{

// Scene 8: a lava lamp of one drop per sounding note (a lane per MIDI note, its size from the
// note's loudness and pressure) and three drifting ones, a field worked out per pixel of a
// small image stretched over the scene.
class LavaDropsScene : public Scene
{
public:
    static constexpr int imageWidth = 160, imageHeight = 90;

    struct Drop
    {
        float x = 0.0f, y = 0.0f, radiusSquared = 0.0f, value = 0.0f;
    };
    static constexpr int maxDrops = 88 + 3;  // a lane per piano key, and the drifting three

    explicit LavaDropsScene (const SceneSetup& setup);

    void reset() override;
    void step (const SceneContext& context, float dt, int newSamples) override;
    // Works the field out (the drawing finds it done).
    juce::Rectangle<int> changedArea (const SceneContext& context, juce::Rectangle<int> band) override;
    void draw (SceneCanvas& g, const SceneContext& context) override;

    // The field for a scene area of this aspect (width over height) written into the image,
    // made first if need be; worked out again only when its drops moved. Returns which of the
    // image's pixels changed (empty: none).
    juce::Rectangle<int> computeField (float aspect) noexcept;

    std::array<float, 128> laneIntensity {};
    std::array<float, 128> lanePressure {};
    float time = 0.0f;
    juce::Image image;
    std::array<juce::uint32, 256> colourRamp {};  // levelColour's 256 steps
    // The drops and the ramp index of every pixel of the image as last computed, so that a
    // field already computed is not computed again and a new one tells which pixels changed.
    std::array<Drop, maxDrops> drops {};
    int dropCount = -1;  // -1: the image holds no field yet
    float fieldAspect = 0.0f;
    std::array<juce::uint8, imageWidth * imageHeight> shades {};
    MovingExtent extent;
};

} // namespace zarvo
