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
    EffectFamily family;
    constexpr int bit() const noexcept { return static_cast<int> (family); }
    void (*prepare) (EffectFamilyStates&, double);
    void (*reset) (EffectFamilyStates&, double) noexcept;
    void (*listLongBuffers) (EffectFamilyStates&, LongBufferVisitor&) noexcept;
};

// A family's lifecycle through its state in EffectFamilyStates.
template <auto state, auto prepare, auto reset, auto listLongBuffers = nullptr>
constexpr FamilyLifecycle familyLifecycle (EffectFamily family) noexcept
{
    FamilyLifecycle lifecycle { family,
                                [] (EffectFamilyStates& f, double rate) { prepare (f.*state, rate); },
                                [] (EffectFamilyStates& f, double rate) noexcept { reset (f.*state, rate); },
                                nullptr };
    if constexpr (! std::is_null_pointer_v<decltype (listLongBuffers)>)
        lifecycle.listLongBuffers = [] (EffectFamilyStates& f, LongBufferVisitor& visitor) noexcept { listLongBuffers (f.*state, visitor); };
    return lifecycle;
}

constexpr FamilyLifecycle familyLifecycles[] = {
    familyLifecycle<&EffectFamilyStates::delay, &prepareDelayState, &resetDelayState, &listDelayLongBuffers> (EffectFamily::delay),
    familyLifecycle<&EffectFamilyStates::reverb, &prepareReverbState, &resetReverbState, &listReverbLongBuffers> (EffectFamily::reverb),
    familyLifecycle<&EffectFamilyStates::phaser, &preparePhaserState, &resetPhaserState> (EffectFamily::phaser),
    familyLifecycle<&EffectFamilyStates::flanger, &prepareFlangerState, &resetFlangerState, &listFlangerLongBuffers> (EffectFamily::flanger),
    familyLifecycle<&EffectFamilyStates::chorus, &prepareChorusState, &resetChorusState, &listChorusLongBuffers> (EffectFamily::chorus),
    familyLifecycle<&EffectFamilyStates::doubler, &prepareDoublerState, &resetDoublerState, &listDoublerLongBuffers> (EffectFamily::doubler),
    familyLifecycle<&EffectFamilyStates::rotarySpeaker, &prepareRotarySpeakerState, &resetRotarySpeakerState, &listRotarySpeakerLongBuffers> (EffectFamily::rotarySpeaker),
    familyLifecycle<&EffectFamilyStates::tremolo, &prepareTremoloState, &resetTremoloState> (EffectFamily::tremolo),
    familyLifecycle<&EffectFamilyStates::ringMod, &prepareRingModState, &resetRingModState> (EffectFamily::ringMod),
    familyLifecycle<&EffectFamilyStates::pitchShift, &preparePitchShiftState, &resetPitchShiftState, &listPitchShiftLongBuffers> (EffectFamily::pitchShift),
    familyLifecycle<&EffectFamilyStates::compressor, &prepareCompressorState, &resetCompressorState> (EffectFamily::compressor),
    familyLifecycle<&EffectFamilyStates::distortion, &prepareDistortionState, &resetDistortionState> (EffectFamily::distortion),
    familyLifecycle<&EffectFamilyStates::filter, &prepareFilterState, &resetFilterState> (EffectFamily::filter),
    familyLifecycle<&EffectFamilyStates::eq, &prepareEqState, &resetEqState> (EffectFamily::eq),
    familyLifecycle<&EffectFamilyStates::noiseGate, &prepareNoiseGateState, &resetNoiseGateState> (EffectFamily::noiseGate),
    familyLifecycle<&EffectFamilyStates::limiter, &prepareLimiterState, &resetLimiterState, &listLimiterLongBuffers> (EffectFamily::limiter),
    familyLifecycle<&EffectFamilyStates::loFi, &prepareLoFiState, &resetLoFiState, &listLoFiLongBuffers> (EffectFamily::loFi),
    familyLifecycle<&EffectFamilyStates::vibrato, &prepareVibratoState, &resetVibratoState, &listVibratoLongBuffers> (EffectFamily::vibrato),
    familyLifecycle<&EffectFamilyStates::frequencyShifter, &prepareFrequencyShifterState, &resetFrequencyShifterState> (EffectFamily::frequencyShifter),
    familyLifecycle<&EffectFamilyStates::scanner, &prepareScannerState, &resetScannerState, &listScannerLongBuffers> (EffectFamily::scanner),
    familyLifecycle<&EffectFamilyStates::dopplerOrbit, &prepareDopplerOrbitState, &resetDopplerOrbitState, &listDopplerOrbitLongBuffers> (EffectFamily::dopplerOrbit),
    familyLifecycle<&EffectFamilyStates::phaseModulator, &preparePhaseModulatorState, &resetPhaseModulatorState> (EffectFamily::phaseModulator),
    familyLifecycle<&EffectFamilyStates::combModulator, &prepareCombModulatorState, &resetCombModulatorState, &listCombModulatorLongBuffers> (EffectFamily::combModulator),
    familyLifecycle<&EffectFamilyStates::pitchHarmony, &preparePitchHarmonyState, &resetPitchHarmonyState, &listPitchHarmonyLongBuffers> (EffectFamily::pitchHarmony),
    familyLifecycle<&EffectFamilyStates::octaver, &prepareOctaverState, &resetOctaverState, &listOctaverLongBuffers> (EffectFamily::octaver),
    familyLifecycle<&EffectFamilyStates::saturation, &prepareSaturationState, &resetSaturationState> (EffectFamily::saturation),
    familyLifecycle<&EffectFamilyStates::ampPreamp, &prepareAmpPreampState, &resetAmpPreampState> (EffectFamily::ampPreamp),
    familyLifecycle<&EffectFamilyStates::exciter, &prepareExciterState, &resetExciterState> (EffectFamily::exciter),
    familyLifecycle<&EffectFamilyStates::utility, &prepareUtilityState, &resetUtilityState, &listUtilityLongBuffers> (EffectFamily::utility),
    familyLifecycle<&EffectFamilyStates::panner, &preparePannerState, &resetPannerState> (EffectFamily::panner),
    familyLifecycle<&EffectFamilyStates::pitchCorrection, &preparePitchCorrectionState, &resetPitchCorrectionState, &listPitchCorrectionLongBuffers> (EffectFamily::pitchCorrection),
    familyLifecycle<&EffectFamilyStates::creative, &prepareCreativeState, &resetCreativeState, &listCreativeLongBuffers> (EffectFamily::creative),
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
// `budget` samples, and moves that position past what it zeroed. A marked buffer is zeroed
// from its mark on, and the mark moves with the zeroing; `reach` leaves out one kind.
class LongBufferZeroing final : public LongBufferVisitor
{
public:
    enum class Reach
    {
        all,
        unmarked, // before a family's kernels run: its marked buffers read stale sound as silence
        marked    // after they ran: the unmarked ones hold their sound now
    };

    LongBufferZeroing (std::uint32_t recordsToZero, Reach buffersReached, int& bufferAt, std::size_t& sampleAt,
                       std::size_t& samplesLeft) noexcept
        : records (recordsToZero), reach (buffersReached), buffer (bufferAt), sample (sampleAt), budget (samplesLeft)
    {
    }

    void visit (std::uint32_t bufferRecords, std::vector<float>& samples) noexcept override
    {
        const int index = next++;
        if (reach == Reach::marked || ! startBuffer (index, bufferRecords))
            return;
        const std::size_t start = std::min (sample, samples.size());
        const std::size_t count = std::min (samples.size() - start, budget);
        std::fill_n (samples.begin() + static_cast<std::ptrdiff_t> (start), count, 0.0f);
        budget -= count;
        sample = start + count;
        endBuffer (index, sample < samples.size());
    }

    void visitMarked (std::uint32_t bufferRecords, std::vector<float>& samples, std::int32_t& staleFrom) noexcept override
    {
        const int index = next++;
        const auto size = static_cast<std::int32_t> (samples.size());
        if (reach == Reach::unmarked)
        {
            markedLeft = markedLeft || ((bufferRecords & records) != 0 && staleFrom < size);
            return;
        }
        if (! startBuffer (index, bufferRecords))
            return;
        const auto start = std::clamp (staleFrom, 0, size);
        const auto count = static_cast<std::int32_t> (std::min (static_cast<std::size_t> (size - start), budget));
        std::fill_n (samples.begin() + start, count, 0.0f);
        budget -= static_cast<std::size_t> (count);
        staleFrom = start + count;
        endBuffer (index, staleFrom < size);
    }

    // Whether every buffer reached is zero from the position on.
    bool finished = true;
    // Whether a marked buffer of the records still holds stale sound (Reach::unmarked).
    bool markedLeft = false;

private:
    // Whether buffer `index` is one to zero now; moves the position to it.
    bool startBuffer (int index, std::uint32_t bufferRecords) noexcept
    {
        if (index < buffer || (bufferRecords & records) == 0)
            return false;
        if (budget == 0)
        {
            finished = false;
            return false;
        }
        if (index > buffer)
        {
            buffer = index;
            sample = 0;
        }
        return true;
    }

    void endBuffer (int index, bool samplesLeft) noexcept
    {
        if (samplesLeft)
        {
            finished = false;
            return;
        }
        buffer = index + 1;
        sample = 0;
    }

    std::uint32_t records;
    Reach reach;
    int& buffer;
    std::size_t& sample;
    std::size_t& budget;
    int next = 0;
};

// Sets the marks of a family's marked buffers after a reset: 0 (all stale) for the records
// that still hold sound, the size for the others.
class LongBufferMarking final : public LongBufferVisitor
{
public:
    explicit LongBufferMarking (std::uint32_t staleRecords) noexcept : records (staleRecords) {}

    void visit (std::uint32_t, std::vector<float>&) noexcept override {}

    void visitMarked (std::uint32_t bufferRecords, std::vector<float>& samples, std::int32_t& staleFrom) noexcept override
    {
        staleFrom = (bufferRecords & records) != 0 ? 0 : static_cast<std::int32_t> (samples.size());
    }

private:
    std::uint32_t records;
};

// The family that serves each type, by type number.
constexpr EffectFamily familyOfType[] = {
    EffectFamily::none,
    EffectFamily::delay, EffectFamily::reverb, EffectFamily::phaser, EffectFamily::flanger, EffectFamily::chorus,
    EffectFamily::doubler, EffectFamily::rotarySpeaker, EffectFamily::tremolo, EffectFamily::ringMod,
    EffectFamily::pitchShift, EffectFamily::compressor, EffectFamily::distortion, EffectFamily::filter,
    EffectFamily::eq,                   // 14 "Parametric EQ"
    EffectFamily::noiseGate, EffectFamily::limiter,
    EffectFamily::loFi,                 // 17 "Bitcrusher"
    EffectFamily::utility,              // 18 "Stereo Width"
    EffectFamily::vibrato, EffectFamily::frequencyShifter, EffectFamily::scanner, EffectFamily::dopplerOrbit,
    EffectFamily::phaseModulator, EffectFamily::combModulator, EffectFamily::pitchHarmony, EffectFamily::octaver,
    EffectFamily::saturation, EffectFamily::ampPreamp, EffectFamily::exciter,
    EffectFamily::eq, EffectFamily::eq, EffectFamily::eq, EffectFamily::eq, EffectFamily::eq,     // 30 to 34
    EffectFamily::loFi, EffectFamily::loFi, EffectFamily::loFi, EffectFamily::loFi,               // 35 to 38
    EffectFamily::utility, EffectFamily::utility, EffectFamily::utility, EffectFamily::utility,   // 39 to 43
    EffectFamily::utility,
    EffectFamily::panner, EffectFamily::pitchCorrection, EffectFamily::creative,
};
static_assert (std::size (familyOfType) == numEffectTypeValues);

const FamilyLifecycle* findFamily (int bit) noexcept
{
    for (const auto& family : familyLifecycles)
        if (family.bit() == bit)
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

EffectFamily EffectSlotProcessor::getFamily (InstrumentEffectType type) noexcept
{
    const auto t = static_cast<int> (type);
    return t >= 0 && t < numEffectTypeValues ? familyOfType[static_cast<std::size_t> (t)] : EffectFamily::none;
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
        if ((prepareMask & familyMaskBit (family.bit())) != 0)
        {
            family.prepare (families, sampleRate); // sizes every buffer to zeros
            dirtyRecords[static_cast<std::size_t> (family.bit())] = 0;
            unclearedRecords[static_cast<std::size_t> (family.bit())] = 0;
        }
    dirtyMask &= ~prepareMask;
    unclearedMask &= ~prepareMask;
    ranSinceReset &= ~prepareMask;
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
        const auto bit = familyMaskBit (family.bit());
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

        const auto index = static_cast<std::size_t> (family.bit());
        if ((dirtyMask & bit) != 0)
        {
            unclearedRecords[index] |= dirtyRecords[index] != 0 ? dirtyRecords[index] : LongBufferVisitor::allRecords;
            unclearedMask |= bit;
            ranSinceReset &= ~bit;
            if (clearPosition.family == family.bit())
                clearPosition = {}; // more records to zero: start the family over
        }
        dirtyRecords[index] = 0;
        LongBufferMarking marking ((unclearedMask & bit) != 0 ? unclearedRecords[index] : 0);
        family.listLongBuffers (families, marking);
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
                if ((unclearedMask & familyMaskBit (family.bit())) != 0)
                {
                    clearPosition.family = family.bit();
                    break;
                }
        }
        const auto index = static_cast<std::size_t> (clearPosition.family);
        const auto reach = (ranSinceReset & familyMaskBit (clearPosition.family)) != 0 ? LongBufferZeroing::Reach::marked
                                                                                        : LongBufferZeroing::Reach::all;
        LongBufferZeroing zeroing (unclearedRecords[index], reach, clearPosition.buffer, clearPosition.sample, budget);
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
    // The unmarked buffers all at once, from where the slices got to when they are on this
    // family, else from its start; the marked ones read what is left as silence and go on
    // being zeroed a slice per block, so a wake costs no more than an ordinary block.
    ClearPosition position = clearPosition.family == familyBit ? clearPosition : ClearPosition { familyBit };
    auto budget = std::numeric_limits<std::size_t>::max();
    const auto index = static_cast<std::size_t> (familyBit);
    LongBufferZeroing zeroing (unclearedRecords[index], LongBufferZeroing::Reach::unmarked, position.buffer,
                               position.sample, budget);
    findFamily (familyBit)->listLongBuffers (families, zeroing);
    ranSinceReset |= familyMaskBit (familyBit);
    if (zeroing.markedLeft)
        return;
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
    return getFamily (type) == EffectFamily::loFi && families.loFi.algorithm >= 3 && families.loFi.algorithm <= 7;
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

namespace
{
// What every kernel call of one sample takes; `mix` is the slot's smoothed mix.
struct KernelCall
{
    const EffectSlotParameters& p;
    float& left;
    float& right;
    float mix;
    double sampleRate;
    float tempoBpm;
    float lastNoteHz;
    const NoteActivityInfo& noteActivity;
};

// Each family's choice of kernel from the record: by model, letter or algorithm, with the
// model or algorithm written into the family's state before the call.

void runDelay (DelayState& state, const KernelCall& c) noexcept
{
    const double seconds = EffectSlotProcessor::getDelaySeconds (c.p, c.tempoBpm);
    if (isCurrentDelayLayout (c.p))
        processDelay (state, c.left, c.right, c.p, c.mix, c.sampleRate, seconds);
    else
        processDelay (state, c.left, c.right, applyDelayLayoutRule (c.p), c.mix, c.sampleRate, seconds);
}

void runReverb (ReverbState& state, const KernelCall& c) noexcept
{
    // The kernels return their wet signal (mix 1); the dry signal is never attenuated.
    const float dryLeft = c.left;
    const float dryRight = c.right;
    state.model = clampModel (c.p.model, 7);
    if (state.model == 2)
        processReverbSpring (state, c.left, c.right, c.p, 1.0f, c.sampleRate);
    else if (state.model == 3)
        processReverbShimmer (state, c.left, c.right, c.p, 1.0f, c.sampleRate);
    else
        processReverbGeneral (state, c.left, c.right, c.p, 1.0f);
    processReverbLowCut (state, c.left, c.right, EffectSlotProcessor::getReverbLowCutHz (c.p));
    const float m = std::clamp (c.mix, 0.0f, 1.0f);
    c.left = dryLeft + m * c.left;
    c.right = dryRight + m * c.right;
}

void runDoubler (DoublerState& state, const KernelCall& c) noexcept
{
    switch (sevenWayLetterPosition (c.p.c))
    {
        case 2:  processDoublerTapeAdt (state, c.left, c.right, c.p, c.mix, c.sampleRate); return;
        case 3:  processDoublerDetune (state, c.left, c.right, c.p, c.mix, c.sampleRate); return;
        default: processDoublerClassicAdt (state, c.left, c.right, c.p.a, c.p.b, c.mix); return;
    }
}

void runLimiter (LimiterState& state, const KernelCall& c) noexcept
{
    state.model = clampModel (c.p.model, 4);
    if (state.model == 0)
        processSafetyLimiter (state, c.left, c.right, c.p.a, c.p.b, c.mix);
    else
        processLimiter (state, c.left, c.right, c.p, c.mix, c.sampleRate);
}

void runVibrato (VibratoState& state, const KernelCall& c) noexcept
{
    switch (sevenWayLetterPosition (c.p.f))
    {
        case 1:  state.model = 1; break; // "Tape"
        case 2:  state.model = 2; break; // "BBD"
        case 6:  state.model = 3; break; // "Extreme / Warped"
        default: state.model = 0; break; // positions without a kernel run "Classic"
    }
    processVibrato (state, c.left, c.right, c.p, c.mix, c.sampleRate, c.tempoBpm);
}

void runFrequencyShifter (FrequencyShifterState& state, const KernelCall& c) noexcept
{
    // The normalised record always holds F at 0, so the model is what reaches the Barberpole
    // kernel; a stored F at "Barberpole" still selects it too.
    if (clampModel (c.p.model, 1) == 1 || sevenWayLetterPosition (c.p.f) == 4)
        processFrequencyShifterBarberpole (state, c.left, c.right, c.p, c.mix, c.sampleRate);
    else
        processFrequencyShifterClassic (state, c.left, c.right, c.p, c.mix, c.sampleRate);
}

void runDopplerOrbit (DopplerOrbitState& state, const KernelCall& c) noexcept
{
    state.sampleRate = c.sampleRate;
    state.path = std::clamp (roundHalfAwayFromZero (static_cast<double> (clampPercent (c.p.f) * 0.01f * 6.0f)), 0, 6);
    processDopplerOrbit (state, c.left, c.right, c.p, c.mix, c.sampleRate, c.tempoBpm);
}

void runCombModulator (CombModulatorState& state, const KernelCall& c) noexcept
{
    if (sevenWayLetterPosition (c.p.f) == 4)
        processTunedResonator (state, c.left, c.right, c.p, c.mix, c.sampleRate, c.lastNoteHz);
    else
        processCombModulator (state, c.left, c.right, c.p, c.mix, c.sampleRate);
}

void runPitchHarmony (PitchHarmonyState& state, const KernelCall& c) noexcept
{
    state.model = clampModel (c.p.model, 3);
    if (state.model == 0)
        processPitchHarmonyClassic (state, c.left, c.right, c.p, c.mix);
    else
        processPitchHarmony (state, c.left, c.right, c.p, c.mix, c.lastNoteHz);
}

void runOctaver (OctaverState& state, const KernelCall& c) noexcept
{
    state.model = clampModel (c.p.model, 3);
    if (state.model == 2)
        processSynthOctaver (state, c.left, c.right, c.p, c.mix, c.sampleRate, c.lastNoteHz);
    else
        processOctaver (state, c.left, c.right, c.p, c.mix, c.sampleRate);
}

void runPitchCorrection (PitchCorrectionState& state, const KernelCall& c) noexcept
{
    state.model = clampModel (c.p.model, 3);
    if (state.model == 3)
        processPitchCorrectionSpectral (state, c.left, c.right, c.p, c.mix);
    else
        processPitchCorrection (state, c.left, c.right, c.p, c.mix, c.sampleRate, c.lastNoteHz);
}

// The families whose models share one kernel that reads the model word: the model clamped
// to the family's last one, then the kernel with the record, mix and rate.
template <typename State>
void runModelKernel (State& state, int lastModel, void (*kernel) (State&, float&, float&, const EffectSlotParameters&, float, double) noexcept,
                     const KernelCall& c) noexcept
{
    state.model = clampModel (c.p.model, lastModel);
    kernel (state, c.left, c.right, c.p, c.mix, c.sampleRate);
}
} // namespace

void EffectSlotProcessor::dispatch (const EffectSlotParameters& p, float& left, float& right,
                                    double sampleRate, float tempoBpm, float lastNoteHz,
                                    const NoteActivityInfo& noteActivity) noexcept
{
    const auto family = getFamily (p.type);
    const int familyBit = static_cast<int> (family);
    dirtyMask |= familyMaskBit (familyBit);
    if ((unclearedMask & ~ranSinceReset & familyMaskBit (familyBit)) != 0)
        finishClearing (familyBit);

    auto& f = families;
    const KernelCall c { p, left, right, smoothedMix, sampleRate, tempoBpm, lastNoteHz, noteActivity };
    const auto type = static_cast<int> (p.type);
    switch (family)
    {
        case EffectFamily::delay:         runDelay (f.delay, c); return;
        case EffectFamily::reverb:        runReverb (f.reverb, c); markRecord (familyBit, f.reverb.model); return;
        case EffectFamily::phaser:        processPhaser (f.phaser, left, right, p, c.mix, sampleRate); return;
        case EffectFamily::flanger:       processFlanger (f.flanger, left, right, p, c.mix, sampleRate); return;
        case EffectFamily::chorus:        processChorus (f.chorus, left, right, p, c.mix, sampleRate); return;
        case EffectFamily::doubler:       runDoubler (f.doubler, c); return;
        case EffectFamily::rotarySpeaker: processRotarySpeaker (f.rotarySpeaker, left, right, p.a, p.b, c.mix); return;
        case EffectFamily::tremolo:       processTremolo (f.tremolo, left, right, p, c.mix, sampleRate, tempoBpm); return;
        case EffectFamily::ringMod:       processRingMod (f.ringMod, left, right, p, c.mix, lastNoteHz); return;
        case EffectFamily::pitchShift:    runModelKernel (f.pitchShift, 3, &processPitchShift, c); return;
        case EffectFamily::compressor:    processCompressor (f.compressor, left, right, p, c.mix); return; // one kernel for every model
        case EffectFamily::distortion:    runModelKernel (f.distortion, 4, &processDistortion, c); return;
        case EffectFamily::filter:        runModelKernel (f.filter, 5, &processFilter, c); return;
        case EffectFamily::eq:
            f.eq.algorithm = getEqAlgorithm (type, p.model);
            if (f.eq.algorithm >= 0 && f.eq.algorithm <= 7)
                processEq (f.eq, left, right, p, c.mix);
            return;
        case EffectFamily::noiseGate:     runModelKernel (f.noiseGate, 4, &processNoiseGate, c); return;
        case EffectFamily::limiter:       runLimiter (f.limiter, c); markRecord (familyBit, f.limiter.model); return;
        case EffectFamily::loFi:
            f.loFi.algorithm = getLoFiAlgorithm (type, p.model);
            markAlgorithm (familyBit, f.loFi.algorithm);
            processLoFi (f.loFi, left, right, p, c.mix, sampleRate);
            return;
        case EffectFamily::utility:
            f.utility.algorithm = getUtilityAlgorithm (type, p.model);
            markAlgorithm (familyBit, f.utility.algorithm);
            processUtility (f.utility, left, right, p, c.mix, sampleRate);
            return;
        case EffectFamily::vibrato:          runVibrato (f.vibrato, c); return;
        case EffectFamily::frequencyShifter: runFrequencyShifter (f.frequencyShifter, c); return;
        case EffectFamily::scanner:          processScanner (f.scanner, left, right, p, c.mix, sampleRate, tempoBpm); return;
        case EffectFamily::dopplerOrbit:     runDopplerOrbit (f.dopplerOrbit, c); return;
        case EffectFamily::phaseModulator:   processPhaseModulator (f.phaseModulator, left, right, p, c.mix, sampleRate, tempoBpm); return;
        case EffectFamily::combModulator:    runCombModulator (f.combModulator, c); return;
        case EffectFamily::pitchHarmony:     runPitchHarmony (f.pitchHarmony, c); return;
        case EffectFamily::octaver:          runOctaver (f.octaver, c); return;
        case EffectFamily::saturation:       runModelKernel (f.saturation, 3, &processSaturation, c); return;
        case EffectFamily::ampPreamp:        runModelKernel (f.ampPreamp, 3, &processAmpPreamp, c); return;
        case EffectFamily::exciter:          runModelKernel (f.exciter, 2, &processExciter, c); return;
        case EffectFamily::panner:           processPanner (f.panner, left, right, p, c.mix, sampleRate, tempoBpm); return;
        case EffectFamily::pitchCorrection:  runPitchCorrection (f.pitchCorrection, c); return;
        case EffectFamily::creative:
            f.creative.model = clampModel (p.model, 5);
            markRecord (familyBit, f.creative.model);
            processCreative (f.creative, left, right, p, c.mix, sampleRate, noteActivity);
            return;
        case EffectFamily::none:
        default:
            return;
    }
}

} // namespace zarvo
