/*
 * Maps an effect type to the presets offered for it. getFactoryPresetsForType picks a table
 * function and its model argument, and returns the entries as the table holds them, so keys may be
 * left out and a model may be -1. getCuratedFactoryPresets starts from a shorter source for some
 * types, falls back on the same mapping for the rest, and then completes each entry. Family types
 * share one table and take their part of it by algorithm number.
 */
#include "effects/presets/FactoryPresetLists.h"

#include "effects/catalogue/EffectModels.h"
#include "effects/presets/AmpPreampExciterFactoryPresets.h"
#include "effects/presets/ChorusFactoryPresets.h"
#include "effects/presets/CompressorFactoryPresets.h"
#include "effects/presets/CreativeFactoryPresets.h"
#include "effects/presets/DelayFactoryPresets.h"
#include "effects/presets/DistortionSaturationFactoryPresets.h"
#include "effects/presets/DopplerOrbitPannerFactoryPresets.h"
#include "effects/presets/DoublerFactoryPresets.h"
#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/EqFactoryPresets.h"
#include "effects/presets/FactoryPresetCompletion.h"
#include "effects/presets/FilterFactoryPresets.h"
#include "effects/presets/FlangerFactoryPresets.h"
#include "effects/presets/FrequencyShifterScannerFactoryPresets.h"
#include "effects/presets/LoFiFactoryPresets.h"
#include "effects/presets/NoiseGateLimiterFactoryPresets.h"
#include "effects/presets/OctaverPitchCorrectionFactoryPresets.h"
#include "effects/presets/PhaseCombModulatorFactoryPresets.h"
#include "effects/presets/PhaserFactoryPresets.h"
#include "effects/presets/PitchHarmonyFactoryPresets.h"
#include "effects/presets/PitchShiftFactoryPresets.h"
#include "effects/presets/ReverbFactoryPresets.h"
#include "effects/presets/RotarySpeakerRingModFactoryPresets.h"
#include "effects/presets/TremoloVibratoFactoryPresets.h"
#include "effects/presets/UtilityFactoryPresets.h"
#include "effects/presets/generated/CuratedDelayPresetRows.h"

#include <initializer_list>
#include <iterator>

