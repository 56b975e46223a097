/*
 * Checks how EffectModelReader turns the raw numbers held in an effect slot's parameters into
 * model and algorithm numbers. Two tables pair a getter with a stored value and the expected
 * result, and a test walks each table, writes the value into one fixed slot and calls the getter
 * through its member pointer. Rows for an absent parameter write nothing and ask for slot 8
 * instead. Values stay in the slot from row to row within a test, so a row that reads it must
 * write its own value first. The last test writes through the parameters rather than into their
 * cells.
 */
#include "ui/rack/EffectModelReader.h"

#include "effects/catalogue/EffectTypes.h"
#include "ui/cells/CellTestSupport.h"

#include <limits>

namespace zarvo
{
namespace
{
using Getter = int (EffectModelReader::*) (int) const;

// NaN compares false with everything, so a plain clamp cannot be relied on to catch it. The rows
// expect a fixed fallback: 0 from the model getters, but 4 for shelving and 10 for metering, where
// 0 lies outside the family.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
// Infinity counts as a non-number and not as a very large value: the reverb row expects 0 for it,
// while the finite 3.0e20 expects the last model, 7. That finite value is beyond the range of int,
// so it has to be limited before any conversion.
constexpr float inf = std::numeric_limits<float>::infinity();

// One getter call and its result. Rows are filled by position, so the field order must match the
// table. For example, the compressor has five choices: 37.5 x 4 / 100 = 1.5, which rounds to the
// even 2, and its model is 2.
struct ModelRow
{
    const char* name;
    Getter getter;
    const char* suffix; // "" : the slot has no such parameter (slot index 8)
    // Not used when the suffix is empty, since nothing is written then.
    float stored;
    // The model number, which can differ from the position of the choice: chorus at 100 is the
    // last choice, yet it expects model 0.
    int expected;
};

// Stored values go straight into the parameter's value cell, as a host or a preset may leave
// them, so that halves, out-of-range values and non-numbers reach the getters.
const ModelRow modelRows[] {
    { "delay granular", &EffectModelReader::getDelayDevice, "Device", 7.0f, 7 },
    { "delay above the list", &EffectModelReader::getDelayDevice, "Device", 12.0f, 7 },
    { "delay below the list", &EffectModelReader::getDelayDevice, "Device", -3.0f, 0 },
    { "reverb half to even 0", &EffectModelReader::getReverbDevice, "Device", 0.5f, 0 },
    { "reverb half to even 2", &EffectModelReader::getReverbDevice, "Device", 1.5f, 2 },
    { "reverb half to even 2 again", &EffectModelReader::getReverbDevice, "Device", 2.5f, 2 },
    { "reverb nearest", &EffectModelReader::getReverbDevice, "Device", 5.6f, 6 },
    { "reverb NaN", &EffectModelReader::getReverbDevice, "Device", nan, 0 },
    { "reverb infinity", &EffectModelReader::getReverbDevice, "Device", inf, 0 },
    { "reverb huge", &EffectModelReader::getReverbDevice, "Device", 3.0e20f, 7 },
    { "pitch shift last", &EffectModelReader::getPitchShiftDevice, "Device", 3.0f, 3 },
    { "pitch shift clamped", &EffectModelReader::getPitchShiftDevice, "Device", 9.0f, 3 },
    { "distortion", &EffectModelReader::getDistortionDevice, "Device", 4.0f, 4 },
    { "filter", &EffectModelReader::getFilterDevice, "Device", 12.0f, 5 },
    { "noise gate", &EffectModelReader::getNoiseGateDevice, "Device", 2.0f, 2 },
    { "limiter", &EffectModelReader::getLimiterDevice, "Device", 4.5f, 4 },
    { "pitch harmony", &EffectModelReader::getPitchHarmonyDevice, "Device", 1.0f, 1 },
    { "octaver", &EffectModelReader::getOctaverDevice, "Device", 3.0f, 3 },
    { "saturation", &EffectModelReader::getSaturationDevice, "Device", 2.0f, 2 },
    { "amp", &EffectModelReader::getAmpPreampDevice, "Device", 3.4f, 3 },
    { "exciter clamped", &EffectModelReader::getExciterDevice, "Device", 3.0f, 2 },
    { "pitch correction", &EffectModelReader::getPitchCorrectionDevice, "Device", 2.0f, 2 },
    { "creative", &EffectModelReader::getCreativeDevice, "Device", 5.0f, 5 },
    { "delay missing", &EffectModelReader::getDelayDevice, "", 0.0f, 0 },

    // Choices: c = nearest (v x (k - 1) / 100), halves to even, then the choice's model.
    { "compressor tie 12.5 -> 0", &EffectModelReader::getCompressorDevice, "F", 12.5f, 0 },
    { "compressor tie 37.5 -> 2", &EffectModelReader::getCompressorDevice, "F", 37.5f, 2 },
    { "compressor 100", &EffectModelReader::getCompressorDevice, "F", 100.0f, 4 },
    { "compressor above", &EffectModelReader::getCompressorDevice, "F", 250.0f, 4 },
    { "compressor NaN", &EffectModelReader::getCompressorDevice, "F", nan, 0 },
    { "compressor infinity", &EffectModelReader::getCompressorDevice, "F", inf, 0 },
    { "doppler 50", &EffectModelReader::getDopplerOrbitDevice, "F", 50.0f, 3 },
    { "doppler tie 75 -> 4", &EffectModelReader::getDopplerOrbitDevice, "F", 75.0f, 4 },
    { "doppler below", &EffectModelReader::getDopplerOrbitDevice, "F", -20.0f, 0 },
    { "doppler minus infinity", &EffectModelReader::getDopplerOrbitDevice, "F", -inf, 0 },
    { "chorus Tri", &EffectModelReader::getChorusDevice, "I", 16.7f, 0 },
    { "chorus tie 25 -> Ensemble", &EffectModelReader::getChorusDevice, "I", 25.0f, 1 },
    { "chorus Spatial", &EffectModelReader::getChorusDevice, "I", 66.7f, 3 },
    { "chorus Drift", &EffectModelReader::getChorusDevice, "I", 100.0f, 0 },
    { "phaser Drift", &EffectModelReader::getPhaserDevice, "G", 100.0f, 0 },
    { "phaser tie 50 -> Vibe", &EffectModelReader::getPhaserDevice, "G", 50.0f, 1 },
    { "phaser Formant", &EffectModelReader::getPhaserDevice, "G", 85.7f, 3 },
    { "flanger Through Zero", &EffectModelReader::getFlangerDevice, "H", 16.7f, 1 },
    { "flanger MultiTap", &EffectModelReader::getFlangerDevice, "H", 83.3f, 4 },
    { "flanger Dual", &EffectModelReader::getFlangerDevice, "H", 50.0f, 0 },
    { "doubler Tape ADT", &EffectModelReader::getDoublerDevice, "C", 33.3f, 1 },
    { "doubler Detune", &EffectModelReader::getDoublerDevice, "C", 50.0f, 2 },
    { "tremolo Optical", &EffectModelReader::getTremoloDevice, "F", 50.0f, 2 },
    { "tremolo Pattern", &EffectModelReader::getTremoloDevice, "F", 83.3f, 3 },
    { "vibrato tie 25 -> BBD", &EffectModelReader::getVibratoDevice, "F", 25.0f, 2 },
    { "vibrato Warped", &EffectModelReader::getVibratoDevice, "F", 100.0f, 3 },
    { "rotary Single Rotor", &EffectModelReader::getRotarySpeakerDevice, "C", 16.7f, 1 },
    { "rotary Vintage Cabinet", &EffectModelReader::getRotarySpeakerDevice, "C", 33.3f, 0 },
    { "rotary NaN", &EffectModelReader::getRotarySpeakerDevice, "C", nan, 0 },
    { "comb Tuned Comb", &EffectModelReader::getTwoDeviceChoice, "F", 66.7f, 1 },
    { "comb tie 75 -> Tuned Comb", &EffectModelReader::getTwoDeviceChoice, "F", 75.0f, 1 },
    { "comb Dual Comb", &EffectModelReader::getTwoDeviceChoice, "F", 50.0f, 0 },
    { "comb Modulated Resonator", &EffectModelReader::getTwoDeviceChoice, "F", 83.3f, 0 },
    { "chorus missing", &EffectModelReader::getChorusDevice, "", 0.0f, 0 },
};

// Like ModelRow, but the getter also takes the effect type, because the type decides the valid
// range and the fallback: with the parameter missing, type 30 expects 2 and type 34 expects 7.
struct FamilyRow
{
    const char* name;
    int (EffectModelReader::*getter) (int, int) const;
    // Handed straight to the getter. The test never sets the slot's own type, so the result must
    // follow from this argument.
    int type;
    // False sends the call to slot 8, where there is no parameter to read, and leaves the stored
    // value unused.
    bool present;
    float stored;
    int expected;
};

// The family getters give the family algorithm, never the position in the type's list.
const FamilyRow familyRows[] {
    { "parametric linear", &EffectModelReader::getSlotEqAlgorithm, 14, true, 1.0f, 1 },
    { "parametric positive", &EffectModelReader::getSlotEqAlgorithm, 14, true, 7.0f, 1 },
    { "parametric half to even", &EffectModelReader::getSlotEqAlgorithm, 14, true, 0.5f, 0 },
    { "graphic missing", &EffectModelReader::getSlotEqAlgorithm, 30, false, 0.0f, 2 },
    { "graphic foreign value", &EffectModelReader::getSlotEqAlgorithm, 30, true, 5.0f, 2 },
    { "shelving Baxandall", &EffectModelReader::getSlotEqAlgorithm, 32, true, 5.0f, 5 },
    { "shelving NaN", &EffectModelReader::getSlotEqAlgorithm, 32, true, nan, 4 },
    { "tone stack missing", &EffectModelReader::getSlotEqAlgorithm, 34, false, 0.0f, 7 },
    { "codec ADPCM", &EffectModelReader::getSlotLoFiAlgorithm, 36, true, 4.0f, 4 },
    { "codec infinity", &EffectModelReader::getSlotLoFiAlgorithm, 36, true, inf, 3 },
    { "dropout missing", &EffectModelReader::getSlotLoFiAlgorithm, 38, false, 0.0f, 8 },
    { "bitcrusher", &EffectModelReader::getSlotLoFiAlgorithm, 17, true, 9.0f, 0 },
    { "metering 10", &EffectModelReader::getSlotUtilityAlgorithm, 43, true, 10.0f, 10 },
    { "metering 11", &EffectModelReader::getSlotUtilityAlgorithm, 43, true, 11.0f, 11 },
    { "metering 12", &EffectModelReader::getSlotUtilityAlgorithm, 43, true, 12.0f, 12 },
    { "metering beyond", &EffectModelReader::getSlotUtilityAlgorithm, 43, true, 40.0f, 12 },
    { "metering missing", &EffectModelReader::getSlotUtilityAlgorithm, 43, false, 0.0f, 10 },
    { "metering NaN", &EffectModelReader::getSlotUtilityAlgorithm, 43, true, nan, 10 },
    { "width Haas", &EffectModelReader::getSlotUtilityAlgorithm, 18, true, 1.0f, 1 },
    { "polarity All-Pass", &EffectModelReader::getSlotUtilityAlgorithm, 41, true, 8.0f, 8 },
    { "tuner", &EffectModelReader::getSlotUtilityAlgorithm, 42, true, 3.0f, 9 },
};

struct ModelGetters : test::CellFixture
{
    static constexpr int slot = 2;

