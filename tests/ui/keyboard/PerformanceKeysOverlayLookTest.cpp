/*
 * Checks what the overlay paints, in two ways: single pixels and counts of red pixels for the
 * rules that can be put in numbers, and whole reference images for the overall look. A test feeds
 * the overlay a hand-made voice snapshot, pointer calls or both, then renders it to an image
 * without a window. The values of a voice in makeSnapshot stand in the order index, note, level,
 * bend, pressure, slide, velocity. LookRig sets the typeface for as long as it lives, so text is
 * drawn alike in each test.
 */
#include "ui/keyboard/PerformanceKeysOverlayTestSupport.h"

#include "ui/SnapshotComparison.h"
#include "ui/UiTestSupport.h"
#include "ui/assets/EditorAssets.h"

namespace zarvo
{
namespace
{
namespace performanceKeysOverlayLookTest
{

using test::makeSnapshot;
using test::OverlayRig;

const juce::Colour accent { 0xffff9a2f };
const juce::Colour whiteKey { 0xffd9d9d9 };
const juce::Colour highlight { 0xff73ccff };

// Drawn with the editor's typeface, as the editor shows it.
struct LookRig : OverlayRig
{
    LookRig() { installEditorTypeface(); }
    // The default look and feel is shared by the whole process, so the typeface is taken out again
    // or it would carry over into later tests.
    ~LookRig() { juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr); }

    juce::Image snapshot() { return overlay.createComponentSnapshot (overlay.getLocalBounds(), true, 1.0f); }

