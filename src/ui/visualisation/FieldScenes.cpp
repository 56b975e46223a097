// Scenes 8 and 9: fields computed per pixel into small images stretched over the scene.

#include "ui/visualisation/AnimatedSceneSupport.h"
#include "ui/visualisation/SynthOscilloscope.h"

#include <cmath>
#include <cstring>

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
void writeRampPixel (const juce::Image::BitmapData& pixels, int column, int row, juce::uint32 argb) noexcept
{
    reinterpret_cast<juce::PixelRGB*> (pixels.getPixelPointer (column, row))
        ->setARGB (0xff, static_cast<juce::uint8> (argb >> 16), static_cast<juce::uint8> (argb >> 8), static_cast<juce::uint8> (argb));
}

// A field's value as an index of the ramp: 0..1 over its 256 entries, not-a-number 0.
juce::uint8 rampShade (float value) noexcept
{
    value = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
    return static_cast<juce::uint8> (value * 255.0f);
}

// Writes each pixel of an RGB image from the ramp, the index coming from `valueAt` (0..1).
template <typename ValueAt>
void fillFromRamp (juce::Image& image, const std::array<juce::uint32, 256>& ramp, ValueAt valueAt) noexcept
{
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int row = 0; row < pixels.height; ++row)
    {
        for (int column = 0; column < pixels.width; ++column)
        {
            writeRampPixel (pixels, column, row, ramp[rampShade (valueAt (column, row))]);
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
        c.lavaDropCount = -1;  // the ramp may be new: the lava image is written whole again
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

juce::Rectangle<int> computeLavaField (SynthOscilloscope& c, float aspect) noexcept
{
    using Drop = SynthOscilloscope::LavaDrop;
    std::array<Drop, SynthOscilloscope::maxLavaDrops> drops;
    int count = 0;
    const auto time = c.lavaTime;
    for (int j = 21; j <= 108; ++j)
    {
        const auto b = c.laneIntensity[static_cast<size_t> (j)];
        if (! (b > 0.01f))
            continue;
        const auto fj = static_cast<float> (j);
        const auto pressure = c.lanePressure[static_cast<size_t> (j)];
        const auto radius = std::sqrt (b) * ((1.0f - (fj - 21.0f) / 88.0f) * 0.09f + 0.05f) * (pressure * 0.8f + 1.0f);
        drops[static_cast<size_t> (count++)] = { notePosition (fj) * aspect,
                                                 std::sin ((static_cast<float> (j % 7) * 0.05f + 0.35f) * time + 1.37f * fj) * 0.32f + 0.5f,
                                                 radius * radius, pressure };
    }
    for (int m = 0; m < 3; ++m)
    {
        const auto fm = static_cast<float> (m);
        drops[static_cast<size_t> (count++)] = { (std::sin (0.2f * time + fm) * 0.05f + 0.25f * fm + 0.25f) * aspect,
                                                 std::sin ((0.04f * fm + 0.15f) * time + 2.0f * fm) * 0.35f + 0.5f,
                                                 0.035f * 0.035f, 0.0f };
    }

    const auto whole = c.lavaDropCount < 0;
    if (! whole && count == c.lavaDropCount && aspect == c.lavaFieldAspect
        && std::memcmp (drops.data(), c.lavaDrops.data(), static_cast<size_t> (count) * sizeof (Drop)) == 0)
        return {};
    std::copy_n (drops.begin(), count, c.lavaDrops.begin());
    c.lavaDropCount = count;
    c.lavaFieldAspect = aspect;

    // The drops are summed a row at a time, drop by drop in the same order for every pixel,
    // so that the compiler can work on several pixels at once. Only the pixels whose ramp
    // index moved are written; where the field stays below the ramp's first step (most of the
    // picture when only the drifting drops are left) none do.
    constexpr int width = SynthOscilloscope::lavaImageWidth, height = SynthOscilloscope::lavaImageHeight;
    std::array<float, width> across, sums, weightedSums;
    for (int column = 0; column < width; ++column)
        across[static_cast<size_t> (column)] = (static_cast<float> (column) + 0.5f) / static_cast<float> (width) * aspect;

    const juce::Image::BitmapData pixels (c.lavaImage, juce::Image::BitmapData::readWrite);
    int left = width, right = 0, top = height, bottom = 0;
    for (int row = 0; row < height; ++row)
    {
        const auto py = (static_cast<float> (row) + 0.5f) / static_cast<float> (height);
        sums.fill (0.0f);
        weightedSums.fill (0.0f);
        for (int i = 0; i < count; ++i)
        {
            const auto drop = drops[static_cast<size_t> (i)];
            const auto dy = py - drop.y;
            const auto dySquared = dy * dy;
            for (size_t column = 0; column < width; ++column)
            {
                const auto dx = across[column] - drop.x;
                const auto f = drop.radiusSquared / (dx * dx + dySquared + 0.00001f);
                sums[column] += f;
                weightedSums[column] += f * drop.value;
            }
        }

        auto* shades = c.lavaShades.data() + row * width;
        for (int column = 0; column < width; ++column)
        {
            const auto sum = sums[static_cast<size_t> (column)];
            const auto val = sum > 0.0f ? weightedSums[static_cast<size_t> (column)] / sum : 0.0f;
            const auto shade = rampShade ((val * 0.6f + 1.0f) * (sum - 0.35f) * 0.9f + val * 0.15f);
            if (! whole && shade == shades[column])
                continue;
            shades[column] = shade;
            writeRampPixel (pixels, column, row, c.sceneColourRamp[shade]);
            left = juce::jmin (left, column);
            right = juce::jmax (right, column + 1);
            top = juce::jmin (top, row);
            bottom = juce::jmax (bottom, row + 1);
        }
    }
    return left < right ? juce::Rectangle<int> (left, top, right - left, bottom - top) : juce::Rectangle<int>();
}

void drawLavaDropsScene (SynthOscilloscope& c, SceneCanvas& g, juce::Rectangle<float> area)
{
    fieldImage (c, c.lavaImage, SynthOscilloscope::lavaImageWidth, SynthOscilloscope::lavaImageHeight);
    computeLavaField (c, sceneAspect (area));
    drawStretched (g, c.lavaImage, area);
}

// The field is worked out here, after the step, and the drawing finds it done.
juce::Rectangle<int> lavaDropsChangedArea (SynthOscilloscope& c, juce::Rectangle<int> band)
{
    const auto area = c.sceneArea();
    fieldImage (c, c.lavaImage, SynthOscilloscope::lavaImageWidth, SynthOscilloscope::lavaImageHeight);
    const auto pixels = computeLavaField (c, sceneAspect (area));
    juce::Rectangle<float> changed;
    if (! pixels.isEmpty())
    {
        // The stretched image blends each pixel of the scene from the two nearest rows of the
        // field: a changed field row reaches into its neighbours' span. The rows are repainted
        // across the whole width, as the image's scan lines step across it from its left edge
        // (a narrower span would round some of its pixels differently).
        const auto down = area.getHeight() / static_cast<float> (SynthOscilloscope::lavaImageHeight);
        const auto rows = pixels.expanded (0, 1).toFloat();
        changed = juce::Rectangle<float> (area.getX(), area.getY() + rows.getY() * down, area.getWidth(), rows.getHeight() * down)
                      .getIntersection (area);
    }
    return movingSceneRepaint (c, changed, true, band);
}

//==============================================================================
juce::Rectangle<int> movingSceneRepaint (SynthOscilloscope& c, juce::Rectangle<float> drawn, bool sinceLast,
                                         juce::Rectangle<int> band)
{
    // Antialiased edges, the frame drawn at a reduced height and its filtered copy at full
    // size each reach a pixel or two beyond the shapes themselves.
    constexpr float spill = 4.0f;
    const auto now = drawn.isEmpty() ? juce::Rectangle<int>() : drawn.expanded (spill).getSmallestIntegerContainer();
    auto& last = c.movingExtent;
    const auto area = c.sceneArea();
    const auto sameScene = last.scene == c.scene && last.sceneArea == area;
    const auto changed = ! sameScene ? band : (sinceLast ? now : now.getUnion (last.drawn));
    last = { c.scene, area, now };
    return changed.getIntersection (band);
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
