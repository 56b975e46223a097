#pragma once

#include "ui/visualisation/RidgeRasteriser.h"
#include "ui/visualisation/Scene.h"
#include "ui/visualisation/SceneSupport.h"

#include <array>

namespace zarvo
{

// Scene 6: five layers of dunes whose heights follow bands of the spectrum, a caravan of
// camels walking over them (leaping where a ridge falls away), under a sky that dawns over the
// first 45 seconds with a star flashing now and then.
class DunesScene : public Scene
{
public:
    static constexpr int numLayers = 5;
    static constexpr int heightPoints = 48;

    struct Rider
    {
        juce::int64 layer = 0;
        float size = 0.0f;   // share of the scene height
        float speed = 0.0f;  // scene widths per second
        float x = 0.0f;
        float gaitPhase = 0.0f;
        float y = 0.8f;
        float verticalSpeed = 0.0f;
        float previousHeight = 0.8f;
        float tilt = 0.0f;      // radians
        float spinRate = 0.0f;  // radians per second
        bool airborne = false;
    };

    static std::array<Rider, 8> initialRiders() noexcept
    {
        auto rider = [] (juce::int64 layer, float size, float speed, float x, float gaitPhase)
        {
            Rider r;
            r.layer = layer;
            r.size = size;
            r.speed = speed;
            r.x = x;
            r.gaitPhase = gaitPhase;
            return r;
        };
        return { rider (4, 0.06f, 0.018f, 0.12f, 0.0f),   rider (4, 0.06f, 0.018f, 0.19f, 1.3f),
                 rider (4, 0.06f, 0.018f, 0.26f, 2.6f),   rider (2, 0.032f, 0.011f, 0.55f, 0.4f),
                 rider (2, 0.032f, 0.011f, 0.59f, 1.9f),  rider (2, 0.032f, 0.011f, 0.63f, 3.1f),
                 rider (1, 0.02f, 0.007f, 0.30f, 0.8f),   rider (1, 0.02f, 0.007f, 0.325f, 2.2f) };
    }

    // Each layer's walking frames (eight), drawn once at a whole device pixel and laid where a
    // rider on the ground stands; made again when the size, stroke or colours they were drawn
    // with change.
    struct RiderSprite
    {
        juce::Image image;                  // ARGB, device pixels
        juce::Point<int> origin;            // the glyph's bottom centre in the image
        float size = 0.0f, stroke = 0.0f;   // device pixels
        juce::uint32 body = 0, outline = 0; // ARGB
    };

    // What the kept sky layer was drawn for.
    struct SkyKey
    {
        float dawn = -1.0f, uiScale = 0.0f;
        juce::uint32 accent = 0;
        juce::Rectangle<float> area;
        juce::Rectangle<int> frame;
        juce::AffineTransform device;

        bool operator== (const SkyKey& other) const noexcept
        {
            return dawn == other.dawn && uiScale == other.uiScale && accent == other.accent && area == other.area
                   && frame == other.frame && device == other.device;
        }
    };

    // Builds the riders' glyphs.
    explicit DunesScene (const SceneSetup& setup);

    // A change of scene flattens the dunes and restarts the dawn; the caravan walks on.
    void reset() override;
    // The clock and the star flash as they start.
    void resetCapture() override;
    void step (const SceneContext& context, float dt, int newSamples) override;
    juce::Rectangle<int> changedArea (const SceneContext& context, juce::Rectangle<int> band) override;
    void draw (SceneCanvas& g, const SceneContext& context) override;

    // Layer k's surface at position p (a share of the height, downward).
    float heightAt (int layer, float position) const noexcept;
    // The caravan's step, the end of each step.
    void stepRiders (juce::Random& random, float dt);

    std::array<std::array<float, heightPoints>, numLayers> heights {};
    std::array<float, numLayers> scroll {};
    std::array<Rider, 8> riders = initialRiders();
    std::array<std::array<RiderSprite, 8>, numLayers> riderSprites;

    // The still layer under the scene with the sky, its stars and the sun drawn on it (the
    // frame's pixels, RGB): drawn again where a star's alpha changed, and whole when the dawn,
    // the geometry or the accent did.
    juce::Image skyLayer;
    SkyKey skyKey;
    std::array<juce::uint8, 70> skyStarAlphas {};
    // Draws the kept pictures (the sky layer, the rider sprites); its storage is kept too.
    SceneCanvas spriteCanvas;
    // Lays each ridge's stroke and the dune below it; its storage is kept.
    RidgeRasteriser ridge;

    float time = 0.0f;        // seconds in the scene
    float nextFlash = 6.0f;   // the time of the next star flash
    float flashStart = 0.0f;  // the time of the last flash
    int flashStar = -1;       // the flashing star; -1: none

    // What a step repaints: the moving parts, the stars whose alpha changed and the sun.
    MovingParts movingParts;
    std::array<juce::uint8, 70> starAlphas {};  // each star's alpha at the last step
    juce::Rectangle<float> sunBounds;           // the sun and its halo at the last step
    juce::Rectangle<float> sunKey;              // its centre and alphas at the last step
    juce::Path shape, line;                     // rebuilt in every frame, kept for their storage
};

} // namespace zarvo