    // Low on a white key: below the black keys, above the C label, clear of any dot.
    juce::Point<int> whiteKeyProbe (int note) const
    {
        // Black keys cover 0.62 of the height, so 0.75 lies clear of them.
        const auto key = overlay.keyBounds (note);
        return { juce::roundToInt (key.getCentreX()), juce::roundToInt (key.getY() + 0.75f * key.getHeight()) };
    }
};

// A sounding key is tinted with the highlight at an alpha of max (velocity, 0.35), so a soft note
// still shows. Notes 62.0 and 62.2 both round to key 62, where 0.6 beats 0.4. A NaN velocity falls
// back to the 0.35 floor, while a level of 0 leaves the key plain whatever its velocity.
TEST (PerformanceKeysOverlayLook, SoundingNotesLightUpWithTheLargerVelocityAtLeast035)
{
    struct Case
    {
        const char* name;
        PerformanceVoiceSnapshot snapshot;
        float alpha;  // 0: plain key
    };
    const Case cases[] {
        { "silent", makeSnapshot ({ { 0, 62.0f, 0.0f } }), 0.0f },
        { "full velocity", makeSnapshot ({ { 0, 62.0f, 0.5f, 0.0f, 0.0f, 0.5f, 1.0f } }), 1.0f },
        { "soft voice at least 0.35", makeSnapshot ({ { 0, 62.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.1f } }), 0.35f },
        { "two voices, the larger", makeSnapshot ({ { 0, 62.0f, 0.5f, 0.0f, 0.0f, 0.5f, 0.6f },
                                                   { 7, 62.2f, 0.5f, 0.0f, 0.0f, 0.5f, 0.4f } }), 0.6f },
        { "a NaN velocity counts as 0", makeSnapshot ({ { 0, 62.0f, 0.5f, 0.0f, 0.0f, 0.5f, std::nanf ("") } }), 0.35f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        LookRig rig;
        rig.overlay.updateFromProcessor (c.snapshot);
        const auto image = test::paintComponentImage (rig.overlay);
        const auto probe = rig.whiteKeyProbe (62);
        // At 0.35 the alpha is round (89.25) = 89, which takes the red channel from 217 to about
        // 181. The tolerance of 2 absorbs rounding in the blend.
        const auto expected = whiteKey.overlaidWith (highlight.withAlpha ((juce::uint8) juce::roundToInt (c.alpha * 255.0f)));
        EXPECT_TRUE (test::pixelNear (image, probe.x, probe.y, expected, 2));
        EXPECT_TRUE (test::pixelNear (image, rig.whiteKeyProbe (64).x, probe.y, whiteKey, 2)) << "its neighbour";
    }
}

TEST (PerformanceKeysOverlayLook, WithNoVoiceBendShowsAThinBarAtItsCentre)
{
    LookRig rig;
    const auto image = test::paintComponentImage (rig.overlay);
    const auto bar = rig.overlay.stripArea (0);
    const auto x = juce::roundToInt (bar.getCentreX());
    const auto centre = bar.getCentreY();

    EXPECT_TRUE (test::pixelNear (image, x, (int) std::floor (centre), accent, 40));
    // Together with the check below, this confines the bar to the few rows around the centre.
    EXPECT_TRUE (test::pixelNear (image, x, (int) centre - 3, juce::Colour (0xff1d2329), 2)) << "above it";
    EXPECT_TRUE (test::pixelNear (image, x, (int) centre + 4, juce::Colour (0xff1d2329), 2)) << "below it";
}

TEST (PerformanceKeysOverlayLook, DotsFollowPointersAndVoices)
{
    // Counts strongly red pixels, the colour of the dots. The accent has a green of 0x9a and the
    // highlight one of 0xcc, both far above the limit of 60, so neither is counted.
    const auto redPixels = [] (const juce::Image& image, juce::Rectangle<float> area)
    {
        int count = 0;
        for (int y = (int) area.getY(); y < (int) area.getBottom(); ++y)
            for (int x = (int) area.getX(); x < (int) area.getRight(); ++x)
            {
                const auto pixel = image.getPixelAt (x, y);
                count += (pixel.getRed() > 150 && pixel.getGreen() < 60 && pixel.getBlue() < 60) ? 1 : 0;
            }
        return count;
    };

    LookRig rig;
    auto& overlay = rig.overlay;
    const auto keys = overlay.keysArea();
    const auto ww = overlay.whiteKeyWidth();
    // Two white keys wide and centred on x. At the last note this reaches half a key past the
    // keys, where getPixelAt returns transparent black for points outside the image, which is not
    // counted as red.
    const auto around = [&] (float x) { return juce::Rectangle<float> (x - ww, keys.getY(), 2.0f * ww, keys.getHeight()); };

    // A voice bent far below the range sticks to the left end; one far above to the right.
    overlay.updateFromProcessor (makeSnapshot ({ { 0, 50.0f, 0.8f, -30.0f }, { 1, 94.0f, 0.8f, 30.0f } }));
    auto image = test::paintComponentImage (overlay);
    EXPECT_GT (redPixels (image, around (overlay.xForPitch (48.0f))), 20);
    EXPECT_GT (redPixels (image, around (overlay.xForPitch (96.0f))), 20);

    // A voice on the pointer's note draws no dot of its own: the only dot is the pointer's.
    overlay.updateFromProcessor (makeSnapshot ({ { 0, 60.0f, 0.8f, 0.0f, 1.0f, 0.0f } }));
    // The voice has slide 0, so a dot of its own would sit at the bottom of key 60. The pointer is
    // held high, at 0.2 of the depth, and dragged three white keys away, so the two places checked
    // below do not overlap.
    overlay.pointerPressed (0, rig.onKey (60, 0.2f));
    overlay.pointerDragged (0, rig.onKey (60, 0.2f) + juce::Point<float> (3.0f * ww, 0.0f));
    image = test::paintComponentImage (overlay);
    EXPECT_EQ (redPixels (image, around (overlay.xForPitch (60.0f)).withTrimmedTop (0.6f * keys.getHeight())), 0)
        << "no voice dot at slide 0";
    EXPECT_GT (redPixels (image, around (overlay.xForPitch (60.0f) + 3.0f * ww)), 20) << "the pointer's dot";

    // Non-finite notes and bends draw nothing.
    overlay.releaseAllNotes();
    // The pointer had to be released first, as its own dot would be counted too. One voice has no
    // usable note, the other a good note with a NaN bend.
    overlay.updateFromProcessor (makeSnapshot ({ { 0, std::nanf (""), 0.8f }, { 1, 70.0f, 0.8f, std::nanf ("") } }));
    image = test::paintComponentImage (overlay);
    EXPECT_EQ (redPixels (image, keys), 0);
}

//==============================================================================
TEST (PerformanceKeysOverlaySnapshots, MatchTheReferenceImages)
{
    {
        LookRig rig;
        auto& overlay = rig.overlay;
        PerformanceVoiceSnapshot snapshot = makeSnapshot ({
            { 0, 60.0f, 0.7f, 0.4f, 0.3f, 0.8f, 0.9f },    // bent up, slid high
            { 1, 64.0f, 0.5f, -0.2f, 0.9f, 0.2f, 0.2f },   // hard pressure, low slide, soft
            { 2, 67.0f, 0.6f, 0.0f, 0.5f, 0.5f, 0.7f },    // under the held pointer
            { 3, 90.0f, 0.8f, 14.0f, 0.1f, 0.5f, 1.0f },   // bent beyond the range
        });
        // These six values all differ, so strips that swapped their sources would change the
        // image.
        snapshot.wheel = 0.6f;
        snapshot.expression = 0.9f;
        snapshot.pressure = 0.3f;
        snapshot.slide = 0.5f;
        snapshot.lfo = 0.75f;
        snapshot.swell = 1.0f;
        overlay.updateFromProcessor (snapshot);
        overlay.pointerPressed (1, rig.onKey (67, 0.4f));
        overlay.pointerDragged (1, rig.onKey (67, 0.4f) + juce::Point<float> (20.0f, -30.0f));
        // The button and both pointers stay down: the image shows a dragged note and a dragged
        // strip together.
        overlay.pointerPressed (0, rig.onStrip (0, 0.8f));
        EXPECT_TRUE (test::matchesReference (rig.snapshot(), "ui/keyboard/reference/overlay-playing"));
    }
    {
        LookRig rig;
        // A new rig, so that no voice or pointer from the playing image shows on the 88 keys.
        rig.overlay.setRange (true, 48);
        EXPECT_TRUE (test::matchesReference (rig.snapshot(), "ui/keyboard/reference/overlay-88-keys"));
    }
    for (const auto on : { false, true })
    {
        KeysToggleButton button (accent);
        button.setSize (30, 30);
        button.setToggleState (on, juce::dontSendNotification);
        EXPECT_TRUE (test::matchesReference (button.createComponentSnapshot (button.getLocalBounds(), true, 1.0f),
                                             on ? "ui/keyboard/reference/keys-button-on" : "ui/keyboard/reference/keys-button-off"));
    }
}

} // namespace performanceKeysOverlayLookTest
} // namespace
} // namespace zarvo
