/*
 * Rewrites the knob captions of a slot's card to suit the model the slot holds.
 * refreshSlotModelControls picks a handler by effect type; the handler works out a model or choice
 * number, fetches the caption list for it and hands that to applyCaptions, which writes entry i
 * into the cell of letter i. A stored value is read in one of three ways: nearestModel rounds it,
 * choiceOf decodes it, and familyDevice rounds it for a type that belongs to a family. Noise Gate
 * and Limiter ignore the value and ask the EffectModelReader.
 */
#include "ui/rack/SlotModelCaptions.h"

#include "effects/catalogue/EffectControlLayouts.h"
#include "effects/catalogue/EffectFamilies.h"
#include "effects/catalogue/EffectModels.h"
#include "effects/catalogue/EffectTypes.h"
#include "effects/catalogue/EffectVariantCaptions.h"
#include "ui/rack/RackModelCaptions.h"
#include "ui/rack/SlotNaming.h"

#include <cmath>

namespace zarvo
{

namespace
{
using Type = InstrumentEffectType;

// N is part of the type, so applyCaptions can't pair letters with a caption list of another
// length.
template <size_t N>
using Letters = std::array<const char*, N>;

// The letters each caption list belongs to, in list order.
constexpr Letters<2> lettersGH { "G", "H" };
constexpr Letters<3> lettersGHI { "G", "H", "I" };
constexpr Letters<3> lettersHIJ { "H", "I", "J" };
constexpr Letters<3> lettersIJK { "I", "J", "K" };
constexpr Letters<3> lettersDEF { "D", "E", "F" };
constexpr Letters<6> lettersCToH { "C", "D", "E", "F", "G", "H" };
// F is left out here and in the eight-letter list below, so its caption stays as it was; in this
// list entry 3 belongs to G, not F.
constexpr Letters<6> lettersCDEGHI { "C", "D", "E", "G", "H", "I" };
constexpr Letters<8> lettersABCDEGHI { "A", "B", "C", "D", "E", "G", "H", "I" };
constexpr Letters<9> lettersAToI { "A", "B", "C", "D", "E", "F", "G", "H", "I" };
constexpr Letters<10> lettersGToP { "G", "H", "I", "J", "K", "L", "M", "N", "O", "P" };
constexpr Letters<16> lettersAToP { "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P" };

// Choices of the control that holds the model, where the choices outnumber the models.
constexpr int numChoices7 = 7;
// These counts go to decodeEffectChoice together with the value, so they have to match the count
// the value was encoded with.
constexpr int numPhaserChoices = 8;
constexpr int numScanningChoices = 6; // Scanner and Phase Modulator

// Matches the whole parameter id, slot part plus letter. The pointer leads into group.cells and is
// null when the card has no such cell.
KnobCell* findLetterCell (EffectGroup& group, const juce::String& letter)
{
    const auto parameterId = makeEffectSlotId (group.slotIndex) + letter;
    for (auto& cell : group.cells)
        if (cell.parameterId == parameterId)
            return &cell;
    return nullptr;
}

void setCellCaption (EffectGroup& group, const juce::String& letter, const juce::String& caption)
{
    auto* cell = findLetterCell (group, letter);
    // A letter the card lacks, or whose cell has no caption or knob, is skipped, so a list may
    // name more letters than a card shows.
    if (cell == nullptr || cell->caption == nullptr || cell->knob == nullptr)
        return;
    cell->caption->setText (caption.toUpperCase(), juce::dontSendNotification);
}

template <size_t N>
void applyCaptions (EffectGroup& group, const Letters<N>& letters, const VariantCaptions<N>& captions)
{
    // Empty captions are written too, which clears what the previous model left there.
    for (size_t i = 0; i < N; ++i)
        setCellCaption (group, letters[i], captions[i]);
}

// The nearest of numModels models; no number reads as the first.
int nearestModel (float value, int numModels)
{
    if (! std::isfinite (value) || numModels < 1)
        return 0;
    // Clamped before rounding: of 8 models, 7.6 becomes 7, 2.6 becomes 3 and -1 becomes 0.
    return juce::roundToInt (juce::jlimit (0.0f, static_cast<float> (numModels - 1), value));
}

int choiceOf (float value, int numChoices)
{
    return std::isfinite (value) ? decodeEffectChoice (value, numChoices) : 0;
}

// The stored "Device" value as a family reads it; no number reads as the type's starting value.
int familyDevice (float value, int type)
{
    // The fallback is the type's own starting value, not 0 as in the two readers above. A finite
    // value is only held within -1000..1000, so the result can still lie outside the family's
    // range; the algorithm lookup that follows takes it together with the type.
    if (! std::isfinite (value))
        return getDefaultFamilyAlgorithm (type);
    // Far beyond every family's range, and safe to round.
    return juce::roundToInt (juce::jlimit (-1000.0f, 1000.0f, value));
}

// Sixteen captions, one for each letter from A to P; a group with no cells has none to label and
// is left at once.
void applyFamilyCaptions (EffectGroup& group, const VariantCaptions<16>& captions)
{
    if (! group.cells.empty())
        applyCaptions (group, lettersAToP, captions);
}
} // namespace

void refreshDelayDeviceControls (EffectGroup& group, float value)
{
    // The count comes from the name list, so a model added there widens the range without a change
    // here.
    applyCaptions (group, lettersGHI, getDelayVariantControlNames (nearestModel (value, getDelayDeviceNames().size())));
}

void refreshReverbDeviceControls (EffectGroup& group, float value)
{
    // The captions come from the rack's own table of 8 rows. A model past it would get two empty
    // captions and clear G and H, so the name list and that table have to keep the same length.
    applyCaptions (group, lettersGH, getReverbVariantControlNames (nearestModel (value, getReverbDeviceNames().size())));
}

void refreshPhaserDeviceControls (EffectGroup& group, float value)
{
    // The choice goes to the caption lookup as decoded, with no step from choice to model; Chorus
    // and Tremolo have one.
    applyCaptions (group, lettersHIJ, getPhaserVariantControlNames (choiceOf (value, numPhaserChoices)));
}

void refreshFlangerDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersIJK, getFlangerVariantControlNames (choiceOf (value, numChoices7)));
}

