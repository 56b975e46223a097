// Scenes 8 and 9: fields computed per pixel into small images stretched over the scene.

#include "ui/visualisation/AnimatedSceneSupport.h"
#include "ui/visualisation/SynthOscilloscope.h"

#include <cmath>

namespace zarvo
{

juce::Colour levelColour (juce::Colour accent, float t) noexcept
{
    const auto dark = darkenedChannels (accent, 0.41666666f);
    if (t < 0.45f)
        return juce::Colour (0xff080604).interpolatedWith (dark, t / 0.45f);
    if (t < 0.8f)
        return dark.interpolatedWith (accent, (t - 0.45f) / 0.35f);
    return accent.interpolatedWith (lightenedChannels (accent, 0.45454544f), (t - 0.8f) / 0.2f);
}

void rebuildSceneColourRamp (SynthOscilloscope& c) noexcept
{
    for (size_t i = 0; i < c.sceneColourRamp.size(); ++i)
        c.sceneColourRamp[i] = levelColour (c.accentColour, static_cast<float> (i) / 255.0f).getARGB();
}

namespace
{
// Writes each pixel of an RGB image from the ramp, the index coming from `valueAt` (0..1).
template <typename ValueAt>
void fillFromRamp (juce::Image& image, const std::array<juce::uint32, 256>& ramp, ValueAt valueAt) noexcept
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int row = 0; row < pixels.height; ++row)
    {
        auto* line = pixels.getLinePointer (row);
        for (int column = 0; column < pixels.width; ++column)
        {
            auto value = valueAt (column, row);
            value = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;  // not-a-number: 0
            const auto argb = ramp[static_cast<size_t> (value * 255.0f)];
            reinterpret_cast<juce::PixelRGB*> (line + column * pixels.pixelStride)
                ->setARGB (0xff, static_cast<juce::uint8> (argb >> 16), static_cast<juce::uint8> (argb >> 8), static_cast<juce::uint8> (argb));
        }
    }
}

void drawStretched (SceneCanvas& g, const juce::Image& image, juce::Rectangle<float> area)
{
    SceneCanvas::ScopedSaveState saved (g);
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.drawImage (image, area);
}

juce::Image& fieldImage (SynthOscilloscope& c, juce::Image& image, int width, int height)
{
    if (image.isNull())
    {
        // Every pixel is written before the image is drawn: no need to clear it.
        image = juce::Image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        rebuildSceneColourRamp (c);
    }
    return image;
}

float sceneAspect (juce::Rectangle<float> area) noexcept
{
    return area.getWidth() / juce::jmax (area.getHeight(), 1.0f);
}
} // namespace

//==============================================================================
// Scene 8, the lava drops.
void updateLavaDrops (SynthOscilloscope& c, float dt)
{
    c.lavaTime += dt;
    for (auto& intensity : c.laneIntensity)
        intensity = juce::jmax (0.0f, intensity - 0.33f * dt);

    for (const auto& voice : c.sceneVoices)
    {
        if (! isDrawableVoice (voice))
            continue;
        const auto lane = static_cast<size_t> (juce::jlimit (0, 127, static_cast<int> (std::nearbyint (voice.noteNumber))));
        c.laneIntensity[lane] = juce::jmax (c.laneIntensity[lane], (voice.velocityGain * 0.4f + 0.6f) * voice.level);
        c.lanePressure[lane] = voice.pressure;
    }
}

void computeLavaField (SynthOscilloscope& c, float aspect) noexcept
{
    struct Drop
    {
        float x, y, radiusSquared, value;
    };
    std::array<Drop, 140> drops;
    size_t count = 0;
    const auto time = c.lavaTime;
    for (int j = 21; j <= 108; ++j)
    {
        const auto b = c.laneIntensity[static_cast<size_t> (j)];
        if (! (b > 0.01f))
            continue;
        const auto fj = static_cast<float> (j);
        const auto pressure = c.lanePressure[static_cast<size_t> (j)];
        const auto radius = std::sqrt (b) * ((1.0f - (fj - 21.0f) / 88.0f) * 0.09f + 0.05f) * (pressure * 0.8f + 1.0f);
        drops[count++] = { notePosition (fj) * aspect,
                           std::sin ((static_cast<float> (j % 7) * 0.05f + 0.35f) * time + 1.37f * fj) * 0.32f + 0.5f,
                           radius * radius, pressure };
    }
    for (int m = 0; m < 3; ++m)
    {
        const auto fm = static_cast<float> (m);
        drops[count++] = { (std::sin (0.2f * time + fm) * 0.05f + 0.25f * fm + 0.25f) * aspect,
                           std::sin ((0.04f * fm + 0.15f) * time + 2.0f * fm) * 0.35f + 0.5f,
                           0.035f * 0.035f, 0.0f };
    }

    fillFromRamp (c.lavaImage, c.sceneColourRamp, [&] (int column, int row)
    {
        const auto px = (static_cast<float> (column) + 0.5f) / static_cast<float> (SynthOscilloscope::lavaImageWidth) * aspect;
        const auto py = (static_cast<float> (row) + 0.5f) / static_cast<float> (SynthOscilloscope::lavaImageHeight);
        auto sum = 0.0f, weighted = 0.0f;
        for (size_t i = 0; i < count; ++i)
        {
            const auto dx = px - drops[i].x, dy = py - drops[i].y;
            const auto f = drops[i].radiusSquared / (dx * dx + dy * dy + 0.00001f);
            sum += f;
            weighted += f * drops[i].value;
        }
        const auto val = sum > 0.0f ? weighted / sum : 0.0f;
        return (val * 0.6f + 1.0f) * (sum - 0.35f) * 0.9f + val * 0.15f;
    });
}

