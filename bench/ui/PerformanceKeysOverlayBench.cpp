#include "ui/assets/EditorAssets.h"
#include "ui/keyboard/PerformanceKeysOverlay.h"

#include <benchmark/benchmark.h>

namespace
{

using zarvo::PerformanceKeysOverlay;
using zarvo::PerformanceVoiceSnapshot;

// 16 sounding voices spread over the range, bent, slid and pressed; every call moves them a
// little, so each frame starts some notes and draws every dot somewhere new.
PerformanceVoiceSnapshot busySnapshot (int frame)
{
    PerformanceVoiceSnapshot snapshot;
    snapshot.wheel = 0.4f;
    snapshot.expression = 0.8f;
    snapshot.pressure = 0.5f;
    snapshot.slide = 0.6f;
    snapshot.lfo = static_cast<float> (frame % 10) / 10.0f;
    snapshot.swell = 1.0f;
    for (int v = 0; v < 16; ++v)
    {
        auto& voice = snapshot.voices[static_cast<std::size_t> (v)];
        voice.noteNumber = static_cast<float> (26 + 5 * v + (frame + v) % 3);
        voice.pitchBend = 0.1f * static_cast<float> ((frame + v) % 7 - 3);
        voice.pressure = static_cast<float> (v % 5) / 4.0f;
        voice.slide = static_cast<float> (v % 4) / 3.0f;
        voice.velocityGain = 0.2f + 0.05f * static_cast<float> (v);
        voice.level = 0.5f;
    }
    return snapshot;
}

// One timer frame: the snapshot handed in and the whole overlay painted into a software
// image, with a pointer held and a strip dragged.
void paintOverlay (benchmark::State& state, bool fullRange)
{
    zarvo::installEditorTypeface();
    PerformanceKeysOverlay overlay (juce::Colour (0xffff9a2f));
    overlay.setSize (1280, 220);
    overlay.setRange (fullRange, 48);
    overlay.onMidiMessage = [] (const juce::MidiMessage&) {};
    const auto key = overlay.keyBounds (60);
    overlay.pointerPressed (1, key.getCentre());
    overlay.pointerDragged (1, key.getCentre() + juce::Point<float> (12.0f, -20.0f));
    const auto bar = overlay.stripArea (0);
    overlay.pointerPressed (0, { bar.getCentreX(), bar.getY() + 10.0f });

    juce::Image image (juce::Image::ARGB, 1280, 220, true, juce::SoftwareImageType());
    int frame = 0;
    for (auto _ : state)
    {
        overlay.updateFromProcessor (busySnapshot (++frame));
        juce::Graphics g (image);
        overlay.paintEntireComponent (g, true);
        benchmark::DoNotOptimize (image.getPixelAt (640, 110));
    }
}

void PerformanceKeysOverlayFrame1280x220 (benchmark::State& state) { paintOverlay (state, false); }
void PerformanceKeysOverlayFrame88Keys1280x220 (benchmark::State& state) { paintOverlay (state, true); }

} // namespace

BENCHMARK (PerformanceKeysOverlayFrame1280x220)->Unit (benchmark::kMillisecond);
BENCHMARK (PerformanceKeysOverlayFrame88Keys1280x220)->Unit (benchmark::kMillisecond);