void refreshChorusDeviceControls (EffectGroup& group, float value)
{
    // With more choices than models, the decoded choice isn't a model number and has to be
    // translated before the captions are looked up.
    const auto model = getChorusModelOfChoice (choiceOf (value, numChoices7));
    applyCaptions (group, lettersCToH, getChorusVariantControlNames (model));
}

void refreshDoublerDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersDEF, getDoublerVariantControlNames (choiceOf (value, numChoices7)));
}

void refreshRotarySpeakerDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersDEF, getRotarySpeakerVariantControlNames (choiceOf (value, numChoices7)));
}

void refreshTremoloDeviceControls (EffectGroup& group, float value)
{
    const auto model = getTremoloModelOfChoice (choiceOf (value, numChoices7));
    // D's caption is the rack's own and is written apart from the G to P list; for model 3 it is
    // empty, which blanks the text.
    setCellCaption (group, "D", getTremoloShapeCaption (model));
    applyCaptions (group, lettersGToP, getTremoloVariantControlNames (model));
}

void refreshRingModDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersGHI, getRingModVariantControlNames (choiceOf (value, numChoices7)));
}

void refreshPitchShiftDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersCDEGHI,
                   getPitchShiftVariantControlNames (nearestModel (value, getPitchShiftDeviceNames().size())));
}

void refreshCompressorDeviceControls (EffectGroup& group, float value)
{
    // The number of models comes from the name list here, yet the value is decoded as a choice,
    // not rounded as for Distortion below.
    applyCaptions (group, lettersABCDEGHI,
                   getCompressorVariantControlNames (choiceOf (value, getCompressorDeviceNames().size())));
}

void refreshDistortionDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersABCDEGHI,
                   getDistortionVariantControlNames (nearestModel (value, getDistortionDeviceNames().size())));
}

void refreshFilterDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersAToI, getFilterVariantControlNames (nearestModel (value, getFilterDeviceNames().size())));
}

void refreshNoiseGateDeviceControls (EffectGroup& group, const EffectModelReader& models)
{
    // Asks the reader by slot index and takes no value, so the one given to
    // refreshSlotModelControls plays no part.
    applyCaptions (group, lettersABCDEGHI, getNoiseGateVariantControlNames (models.getNoiseGateDevice (group.slotIndex)));
}

void refreshLimiterDeviceControls (EffectGroup& group, const EffectModelReader& models)
{
    applyCaptions (group, lettersABCDEGHI, getLimiterVariantControlNames (models.getLimiterDevice (group.slotIndex)));
}

void refreshVibratoDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersGHI, getVibratoVariantControlNames (choiceOf (value, numChoices7)));
}

void refreshFrequencyShifterDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersGHI, getFrequencyShifterVariantControlNames (choiceOf (value, numChoices7)));
}

void refreshScannerDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersGHI, getScannerVariantControlNames (choiceOf (value, numScanningChoices)));
}

void refreshDopplerOrbitDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersGHI,
                   getDopplerOrbitVariantControlNames (choiceOf (value, getDopplerOrbitDeviceNames().size())));
}

void refreshPhaseModulatorDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersGHI, getPhaseModulatorVariantControlNames (choiceOf (value, numScanningChoices)));
}

void refreshCombModulatorDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersGHI, getCombModulatorVariantControlNames (choiceOf (value, numChoices7)));
}

void refreshPitchHarmonyDeviceControls (EffectGroup& group, float value)
{
    // From here to Creative the stored value is taken as the model number itself, so it is
    // rounded, not decoded.
    applyCaptions (group, lettersABCDEGHI,
                   getPitchHarmonyVariantControlNames (nearestModel (value, getPitchHarmonyDeviceNames().size())));
}

void refreshOctaverDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersABCDEGHI,
                   getOctaverVariantControlNames (nearestModel (value, getOctaverDeviceNames().size())));
}

void refreshSaturationDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersABCDEGHI,
                   getSaturationVariantControlNames (nearestModel (value, getSaturationDeviceNames().size())));
}

void refreshAmpPreampDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersABCDEGHI,
                   getAmpPreampVariantControlNames (nearestModel (value, getAmpPreampDeviceNames().size())));
}

void refreshExciterDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersABCDEGHI,
                   getExciterVariantControlNames (nearestModel (value, getExciterDeviceNames().size())));
}

void refreshPitchCorrectionDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersABCDEGHI,
                   getPitchCorrectionVariantControlNames (nearestModel (value, getPitchCorrectionDeviceNames().size())));
}

void refreshCreativeDeviceControls (EffectGroup& group, float value)
{
    applyCaptions (group, lettersAToI, getCreativeVariantControlNames (nearestModel (value, getCreativeDeviceNames().size())));
}

void refreshEqDeviceControls (EffectGroup& group, float value)
{
    const auto type = group.effectType;
    // The type is needed twice: for familyDevice's fallback, then with the device number in
    // getEqAlgorithm, whose result selects the captions.
    applyFamilyCaptions (group, getEqVariantControlNames (getEqAlgorithm (type, familyDevice (value, type))));
}

void refreshLoFiDeviceControls (EffectGroup& group, float value)
{
    const auto type = group.effectType;
    applyFamilyCaptions (group, getLoFiVariantControlNames (getLoFiAlgorithm (type, familyDevice (value, type))));
}

void refreshUtilityDeviceControls (EffectGroup& group, float value)
{
    const auto type = group.effectType;
    applyFamilyCaptions (group, getUtilityVariantControlNames (getUtilityAlgorithm (type, familyDevice (value, type))));
}

// Returns true when the type has a handler, even if no cell on the card matched, and false with
// the group untouched for the rest.
bool refreshSlotModelControls (EffectGroup& group, float value, const EffectModelReader& models)
{
    const auto type = group.effectType;
    // Family types have no row in the table below, so they must be caught here. Noise Gate and
    // Limiter are caught before it too, because their handlers take the reader and don't fit the
    // Handler signature.
    if (isEqFamilyType (type))
        refreshEqDeviceControls (group, value);
    else if (isLoFiFamilyType (type))
        refreshLoFiDeviceControls (group, value);
    else if (isUtilityFamilyType (type))
        refreshUtilityDeviceControls (group, value);
    else if (type == static_cast<int> (Type::NoiseGate))
        refreshNoiseGateDeviceControls (group, models);
    else if (type == static_cast<int> (Type::Limiter))
        refreshLimiterDeviceControls (group, models);
    else
    {
        using Handler = void (*) (EffectGroup&, float);
        struct Row
        {
            Type type;
            Handler handler;
        };
        // Each type appears once, so the order of rows doesn't matter. A new type with captions
        // needs a row here, or the search ends in false and its captions stay unchanged.
        static constexpr Row rows[] {
            { Type::Delay, refreshDelayDeviceControls },
            { Type::Reverb, refreshReverbDeviceControls },
            { Type::Phaser, refreshPhaserDeviceControls },
            { Type::Flanger, refreshFlangerDeviceControls },
            { Type::Chorus, refreshChorusDeviceControls },
            { Type::Doubler, refreshDoublerDeviceControls },
            { Type::RotarySpeaker, refreshRotarySpeakerDeviceControls },
            { Type::Tremolo, refreshTremoloDeviceControls },
            { Type::RingMod, refreshRingModDeviceControls },
            { Type::PitchShift, refreshPitchShiftDeviceControls },
            { Type::Compressor, refreshCompressorDeviceControls },
            { Type::Distortion, refreshDistortionDeviceControls },
            { Type::Filter, refreshFilterDeviceControls },
            { Type::Vibrato, refreshVibratoDeviceControls },
            { Type::FrequencyShifter, refreshFrequencyShifterDeviceControls },
            { Type::Scanner, refreshScannerDeviceControls },
            { Type::DopplerOrbit, refreshDopplerOrbitDeviceControls },
            { Type::PhaseModulator, refreshPhaseModulatorDeviceControls },
            { Type::CombModulator, refreshCombModulatorDeviceControls },
            { Type::PitchHarmony, refreshPitchHarmonyDeviceControls },
            { Type::Octaver, refreshOctaverDeviceControls },
            { Type::Saturation, refreshSaturationDeviceControls },
            { Type::AmpPreamp, refreshAmpPreampDeviceControls },
            { Type::Exciter, refreshExciterDeviceControls },
            { Type::PitchCorrection, refreshPitchCorrectionDeviceControls },
            { Type::Creative, refreshCreativeDeviceControls },
        };
        for (const auto& row : rows)
            if (static_cast<int> (row.type) == type)
            {
                row.handler (group, value);
                return true;
            }
        return false;
    }
    return true;
}

} // namespace zarvo