void drawLavaDropsScene (SynthOscilloscope& c, SceneCanvas& g, juce::Rectangle<float> area)
{
    fieldImage (c, c.lavaImage, SynthOscilloscope::lavaImageWidth, SynthOscilloscope::lavaImageHeight);
    computeLavaField (c, sceneAspect (area));
    drawStretched (g, c.lavaImage, area);
}

//==============================================================================
// Scene 9, the ripples.
namespace
{
void addRipple (SynthOscilloscope& c, float x, float y, float amplitude) noexcept
{
    if (c.rippleCount == SynthOscilloscope::maxRipples)
    {
        std::copy (c.ripples.begin() + 1, c.ripples.end(), c.ripples.begin());
        --c.rippleCount;
    }
    c.ripples[static_cast<size_t> (c.rippleCount++)] = { x, y, amplitude, c.rippleTime };
}
} // namespace

void updateRipples (SynthOscilloscope& c, float dt)
{
    const auto hadRipples = c.rippleCount > 0;
    c.rippleTime += dt;
    int kept = 0;
    for (int i = 0; i < c.rippleCount; ++i)
        if (c.rippleTime - c.ripples[static_cast<size_t> (i)].birthTime < 4.0f)
            c.ripples[static_cast<size_t> (kept++)] = c.ripples[static_cast<size_t> (i)];
    c.rippleCount = kept;

    for (size_t v = 0; v < c.sceneVoices.size(); ++v)
    {
        const auto& voice = c.sceneVoices[v];
        const auto sounding = isDrawableVoice (voice);
        const auto previous = c.previousLevels[v];
        c.previousLevels[v] = std::isfinite (voice.level) ? voice.level : 0.0f;
        if (! sounding)
        {
            c.rippleAccumulators[v] = 0.0f;
            continue;
        }

        const auto x = notePosition (voice.noteNumber + voice.pitchBend);
        const auto y = 0.78f - voice.slide * 0.56f;
        if (previous <= 0.001f || voice.level > previous * 1.8f)
            addRipple (c, x, y, voice.velocityGain * 0.5f + 0.5f);

        auto& owed = c.rippleAccumulators[v];
        owed += (voice.pressure * 3.0f + 0.8f) * dt;
        if (owed >= 1.0f)
        {
            owed -= 1.0f;
            addRipple (c, x, y, (voice.pressure * 0.5f + 0.15f) * voice.level);
        }
    }

    // Without rings the field is its base gradient alone, the same in every frame.
    c.ripplePictureChanged = hadRipples || c.rippleCount > 0;
}

void computeRippleField (SynthOscilloscope& c, float aspect) noexcept
{
    fillFromRamp (c.rippleImage, c.sceneColourRamp, [&] (int column, int row)
    {
        const auto px = (static_cast<float> (column) + 0.5f) / static_cast<float> (SynthOscilloscope::rippleImageWidth) * aspect;
        const auto py = (static_cast<float> (row) + 0.5f) / static_cast<float> (SynthOscilloscope::rippleImageHeight);
        auto sum = 0.0f;
        for (int i = 0; i < c.rippleCount; ++i)
        {
            const auto& ripple = c.ripples[static_cast<size_t> (i)];
            const auto dx = px - ripple.x * aspect, dy = py - ripple.y;
            const auto d = std::sqrt (dx * dx + dy * dy);
            const auto age = c.rippleTime - ripple.birthTime;
            const auto front = 0.32f * age;
            if (d <= front)
                sum += std::sin ((d - front) * 38.0f) * (1.0f - 0.25f * age) / (6.0f * d + 1.0f) * ripple.amplitude;
        }
        return sum * 0.8f + (1.0f - py) * 0.16f + 0.3f;
    });
}

void drawRipplesScene (SynthOscilloscope& c, SceneCanvas& g, juce::Rectangle<float> area)
{
    fieldImage (c, c.rippleImage, SynthOscilloscope::rippleImageWidth, SynthOscilloscope::rippleImageHeight);
    computeRippleField (c, sceneAspect (area));
    drawStretched (g, c.rippleImage, area);
}

bool ripplesChanged (SynthOscilloscope& c)
{
    return c.ripplePictureChanged;
}

} // namespace zarvo
