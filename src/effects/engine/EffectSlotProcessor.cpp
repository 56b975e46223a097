#include "effects/engine/EffectSlotProcessor.h"

#include "effects/catalogue/EffectSlotNormaliser.h"
#include "effects/catalogue/SyncDivisions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>
#include <vector>

namespace zarvo
{
namespace
{
using Type = InstrumentEffectType;


constexpr std::uint64_t familyMaskBit (int bit) noexcept
{
    return std::uint64_t { 1 } << bit;
}

// The prepare and reset of every family, by its mask bit, and the list of its long buffers
// (none for a family without). A kernel's prepare sizes its buffers (allocating) and resets;
// its reset works in place at the sizes of the last prepare.
struct FamilyLifecycle
{
    int bit;
    void (*prepare) (EffectFamilyStates&, double);
    void (*reset) (EffectFamilyStates&, double) noexcept;
    void (*listLongBuffers) (EffectFamilyStates&, LongBufferVisitor&) noexcept;
};

// A family's lifecycle through its state in EffectFamilyStates.
template <auto state, auto prepare, auto reset, auto listLongBuffers = nullptr>
constexpr FamilyLifecycle familyLifecycle (int bit) noexcept
{
    FamilyLifecycle lifecycle { bit,
                                [] (EffectFamilyStates& f, double rate) { prepare (f.*state, rate); },
                                [] (EffectFamilyStates& f, double rate) noexcept { reset (f.*state, rate); },
                                nullptr };
    if constexpr (! std::is_null_pointer_v<decltype (listLongBuffers)>)
        lifecycle.listLongBuffers = [] (EffectFamilyStates& f, LongBufferVisitor& visitor) noexcept { listLongBuffers (f.*state, visitor); };
    return lifecycle;
}

constexpr FamilyLifecycle familyLifecycles[] = {
    familyLifecycle<&EffectFamilyStates::delay, &prepareDelayState, &resetDelayState, &listDelayLongBuffers> (1),
    familyLifecycle<&EffectFamilyStates::reverb, &prepareReverbState, &resetReverbState, &listReverbLongBuffers> (2),
    familyLifecycle<&EffectFamilyStates::phaser, &preparePhaserState, &resetPhaserState> (3),
    familyLifecycle<&EffectFamilyStates::flanger, &prepareFlangerState, &resetFlangerState, &listFlangerLongBuffers> (4),
    familyLifecycle<&EffectFamilyStates::chorus, &prepareChorusState, &resetChorusState, &listChorusLongBuffers> (5),
    familyLifecycle<&EffectFamilyStates::doubler, &prepareDoublerState, &resetDoublerState, &listDoublerLongBuffers> (6),
    familyLifecycle<&EffectFamilyStates::rotarySpeaker, &prepareRotarySpeakerState, &resetRotarySpeakerState, &listRotarySpeakerLongBuffers> (7),
    familyLifecycle<&EffectFamilyStates::tremolo, &prepareTremoloState, &resetTremoloState> (8),
    familyLifecycle<&EffectFamilyStates::ringMod, &prepareRingModState, &resetRingModState> (9),
    familyLifecycle<&EffectFamilyStates::pitchShift, &preparePitchShiftState, &resetPitchShiftState, &listPitchShiftLongBuffers> (10),
    familyLifecycle<&EffectFamilyStates::compressor, &prepareCompressorState, &resetCompressorState> (11),
    familyLifecycle<&EffectFamilyStates::distortion, &prepareDistortionState, &resetDistortionState> (12),
    familyLifecycle<&EffectFamilyStates::filter, &prepareFilterState, &resetFilterState> (13),
    familyLifecycle<&EffectFamilyStates::eq, &prepareEqState, &resetEqState> (14),
    familyLifecycle<&EffectFamilyStates::noiseGate, &prepareNoiseGateState, &resetNoiseGateState> (15),
    familyLifecycle<&EffectFamilyStates::limiter, &prepareLimiterState, &resetLimiterState, &listLimiterLongBuffers> (16),
    familyLifecycle<&EffectFamilyStates::loFi, &prepareLoFiState, &resetLoFiState, &listLoFiLongBuffers> (17),
    familyLifecycle<&EffectFamilyStates::vibrato, &prepareVibratoState, &resetVibratoState, &listVibratoLongBuffers> (19),
    familyLifecycle<&EffectFamilyStates::frequencyShifter, &prepareFrequencyShifterState, &resetFrequencyShifterState> (20),
    familyLifecycle<&EffectFamilyStates::scanner, &prepareScannerState, &resetScannerState, &listScannerLongBuffers> (21),
    familyLifecycle<&EffectFamilyStates::dopplerOrbit, &prepareDopplerOrbitState, &resetDopplerOrbitState, &listDopplerOrbitLongBuffers> (22),
    familyLifecycle<&EffectFamilyStates::phaseModulator, &preparePhaseModulatorState, &resetPhaseModulatorState> (23),
    familyLifecycle<&EffectFamilyStates::combModulator, &prepareCombModulatorState, &resetCombModulatorState, &listCombModulatorLongBuffers> (24),
    familyLifecycle<&EffectFamilyStates::pitchHarmony, &preparePitchHarmonyState, &resetPitchHarmonyState, &listPitchHarmonyLongBuffers> (25),
    familyLifecycle<&EffectFamilyStates::octaver, &prepareOctaverState, &resetOctaverState, &listOctaverLongBuffers> (26),
    familyLifecycle<&EffectFamilyStates::saturation, &prepareSaturationState, &resetSaturationState> (27),
    familyLifecycle<&EffectFamilyStates::ampPreamp, &prepareAmpPreampState, &resetAmpPreampState> (28),
    familyLifecycle<&EffectFamilyStates::exciter, &prepareExciterState, &resetExciterState> (29),
    familyLifecycle<&EffectFamilyStates::utility, &prepareUtilityState, &resetUtilityState, &listUtilityLongBuffers> (39),
    familyLifecycle<&EffectFamilyStates::panner, &preparePannerState, &resetPannerState> (44),
    familyLifecycle<&EffectFamilyStates::pitchCorrection, &preparePitchCorrectionState, &resetPitchCorrectionState, &listPitchCorrectionLongBuffers> (45),
    familyLifecycle<&EffectFamilyStates::creative, &prepareCreativeState, &resetCreativeState, &listCreativeLongBuffers> (46),
};

// The first pair from `start` on that is not quiet (either sample above the threshold or
// not finite), `end` if none; `limit` is the threshold's bits shifted left by one. Runs of 32
// are tested as one or-reduction that the compiler vectorises (a shorter run it would unroll
// instead): limit - bits is negative only for a pair above it. The pair itself is then found
// one by one.
int findFirstUnquietPair (const float* left, const float* right, int start, int end, std::uint32_t limit) noexcept
{
    constexpr int run = 32;
    const auto magnitudeLimit = static_cast<std::int32_t> (limit >> 1);
    int i = start;
    for (; i + run <= end; i += run)
    {
        std::int32_t below = 0;
        for (int k = 0; k < run; ++k)
        {
            std::int32_t leftBits, rightBits;
            std::memcpy (&leftBits, left + i + k, sizeof (float));
            std::memcpy (&rightBits, right + i + k, sizeof (float));
            below |= magnitudeLimit - ((leftBits | rightBits) & 0x7fffffff);
        }
        if (below < 0)
            break;
    }
    for (; i < end; ++i)
    {
        std::uint32_t leftBits, rightBits;
        std::memcpy (&leftBits, left + i, sizeof (float));
        std::memcpy (&rightBits, right + i, sizeof (float));
        if (((leftBits | rightBits) << 1) > limit)
            return i;
    }
    return end;
}

float finiteOrZero (float x) noexcept
{
    return std::abs (x) <= std::numeric_limits<float>::max() ? x : 0.0f;
}

// A model held to its family's range: negative values become 0, values above the last model.
int clampModel (int model, int lastModel) noexcept
{
    return std::clamp (model, 0, lastModel);
}

// Swaps a family's long buffers with buffers of its own, which start empty: one pass takes
// them out of the state, and a second pass after rewind() puts them back. Swapping vectors
// never allocates. A family listing more than it holds keeps the rest in place, where its
// reset zeroes them as before.
class LongBufferSwap final : public LongBufferVisitor
{
public:
    void visit (std::uint32_t, std::vector<float>& buffer) noexcept override
    {
        if (next < held.size())
            held[next++].swap (buffer);
    }

