// The spectrum analysis, the oscilloscope and the analytic scenes. Until they are drawn here
// the scenes show their background and caption only.

#include "ui/visualisation/SynthOscilloscope.h"

namespace zarvo
{

void fftInPlace (std::complex<float>*) noexcept {}
void analyseSpectrum (SynthOscilloscope&, float) {}

void makeOscilloscopeSprites (SynthOscilloscope&) {}

void captureOscilloscopeFrame (SynthOscilloscope& component, int)
{
    component.frameIndex = (component.frameIndex + 1) % SynthOscilloscope::numScopeFrames;
}

void drawOscilloscopeScene (SynthOscilloscope&, juce::Graphics&, juce::Rectangle<float>) {}

void drawSpectrumScene (SynthOscilloscope&, juce::Graphics&, juce::Rectangle<float>) {}
void updateFrequencyHistory (SynthOscilloscope&, float) {}
void drawFrequencyHistoryScene (SynthOscilloscope&, juce::Graphics&, juce::Rectangle<float>) {}
void updateStereoField (SynthOscilloscope&) {}
void drawStereoFieldScene (SynthOscilloscope&, juce::Graphics&, juce::Rectangle<float>) {}
void resetAnalyticScenes (SynthOscilloscope&) {}

} // namespace zarvo
