#pragma once

#include "processor/ScopeSnapshotReader.h"

#include <juce_graphics/juce_graphics.h>

namespace zarvo
{

struct ScopeFrame;

// The pieces of the spectrum and the oscilloscope that the scenes compute from their inputs
// alone (AnalyticScenes.cpp).

// Spectrum scale: 0 at 30 Hz (and below), 1 at 16 kHz, logarithmic.
float spectrumPosition (float hz) noexcept;

// The FFT bins, lo..hi inclusive, that band (0..95) reads at binHz.
struct BandBins
{
    int lo = 1;
    int hi = 1;
};
BandBins bandBinRange (int band, float binHz) noexcept;

// How many harmonics (the fundamental is the first) the spectrum marks: up to 24, stopping
// before the first above 16 kHz.
int harmonicMarkerCount (float fundamentalHz) noexcept;

// A voice the scenes draw: sounding, and every value the drawing uses a finite number.
bool isDrawableVoice (const ScopeVoiceValues& voice) noexcept;

// The oscilloscope's window: 25 ms of samples, 512..2048.
int oscilloscopeWindow (float sampleRate) noexcept;

// The first rising crossing above 0.002 of left (4096 samples, oldest first) in the searched
// range for this history count and window; the earliest searchable position without one.
int findScopeTriggerStart (const float* left, int historyCount, int window) noexcept;

// Which dot texture the orbs use for this many sounding voices: 0 (up to 4), 1 (up to 8), 2.
int scopeTextureIndex (int soundingVoices) noexcept;

// How a captured frame draws at millisecond `now`.
struct ScopeFrameLook
{
    bool drawn = false;   // valid and younger than 220 ms
    bool traces = false;  // the newest, or younger than 120 ms
    float alpha = 0.0f;
};
ScopeFrameLook scopeFrameLook (const ScopeFrame& frame, bool newest, juce::uint32 now) noexcept;

// A voice's orb in the scene area at UI scale u.
struct ScopeOrb
{
    juce::Point<float> centre;
    float radius = 0.0f;
};
ScopeOrb scopeOrb (const ScopeVoiceValues& voice, juce::Rectangle<float> area, float u) noexcept;

} // namespace zarvo
