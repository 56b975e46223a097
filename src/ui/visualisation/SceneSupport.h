#pragma once

#include "processor/ScopeSnapshotReader.h"
#include "ui/visualisation/Scene.h"
#include "ui/visualisation/SceneColours.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cmath>

namespace zarvo
{

// What several scenes share: voice tests, colour rules, positions and a repaint rule.

// A voice the scenes draw: sounding, and every value the drawing uses a finite number.
bool isDrawableVoice (const ScopeVoiceValues& voice) noexcept;

// Band `band` of the frame's spectrum (clamped to 0..95), 0 where it is not a finite number.
float finiteBandLevel (const SceneContext& context, int band) noexcept;

// The colour with a fraction 0..1 as its alpha (alphaByte's rounding).
juce::Colour withFractionAlpha (juce::Colour colour, float fraction) noexcept;

// Where a note (with its bend) sits across the scene: 0.02 at note 20.5 and below, 0.98 at
// 108.5 and above.
float notePosition (float noteWithBend) noexcept;

// The part of v after its whole number.
inline float fractionOf (float v) noexcept
{
    return v - std::floor (v);
}

// A point of the scene area given as shares of its width and height.
inline juce::Point<float> scenePoint (juce::Rectangle<float> area, float px, float py) noexcept
{
    return { area.getX() + area.getWidth() * px, area.getY() + area.getHeight() * py };
}

// The steps of juce::Random from a fixed seed, for star fields that stay in place: restarted
// every frame, they give the same values without storing them.
struct SceneStarSequence
{
    explicit SceneStarSequence (juce::int64 initialSeed) noexcept : seed (initialSeed) {}

    float nextFloat() noexcept;

    juce::int64 seed;
};

// The dark-to-accent ramp of the field scenes at t in 0..1, and its 256-entry table (ARGB).
juce::Colour levelColour (juce::Colour accent, float t) noexcept;
void makeLevelColourRamp (juce::Colour accent, std::array<juce::uint32, 256>& ramp) noexcept;

// The field scenes' small images, a pixel per point of their fields, stretched over the scene.

// Makes `image` (RGB, every pixel written before it is drawn) when it is null; true when it did.
bool makeFieldImage (juce::Image& image, int width, int height);

// The scene area's width over its height.
float sceneAspect (juce::Rectangle<float> area) noexcept;

// A field's value as an index of the ramp: 0..1 over its 256 entries, not-a-number 0.
inline juce::uint8 rampShade (float value) noexcept
{
    value = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return static_cast<juce::uint8> (value * 255.0f);
}

inline void writeRampPixel (const juce::Image::BitmapData& pixels, int column, int row, juce::uint32 argb) noexcept
{
    reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (column, row))
        ->setARGB (0xff, static_cast<juce::uint8> (argb >> 16), static_cast<juce::uint8> (argb >> 8), static_cast<juce::uint8> (argb));
}

// The image stretched over the area at medium quality.
void drawStretched (SceneCanvas& g, const juce::Image& image, juce::Rectangle<float> area);

// How far a stroke of this thickness reaches from its path: a mitred corner is cut off where
// it would reach three thicknesses beyond the stroke's side.
inline float strokeReach (float thickness) noexcept
{
    return 3.5f * thickness;
}

// What a scene that moves in every frame, but not all over, repaints: where it draws in this
// frame (component pixels) and where it drew in the last one, so that is cleared. The whole
// band after a reset or when the scene area moved.
class MovingExtent
{
public:
    void reset() noexcept { known = false; }

    // `drawn`: where this frame draws (empty: nothing); with `sinceLast`, it is already all
    // that changed since the last frame.
    juce::Rectangle<int> repaint (juce::Rectangle<float> drawn, bool sinceLast, juce::Rectangle<float> area,
                                  juce::Rectangle<int> band) noexcept;

private:
    bool known = false;
    juce::Rectangle<float> sceneArea;
    juce::Rectangle<int> lastDrawn;
};

// What a scene that keeps moving without sound, but only in parts of its picture, repaints:
// where those parts were at the last step and are now. What its still parts are drawn with
// (the scene area, scale, accent and values of its own) is kept too; when any of it changes,
// or after a reset, the whole band.
class MovingParts
{
public:
    using Still = std::array<double, 12>;

    // The scene area, scale and accent in the first six values.
    static Still stillOf (const SceneContext& context) noexcept;

    void reset() noexcept { known = false; }
    juce::Rectangle<int> repaint (juce::Rectangle<float> moving, const Still& still, juce::Rectangle<int> band) noexcept;

private:
    juce::Rectangle<float> bounds;  // component pixels, at the last step
    Still still {};
    bool known = false;
};

} // namespace zarvo
