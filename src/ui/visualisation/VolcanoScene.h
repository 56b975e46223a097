#pragma once

#include "ui/visualisation/Scene.h"
#include "ui/visualisation/SceneSupport.h"

#include <array>

namespace zarvo
{

// The ground height at horizontal distance d from the crater's axis (normalised, y downward).
float volcanoProfile (float d) noexcept;

// Scene 5: a volcano at night whose voices throw lava from the crater, which flows down its
// slopes, with smoke drifting in the wind the slide sets.
class VolcanoScene : public Scene
{
public:
    // Normalised units, y downward.
    struct LavaParticle
    {
        float x = 0.0f, y = 0.0f, vx = 0.0f, vy = 0.0f;
        float age = 0.0f;       // 0..1 of the lifetime
        float lifetime = 1.0f;  // seconds
        float size = 0.0f;
        bool flowing = false;
    };

    struct SmokePuff
    {
        float x = 0.0f, y = 0.0f;
        float age = 0.0f;       // 0..1 of the lifetime
        float lifetime = 1.0f;  // seconds
        float size = 0.0f;
        float phase = 0.0f;     // radians
    };

    static constexpr juce::uint64 maxLavaParticles = 240;
    static constexpr juce::uint64 maxSmokePuffs = 64;

    // Draws the ember sprites.
    explicit VolcanoScene (const SceneSetup& setup);

    void reset() override;
    void step (const SceneContext& context, float dt, int newSamples) override;
    juce::Rectangle<int> changedArea (const SceneContext& context, juce::Rectangle<int> band) override;
    void drawUnderlay (juce::Graphics& g, const SceneContext& context) override;
    void draw (SceneCanvas& g, const SceneContext& context) override;

    juce::uint64 particleCount = 0;
    std::array<float, ScopeTap::numVoiceSnapshots> emissionAccumulators {};
    std::array<LavaParticle, maxLavaParticles> particles {};
    juce::uint64 puffCount = 0;
    std::array<SmokePuff, maxSmokePuffs> puffs {};
    float smokeAccumulator = 0.0f;
    float time = 0.0f;
    float heat = 0.0f;
    float wind = 0.01f;
    std::array<float, 2> riverLengths {};
    std::array<juce::Image, 3> emberSprites;  // cream, accent, dark red
    juce::Path shape, line;                   // rebuilt in every frame, kept for their storage
    MovingParts movingParts;
};

} // namespace zarvo
