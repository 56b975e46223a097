#pragma once

#include "ui/visualisation/SynthOscilloscope.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zarvo::test
{

inline const juce::Colour visualisationAccent { 0xffff9a2f };

// Scene n of the component, as its own type.
template <typename SceneType>
SceneType& sceneOf (SynthOscilloscope& oscilloscope, int n)
{
    return dynamic_cast<SceneType&> (oscilloscope.sceneObject (n));
}

// One step of scene n as the frame pipeline runs it, without the voices' copy or the spectrum
// before it (the test writes those).
inline void stepScene (SynthOscilloscope& oscilloscope, int n, float dt, int newSamples = 0)
{
    oscilloscope.sceneObject (n).step (oscilloscope.sceneContext(), dt, newSamples);
}

// A clock the test moves by hand.
struct FakeClock
{
    double nowMs = 1000.0;

    VisualisationClock make()
    {
        return { [this] { return nowMs; }, [this] { return static_cast<juce::uint32> (nowMs); } };
    }
};

// What the audio thread would hand over, block after block: a tone with a weak third
// harmonic, the right channel a little behind the left.
struct SineFeed
{
    void write (ScopeTap& tap, int frames, double hz, double sampleRate)
    {
        juce::AudioBuffer<float> block (2, frames);
        const auto tone = [hz, sampleRate] (long long n, double delay)
        {
            const auto phase = juce::MathConstants<double>::twoPi * hz * static_cast<double> (n) / sampleRate - delay;
            return static_cast<float> (0.25 * std::sin (phase) + 0.06 * std::sin (3.0 * phase));
        };
        for (int i = 0; i < frames; ++i, ++position)
        {
            block.setSample (0, i, tone (position, 0.0));
            block.setSample (1, i, tone (position, 0.8));
        }
        appendBlockToScopeRing (tap, block);
    }

    long long position = 0;
};

// Records every repaint of a visible component, without painting it.
struct RepaintRecorder : juce::CachedComponentImage
{
    static RepaintRecorder& attachTo (juce::Component& component)
    {
        auto* recorder = new RepaintRecorder (component);
        component.setVisible (true);
        component.setCachedComponentImage (recorder);
        recorder->areas.clear();
        return *recorder;
    }

    explicit RepaintRecorder (juce::Component& c) : component (c) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override
    {
        areas.push_back (component.getLocalBounds());
        return false;
    }
    bool invalidate (const juce::Rectangle<int>& area) override
    {
        areas.push_back (area);
        return false;
    }
    void releaseResources() override {}

    juce::Component& component;
    std::vector<juce::Rectangle<int>> areas;
};

// An oscilloscope on a tap of its own, with a fake clock, sized like a window.
struct OscilloscopeRig
{
    explicit OscilloscopeRig (int width = 1280, int height = 800)
    {
        oscilloscope.clock = clock.make();
        oscilloscope.setSize (width, height);
    }

    // Frames the audio thread would write: left ramps from `first`, right is its negative.
    void feed (int frames, float first = 1.0f, float step = 1.0f)
    {
        juce::AudioBuffer<float> block (2, frames);
        for (int i = 0; i < frames; ++i)
        {
            block.setSample (0, i, first + step * static_cast<float> (i));
            block.setSample (1, i, -(first + step * static_cast<float> (i)));
        }
        appendBlockToScopeRing (*tap, block);
    }

    // One paced frame at the given time (milliseconds).
    void frameAt (double ms, const juce::String& name = "Init", const juce::String& category = "Pads")
    {
        clock.nowMs = ms;
        oscilloscope.runPacedFrame (name, category);
    }

    FakeClock clock;
    std::unique_ptr<ScopeTap> tap = std::make_unique<ScopeTap>();
    SynthOscilloscope oscilloscope { tap.get(), visualisationAccent, "Zarvo Kestan" };
};

} // namespace zarvo::test
