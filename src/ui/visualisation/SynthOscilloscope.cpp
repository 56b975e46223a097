/*
 * Runs the visualisation's frames, from audio intake to the painted window. A timer tick that is
 * due takes new samples from the tap into the histories, refreshes the voices and spectrum if the
 * current scene uses them, steps that scene and repaints the area it reports as changed. Painting
 * happens later, from the state the step left: still layers, scene and overlay go through one
 * canvas into a kept image, at the window's resolution or at a reduced height, and the image is
 * copied to the window. The header is drawn last, straight onto the window.
 */
#include "ui/visualisation/SynthOscilloscope.h"

#include "ui/look/Fonts.h"
#include "ui/visualisation/SceneTable.h"

#include <cmath>

namespace zarvo
{
namespace
{
constexpr float firstFrameStep = 1.0f / 30.0f;  // seconds, before any paced frame
constexpr float longestFrameStep = 0.1f;        // seconds: a stall never jumps a scene far
} // namespace

VisualisationClock VisualisationClock::system()
{
    return { [] { return juce::Time::getMillisecondCounterHiRes(); }, [] { return juce::Time::getMillisecondCounter(); } };
}

bool paceFrame (double& nextFrameMs, double now, int frameRate) noexcept
{
    // A rate below 1 counts as 1, so the division is defined.
    const auto period = 1000.0 / static_cast<double> (juce::jmax (1, frameRate));
    // At 30 frames per second the period is 33.3 ms: with the next frame set for 1000, a call at
    // 980 is refused and one at 990 is taken.
    if (nextFrameMs > 0.0 && nextFrameMs - period * 0.5 > now)
        return false;

    // Adding the period to the planned time, not to now, keeps early frames from drifting: the
    // call at 990 plans 1033.3. A call at 1100 plans 1100, dropping the frames it missed. Zero
    // means nothing is planned yet.
    nextFrameMs = nextFrameMs <= 0.0 ? now + period : juce::jmax (now, nextFrameMs + period);
    return true;
}

juce::String sceneCaptionText (int scene)
{
    // The range is checked before the table is asked for a row.
    if (scene < 1 || scene > numVisualisationScenes())
        return {};
    const juce::String caption (visualisationSceneRow (scene).caption);
    return caption.isEmpty() ? juce::String() : juce::String (scene) + "  " + caption;
}

//==============================================================================
SynthOscilloscope::SynthOscilloscope (ScopeTap* tap, juce::Colour accent, const juce::String& titleText)
    : scopeTap (tap), accentColour (accent), title (titleText)
{
    const SceneSetup setup { accent };
    for (int n = 1; n <= numVisualisationScenes(); ++n)
        scenes.push_back (visualisationSceneRow (n).make (setup));

    setComponentID ("synthOscilloscope");
    // An opaque component gets nothing painted behind it, so paint has to cover its whole clip;
    // the background in the under layer does that.
    setOpaque (true);
}

SynthOscilloscope::~SynthOscilloscope() = default;

int SynthOscilloscope::getNumScenes() const
{
    return numVisualisationScenes();
}

Scene& SynthOscilloscope::sceneObject (int n)
{
    // An out-of-range number gives the nearest scene, so 0 returns scene 1.
    return *scenes[static_cast<size_t> (juce::jlimit (1, getNumScenes(), n) - 1)];
}

void SynthOscilloscope::setScene (int n)
{
    const auto clamped = juce::jlimit (1, getNumScenes(), n);
    // Choosing the current scene again must not wipe its spectrum or its state.
    if (clamped == scene)
        return;

    scene = clamped;
    bandLevels.fill (0.0f);
    bandPeaks.fill (0.0f);
    for (auto& each : scenes)
        each->reset();
    // The whole component, because the caption changes too and lies partly outside the band that
    // paced frames repaint.
    repaint();
}

void SynthOscilloscope::setUiScale (float s)
{
    const auto clamped = juce::jlimit (0.2f, 4.0f, s);
    // The clamped value is compared, so asking for 5 while at 4 changes nothing. The scale is just
    // stored here; prepareLayers notices it at the next paint.
    if (std::abs (clamped - uiScale) < 0.001f)
        return;

    uiScale = clamped;
}

void SynthOscilloscope::resized()
{
    // The display scale is known only while painting, so 1 is assumed here and paint calls again
    // with the real one.
    prepareFrameImages (1.0f);
}

// The reduced-height frame and the strip it is scaled up through for the current size at
// this display scale, made when the size is known rather than in the frame that first needs
// them. Each is written once here: a new image of a few megabytes is zero pages the system
// maps only on the first write, which would cost the first frame several milliseconds of
// page faults.
void SynthOscilloscope::prepareFrameImages (float physicalScale)
{
    const auto width = getWidth(), height = getHeight();
    // The same test as in paint, and the two must stay alike, or paint would use an image that was
    // not made here. The 1.01 avoids rescaling for a tiny gain: with 720 rows, a window 725 pixels
    // high is drawn directly.
    if (width < 1 || height < 1 || maxRenderHeight < 1
        || static_cast<float> (maxRenderHeight) * 1.01f >= static_cast<float> (height) * physicalScale)
        return;

    // Sizes are rounded up so the scaled component fits: 1366 by 768 at 720 rows gives r = 0.9375
    // and an image of 1281 by 720.
    const auto r = static_cast<float> (maxRenderHeight) / static_cast<float> (height);
    const auto imageWidth = juce::jmax (1, static_cast<int> (std::ceil (static_cast<float> (width) * r)));
    const auto imageHeight = juce::jmax (1, static_cast<int> (std::ceil (r * static_cast<float> (height))));
    // The strip is used just for unscaled copies at display scale 1, and its size depends on the
    // width alone.
    if (physicalScale == 1.0f && scaledStrip.getWidth() != width)
    {
        scaledStrip = juce::Image (juce::Image::RGB, width, scaledStripRows, false, juce::SoftwareImageType());
        scaledStrip.clear (scaledStrip.getBounds(), backgroundColour);
    }
    // An image of the right size keeps its pixels, since a partial repaint redraws no more than
    // its clip.
    if (! cachedFrame.isNull() && cachedFrame.getWidth() == imageWidth && cachedFrame.getHeight() == imageHeight)
        return;

    cachedFrame = juce::Image (juce::Image::RGB, imageWidth, imageHeight, false, juce::NativeImageType());
    cachedFrame.clear (cachedFrame.getBounds(), backgroundColour);
    cachedFrameUndrawn = true;
}

void SynthOscilloscope::applySettings (const VisualizationSettings& settings)
{
    maxRenderHeight = settings.maxRenderHeight;
    frameRate = settings.frameRate;
    // Zero tells paceFrame that no frame is planned. Without its image, the next reduced paint
    // makes a new one, and the full repaint below fills it.
    nextFrameMs = 0.0;
    cachedFrame = {};
    repaint();
}

void SynthOscilloscope::resetCapture()
{
    if (scopeTap != nullptr)
    {
        // The order matters: capture stops, what the tap still holds is read and thrown away, the
        // histories and scenes are cleared, and then capture starts again. Otherwise sound from
        // before the opening could show up in the first frames. incomingLeft is just scratch space
        // here.
        scopeTap->captureEnabled.store (false, std::memory_order_relaxed);
        readLatestScopeSamples (*scopeTap, incomingLeft.data(), historySize, nullptr);
    }

    historyLeft.fill (0.0f);
    historyRight.fill (0.0f);
    historyCount = 0;
    for (auto& each : scenes)
        each->resetCapture();

    if (scopeTap != nullptr)
        scopeTap->captureEnabled.store (true, std::memory_order_relaxed);
}

//==============================================================================
int SynthOscilloscope::headerHeight() const
{
    return visualizationHeaderHeight (getHeight(), uiScale);
}

int SynthOscilloscope::sceneMargin() const
{
    return juce::roundToInt (20.0f * uiScale);
}

juce::Rectangle<float> SynthOscilloscope::sceneArea() const
{
    const auto margin = sceneMargin();
    const auto header = headerHeight();
    // With a margin of 20 and a header of 60, a component of 800 by 600 gives an area at (20, 80)
    // of 760 by 500. A window too small for its margins gives zero, not a negative size, and the
    // scene is then left out.
    return { static_cast<float> (margin), static_cast<float> (header + margin),
             static_cast<float> (juce::jmax (0, getWidth() - 2 * margin)),
             static_cast<float> (juce::jmax (0, juce::jmax (0, getHeight() - header) - 2 * margin)) };
}

double SynthOscilloscope::getScopeSampleRate() const noexcept
{
    if (scopeTap == nullptr)
        return fallbackSampleRate;
    const auto rate = scopeTap->sampleRate.load (std::memory_order_relaxed);
    return std::isfinite (rate) && rate > 0.0 ? rate : fallbackSampleRate;
}

SceneContext SynthOscilloscope::sceneContext()
{
    // Filled by position, so the order has to follow SceneContext's fields. The underlay stays
    // null until renderScene sets it.
    return { historyLeft, historyRight, historyCount, sceneVoices, bandLevels, bandPeaks, scopeTap, getScopeSampleRate(),
             clock, sceneRandom, sceneArea(), getLocalBounds(), uiScale, accentColour, nullptr, {} };
}

void SynthOscilloscope::analyseSpectrum (float dt)
{
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function.
    zarvo::analyseSpectrum (historyLeft, historyRight, historyCount, getScopeSampleRate(), dt, fftBuffer, bandLevels, bandPeaks);
}

//==============================================================================
void SynthOscilloscope::updateFrame (const juce::String& presetNameToShow, const juce::String& category)
{
    if (! isShowing())
        return;
    runPacedFrame (presetNameToShow, category);
}

void SynthOscilloscope::runPacedFrame (const juce::String& presetNameToShow, const juce::String& category)
{
    // Pacing comes before the intake, so a tick that is not due leaves the samples in the tap for
    // the next frame.
    if (! paceFrame (nextFrameMs, clock.highResolutionMs(), frameRate))
        return;

    presetName = presetNameToShow;
    presetCategory = category;

    const auto newSamples = takeNewSamples();

    const auto now = clock.highResolutionMs();
    // A gap of 40 ms gives 0.04, a stall of two seconds gives 0.1, and a clock that runs backwards
    // gives 0.
    const auto dt = lastUpdateMs <= 0.0
                        ? firstFrameStep
                        : juce::jlimit (0.0f, longestFrameStep, static_cast<float> ((now - lastUpdateMs) / 1000.0));
    lastUpdateMs = now;
    lastFrameStep = dt;

    // The step comes after the intake and before changedSceneArea, which judges the state the step
    // leaves.
    runSceneStep (dt, newSamples);

    // Full width, but just the height of the scene area. The caption reaches below it and can be
    // left out, as it does not move between frames.
    const auto band = juce::Rectangle<int> (0, headerHeight() + sceneMargin(), getWidth(), static_cast<int> (sceneArea().getHeight()));
    const auto changed = changedSceneArea (band);
    if (! changed.isEmpty())
        repaint (changed);
    repaintHeaderWhenChanged();
}

// What of the scene band the last step changed: nothing for a scene come to rest, else the
// part it tells.
juce::Rectangle<int> SynthOscilloscope::changedSceneArea (juce::Rectangle<int> band)
{
    auto& shown = sceneObject (scene);
    const auto context = sceneContext();
    // Asked once per frame, because a scene may store what it was shown while answering.
    if (shown.hasComeToRest (context))
        return {};
    return shown.changedArea (context, band).getIntersection (band);
}

// The newest frames since the last read, appended to both histories.
int SynthOscilloscope::takeNewSamples()
{
    if (scopeTap == nullptr)
        return 0;

    const auto n = readLatestScopeSamples (*scopeTap, incomingLeft.data(), historySize, incomingRight.data());
    if (n <= 0)
        return 0;

    // Moves the older samples to the front and drops the oldest n; with n = 500 the new ones then
    // fill the last 500 places. The newest sample is thus at the end, and historyCount tells how
    // many samples, counted back from there, are real. Copying forwards is correct for this
    // overlap, as the target starts before the source.
    for (auto* history : { &historyLeft, &historyRight })
        std::copy (history->begin() + n, history->end(), history->begin());
    std::copy_n (incomingLeft.begin(), n, historyLeft.end() - n);
    std::copy_n (incomingRight.begin(), n, historyRight.end() - n);
    historyCount = juce::jmin (historyCount + n, historySize);
    return n;
}

void SynthOscilloscope::runSceneStep (float dt, int newSamples)
{
    const auto& row = visualisationSceneRow (scene);
    // Voices and spectrum are refreshed before the step that reads them, and only for scenes whose
    // table row asks for them; for others the arrays keep their last content.
    if (row.readsVoices && scopeTap != nullptr)
        copyScopeVoiceSnapshots (*scopeTap, sceneVoices);
    if (row.analysesSpectrum)
        analyseSpectrum (dt);
    sceneObject (scene).step (sceneContext(), dt, newSamples);
}

// Only when the preset's name or category changed. Compared piece by piece, so an unchanged
// header costs no string.
void SynthOscilloscope::repaintHeaderWhenChanged()
{
    const auto nameLength = presetName.length();
    // For "Pad" and "Warm" the stored text is "Pad", a line break and "Warm", 8 characters.
    // Checking the break's place tells "AB" with "C" from "A" with "BC". The text starts out
    // empty, shorter than any header, so the first frame repaints it.
    const auto unchanged = lastHeaderText.length() == nameLength + 1 + presetCategory.length()
                           && lastHeaderText.startsWith (presetName) && lastHeaderText[nameLength] == '\n'
                           && lastHeaderText.endsWith (presetCategory);
    if (unchanged)
        return;

    lastHeaderText = presetName + "\n" + presetCategory;
    const auto width = getWidth();
    const auto height = juce::jmin (getHeight(), headerHeight());
    if (width > 0 && height > 0)
        repaint (0, 0, width, height);
}

//==============================================================================
void SynthOscilloscope::paint (juce::Graphics& g)
{
    const auto width = getWidth(), height = getHeight();
    const auto physicalScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto clip = g.getClipBounds();

    if (width < 1 || height < 1 || maxRenderHeight < 1
        || static_cast<float> (maxRenderHeight) * 1.01f >= static_cast<float> (height) * physicalScale)
    {
        // At the window's own resolution, drawn into a kept image and copied.
        const auto w = juce::jmax (1, juce::roundToInt (static_cast<float> (width) * physicalScale));
        const auto h = juce::jmax (1, juce::roundToInt (static_cast<float> (height) * physicalScale));
        if (directFrame.getWidth() != w || directFrame.getHeight() != h)
            directFrame = juce::Image (juce::Image::RGB, w, h, false, juce::SoftwareImageType());
        // The clip is turned into image pixels and rounded outwards, so pixels it covers in part
        // are redrawn too.
        const auto toFrame = juce::AffineTransform::scale (physicalScale);
        renderFrame (directFrame, clip.toFloat().transformedBy (toFrame).getSmallestIntegerContainer(), toFrame);
        if (! g.isClipEmpty())
        {
            if (physicalScale == 1.0f)
                g.drawImageAt (directFrame, 0, 0);
            else
                g.drawImageTransformed (directFrame, juce::AffineTransform::scale (1.0f / physicalScale));
        }
    }
    else
    {
        const auto r = static_cast<float> (maxRenderHeight) / static_cast<float> (height);
        // Normally finds the image made in resized; makes it here after new settings or when the
        // display scale calls for it.
        prepareFrameImages (physicalScale);
        // Only the clipped part would be drawn into a new image: draw all of it next time.
        if (cachedFrameUndrawn && clip != getLocalBounds())
            repaint();
        cachedFrameUndrawn = false;

        // The scaled copy reads a pixel beyond each edge of what it writes.
        const auto toFrame = juce::AffineTransform::scale (r);
        renderFrame (cachedFrame, clip.toFloat().transformedBy (toFrame).getSmallestIntegerContainer().expanded (2), toFrame);

        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        if (! g.isClipEmpty())
        {
            if (physicalScale == 1.0f)
            {
                // One screen pixel per component pixel: filter the repainted area into
                // full-size rows and copy them unscaled.
                for (auto top = clip.getY(); top < clip.getBottom(); top += scaledStripRows)
                {
                    // A clip from 100 to 180 takes strips at 100, 132 and 164; the last runs past
                    // the clip, and the window's own clipping cuts it off.
                    frameUpscaler.scaleIntoStrip (cachedFrame, { width, height }, clip, scaledStrip, top, top != clip.getY());
                    g.drawImageAt (scaledStrip, 0, top);
                }
            }
            else
            {
                // The factors come from the image's real size, not from 1 / r, because that size
                // was rounded up.
                g.drawImageTransformed (cachedFrame,
                                        juce::AffineTransform::scale (static_cast<float> (width) / static_cast<float> (cachedFrame.getWidth()),
                                                                      static_cast<float> (height) / static_cast<float> (cachedFrame.getHeight())));
            }
        }
    }

    // The header's text costs the renderer its glyphs: only when it is to be painted.
    if (clip.intersects (juce::Rectangle<int> (0, 0, width, headerHeight())))
        drawHeader (g);
}

void SynthOscilloscope::renderFrame (juce::Image& frame, juce::Rectangle<int> clip, const juce::AffineTransform& transform)
{
    const auto frameClip = clip.getIntersection (frame.getBounds());
    if (frameClip.isEmpty())
        return;
    // The layers are brought up to date before the frame's pixels are opened. The pixel access has
    // to last until renderScene returns, since the canvas draws through it.
    prepareLayers (frame.getBounds(), transform);
    const juce::Image::BitmapData pixels (frame, juce::Image::BitmapData::readWrite);
    canvas.setTarget (pixels, frameClip, transform);
    renderScene (canvas);
}

// The layers are drawn by juce::Graphics, so the still text and shapes look as they always
// have; only a new size, scale, scene or accent draws them again.
void SynthOscilloscope::prepareLayers (juce::Rectangle<int> frame, const juce::AffineTransform& transform)
{
    // These are all the things a still layer may depend on. A scene whose underlay or overlay used
    // anything else, such as levels or voices, would show it frozen until one of these changed.
    if (layers.frame == frame && layers.transform == transform && layers.component == getLocalBounds()
        && layers.uiScale == uiScale && layers.scene == scene && layers.accent == accentColour && layers.under.isValid())
        return;

    layers.frame = frame;
    layers.transform = transform;
    layers.component = getLocalBounds();
    layers.uiScale = uiScale;
    layers.scene = scene;
    layers.accent = accentColour;

    if (layers.under.getBounds() != frame)
        layers.under = juce::Image (juce::Image::RGB, frame.getWidth(), frame.getHeight(), false, juce::SoftwareImageType());
    const auto context = sceneContext();
    const auto hasScene = context.area.getWidth() > 0.0f && context.area.getHeight() > 0.0f;
    auto& shown = sceneObject (scene);
    {
        juce::Graphics g (layers.under);
        g.addTransform (transform);
        // Covers the whole image, which is created uncleared and reused while its size stays the
        // same.
        g.fillAll (backgroundColour);
        if (hasScene)
        {
            drawSceneCaption (g, context.area);
            shown.drawUnderlay (g, context);
        }
    }

    // Dropped first, so a scene without an overlay does not inherit the last scene's.
    layers.over = {};
    layers.overBounds = {};
    if (hasScene && shown.hasOverlay())
    {
        // Starts out transparent, as the scan below takes each pixel with some alpha as drawn.
        layers.over = juce::Image (juce::Image::ARGB, frame.getWidth(), frame.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics g (layers.over);
            g.addTransform (transform);
            shown.drawOverlay (g, context);
        }
        // Finds the smallest box around the drawn pixels, so that each frame blends just that
        // part: pixels at (10, 5) and (12, 9) give a box at (10, 5) of 3 by 5. The Graphics above
        // is closed before the pixels are read.
        const juce::Image::BitmapData pixels (layers.over, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < pixels.height; ++y)
            for (int x = 0; x < pixels.width; ++x)
                if (pixels.getPixelPointer (x, y)[juce::PixelARGB::indexA] != 0)
                    layers.overBounds = layers.overBounds.getUnion ({ x, y, 1, 1 });
    }
}

void SynthOscilloscope::drawSceneUnderlay (SceneCanvas& c)
{
    c.drawLayer (layers.under, layers.under.getBounds());
}

void SynthOscilloscope::renderScene (SceneCanvas& c)
{
    // Background first, then the scene, then the overlay, each over the one before. With no room
    // for a scene, the background alone is drawn.
    drawSceneUnderlay (c);

    auto context = sceneContext();
    if (context.area.getWidth() <= 0.0f || context.area.getHeight() <= 0.0f)
        return;

    // A scene starts in the state its caption leaves, as if one Graphics drew both: the images
    // of the history, lava and ripple scenes take the caption colour's alpha as their opacity.
    if (*visualisationSceneRow (scene).caption != '\0')
        c.setColour (captionColour());
    // A scene is handed the under layer only if it was drawn for that same scene.
    if (layers.under.isValid() && layers.scene == scene)
    {
        context.underlay = &layers.under;
        context.underlayTransform = layers.transform;
    }
    sceneObject (scene).draw (c, context);

    if (layers.over.isValid())
        c.drawLayer (layers.over, layers.overBounds);
}

juce::Colour SynthOscilloscope::captionColour() const noexcept
{
    // About 45 percent opaque. The caption and the scene's starting colour both come from here and
    // so stay equal.
    return accentColour.withAlpha (static_cast<juce::uint8> (0x73));
}

void SynthOscilloscope::drawSceneCaption (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto text = sceneCaptionText (scene);
    if (text.isEmpty())
        return;

    const auto h = juce::jmin (area.getHeight(), 16.0f * uiScale);
    // At scale 1 with the area's bottom at 500, the box runs from 498 to 514, so the caption sits
    // mostly in the margin below the scene.
    const juce::Rectangle<float> box (area.getX(), area.getBottom() - h + 14.0f * uiScale, area.getWidth(), h);
    g.setColour (captionColour());
    g.setFont (makeFont (12.0f * uiScale));
    g.drawText (text, box, juce::Justification::centredLeft, true);
}

void SynthOscilloscope::drawHeader (juce::Graphics& g)
{
    // Goes to the window's Graphics after the frame was copied, so its text is sharp even when the
    // scene is drawn at reduced height.
    drawVisualizationHeader (g, getWidth(), headerHeight(), uiScale, title, presetName, presetCategory, accentColour);
}

} // namespace zarvo
