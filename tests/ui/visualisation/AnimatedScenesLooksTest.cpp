#include "ui/visualisation/VisualisationTestSupport.h"

#include "ui/SnapshotComparison.h"
#include "ui/assets/EditorAssets.h"

#include <cmath>

namespace zarvo
{
namespace
{
struct SceneLooks
{
    int scene;
    int frames;
};

// Each animated scene after a fixed run of frames on a seeded component with a fake clock:
// five voices spread over the keyboard, a fixed spectrum and a sine in the history. The
// steps are called directly, so the pictures do not depend on the spectrum analysis.
TEST (AnimatedScenes, LooksAfterAFixedRun)
{
    installEditorTypeface();
    const SceneLooks scenes[] { { 5, 90 }, { 6, 900 }, { 7, 30 }, { 8, 90 }, { 9, 50 }, { 10, 60 }, { 11, 240 } };
    for (const auto& looks : scenes)
    {
        SCOPED_TRACE (looks.scene);
        test::FakeClock clock;
        SynthOscilloscope o (nullptr, test::visualisationAccent, "Zarvo Kestan");
        o.clock = clock.make();
        o.sceneRandom.setSeed (20261215);
        o.setSize (1280, 800);
        o.setScene (looks.scene);
        o.presetName = "Glass Pad";
        o.presetCategory = "Pads 3/17";

        ScopeVoiceCopy voices {};
        const float notes[] { 33.0f, 47.0f, 60.0f, 71.0f, 88.0f };
        for (size_t v = 0; v < std::size (notes); ++v)
        {
            const auto f = static_cast<float> (v);
            voices[v] = { notes[v], 0.0f, 0.2f * f, 0.2f + 0.15f * f, 0.5f + 0.1f * f, 0.9f - 0.1f * f };
        }
        std::array<float, SynthOscilloscope::numBands> bands {};
        for (size_t b = 0; b < bands.size(); ++b)
            bands[b] = 0.45f + 0.35f * std::sin (0.21f * static_cast<float> (b)) * std::exp (-0.01f * static_cast<float> (b));
        for (size_t i = 0; i < o.historyLeft.size(); ++i)
            o.historyLeft[i] = 0.3f * std::sin (juce::MathConstants<float>::twoPi * static_cast<float> (i) / 190.0f);
        o.historyCount = SynthOscilloscope::historySize;

        for (int frame = 0; frame < looks.frames; ++frame)
        {
            clock.nowMs += 1000.0 / 30.0;
            o.sceneVoices = voices;
            o.bandLevels = bands;
            test::stepScene (o, looks.scene, 1.0f / 30.0f);
        }

        const auto snapshot = o.createComponentSnapshot (o.getLocalBounds(), true, 1.0f);
        EXPECT_TRUE (test::matchesReference (snapshot, "ui/visualisation/reference/scene-" + juce::String (looks.scene)));
    }
    juce::LookAndFeel::getDefaultLookAndFeel().setDefaultSansSerifTypeface (nullptr);
}

} // namespace
} // namespace zarvo