    void rewind() noexcept { next = 0; }

private:
    std::array<std::vector<float>, 48> held;
    std::size_t next = 0;
};

// Zeroes the listed buffers of the given records from a buffer and sample on, at most
// `budget` samples, and moves that position past what it zeroed.
class LongBufferZeroing final : public LongBufferVisitor
{
public:
    LongBufferZeroing (std::uint32_t recordsToZero, int& bufferAt, std::size_t& sampleAt, std::size_t& samplesLeft) noexcept
        : records (recordsToZero), buffer (bufferAt), sample (sampleAt), budget (samplesLeft)
    {
    }

    void visit (std::uint32_t bufferRecords, std::vector<float>& samples) noexcept override
    {
        const int index = next++;
        if (index < buffer || (bufferRecords & records) == 0)
            return;
        if (budget == 0)
        {
            finished = false;
            return;
        }
        if (index > buffer)
        {
            buffer = index;
            sample = 0;
        }
        const std::size_t start = std::min (sample, samples.size());
        const std::size_t count = std::min (samples.size() - start, budget);
        std::fill_n (samples.begin() + static_cast<std::ptrdiff_t> (start), count, 0.0f);
        budget -= count;
        sample = start + count;
        if (sample < samples.size())
        {
            finished = false;
            return;
        }
        buffer = index + 1;
        sample = 0;
    }