    // Writes past the parameter's range and normalisation, which would otherwise keep values such
    // as NaN or -3 from reaching a getter.
    void store (const juce::String& suffix, float value)
    {
        auto* cell = processor->findRawParameterValue (makeSlotParameterPrefix (slot, "effectSlot") + suffix);
        // A failed ASSERT returns from this helper only. It prevents the null access below, but
        // the calling test carries on to its own check.
        ASSERT_NE (cell, nullptr) << suffix;
        cell->store (value);
    }
};

TEST_F (ModelGetters, ReadTheModelFromTheSlotParameters)
{
    // Built once, before any value is stored, so the rows pass only if the getters read the
    // parameters at the time of the call.
    const EffectModelReader reader (*processor);
    for (const auto& row : modelRows)
    {
        // Adds the row's name to any failure in this pass, including one raised inside store.
        SCOPED_TRACE (row.name);
        const auto present = juce::String (row.suffix).isNotEmpty();
        if (present)
            store (row.suffix, row.stored);
        // The inner parentheses are required, as a call binds more tightly than the member pointer
        // operator.
        EXPECT_EQ ((reader.*row.getter) (present ? slot : 8), row.expected);
    }
}

TEST_F (ModelGetters, FamiliesReadTheirAlgorithm)
{
    const EffectModelReader reader (*processor);
    for (const auto& row : familyRows)
    {
        SCOPED_TRACE (row.name);
        if (row.present)
            store ("Device", row.stored);
        // Slot 2 may still hold an earlier row's Device value, so rows without the parameter must
        // not read it.
        EXPECT_EQ ((reader.*row.getter) (row.present ? slot : 8, row.type), row.expected);
    }
}

TEST_F (ModelGetters, ChoiceValuesWrittenThroughTheParameterReadBack)
{
    // The host's way in: a normalised write, read back through the parameter's range.
    const EffectModelReader reader (*processor);
    const auto prefix = makeSlotParameterPrefix (slot, "effectSlot");
    // With seven choices, 50 x 6 / 100 = 3, and the choice at position 3 has model 2.
    setPlain (prefix + "I", 50.0f);
    EXPECT_EQ (reader.getChorusDevice (slot), 2); // "Vintage BBD"
    setPlain (prefix + "Device", 6.0f);
    EXPECT_EQ (reader.getReverbDevice (slot), 6);
    EXPECT_EQ (reader.getReverbDevice (slot + 1), 0); // the next slot keeps its own
    // The same Device value of 6 that reverb read as a model above. The getter and the type give
    // the number its meaning, and type 41 accepts 6 unchanged.
    EXPECT_EQ (reader.getSlotUtilityAlgorithm (slot, 41), 6);
}

} // namespace
} // namespace zarvo
