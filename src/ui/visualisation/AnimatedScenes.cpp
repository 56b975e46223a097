// The animated scenes. Until they are drawn here they show their background and caption only.

#include "ui/visualisation/SynthOscilloscope.h"

namespace zarvo
{

void makeAnimatedSceneSprites (SynthOscilloscope&) {}
void updateVolcano (SynthOscilloscope&, float) {}
void drawVolcanoScene (SynthOscilloscope&, juce::Graphics&, juce::Rectangle<float>) {}
void updateDunes (SynthOscilloscope&, float) {}
void drawDunesScene (SynthOscilloscope&, juce::Graphics&, juce::Rectangle<float>) {}
void updateFilament (SynthOscilloscope&, float) {}
void drawFilamentScene (SynthOscilloscope&, juce::Graphics&, juce::Rectangle<float>) {}
void updateLavaDrops (SynthOscilloscope&, float) {}
void drawLavaDropsScene (SynthOscilloscope&, juce::Graphics&, juce::Rectangle<float>) {}
void updateRipples (SynthOscilloscope&, float) {}
void drawRipplesScene (SynthOscilloscope&, juce::Graphics&, juce::Rectangle<float>) {}
void updateAurora (SynthOscilloscope&, float) {}
void drawAuroraScene (SynthOscilloscope&, juce::Graphics&, juce::Rectangle<float>) {}
void updateAgate (SynthOscilloscope&, float) {}
void drawAgateScene (SynthOscilloscope&, juce::Graphics&, juce::Rectangle<float>) {}
void resetAnimatedScenes (SynthOscilloscope&) {}

} // namespace zarvo
