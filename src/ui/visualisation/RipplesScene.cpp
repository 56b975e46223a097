/*
 * The scene keeps a short list of rings, each with a start point, a strength and a birth time, and
 * works the picture out afresh from it. A step moves the time on, drops rings four seconds old and
 * adds new ones from the voices. A draw then sums the rings at each pixel of the small image and
 * turns the sum into a ramp colour. The step also notes whether rings were there before or after
 * it, so the frame in which the last one goes is still drawn.
 */
#include "ui/visualisation/RipplesScene.h"

#include "ui/visualisation/SceneSupport.h"

#include <cmath>

namespace zarvo
{

RipplesScene::RipplesScene (const SceneSetup& setup)
{
    makeLevelColourRamp (setup.accent, colourRamp);
}

void RipplesScene::reset()
{
    rippleCount = 0;
    pictureChanged = true;
    previousLevels.fill (0.0f);
    accumulators.fill (0.0f);
}

void RipplesScene::addRipple (float x, float y, float amplitude) noexcept
{
    if (rippleCount == maxRipples)
    {
        std::copy (ripples.begin() + 1, ripples.end(), ripples.begin());
        --rippleCount;
    }
    ripples[static_cast<size_t> (rippleCount++)] = { x, y, amplitude, time };
}

void RipplesScene::step (const SceneContext& context, float dt, int)
{
    const auto hadRipples = rippleCount > 0;
    time += dt;
    int kept = 0;
    // Kept rings slide down in place, which holds the oldest-first order addRipple relies on when
    // the list is full.
    for (int i = 0; i < rippleCount; ++i)
        if (time - ripples[static_cast<size_t> (i)].birthTime < 4.0f)
            ripples[static_cast<size_t> (kept++)] = ripples[static_cast<size_t> (i)];
    rippleCount = kept;

    for (size_t v = 0; v < context.voices.size(); ++v)
    {
        const auto& voice = context.voices[v];
        const auto sounding = isDrawableVoice (voice);
        const auto previous = previousLevels[v];
        previousLevels[v] = std::isfinite (voice.level) ? voice.level : 0.0f;
        if (! sounding)
        {
            accumulators[v] = 0.0f;
            continue;
        }

        const auto x = notePosition (voice.noteNumber + voice.pitchBend);
        const auto y = 0.78f - voice.slide * 0.56f;
        // A ring starts when the voice was all but silent or its level leaps: 0.2 to 0.4 starts
        // one, 0.2 to 0.3 does not.
        if (previous <= 0.001f || voice.level > previous * 1.8f)
            addRipple (x, y, voice.velocityGain * 0.5f + 0.5f);

        auto& owed = accumulators[v];
        // That is 0.8 drips a second without pressure and 3.8 at pressure 1, the remainder carried
        // over to later steps.
        owed += (voice.pressure * 3.0f + 0.8f) * dt;
        if (owed >= 1.0f)
        {
            owed -= 1.0f;
            addRipple (x, y, (voice.pressure * 0.5f + 0.15f) * voice.level);
        }
    }

    // Without rings the field is its base gradient alone, the same in every frame.
    pictureChanged = hadRipples || rippleCount > 0;
}

void RipplesScene::computeField (float aspect) noexcept
{
    makeFieldImage (image, imageWidth, imageHeight);
    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
    for (int row = 0; row < pixels.height; ++row)
    {
        const auto py = (static_cast<float> (row) + 0.5f) / static_cast<float> (imageHeight);
        for (int column = 0; column < pixels.width; ++column)
        {
            const auto px = (static_cast<float> (column) + 0.5f) / static_cast<float> (imageWidth) * aspect;
            auto sum = 0.0f;
            for (int i = 0; i < rippleCount; ++i)
            {
                const auto& ripple = ripples[static_cast<size_t> (i)];
                const auto dx = px - ripple.x * aspect, dy = py - ripple.y;
                const auto d = std::sqrt (dx * dx + dy * dy);
                const auto age = time - ripple.birthTime;
                // The front moves 0.32 scene heights a second; the strength reaches zero at age 4,
                // just when step drops the ring.
                const auto front = 0.32f * age;
                if (d <= front)
                    sum += std::sin ((d - front) * 38.0f) * (1.0f - 0.25f * age) / (6.0f * d + 1.0f) * ripple.amplitude;
            }
            writeRampPixel (pixels, column, row, colourRamp[rampShade (sum * 0.8f + (1.0f - py) * 0.16f + 0.3f)]);
        }
    }
}

void RipplesScene::draw (SceneCanvas& g, const SceneContext& context)
{
    computeField (sceneAspect (context.area));
    drawStretched (g, image, context.area);
}

} // namespace zarvo
