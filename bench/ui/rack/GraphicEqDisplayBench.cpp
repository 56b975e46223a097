// The Parametric EQ card's display: one paint at the rack's size (the curve, four handles,
// the readout) into a software image, and a band drag's write-back through the slot binding
// (two complete gestures and the repaint request). Budgets: 2 ms per paint, 0.2 ms per drag.

#include "presets/ApplicationDataFolder.h"
#include "processor/SubtractiveProcessor.h"
#include "ui/assets/EditorAssets.h"
#include "ui/rack/RackCardBindings.h"

#include <benchmark/benchmark.h>

namespace
{

using zarvo::GraphicEqDisplay;

void EqDisplayPaint (benchmark::State& state)
{
    zarvo::installEditorTypeface();
    GraphicEqDisplay display (juce::Colour (0xff2f9aff));
    display.setSize (690, 236);
    display.bandGain[1] = 90.0f;
    display.highPassSteep = true;
    juce::Image image (juce::Image::ARGB, 690, 236, true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        juce::Graphics g (image);
        display.paintEntireComponent (g, true);
        benchmark::ClobberMemory();
    }
    state.SetLabel ("budget 2 ms");
}
BENCHMARK (EqDisplayPaint)->Unit (benchmark::kMicrosecond);

// The display bound to a processor's first slot; each iteration drags band 2 to one of two
// places, so both of its parameters change every time.
void EqDisplayBandDragWriteBack (benchmark::State& state)
{
    const auto settingsFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("ZarvoEqBench", {}, false);
    settingsFolder.createDirectory();
    zarvo::setApplicationDataFolderOverride (settingsFolder);
    {
        zarvo::SubtractiveProcessor processor;
        zarvo::EffectGroup group;
        juce::Component content;
        bindEqSlotDisplay (group, processor, "effectSlot1", zarvo::AccentColours {}, content);
        auto& display = *group.eqDisplay;
        display.setSize (690, 236);
        const auto event = [&display] (float x, float y)
        {
            return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y },
                                     juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &display,
                                     &display, juce::Time(), { x, y }, juce::Time(), 1, true);
        };
        // Counts the band writes, so a drag that picked no band shows as 0.
        double bandWrites = 0.0;
        display.onBandChanged = [&bandWrites, write = display.onBandChanged] (int band, float gain, float frequency)
        {
            ++bandWrites;
            write (band, gain, frequency);
        };
        const auto handleX = display.xOfFrequency (GraphicEqDisplay::frequencyOfPosition (display.bandFrequency[1]));
        display.mouseDown (event (handleX, display.yOfLevel (0.0)));

        bool up = false;
        for (auto _ : state)
        {
            up = ! up;
            display.mouseDrag (event (up ? 300.0f : 360.0f, up ? 60.0f : 140.0f));
        }
        display.mouseUp (event (0.0f, 0.0f));
        state.counters["bandWritesPerDrag"] = bandWrites / static_cast<double> (state.iterations());
        for (auto& attachment : group.eqAttachments)
            attachment.reset();
    }
    zarvo::setApplicationDataFolderOverride (std::nullopt);
    settingsFolder.deleteRecursively();
    state.SetLabel ("budget 0.2 ms");
}
BENCHMARK (EqDisplayBandDragWriteBack)->Unit (benchmark::kMicrosecond);

} // namespace
