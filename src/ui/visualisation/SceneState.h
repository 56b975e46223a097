#pragma once

#include "processor/ScopeSnapshotReader.h"
#include "ui/visualisation/AgateChainRasteriser.h"
#include "ui/visualisation/BandRasteriser.h"
#include "ui/visualisation/RidgeRasteriser.h"
#include "ui/visualisation/SceneCanvas.h"
#include "ui/visualisation/SceneRasteriser.h"

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace zarvo
{

// The state the scenes keep between frames, in two families, each in its own record so the
// scenes grow without touching the frame pipeline. SynthOscilloscope derives from both, so
// the scene steps and drawings reach these members on the component itself.

// Scenes 2 to 4: the spectrum, the frequency history and the stereo field.
struct AnalyticSceneState
{
    static constexpr int historyColumns = 240;  // ten seconds at 24 columns per second
    static constexpr int numStereoPaths = 4;
    static constexpr int spectrumBands = 96;

    // Scene 2: what the last frame showed, to tell whether the next one differs.
    struct ShownSpectrum
    {
        std::array<float, spectrumBands> levels {};
        std::array<float, spectrumBands> peaks {};
        ScopeVoiceCopy voices {};
    };
    ShownSpectrum shownSpectrum;

    // Scene 3: 240 columns of the 96 bands, RGB; null until the scene's first step and again
    // after a scene change.
    juce::Image historyImage;
    int historyColumn = 0;                 // the next column to write
    float historyTimeAccumulator = 0.0f;   // seconds not yet turned into a column
    std::array<bool, historyColumns> historyColumnsLit {};  // the column is not all silence
    int historyLitCount = 0;
    bool historyPictureChanged = true;     // the last step changed what the scene shows

    // Scene 4: the newest goniometer path and its three predecessors.
    std::array<ScenePath, numStereoPaths> stereoPaths;
    std::array<SceneCoverage, numStereoPaths> stereoCoverage;  // each path's faded stroke, kept
    int stereoPathIndex = 0;               // the path the next step writes
    int stereoSameSteps = 0;               // steps in a row whose path equalled the one before
};

// Scenes 5 to 11: the volcano, dunes, filament, lava drops, ripples, aurora and agate.
// Everything lives in fixed storage: the per-frame steps never allocate.
struct AnimatedSceneState
{
    static constexpr int numSceneVoices = 16;

    //==============================================================================
    // Scene 5, the volcano. Normalised units, y downward.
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

    juce::uint64 particleCount = 0;
    std::array<float, numSceneVoices> emissionAccumulators {};
    std::array<LavaParticle, maxLavaParticles> particles {};
    juce::uint64 puffCount = 0;
    std::array<SmokePuff, maxSmokePuffs> puffs {};
    float smokeAccumulator = 0.0f;
    float volcanoTime = 0.0f;
    float heat = 0.0f;
    float wind = 0.01f;
    std::array<float, 2> riverLengths {};
    std::array<juce::Image, 3> emberSprites;  // cream, accent, dark red

    //==============================================================================
    // Scene 6, the dunes.
    static constexpr int numDuneLayers = 5;
    static constexpr int duneHeightPoints = 48;

    struct DuneRider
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

    static std::array<DuneRider, 8> initialDuneRiders() noexcept
    {
        auto rider = [] (juce::int64 layer, float size, float speed, float x, float gaitPhase)
        {
            DuneRider r;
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

    std::array<std::array<float, duneHeightPoints>, numDuneLayers> duneHeights {};
    std::array<float, numDuneLayers> duneScroll {};
    std::array<DuneRider, 8> duneRiders = initialDuneRiders();

    // Each layer's walking frames (eight), drawn once at a whole device pixel and laid where a
    // rider on the ground stands; made again when the size, stroke or colours they were drawn
    // with change.
    struct DuneRiderSprite
    {
        juce::Image image;                  // ARGB, device pixels
        juce::Point<int> origin;            // the glyph's bottom centre in the image
        float size = 0.0f, stroke = 0.0f;   // device pixels
        juce::uint32 body = 0, outline = 0; // ARGB
    };
    std::array<std::array<DuneRiderSprite, 8>, numDuneLayers> duneRiderSprites;

    // The still layer under the scene with the sky, its stars and the sun drawn on it (the
    // frame's pixels, RGB): drawn again where a star's alpha changed, and whole when the dawn,
    // the geometry or the accent did.
    struct DuneSkyKey
    {
        float dawn = -1.0f, uiScale = 0.0f;
        juce::uint32 accent = 0;
        juce::Rectangle<float> area;
        juce::Rectangle<int> frame;
        juce::AffineTransform device;

        bool operator== (const DuneSkyKey& other) const noexcept
        {
            return dawn == other.dawn && uiScale == other.uiScale && accent == other.accent && area == other.area
                   && frame == other.frame && device == other.device;
        }
    };
    juce::Image duneSkyLayer;
    DuneSkyKey duneSkyKey;
    std::array<juce::uint8, 70> duneSkyStarAlphas {};
    // Draws the kept pictures (the sky layer, the rider sprites); its storage is kept too.
    SceneCanvas duneCanvas;
    // Lays each ridge's stroke; its storage is kept.
    RidgeRasteriser duneRidge;

    // The dunes' clock and star flash; a capture reset puts them back as they start.
    float duneTime = 0.0f;        // seconds in the scene
    float duneNextFlash = 6.0f;   // dune time of the next star flash
    float duneFlashStart = 0.0f;  // dune time of the last flash
    int duneFlashStar = -1;       // the flashing star; -1: none

    void resetDunesClock() noexcept
    {
        duneTime = 0.0f;
        duneNextFlash = 6.0f;
        duneFlashStart = 0.0f;
        duneFlashStar = -1;
    }

    //==============================================================================
    // Scene 7, the filament.
    static constexpr int filamentPoints = 400;
    static constexpr int numEchoes = 8;

    juce::Path filamentPath;
    std::array<ScenePath, numEchoes> echoPaths;
    std::array<SceneCoverage, numEchoes> echoCoverage;  // each echo's stroke, kept while it fades
    std::array<double, numEchoes> echoTimes {};  // high-resolution milliseconds; 0: empty
    int echoIndex = 0;
    float filamentPhase = 0.0f;
    float filamentLevel = 0.0f;
    float filamentPressure = 0.0f;

    //==============================================================================
    // Scenes 5 to 7 keep moving without sound, but only in parts of the picture: each step
    // repaints where those parts were and are. What the still parts are drawn with is kept
    // too; when any of it changes, the whole band is repainted.
    struct MovingParts
    {
        juce::Rectangle<float> bounds;     // component pixels, at the last step
        std::array<double, 12> still {};   // scene area, scale, accent and scene values
        bool known = false;                // false: the next step repaints the whole band
    };
    MovingParts movingParts;
    std::array<juce::uint8, 70> duneStarAlphas {};  // each star's alpha at the last step
    juce::Rectangle<float> duneSunBounds;           // the sun and its halo at the last step
    juce::Rectangle<float> duneSunKey;              // its centre and alphas at the last step

    //==============================================================================
    // Scenes 8 and 9 share one colour ramp, made when either field image is created.
    std::array<juce::uint32, 256> sceneColourRamp {};

    // Scene 8, the lava drops: one lane per MIDI note.
    static constexpr int lavaImageWidth = 160, lavaImageHeight = 90;
    std::array<float, 128> laneIntensity {};
    std::array<float, 128> lanePressure {};
    float lavaTime = 0.0f;
    juce::Image lavaImage;

    // The drops and the ramp index of every pixel of lavaImage as last computed, so that a
    // field already computed is not computed again and a new one tells which pixels changed.
    struct LavaDrop
    {
        float x = 0.0f, y = 0.0f, radiusSquared = 0.0f, value = 0.0f;
    };
    static constexpr int maxLavaDrops = 88 + 3;  // a lane per piano key, and the drifting three
    std::array<LavaDrop, maxLavaDrops> lavaDrops {};
    int lavaDropCount = -1;                      // -1: the image holds no field yet
    float lavaFieldAspect = 0.0f;
    std::array<juce::uint8, lavaImageWidth * lavaImageHeight> lavaShades {};

    // Scene 9, the ripples, oldest first.
    struct Ripple
    {
        float x = 0.0f, y = 0.0f, amplitude = 0.0f, birthTime = 0.0f;
    };

    static constexpr int maxRipples = 24;
    static constexpr int rippleImageWidth = 128, rippleImageHeight = 72;
    std::array<Ripple, maxRipples> ripples {};
    int rippleCount = 0;
    std::array<float, numSceneVoices> previousLevels {};
    std::array<float, numSceneVoices> rippleAccumulators {};
    float rippleTime = 0.0f;
    juce::Image rippleImage;
    bool ripplePictureChanged = true;  // the last step had rings, or the one before it

    //==============================================================================
    // Scene 10, the aurora.
    std::array<float, 5> curtainLevels {};
    float auroraTime = 0.0f;

    // Scene 11, the agate, oldest ring first.
    struct AgateRing
    {
        float radius = 0.0f, thickness = 0.0f, colourPosition = 0.0f;
        std::array<float, 5> amplitude {};
        std::array<float, 5> phase {};
    };

    static constexpr int maxAgateRings = 96;
    std::array<AgateRing, maxAgateRings> agateRings {};
    int agateRingCount = 0;
    float agateTime = 0.0f;
    float ringAccumulator = 0.0f;
    BandRasteriser agateBand;  // the ring being drawn
    AgateChainRasteriser agateChains;

    //==============================================================================
    // Scenes 8, 10 and 11 move in every frame but not all over: where the last frame drew
    // (component pixels), for the scene and scene area it was drawn in.
    struct MovingSceneExtent
    {
        int scene = 0;
        juce::Rectangle<float> sceneArea;
        juce::Rectangle<int> drawn;
    };
    MovingSceneExtent movingExtent;

    //==============================================================================
    // Seeded randomly once, never reseeded (tests seed it with setSeed).
    juce::Random sceneRandom;
};

} // namespace zarvo