namespace zarvo
{
namespace
{
using PresetList = std::vector<EffectFactoryPreset>;
using FamilyTable = PresetList (*) (int);

// Works for tables that read a negative model as "everything". A table kept as one list per model,
// such as the flanger's or the frequency shifter's, answers it with an empty list, so those are
// asked for a fixed model instead.
constexpr int allModels = -1;

// A family type offers several algorithms of one family table: their lists one after the
// other, each block in table order and each entry keeping its algorithm as model.
PresetList joinAlgorithms (FamilyTable table, std::initializer_list<int> algorithms)
{
    // For the EQ algorithms 0 and 1 this gives twenty entries: the ten of algorithm 0, then the
    // ten of algorithm 1.
    PresetList joined;
    for (const auto algorithm : algorithms)
    {
        // The table function returns its list by value, so the entries can be moved out below
        // without emptying the table behind it.
        auto block = table (algorithm);
        // The first block that has entries is taken over whole; later ones are appended by moving
        // their names and pair lists. An empty block adds nothing.
        if (joined.empty())
            joined = std::move (block);
        else
            joined.insert (joined.end(), std::make_move_iterator (block.begin()), std::make_move_iterator (block.end()));
    }
    return joined;
}

// Hall, Spring and Shimmer, renamed on the copies so the quick list tells the three apart;
// the table keeps its own names.
PresetList getCuratedReverbPresets()
{
    // The names are indexed by the model each entry carries, so the order of this list and the
    // numbering of the reverb table must stay in step: an entry with model 2 gets the name at
    // index 2 as its prefix.
    const auto& modelNames = getReverbDeviceNames();
    auto curated = joinAlgorithms (&getReverbFactoryPresets, { 0, 2, 3 });
    for (auto& preset : curated)
        preset.name = modelNames[preset.model] + " / " + preset.name;
    return curated;
}

// The Delay's quick list is four presets of the current layout (model 0, P 100), which
// completion passes through unchanged.
PresetList getCuratedDelayPresets()
{
    // No static table is involved: the rows are turned into presets on each call.
    return getPresetsBuiltOnEveryCall (presetrows::curatedDelayPresetRows);
}

// Gives the quick list before completion, so entries may still lack keys or carry model -1. A type
// without a case of its own takes its full list, which is empty for None and for unknown values.
PresetList getCuratedSource (int type)
{
    switch (static_cast<InstrumentEffectType> (type))
    {
        case InstrumentEffectType::Delay:      return getCuratedDelayPresets();
        case InstrumentEffectType::Reverb:     return getCuratedReverbPresets();
        // This call and the Flanger, Chorus and Tremolo ones match those in
        // getFactoryPresetsForType. The two switches are independent, so a different model chosen
        // there does not reach the quick list unless it is changed here too.
        case InstrumentEffectType::Phaser:     return getPhaserFactoryPresets (0);
        case InstrumentEffectType::Flanger:    return getFlangerFactoryPresets (0);
        case InstrumentEffectType::Chorus:     return getChorusFactoryPresets (1);
        case InstrumentEffectType::Tremolo:    return getTremoloFactoryPresets (0);
        // Narrower than the full mapping, which asks the compressor table for all models.
        case InstrumentEffectType::Compressor: return getCompressorFactoryPresets (0);
        default:                               return getFactoryPresetsForType (type);
    }
}
} // namespace

// A type added to the enumeration needs a case here; until then it falls to the default and gets
// an empty list, and the quick list is empty as well unless getCuratedSource names the type.
std::vector<EffectFactoryPreset> getFactoryPresetsForType (int type)
{
    // The value comes from stored state and hosts: only the listed cases read a table.
    switch (static_cast<InstrumentEffectType> (type))
    {
        case InstrumentEffectType::Delay:                   return getDelayFactoryPresets (allModels);
        case InstrumentEffectType::Reverb:                  return getReverbFactoryPresets (allModels);
        case InstrumentEffectType::Phaser:                  return getPhaserFactoryPresets (0);
        // These entries carry model -1 and name their algorithm in H, so the returned model does
        // not tell which list they came from.
        case InstrumentEffectType::Flanger:                 return getFlangerFactoryPresets (0);
        case InstrumentEffectType::Chorus:                  return getChorusFactoryPresets (1);
        case InstrumentEffectType::Doubler:                 return getDoublerFactoryPresets (0);
        case InstrumentEffectType::RotarySpeaker:           return getRotarySpeakerFactoryPresets (0);
        case InstrumentEffectType::Tremolo:                 return getTremoloFactoryPresets (0);
        case InstrumentEffectType::RingMod:                 return getRingModFactoryPresets (0);
        case InstrumentEffectType::PitchShift:              return getPitchShiftFactoryPresets (allModels);
        case InstrumentEffectType::Compressor:              return getCompressorFactoryPresets (allModels);
        case InstrumentEffectType::Distortion:              return getDistortionFactoryPresets (allModels);
        case InstrumentEffectType::Filter:                  return getFilterFactoryPresets (allModels);
        // Both algorithms use the same preset names, so each name turns up twice in this list and
        // only the model tells the two entries apart.
        case InstrumentEffectType::ParametricEQ:            return joinAlgorithms (&getEqFactoryPresets, { 0, 1 });
        case InstrumentEffectType::NoiseGate:               return getNoiseGateFactoryPresets (allModels);
        case InstrumentEffectType::Limiter:                 return getLimiterFactoryPresets (allModels);
        // The ten lo-fi algorithms are shared out without overlap: 0 here, then 1 and 2, 3 to 5, 6
        // and 7, and 8 and 9 in the cases further down. A number used in two cases would offer its
        // presets under two types.
        case InstrumentEffectType::Bitcrusher:              return getLoFiFactoryPresets (0);
        // The utility family is split the same way: 0 to 3 here, 4 for GainTrim, 5 for StereoMono
        // and 6 to 8 for PhasePolarity.
        case InstrumentEffectType::StereoWidth:             return joinAlgorithms (&getUtilityFactoryPresets, { 0, 1, 2, 3 });
        case InstrumentEffectType::Vibrato:                 return getVibratoFactoryPresets (0);
        // Covers "Classic" only; the "Barberpole" list, model 1, is not part of this answer.
        case InstrumentEffectType::FrequencyShifter:        return getFrequencyShifterFactoryPresets (0);
        case InstrumentEffectType::Scanner:                 return getScannerFactoryPresets (0);
        case InstrumentEffectType::DopplerOrbit:            return getDopplerOrbitFactoryPresets();
        case InstrumentEffectType::PhaseModulator:          return getPhaseModulatorFactoryPresets (0);
        case InstrumentEffectType::CombModulator:           return getCombModulatorFactoryPresets (0);
        case InstrumentEffectType::PitchHarmony:            return getPitchHarmonyFactoryPresets (allModels);
        case InstrumentEffectType::Octaver:                 return getOctaverFactoryPresets (allModels);
        case InstrumentEffectType::Saturation:              return getSaturationFactoryPresets (allModels);
        case InstrumentEffectType::AmpPreamp:               return getAmpPreampFactoryPresets (allModels);
        case InstrumentEffectType::Exciter:                 return getExciterFactoryPresets (allModels);
        // A single algorithm needs no join. The entries keep the family number as model: those of
        // GraphicEQ carry 2 and those of ToneStack 7, not 0.
        case InstrumentEffectType::GraphicEQ:               return getEqFactoryPresets (2);
        case InstrumentEffectType::DynamicEQ:               return getEqFactoryPresets (3);
        case InstrumentEffectType::ProgramShelvingEQ:       return joinAlgorithms (&getEqFactoryPresets, { 4, 5 });
        case InstrumentEffectType::TiltEQ:                  return getEqFactoryPresets (6);
        case InstrumentEffectType::ToneStack:               return getEqFactoryPresets (7);
        case InstrumentEffectType::SampleRateReduction:     return joinAlgorithms (&getLoFiFactoryPresets, { 1, 2 });
        case InstrumentEffectType::CodecDigitalDegradation: return joinAlgorithms (&getLoFiFactoryPresets, { 3, 4, 5 });
        case InstrumentEffectType::NoiseMedia:              return joinAlgorithms (&getLoFiFactoryPresets, { 6, 7 });
        case InstrumentEffectType::DropoutDamage:           return joinAlgorithms (&getLoFiFactoryPresets, { 8, 9 });
        case InstrumentEffectType::GainTrim:                return getUtilityFactoryPresets (4);
        case InstrumentEffectType::StereoMono:              return getUtilityFactoryPresets (5);
        case InstrumentEffectType::PhasePolarity:           return joinAlgorithms (&getUtilityFactoryPresets, { 6, 7, 8 });
        case InstrumentEffectType::Panner:                  return getPannerFactoryPresets();
        case InstrumentEffectType::PitchCorrection:         return getPitchCorrectionFactoryPresets (allModels);
        case InstrumentEffectType::Creative:                return getCreativeFactoryPresets (allModels);
        case InstrumentEffectType::None:
        case InstrumentEffectType::Tuner:
        case InstrumentEffectType::Metering:
        default:                                            return {};
    }
}

// Goes through the int overload so that both share one switch.
std::vector<EffectFactoryPreset> getFactoryPresetsForType (InstrumentEffectType type)
{
    return getFactoryPresetsForType (static_cast<int> (type));
}

std::vector<EffectFactoryPreset> getCuratedFactoryPresets (int type)
{
    // The list belongs to this call, so its entries can be replaced in place. An empty source
    // stays empty: None gets no entry made of defaults.
    auto presets = getCuratedSource (type);
    // completeFactoryPreset builds a separate preset before the assignment, so reading and
    // overwriting the same entry is fine. An entry with model -1 goes in as model 0.
    for (auto& preset : presets)
        preset = completeFactoryPreset (type, preset);
    return presets;
}

std::vector<EffectFactoryPreset> getCuratedFactoryPresets (InstrumentEffectType type)
{
    return getCuratedFactoryPresets (static_cast<int> (type));
}

} // namespace zarvo
