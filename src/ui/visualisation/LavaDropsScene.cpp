#include "ui/visualisation/LavaDropsScene.h"

#include "ui/visualisation/SceneSupport.h"

#include <cmath>
#include <cstring>

namespace zarvo
{

LavaDropsScene::LavaDropsScene (const SceneSetup& setup)
{
    makeLevelColourRamp (setup.accent, colourRamp);
}

void LavaDropsScene::reset()
{
    laneIntensity.fill (0.0f);
    lanePressure.fill (0.0f);
    extent.reset();
}

void LavaDropsScene::step (const SceneContext& context, float dt, int)
{
    time += dt;
    for (auto& intensity : laneIntensity)
        intensity = juce::jmax (0.0f, intensity - 0.33f * dt);

    for (const auto& voice : context.voices)
    {
        if (! isDrawableVoice (voice))
            continue;
        const auto lane = static_cast<size_t> (juce::jlimit (0, 127, static_cast<int> (std::nearbyint (voice.noteNumber))));
        laneIntensity[lane] = juce::jmax (laneIntensity[lane], (voice.velocityGain * 0.4f + 0.6f) * voice.level);
        lanePressure[lane] = voice.pressure;
    }
}

juce::Rectangle<int> LavaDropsScene::computeField (float aspect) noexcept
{
    if (makeFieldImage (image, imageWidth, imageHeight))
        dropCount = -1;

    std::array<Drop, maxDrops> now;
    int count = 0;
    for (int j = 21; j <= 108; ++j)
    {
        const auto b = laneIntensity[static_cast<size_t> (j)];
        if (! (b > 0.01f))
            continue;
        const auto fj = static_cast<float> (j);
        const auto pressure = lanePressure[static_cast<size_t> (j)];
        const auto radius = std::sqrt (b) * ((1.0f - (fj - 21.0f) / 88.0f) * 0.09f + 0.05f) * (pressure * 0.8f + 1.0f);
        now[static_cast<size_t> (count++)] = { notePosition (fj) * aspect,
                                               std::sin ((static_cast<float> (j % 7) * 0.05f + 0.35f) * time + 1.37f * fj) * 0.32f + 0.5f,
                                               radius * radius, pressure };
    }
    for (int m = 0; m < 3; ++m)
    {
        const auto fm = static_cast<float> (m);
        now[static_cast<size_t> (count++)] = { (std::sin (0.2f * time + fm) * 0.05f + 0.25f * fm + 0.25f) * aspect,
                                               std::sin ((0.04f * fm + 0.15f) * time + 2.0f * fm) * 0.35f + 0.5f,
                                               0.035f * 0.035f, 0.0f };
    }

    const auto whole = dropCount < 0;
    if (! whole && count == dropCount && aspect == fieldAspect
        && std::memcmp (now.data(), drops.data(), static_cast<size_t> (count) * sizeof (Drop)) == 0)
        return {};
    std::copy_n (now.begin(), count, drops.begin());
    dropCount = count;
    fieldAspect = aspect;

    // The drops are summed a row at a time, drop by drop in the same order for every pixel,
    // so that the compiler can work on several pixels at once. Only the pixels whose ramp
    // index moved are written; where the field stays below the ramp's first step (most of the
    // picture when only the drifting drops are left) none do.
    std::array<float, imageWidth> across, sums, weightedSums;
    for (int column = 0; column < imageWidth; ++column)
        across[static_cast<size_t> (column)] = (static_cast<float> (column) + 0.5f) / static_cast<float> (imageWidth) * aspect;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    int left = imageWidth, right = 0, top = imageHeight, bottom = 0;
    for (int row = 0; row < imageHeight; ++row)
    {
        const auto py = (static_cast<float> (row) + 0.5f) / static_cast<float> (imageHeight);
        sums.fill (0.0f);
        weightedSums.fill (0.0f);
        for (int i = 0; i < count; ++i)
        {
            const auto drop = now[static_cast<size_t> (i)];
            const auto dy = py - drop.y;
            const auto dySquared = dy * dy;
            for (size_t column = 0; column < imageWidth; ++column)
            {
                const auto dx = across[column] - drop.x;
                const auto f = drop.radiusSquared / (dx * dx + dySquared + 0.00001f);
                sums[column] += f;
                weightedSums[column] += f * drop.value;
            }
        }

        auto* rowShades = shades.data() + row * imageWidth;
        for (int column = 0; column < imageWidth; ++column)
        {
            const auto sum = sums[static_cast<size_t> (column)];
            const auto val = sum > 0.0f ? weightedSums[static_cast<size_t> (column)] / sum : 0.0f;
            const auto shade = rampShade ((val * 0.6f + 1.0f) * (sum - 0.35f) * 0.9f + val * 0.15f);
            if (! whole && shade == rowShades[column])
                continue;
            rowShades[column] = shade;
            writeRampPixel (pixels, column, row, colourRamp[shade]);
            left = juce::jmin (left, column);
            right = juce::jmax (right, column + 1);
            top = juce::jmin (top, row);
            bottom = juce::jmax (bottom, row + 1);
        }
    }
    return left < right ? juce::Rectangle<int> (left, top, right - left, bottom - top) : juce::Rectangle<int>();
}

void LavaDropsScene::draw (SceneCanvas& g, const SceneContext& context)
{
    computeField (sceneAspect (context.area));
    drawStretched (g, image, context.area);
}

juce::Rectangle<int> LavaDropsScene::changedArea (const SceneContext& context, juce::Rectangle<int> band)
{
    const auto area = context.area;
    const auto pixels = computeField (sceneAspect (area));
    juce::Rectangle<float> changed;
    if (! pixels.isEmpty())
    {
        // The stretched image blends each pixel of the scene from the two nearest rows of the
        // field: a changed field row reaches into its neighbours' span. The rows are repainted
        // across the whole width, as the image's scan lines step across it from its left edge
        // (a narrower span would round some of its pixels differently).
        const auto down = area.getHeight() / static_cast<float> (imageHeight);
        const auto rows = pixels.expanded (0, 1).toFloat();
        changed = juce::Rectangle<float> (area.getX(), area.getY() + rows.getY() * down, area.getWidth(), rows.getHeight() * down)
                      .getIntersection (area);
    }
    return extent.repaint (changed, true, area, band);
}

} // namespace zarvo
