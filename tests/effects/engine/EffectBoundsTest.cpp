#include "effects/catalogue/EffectFamilies.h"
#include "effects/catalogue/EffectModels.h"
#include "effects/engine/EffectSlotProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

namespace zarvo
{
namespace
{

using Type = InstrumentEffectType;

// The "Device" values of a type's models: positions in its list, or for the EQ, lo-fi and
// utility families the family algorithm numbers, which run consecutively per type.
std::vector<int> deviceValues (int type)
{
    const juce::StringArray* names = nullptr;
    int first = 0;

    if (isEqFamilyType (type))           names = &getEqDeviceNames (type);
    else if (isLoFiFamilyType (type))    names = &getLoFiDeviceNames (type);
    else if (isUtilityFamilyType (type)) names = &getUtilityDeviceNames (type);

    if (names != nullptr)
        first = getDefaultFamilyAlgorithm (type);

    switch (static_cast<Type> (type))
    {
        case Type::Delay:            names = &getDelayDeviceNames(); break;
        case Type::Reverb:           names = &getReverbDeviceNames(); break;
        case Type::Phaser:           names = &getPhaserDeviceNames(); break;
        case Type::Flanger:          names = &getFlangerDeviceNames(); break;
        case Type::Chorus:           names = &getChorusDeviceNames(); break;
        case Type::Doubler:          names = &getDoublerDeviceNames(); break;
        case Type::RotarySpeaker:    names = &getRotarySpeakerDeviceNames(); break;
        case Type::Tremolo:          names = &getTremoloDeviceNames(); break;
        case Type::RingMod:          names = &getRingModDeviceNames(); break;
        case Type::PitchShift:       names = &getPitchShiftDeviceNames(); break;
        case Type::Compressor:       names = &getCompressorDeviceNames(); break;
        case Type::Distortion:       names = &getDistortionDeviceNames(); break;
        case Type::Filter:           names = &getFilterDeviceNames(); break;
        case Type::NoiseGate:        names = &getNoiseGateDeviceNames(); break;
        case Type::Limiter:          names = &getLimiterDeviceNames(); break;
        case Type::Vibrato:          names = &getVibratoDeviceNames(); break;
        case Type::FrequencyShifter: names = &getFrequencyShifterDeviceNames(); break;
        case Type::Scanner:          names = &getScannerDeviceNames(); break;
        case Type::DopplerOrbit:     names = &getDopplerOrbitDeviceNames(); break;
        case Type::PhaseModulator:   names = &getPhaseModulatorDeviceNames(); break;
        case Type::CombModulator:    names = &getCombModulatorDeviceNames(); break;
        case Type::PitchHarmony:     names = &getPitchHarmonyDeviceNames(); break;
        case Type::Octaver:          names = &getOctaverDeviceNames(); break;
        case Type::Saturation:       names = &getSaturationDeviceNames(); break;
        case Type::AmpPreamp:        names = &getAmpPreampDeviceNames(); break;
        case Type::Exciter:          names = &getExciterDeviceNames(); break;
        case Type::PitchCorrection:  names = &getPitchCorrectionDeviceNames(); break;
        case Type::Creative:         names = &getCreativeDeviceNames(); break;
        default: break;
    }

    std::vector<int> values;
    const int count = names != nullptr ? juce::jmax (1, names->size()) : 1;
    for (int i = 0; i < count; ++i)
        values.push_back (first + i);
    return values;
}

enum class Letters { minimum, maximum, random };

EffectSlotParameters makeRecord (int type, int device, Letters letters, std::uint32_t seed)
{
    EffectSlotParameters record;
    record.type = static_cast<Type> (type);
    record.model = device;
    record.mix = 100.0f;
    std::mt19937 random (seed);
    std::uniform_real_distribution<float> percent (0.0f, 100.0f);
    for (auto field : effectSlotLetterFields)
        record.*field = letters == Letters::minimum ? 0.0f : letters == Letters::maximum ? 100.0f : percent (random);
    record.tempoSync = record.e >= 50.0f ? 1 : 0;
    return record;
}

// Each type's ceiling in dB for full-scale input: the most its controls can add (boosts,
// drive, resonance and feedback peaks, output trims) at 44.1 and 192 kHz, where every design
// is as drawn, with 3 dB or more to spare. Index: the type's number.
constexpr float ceilingDb[numEffectTypeValues] = {
    0,
    6, 6, 30, 18, 12, 6, 9, 6, 3, 6,       //  1 Delay .. 10 Pitch Shift
    6, 6, 36, 27, 9, 6, 3, 18, 6, 12,      // 11 Compressor .. 20 Frequency Shifter
    6, 6, 12, 12, 6, 9, 6, 21, 15, 30,     // 21 Scanner .. 30 Graphic EQ
    21, 33, 21, 21, 9, 12, 9, 6, 33, 15,   // 31 Dynamic EQ .. 40 Stereo / Mono
    15, 3, 3, 6, 12, 15,                   // 41 Phase / Polarity .. 46 Creative
};

struct Run
{
    float peak = 0.0f;       // under noise, DC and denormal input
    bool finite = true;
    bool grewAfterInput = false;
    bool awakeWhenQuiet = false;
};

// Full-scale noise, DC, denormals and a burst of NaN and infinity, then silence: the tail
// must not grow, and once the output has been quiet for the type's tail the slot sleeps.
Run drive (EffectSlotProcessor& slot, const EffectSlotParameters& record, double rate, double silentSeconds)
{
    Run run;
    NoteActivityInfo notes;
    std::mt19937 random (1);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    const auto samples = [rate] (double seconds) { return static_cast<int> (seconds * rate); };

    const auto step = [&] (float left, float right)
    {
        slot.processSample (record, left, right, rate, 120.0f, 220.0f, notes);
        run.finite = run.finite && std::isfinite (left) && std::isfinite (right);
        return std::max (std::abs (left), std::abs (right));
    };

    for (int i = 0, n = samples (0.1); i < n; ++i)
        run.peak = std::max (run.peak, step (noise (random), noise (random)));
    for (int i = 0, n = samples (0.05); i < n; ++i)
        run.peak = std::max (run.peak, step (1.0f, 1.0f));
    for (int i = 0, n = samples (0.02); i < n; ++i)
        run.peak = std::max (run.peak, step ((i & 1) != 0 ? 1.0e-40f : -1.0e-39f, 3.0e-41f));
    for (int i = 0; i < 64; ++i)
        step (std::numeric_limits<float>::quiet_NaN(), (i & 1) != 0 ? std::numeric_limits<float>::infinity() : 0.0f);

    // Echoes may arrive late, so the last quarter of the silence is held against all before it.
    const int window = samples (silentSeconds);
    const auto tailSamples = static_cast<int> (EffectSlotProcessor::getTailSeconds (record.type) * rate);
    float earlier = 0.0f, last = 0.0f;
    int quiet = 0;
    for (int i = 0; i < window && ! slot.isAsleep(); ++i)
    {
        const auto out = step (0.0f, 0.0f);
        auto& peak = i < window / 4 * 3 ? earlier : last;
        peak = std::max (peak, out);
        quiet = out > 0.00001f ? 0 : quiet + 1;
        run.awakeWhenQuiet = run.awakeWhenQuiet || (quiet > tailSamples + 2 && ! slot.isAsleep());
    }
    run.grewAfterInput = last > earlier * 1.05f + 1.0e-6f;
    return run;
}

// Every type and model at 8, 44.1 and 192 kHz with every letter at its minimum, at its
// maximum and at seeded random values: the output stays finite and under the type's ceiling,
// a low rate never adds more than 3 dB over the rates the designs are drawn for, a tail
// never grows once the input stops, and the slot falls asleep after its tail.
TEST (EffectBounds, EveryTypeAndModelStaysFiniteBoundedAndFallsAsleep)
{
    juce::ScopedNoDenormals noDenormals;
    const double rates[] = { 8000.0, 44100.0, 192000.0 };
    float worst[3][numEffectTypeValues] {};
    auto slot = std::make_unique<EffectSlotProcessor>();

    for (int r = 0; r < 3; ++r)
    {
        const auto rate = rates[r];
        slot->prepare (rate);
        for (int type = 1; type < numEffectTypeValues; ++type)
            for (const int device : deviceValues (type))
                for (const auto letters : { Letters::minimum, Letters::maximum, Letters::random })
                {
                    slot->reset (rate);
                    const auto record = makeRecord (type, device, letters, static_cast<std::uint32_t> (type * 100 + device));
                    // Tails are heard out at the lower rates only, to keep the table quick.
                    const auto silent = rate < 100000.0 ? EffectSlotProcessor::getTailSeconds (record.type) + 2.0 : 0.5;
                    const auto run = drive (*slot, record, rate, silent);
                    const auto where = ::testing::Message() << "type " << type << " model " << device << " letters "
                                                            << static_cast<int> (letters) << " at " << rate << " Hz";
                    worst[r][type] = std::max (worst[r][type], run.peak);
                    EXPECT_TRUE (run.finite) << where;
                    EXPECT_LE (20.0f * std::log10 (run.peak + 1.0e-30f), ceilingDb[type]) << where;
                    if (rate < 100000.0)
                    {
                        EXPECT_FALSE (run.grewAfterInput) << where;
                    }
                    EXPECT_FALSE (run.awakeWhenQuiet) << where;
                }
    }

    for (int type = 1; type < numEffectTypeValues; ++type)
        EXPECT_LE (worst[0][type], std::max (worst[1][type], worst[2][type]) * 1.4125f) << "type " << type << " at 8 kHz";
}

} // namespace
} // namespace zarvo
