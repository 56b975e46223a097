#pragma once

#include "ui/cells/EffectGroup.h"
#include "ui/rack/EffectModelReader.h"

namespace zarvo
{

// A slot card's captions for the model its slot holds. Each handler takes the plain value of
// the parameter that holds the model ("Device" or a choice letter), picks the caption list of
// that model, choice or family algorithm and writes it in capitals, without notification, to
// the cells of its target letters; a letter the card does not show is skipped, captions past
// the targets are ignored. A value that is no finite number reads as the first model (the
// family's starting value for the families); values beyond the range clamp. The handlers set
// captions only: a cell shows exactly while its caption is not empty, which the group's layout
// does. They run once per build of the card; the caller lays the editor out afterwards.
// Message thread only.

void refreshDelayDeviceControls (EffectGroup& group, float value);
void refreshReverbDeviceControls (EffectGroup& group, float value);
void refreshPhaserDeviceControls (EffectGroup& group, float value);
void refreshFlangerDeviceControls (EffectGroup& group, float value);
void refreshChorusDeviceControls (EffectGroup& group, float value);
void refreshDoublerDeviceControls (EffectGroup& group, float value);
void refreshRotarySpeakerDeviceControls (EffectGroup& group, float value);
// Also captions D "SHAPE", empty in the Pattern model; the D cell stays either way.
void refreshTremoloDeviceControls (EffectGroup& group, float value);
void refreshRingModDeviceControls (EffectGroup& group, float value);
void refreshPitchShiftDeviceControls (EffectGroup& group, float value);
void refreshCompressorDeviceControls (EffectGroup& group, float value);
void refreshDistortionDeviceControls (EffectGroup& group, float value);
void refreshFilterDeviceControls (EffectGroup& group, float value);
// These two read the model back from the group's slot.
void refreshNoiseGateDeviceControls (EffectGroup& group, const EffectModelReader& models);
void refreshLimiterDeviceControls (EffectGroup& group, const EffectModelReader& models);
void refreshVibratoDeviceControls (EffectGroup& group, float value);
void refreshFrequencyShifterDeviceControls (EffectGroup& group, float value);
void refreshScannerDeviceControls (EffectGroup& group, float value);
void refreshDopplerOrbitDeviceControls (EffectGroup& group, float value);
void refreshPhaseModulatorDeviceControls (EffectGroup& group, float value);
void refreshCombModulatorDeviceControls (EffectGroup& group, float value);
void refreshPitchHarmonyDeviceControls (EffectGroup& group, float value);
void refreshOctaverDeviceControls (EffectGroup& group, float value);
void refreshSaturationDeviceControls (EffectGroup& group, float value);
void refreshAmpPreampDeviceControls (EffectGroup& group, float value);
void refreshExciterDeviceControls (EffectGroup& group, float value);
void refreshPitchCorrectionDeviceControls (EffectGroup& group, float value);
void refreshCreativeDeviceControls (EffectGroup& group, float value);

// The families caption by letter: entry i of the algorithm's list goes to letter "A" + i.
// Nothing for a card without knob cells (a Parametric EQ card).
void refreshEqDeviceControls (EffectGroup& group, float value);
void refreshLoFiDeviceControls (EffectGroup& group, float value);
void refreshUtilityDeviceControls (EffectGroup& group, float value);

// The handler of the group's effect type; false when the type has none.
bool refreshSlotModelControls (EffectGroup& group, float value, const EffectModelReader& models);

} // namespace zarvo
