#pragma once

#include "ui/cells/KnobCell.h"
#include "ui/cells/PolledParameterAttachment.h"
#include "ui/widgets/IconButtons.h"
#include "ui/widgets/ShapeIcons.h"

#include <array>
#include <functional>
#include <memory>

namespace zarvo
{

// The controls of the INSTRUMENT and MODULATION pages: the two section captions, the engine's
// thirty-three knob cells, the Stereo Width information button and the three oscillator wave
// pictures with the attachments that drive them. Owned by the editor; members die in reverse
// order, so the attachments go before the pictures they update. Message thread only.
struct InstrumentControlsBlock
{
    // The cells in building order (not page order: the layouts place them by name).
    enum Cell
    {
        filterType, slope, envAmount, unisonVoices, uniDetune, uniWidth, osc1Wave, osc2Wave, interval, detune,
        subLevel, subWave, subOctave, noiseLevel, noiseColour, curve, drift, mix, pwm, sync, edge, crossMod,
        filterAttack, filterDecay, filterSustain, filterRelease, keyTracking, pitchEnv, pitchDecay, detuneSpread,
        panSpread, stereoWidth, lowCut, numCells
    };

    KnobCell& operator[] (Cell index) noexcept { return cells[static_cast<std::size_t> (index)]; }
    const KnobCell& operator[] (Cell index) const noexcept { return cells[static_cast<std::size_t> (index)]; }

    std::unique_ptr<juce::Label> instrumentTitle;
    std::unique_ptr<juce::Label> modulationTitle;
    std::array<KnobCell, numCells> cells;
    CardInfoButton stereoWidthInfoButton { juce::Colour (0xffff9a2f) };
    std::unique_ptr<LfoWaveformIcon> osc1WaveIcon, osc2WaveIcon, subWaveIcon;
    std::unique_ptr<PolledParameterAttachment> osc1WaveAttachment, osc2WaveAttachment, subWaveAttachment;
};

// The caption, parameter and always-on flag of each block cell, in building order.
struct InstrumentCellSpec
{
    const char* caption;
    const char* parameterId;
    bool alwaysOn;
};
const std::array<InstrumentCellSpec, InstrumentControlsBlock::numCells>& getInstrumentCellSpecs();

// Fills the block on the parent: captions, cells (each with the route of its parameter id +
// "Mode"), the information button whose click asks showToast for its explanation, and the
// wave pictures bound to the host-visible wave parameters (a missing one leaves its picture
// blank). The pictures ignore the mouse, so the knob under each stays usable.
void buildInstrumentControls (SynthProcessorRef processor, juce::Component& parent, const AccentColours& accents,
                              InstrumentControlsBlock& block,
                              std::function<void (const juce::String& title, const juce::String& text)> showToast);

// The picture of an oscillator wave value: 1 + the rounded value clamped to 0..4.
int oscillatorWaveShape (float value) noexcept;
// The sub oscillator's picture: a sine for 0, else a square.
int subOscillatorWaveShape (float value) noexcept;
// The LFO waveform choice (Off, Sine, Saw, Square) as a picture: Off draws none.
int lfoWaveformShape (float value) noexcept;

//==============================================================================
// The small controls around the editor's own cells.

// The LFO rate knob reads and types the LFO clock's divisions ("1/16T" .. "4 bars", ten
// percent a step); unknown text gives 0. Run after the knob's parameter attachment exists.
void showLfoRateDivisions (juce::Slider& knob);

// The waveform picture and the LFO rate cell follow "lfoWaveform": no picture and a grey
// cell with its route off while the LFO is Off. Sends the initial update.
std::unique_ptr<PolledParameterAttachment> makeLfoWaveformAttachment (juce::RangedAudioParameter& waveform,
                                                                      LfoWaveformIcon& icon, KnobCell& rateCell,
                                                                      const AccentColours& accents);

// The next choice of a choice parameter (wrapping), written as one gesture; nothing for any
// other kind of parameter.
void stepChoiceParameter (juce::RangedAudioParameter* parameter);

// Switches off all seven source badges of the cell (pressure, slide, wheel, expression,
// velocity, swell and LFO).
void hideSourceBadges (KnobCell& cell);

// Sets a level parameter to 0 dB as one complete gesture; nothing when it is missing.
void resetLevelToUnity (juce::RangedAudioParameter* parameter);

// "LIM" bound to "masterLimiterEnabled" of the host-visible tree; null when the tree lacks it.
std::unique_ptr<PolledButtonAttachment>
makeMasterLimiterAttachment (juce::AudioProcessorValueTreeState& state, MasterLimiterButton& button);

} // namespace zarvo