    // Whether every buffer of the records is zero from the position on.
    bool finished = true;

private:
    std::uint32_t records;
    int& buffer;
    std::size_t& sample;
    std::size_t& budget;
    int next = 0;
};

const FamilyLifecycle* findFamily (int bit) noexcept
{
    for (const auto& family : familyLifecycles)
        if (family.bit == bit)
            return &family;
    return nullptr;
}
} // namespace

float EffectSlotProcessor::getTailSeconds (InstrumentEffectType type) noexcept
{
    switch (type)
    {
        case Type::Delay:          return 6.0f;
        case Type::Reverb:         return 8.0f;
        case Type::Phaser:
        case Type::Flanger:
        case Type::Chorus:
        case Type::Doubler:
        case Type::RotarySpeaker:
        case Type::CombModulator:  return 0.5f;
        case Type::PitchShift:
        case Type::PitchHarmony:   return 1.0f;
        default:                   return 0.05f;
    }
}

double EffectSlotProcessor::getDelaySeconds (const EffectSlotParameters& p, float tempoBpm) noexcept
{
    if (p.tempoSync >= 1)
    {
        const int index = std::clamp (percentToSyncDivisionIndex (p.a), 0, numSyncDivisions - 1);
        const float beats = syncDivisionBeats[static_cast<std::size_t> (index)];
        if (beats > 0.0f)
        {
            const float tempo = tempoBpm >= 1.0f ? tempoBpm : 1.0f;
            return static_cast<double> (60.0f / tempo * beats);
        }
    }
    return static_cast<double> ((clampPercent (p.a) * 9.8f + 20.0f) * 0.001f);
}

float EffectSlotProcessor::getReverbLowCutHz (const EffectSlotParameters& p) noexcept
{
    return 20.0f * std::pow (30.0f, clampPercent (p.i) / 100.0f);
}

int EffectSlotProcessor::getFamilyBit (InstrumentEffectType type) noexcept
{
    const auto t = static_cast<int> (type);
    if (t == 14 || (t >= 30 && t <= 34))
        return 14;
    if (t == 17 || (t >= 35 && t <= 38))
        return 17;
    if (t == 18 || (t >= 39 && t <= 43))
        return 39; // the utility family's reset sits on bit 39, not 18
    if (t >= 1 && t <= 46)
        return t;
    return 0;
}

void EffectSlotProcessor::prepare (double sampleRate)
{
    smoothedMix = 0.0f;
    mixSettled = false;
    silenceCounter = 0;
    asleep = false;
    restingMix = quietNaN;
    blockQuietLimit = 0;
    for (const auto& family : familyLifecycles)
        if ((prepareMask & familyMaskBit (family.bit)) != 0)
        {
            family.prepare (families, sampleRate); // sizes every buffer to zeros
            dirtyRecords[static_cast<std::size_t> (family.bit)] = 0;
            unclearedRecords[static_cast<std::size_t> (family.bit)] = 0;
        }
    dirtyMask &= ~prepareMask;
    unclearedMask &= ~prepareMask;
    clearPosition = {};
    lastResetRate = sampleRate;
}

void EffectSlotProcessor::reset (double sampleRate) noexcept
{
    smoothedMix = 0.0f;
    mixSettled = false;
    silenceCounter = 0;
    asleep = false;
    restingMix = quietNaN;
    blockQuietLimit = 0;
    // Families whose state is untouched since a reset at this rate already hold what a reset
    // would give; a reset at another rate changes every stored rate, so all are redone.
    const std::uint64_t mask = prepareMask & (sampleRate == lastResetRate ? dirtyMask : ~std::uint64_t { 0 });
    resetFamilies (sampleRate, mask);
    lastResetRate = sampleRate;
}

void EffectSlotProcessor::resetFamilies (double sampleRate, std::uint64_t mask) noexcept
{
    LongBufferSwap longBuffers;
    for (const auto& family : familyLifecycles)
    {
        const auto bit = familyMaskBit (family.bit);
        if ((mask & bit) == 0)
            continue;
        if (family.listLongBuffers == nullptr)
        {
            family.reset (families, sampleRate);
            continue;
        }

        // The reset restores everything but the long buffers, which are out of the state
        // meanwhile; only those of records that ran hold anything but zeros.
        longBuffers.rewind();
        family.listLongBuffers (families, longBuffers);
        family.reset (families, sampleRate);
        longBuffers.rewind();
        family.listLongBuffers (families, longBuffers);

        const auto index = static_cast<std::size_t> (family.bit);
        if ((dirtyMask & bit) != 0)
        {
            unclearedRecords[index] |= dirtyRecords[index] != 0 ? dirtyRecords[index] : LongBufferVisitor::allRecords;
            unclearedMask |= bit;
            if (clearPosition.family == family.bit)
                clearPosition = {}; // more records to zero: start the family over
        }
        dirtyRecords[index] = 0;
    }
    dirtyMask &= ~mask;
}

void EffectSlotProcessor::clearLongBuffers (std::size_t budget) noexcept
{
    while (unclearedMask != 0 && budget > 0)
    {
        if ((unclearedMask & familyMaskBit (clearPosition.family)) == 0)
        {
            clearPosition = {};
            for (const auto& family : familyLifecycles)
                if ((unclearedMask & familyMaskBit (family.bit)) != 0)
                {
                    clearPosition.family = family.bit;
                    break;
                }
        }
        const auto index = static_cast<std::size_t> (clearPosition.family);
        LongBufferZeroing zeroing (unclearedRecords[index], clearPosition.buffer, clearPosition.sample, budget);
        findFamily (clearPosition.family)->listLongBuffers (families, zeroing);
        if (zeroing.finished)
        {
            unclearedMask &= ~familyMaskBit (clearPosition.family);
            unclearedRecords[index] = 0;
            clearPosition = {};
        }
    }
}

void EffectSlotProcessor::finishClearing (int familyBit) noexcept
{
    // From where the slices got to when they are on this family, else from its start, so a
    // slice under way in another family keeps its place.
    ClearPosition position = clearPosition.family == familyBit ? clearPosition : ClearPosition { familyBit };
    auto budget = std::numeric_limits<std::size_t>::max();
    const auto index = static_cast<std::size_t> (familyBit);
    LongBufferZeroing zeroing (unclearedRecords[index], position.buffer, position.sample, budget);
    findFamily (familyBit)->listLongBuffers (families, zeroing);
    unclearedMask &= ~familyMaskBit (familyBit);
    unclearedRecords[index] = 0;
    if (clearPosition.family == familyBit)
        clearPosition = {};
}

bool EffectSlotProcessor::processBlock (const EffectSlotParameters& parameters, float* left, float* right,
                                        int numSamples, double sampleRate, float tempoBpm, float lastNoteHz,
                                        const NoteActivityInfo& firstSampleActivity,
                                        const NoteActivityInfo& laterSampleActivity, bool inputFinite) noexcept
{
    const bool finite = processBlockSamples (parameters, left, right, numSamples, sampleRate, tempoBpm, lastNoteHz,
                                             firstSampleActivity, laterSampleActivity, inputFinite);
    if (unclearedMask != 0 && numSamples > 0)
        clearLongBuffers (static_cast<std::size_t> (numSamples) * clearSamplesPerSample);
    return finite;
}

bool EffectSlotProcessor::processBlockSamples (const EffectSlotParameters& parameters, float* left, float* right,
                                               int numSamples, double sampleRate, float tempoBpm, float lastNoteHz,
                                               const NoteActivityInfo& firstSampleActivity,
                                               const NoteActivityInfo& laterSampleActivity, bool inputFinite) noexcept
{
    if (numSamples <= 0)
        return inputFinite;

    if (passesFiniteInput (parameters, sampleRate))
    {
        // What every sample's long path would do here: zero a non-finite sample and leave the
        // slot marked as not resting.
        if (! inputFinite)
            for (int i = 0; i < numSamples; ++i)
            {
                left[i] = finiteOrZero (left[i]);
                right[i] = finiteOrZero (right[i]);
            }
        restingType = parameters.type;
        restingMix = quietNaN;
        blockQuietLimit = 0;
        return true;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Only a sleeping slot can come to rest; it may do so again within the block after a
        // non-finite sample or once its mix settles.
        if (asleep)
        {
            beginBlock (parameters, sampleRate);
            if (blockQuietLimit != 0)
            {
                i = findFirstUnquietPair (left, right, i, numSamples, quietPairLimit);
                if (i == numSamples)
                    return false;
            }
        }
        processSample (parameters, left[i], right[i], sampleRate, tempoBpm, lastNoteHz,
                       i == 0 ? firstSampleActivity : laterSampleActivity);
    }
    return false;
}

bool EffectSlotProcessor::usesInputOnlySilenceRule (InstrumentEffectType type) const noexcept
{
    // The codecs, "Tape Noise" and "Vinyl / Crackle" make noise of their own on silence; an
    // output test would keep them awake for ever.
    return getFamilyBit (type) == 17 && families.loFi.algorithm >= 3 && families.loFi.algorithm <= 7;
}

EffectSlotProcessor::StereoSample EffectSlotProcessor::processAwake (const EffectSlotParameters& parameters,
                                                                  float left, float right, double sampleRate,
                                                                  float tempoBpm, float lastNoteHz,
                                                                  const NoteActivityInfo& noteActivity) noexcept
{
    if (isAudible (left, right))
    {
        silenceCounter = 0;
        asleep = false;
    }
    else
    {
        if (asleep)
            return { left, right };
        const double tailSamples = std::trunc (static_cast<double> (getTailSeconds (parameters.type)) * sampleRate);
        if (silenceCounter < std::numeric_limits<std::int32_t>::max())
            ++silenceCounter;
        if (static_cast<double> (silenceCounter) > tailSamples)
        {
            reset (sampleRate);
            asleep = true;
            return { left, right };
        }
    }

    const auto typeNumber = static_cast<int> (parameters.type);
    if (typeNumber < 1 || typeNumber > 46)
        return { left, right };

    dispatch (parameters, left, right, sampleRate, tempoBpm, lastNoteHz, noteActivity);

    if (! std::isfinite (left) || ! std::isfinite (right))
    {
        // A kernel that blew up starts again from its start values rather than sticking on NaN.
        reset (sampleRate);
        return { 0.0f, 0.0f };
    }

    // Ringing output keeps the slot awake, so echoes and tails are heard out.
    if (isAudible (left, right) && ! usesInputOnlySilenceRule (parameters.type))
        silenceCounter = 0;
    return { left, right };
}

void EffectSlotProcessor::dispatch (const EffectSlotParameters& p, float& left, float& right,
                                    double sampleRate, float tempoBpm, float lastNoteHz,
                                    const NoteActivityInfo& noteActivity) noexcept
{
    const float mix = smoothedMix;
    auto& f = families;
    const int familyBit = getFamilyBit (p.type);
    dirtyMask |= familyMaskBit (familyBit);
    if ((unclearedMask & familyMaskBit (familyBit)) != 0)
        finishClearing (familyBit);

    switch (p.type)
    {
        case Type::Delay:
        {
            const double seconds = getDelaySeconds (p, tempoBpm);
            if (isCurrentDelayLayout (p))
                processDelay (f.delay, left, right, p, mix, sampleRate, seconds);
            else
                processDelay (f.delay, left, right, applyDelayLayoutRule (p), mix, sampleRate, seconds);
            return;
        }

        case Type::Reverb:
        {
            // The kernels return their wet signal (mix 1); the dry signal is never attenuated.
            const float dryLeft = left;
            const float dryRight = right;
            f.reverb.model = clampModel (p.model, 7);
            markRecord (familyBit, f.reverb.model);
            if (f.reverb.model == 2)
                processReverbSpring (f.reverb, left, right, p, 1.0f, sampleRate);
            else if (f.reverb.model == 3)
                processReverbShimmer (f.reverb, left, right, p, 1.0f, sampleRate);
            else
                processReverbGeneral (f.reverb, left, right, p, 1.0f);
            processReverbLowCut (f.reverb, left, right, getReverbLowCutHz (p));
            const float m = std::clamp (mix, 0.0f, 1.0f);
            left = dryLeft + m * left;
            right = dryRight + m * right;
            return;
        }

        case Type::Phaser:  processPhaser (f.phaser, left, right, p, mix, sampleRate); return;
        case Type::Flanger: processFlanger (f.flanger, left, right, p, mix, sampleRate); return;
        case Type::Chorus:  processChorus (f.chorus, left, right, p, mix, sampleRate); return;

        case Type::Doubler:
            switch (sevenWayLetterPosition (p.c))
            {
                case 2:  processDoublerTapeAdt (f.doubler, left, right, p, mix, sampleRate); return;
                case 3:  processDoublerDetune (f.doubler, left, right, p, mix, sampleRate); return;
                default: processDoublerClassicAdt (f.doubler, left, right, p.a, p.b, mix); return;
            }

        case Type::RotarySpeaker: processRotarySpeaker (f.rotarySpeaker, left, right, p.a, p.b, mix); return;
        case Type::Tremolo:       processTremolo (f.tremolo, left, right, p, mix, sampleRate, tempoBpm); return;
        case Type::RingMod:       processRingMod (f.ringMod, left, right, p, mix, lastNoteHz); return;

        case Type::PitchShift:
            f.pitchShift.model = clampModel (p.model, 3);
            processPitchShift (f.pitchShift, left, right, p, mix, sampleRate);
            return;

        case Type::Compressor: processCompressor (f.compressor, left, right, p, mix); return;

        case Type::Distortion:
            f.distortion.model = clampModel (p.model, 4);
            processDistortion (f.distortion, left, right, p, mix, sampleRate);
            return;

        case Type::Filter:
            f.filter.model = clampModel (p.model, 5);
            processFilter (f.filter, left, right, p, mix, sampleRate);
            return;

        case Type::ParametricEQ:
        case Type::GraphicEQ:
        case Type::DynamicEQ:
        case Type::ProgramShelvingEQ:
        case Type::TiltEQ:
        case Type::ToneStack:
            f.eq.algorithm = getEqAlgorithm (static_cast<int> (p.type), p.model);
            if (f.eq.algorithm >= 0 && f.eq.algorithm <= 7)
                processEq (f.eq, left, right, p, mix);
            return;

        case Type::NoiseGate:
            f.noiseGate.model = clampModel (p.model, 4);
            processNoiseGate (f.noiseGate, left, right, p, mix, sampleRate);
            return;

        case Type::Limiter:
            f.limiter.model = clampModel (p.model, 4);
            if (f.limiter.model == 0)
                processSafetyLimiter (f.limiter, left, right, p.a, p.b, mix);
            else
                processLimiter (f.limiter, left, right, p, mix, sampleRate);
            return;

        case Type::Bitcrusher:
        case Type::SampleRateReduction:
        case Type::CodecDigitalDegradation:
        case Type::NoiseMedia:
        case Type::DropoutDamage:
            f.loFi.algorithm = getLoFiAlgorithm (static_cast<int> (p.type), p.model);
            processLoFi (f.loFi, left, right, p, mix, sampleRate);
            return;

        case Type::StereoWidth:
        case Type::GainTrim:
        case Type::StereoMono:
        case Type::PhasePolarity:
        case Type::Tuner:
        case Type::Metering:
            f.utility.algorithm = getUtilityAlgorithm (static_cast<int> (p.type), p.model);
            processUtility (f.utility, left, right, p, mix, sampleRate);
            return;

        case Type::Vibrato:
            switch (sevenWayLetterPosition (p.f))
            {
                case 1:  f.vibrato.model = 1; break; // "Tape"
                case 2:  f.vibrato.model = 2; break; // "BBD"
                case 6:  f.vibrato.model = 3; break; // "Extreme / Warped"
                default: f.vibrato.model = 0; break; // positions without a kernel run "Classic"
            }
            processVibrato (f.vibrato, left, right, p, mix, sampleRate, tempoBpm);
            return;

        case Type::FrequencyShifter:
            // The normalised record always holds F at 0, so the model is what reaches the
            // Barberpole kernel; a stored F at "Barberpole" still selects it too.
            if (clampModel (p.model, 1) == 1 || sevenWayLetterPosition (p.f) == 4)
                processFrequencyShifterBarberpole (f.frequencyShifter, left, right, p, mix, sampleRate);
            else
                processFrequencyShifterClassic (f.frequencyShifter, left, right, p, mix, sampleRate);
            return;

        case Type::Scanner: processScanner (f.scanner, left, right, p, mix, sampleRate, tempoBpm); return;

        case Type::DopplerOrbit:
            f.dopplerOrbit.sampleRate = sampleRate;
            f.dopplerOrbit.path = std::clamp (roundHalfAwayFromZero (static_cast<double> (clampPercent (p.f) * 0.01f * 6.0f)), 0, 6);
            processDopplerOrbit (f.dopplerOrbit, left, right, p, mix, sampleRate, tempoBpm);
            return;

        case Type::PhaseModulator: processPhaseModulator (f.phaseModulator, left, right, p, mix, sampleRate, tempoBpm); return;

        case Type::CombModulator:
            if (sevenWayLetterPosition (p.f) == 4)
                processTunedResonator (f.combModulator, left, right, p, mix, sampleRate, lastNoteHz);
            else
                processCombModulator (f.combModulator, left, right, p, mix, sampleRate);
            return;

        case Type::PitchHarmony:
            f.pitchHarmony.model = clampModel (p.model, 3);
            if (f.pitchHarmony.model == 0)
                processPitchHarmonyClassic (f.pitchHarmony, left, right, p, mix);
            else
                processPitchHarmony (f.pitchHarmony, left, right, p, mix, lastNoteHz);
            return;

        case Type::Octaver:
            f.octaver.model = clampModel (p.model, 3);
            if (f.octaver.model == 2)
                processSynthOctaver (f.octaver, left, right, p, mix, sampleRate, lastNoteHz);
            else
                processOctaver (f.octaver, left, right, p, mix, sampleRate);
            return;

        case Type::Saturation:
            f.saturation.model = clampModel (p.model, 3);
            processSaturation (f.saturation, left, right, p, mix, sampleRate);
            return;

        case Type::AmpPreamp:
            f.ampPreamp.model = clampModel (p.model, 3);
            processAmpPreamp (f.ampPreamp, left, right, p, mix, sampleRate);
            return;

        case Type::Exciter:
            f.exciter.model = clampModel (p.model, 2);
            processExciter (f.exciter, left, right, p, mix, sampleRate);
            return;

        case Type::Panner: processPanner (f.panner, left, right, p, mix, sampleRate, tempoBpm); return;

        case Type::PitchCorrection:
            f.pitchCorrection.model = clampModel (p.model, 3);
            if (f.pitchCorrection.model == 3)
                processPitchCorrectionSpectral (f.pitchCorrection, left, right, p, mix);
            else
                processPitchCorrection (f.pitchCorrection, left, right, p, mix, sampleRate, lastNoteHz);
            return;

        case Type::Creative:
            f.creative.model = clampModel (p.model, 5);
            markRecord (familyBit, f.creative.model);
            processCreative (f.creative, left, right, p, mix, sampleRate, noteActivity);
            return;

        case Type::None:
        default:
            return;
    }
}

} // namespace zarvo
