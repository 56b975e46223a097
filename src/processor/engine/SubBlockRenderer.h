#pragma once

#include "effects/kernels/common/NoteActivityInfo.h"
#include "processor/engine/ModulationClock.h"
#include "processor/voice/Oscillators.h"
#include "processor/voice/VoiceAllocator.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <cmath>
#include <type_traits>

namespace zarvo
{

// The voice loop and the renderer that cuts every rendered stretch into pieces, bringing
// modulation up to date between them. Audio thread only; no allocation, no lock, no look-up
// by name. Hooks (renderVoiceSample, renderVoicePieces, updateRouteInputs,
// updateBlockParameters, readTrackedExpression, smoothTrackedExpression, getCurrentTempoBpm)
// are called on the engine type given.

constexpr int maxPieceSamples = 32;
constexpr float voiceOutputGain = 0.70794576f;  // -3 dB
constexpr float modulationMoveThreshold = 1.0e-5f;
constexpr double silentEndAfterReleaseSeconds = 0.4;
constexpr double minimumReleasedLifeSeconds = 2.0;

// Source-mask bits of the modulation sources.
constexpr std::uint32_t pressureSourceBit = 1;
constexpr std::uint32_t slideSourceBit = 2;
constexpr std::uint32_t wheelSourceBit = 8;
constexpr std::uint32_t expressionSourceBit = 16;
constexpr std::uint32_t swellSourceBit = 32;
constexpr std::uint32_t lfoSourceBit = 64;

// Adds a voice's piece to both sides at the voice output gain and gives each sample's peak,
// the larger magnitude of the two sides as the level follower takes it, at peaks[j * stride].
// Where SSE2 is there, four samples at a time: each conversion, product and sum rounds as
// it does one sample at a time.
inline void addVoicePieceSamples (const StereoSample* samples, int numSamples, float* left, float* right, float* peaks,
                                  int stride) noexcept
{
    int j = 0;
#if ZARVO_SSE2
    const __m128 gain = _mm_set1_ps (voiceOutputGain);
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7FFFFFFF));
    for (; j + 4 <= numSamples; j += 4)
    {
        const auto* s = samples + j;
        const __m128 first = _mm_movelh_ps (_mm_cvtpd_ps (_mm_loadu_pd (&s[0].left)), _mm_cvtpd_ps (_mm_loadu_pd (&s[1].left)));
        const __m128 second = _mm_movelh_ps (_mm_cvtpd_ps (_mm_loadu_pd (&s[2].left)), _mm_cvtpd_ps (_mm_loadu_pd (&s[3].left)));
        const __m128 l = _mm_mul_ps (_mm_shuffle_ps (first, second, _MM_SHUFFLE (2, 0, 2, 0)), gain);
        const __m128 r = _mm_mul_ps (_mm_shuffle_ps (first, second, _MM_SHUFFLE (3, 1, 3, 1)), gain);
        _mm_storeu_ps (left + j, _mm_add_ps (_mm_loadu_ps (left + j), l));
        _mm_storeu_ps (right + j, _mm_add_ps (_mm_loadu_ps (right + j), r));
        // jmax (|l|, |r|) is |l| unless |l| < |r|: a NaN on either side gives |l|, as here.
        alignas (16) float fourPeaks[4];
        _mm_store_ps (fourPeaks, _mm_max_ps (_mm_and_ps (r, magnitude), _mm_and_ps (l, magnitude)));
        for (int i = 0; i < 4; ++i)
            peaks[(j + i) * stride] = fourPeaks[i];
    }
#endif
    for (; j < numSamples; ++j)
    {
        const auto& sample = samples[j];
        const auto l = static_cast<float> (sample.left) * voiceOutputGain;
        const auto r = static_cast<float> (sample.right) * voiceOutputGain;
        left[j] += l;
        right[j] += r;
        peaks[j * stride] = juce::jmax (std::abs (l), std::abs (r));
    }
}

// The 20 ms level follower over a piece's peaks, one after the other.
inline float followLevel (const float* peaks, int numSamples, float followed, float follow) noexcept
{
    for (int j = 0; j < numSamples; ++j)
        followed += (peaks[j] - followed) * follow;
    return followed;
}

// Both for one voice's piece (of at most maxPieceSamples); returns the followed level.
inline float addVoicePiece (const StereoSample* samples, int numSamples, float* left, float* right, float followed,
                            float follow) noexcept
{
    float peaks[maxPieceSamples];
    addVoicePieceSamples (samples, numSamples, left, right, peaks, 1);
    return followLevel (peaks, numSamples, followed, follow);
}

template <typename Class, typename Result, typename... Arguments>
Class* hookOwner (Result (Class::*) (Arguments...) noexcept);

// Whether the engine renders its voices' pieces in one call: where the class that gives the
// pieces hook also gives the sample hook. An engine that puts its own voice sample in place
// (a test's stand-in) keeps it, sample by sample.
template <typename Synth>
constexpr bool rendersVoicePieces = std::is_same_v<decltype (hookOwner (&Synth::renderVoicePieces)),
                                                   decltype (hookOwner (&Synth::renderVoiceSample))>;

// Spreads the held notes across the stereo field by pitch: the lowest in the centre, each
// higher one further out, alternate sides from the notes' random words.
template <typename Synth>
void spreadPanByPitchOrder (Synth& synth) noexcept
{
    const auto& stamps = synth.voiceBookkeeping.voiceStartStamp;
    std::array<int, numVoiceSlots> order {};
    int count = 0;

    for (int slot = 0; slot < numVoiceSlots; ++slot)
    {
        voiceAt (synth, slot).pitchOrderPan = 0.0;
        if (isHeldVoice (synth, slot))
            order[static_cast<std::size_t> (count++)] = slot;
    }

    const auto lowerThan = [&] (int a, int b)
    {
        const auto noteA = voiceAt (synth, a).noteNumber;
        const auto noteB = voiceAt (synth, b).noteNumber;
        return noteA != noteB ? noteA < noteB : stamps[static_cast<std::size_t> (a)] < stamps[static_cast<std::size_t> (b)];
    };

    // Insertion sort: twenty entries at most, in place, stable.
    for (int i = 1; i < count; ++i)
    {
        const auto slot = order[static_cast<std::size_t> (i)];
        auto j = i;
        for (; j > 0 && lowerThan (slot, order[static_cast<std::size_t> (j - 1)]); --j)
            order[static_cast<std::size_t> (j)] = order[static_cast<std::size_t> (j - 1)];
        order[static_cast<std::size_t> (j)] = slot;
    }

    if (count < 2)
        return;

    for (int i = 1; i < count; ++i)
    {
        auto& voice = voiceAt (synth, order[static_cast<std::size_t> (i)]);
        const auto position = static_cast<double> (i) / (count - 1);
        voice.pitchOrderPan = (voice.randomWord & 1u) != 0 ? -position : position;
    }
}

// Every active slot's piece, rendered before any goes into the buffer, with the slot's noise
// word from before it; and the peaks of the held voices' samples, sample by sample, for
// their level followers.
struct RenderedPieces
{
    std::array<std::array<StereoSample, maxPieceSamples>, numVoiceSlots> samples;
    std::array<std::uint32_t, numVoiceSlots> noiseWordsBefore;
    std::array<std::array<float, numVoiceSlots>, maxPieceSamples> heldPeaks;
};

// The voices' samples of one stretch into the buffer, in slot order, with the fades, the
// level follower and the end rules: from the rendered pieces (a stretch of at most
// maxPieceSamples), or rendered here sample by sample where `pieces` is null.
template <typename Synth>
void mixVoices (Synth& synth, float* left, float* right, int numSamples, RenderedPieces* pieces) noexcept
{
    auto& book = synth.voiceBookkeeping;
    const auto sampleRate = synth.engineSampleRate;
    const auto stopFade = synth.noteStopFadeSamples;
    // The 20 ms follower's coefficient, made again only when the rate moves.
    if (book.levelFollowRate != sampleRate)
    {
        book.levelFollow = 1.0f - static_cast<float> (std::exp (-1.0 / (sampleRate * 0.02)));
        book.levelFollowRate = sampleRate;
    }
    const auto follow = book.levelFollow;
    const auto releasedLife = juce::jmax (minimumReleasedLifeSeconds, static_cast<double> (synth.engine.ampRelease) + 0.5);

    // The held voices whose peaks wait for their followers.
    std::array<int, numVoiceSlots> held {};
    int numHeld = 0;

    for (int slot = 0; slot < numVoiceSlots; ++slot)
    {
        auto& voice = voiceAt (synth, slot);
        if (! voice.active)
            continue;

        const auto index = static_cast<std::size_t> (slot);
        const StereoSample* rendered = pieces != nullptr ? pieces->samples[index].data() : nullptr;
        auto& fadeIn = book.voiceFadeIn[index];
        auto& fadeOut = book.voiceFadeOut[index];
        auto& level = book.voiceLevel[index];
        const auto fadeInLength = static_cast<float> (juce::jmax (1, book.voiceFadeInLength[index]));

        // A held note with no fade running, the usual case: nothing but the sample, the
        // sums and the level follower. Release and the fades change only between pieces
        // or in the loop below, so the whole piece takes this path or none of it.
        if (fadeIn < 0 && fadeOut < 0 && ! voice.released && right != nullptr)
        {
            if (rendered != nullptr)
            {
                addVoicePieceSamples (rendered, numSamples, left, right, &pieces->heldPeaks[0][static_cast<std::size_t> (numHeld)],
                                      numVoiceSlots);
                held[static_cast<std::size_t> (numHeld++)] = slot;
                // Whole numbers of samples: the same as counting them one by one.
                voice.samplesSinceStart += numSamples;
                continue;
            }
            auto followed = level;
            {
                holdVoiceRouteValues (voice.routeValues, numSamples);
                for (int j = 0; j < numSamples; ++j)
                {
                    const auto sample = synth.renderVoiceSample (voice, voice.samplesSinceStart / sampleRate, sampleRate);
                    const auto l = static_cast<float> (sample.left) * voiceOutputGain;
                    const auto r = static_cast<float> (sample.right) * voiceOutputGain;
                    left[j] += l;
                    right[j] += r;
                    voice.samplesSinceStart += 1.0;
                    followed += (juce::jmax (std::abs (l), std::abs (r)) - followed) * follow;
                }
            }
            level = followed;
            continue;
        }

        if (rendered == nullptr)
            holdVoiceRouteValues (voice.routeValues, numSamples);

        for (int j = 0; j < numSamples; ++j)
        {
            const auto gain = (fadeIn >= 0 ? 1.0f - static_cast<float> (fadeIn) / fadeInLength : 1.0f) * voiceOutputGain;
            const auto sample = rendered != nullptr ? rendered[j]
                                                    : synth.renderVoiceSample (voice, voice.samplesSinceStart / sampleRate, sampleRate);
            auto l = static_cast<float> (sample.left) * gain;
            auto r = static_cast<float> (sample.right) * gain;

            if (fadeOut >= 0)
            {
                // The end rules below may start a fade inside this loop: read its length here.
                const auto u = static_cast<float> (fadeOut) / static_cast<float> (juce::jmax (1, book.voiceFadeOutLength[index]));
                const auto smooth = (3.0f - 2.0f * u) * u * u;
                l *= smooth;
                r *= smooth;
            }

            left[j] += l;
            if (right != nullptr)
                right[j] += r;

            voice.samplesSinceStart += 1.0;
            if (voice.released)
                voice.samplesSinceRelease += 1.0;

            if (fadeIn >= 0)
                --fadeIn;

            if (fadeOut >= 0)
            {
                if (--fadeOut < 0)
                {
                    voice.active = false;
                    level = 0.0f;
                    // The piece ran on past the end; the slot's noise runs on across notes
                    // from where this sample left it.
                    if (rendered != nullptr)
                        voice.noise.word = noiseWordAfter (pieces->noiseWordsBefore[index], j + 1);
                    break;
                }
                continue;
            }

            level += (juce::jmax (std::abs (l), std::abs (r)) - level) * follow;

            if (voice.released)
            {
                const auto sinceRelease = voice.samplesSinceRelease / sampleRate;
                if ((level < silentVoiceLevel && sinceRelease > silentEndAfterReleaseSeconds) || sinceRelease > releasedLife)
                    fadeOut = book.voiceFadeOutLength[index] = stopFade;
            }
        }
    }

    // The held voices' level followers side by side, each over its own peaks in order: the
    // followers' chains overlap instead of waiting for each other.
    if (numHeld > 0)
    {
        std::array<float, numVoiceSlots> levels {};
        for (int k = 0; k < numHeld; ++k)
            levels[static_cast<std::size_t> (k)] = book.voiceLevel[static_cast<std::size_t> (held[static_cast<std::size_t> (k)])];
        for (int j = 0; j < numSamples; ++j)
        {
            const auto& peaks = pieces->heldPeaks[static_cast<std::size_t> (j)];
            for (std::size_t k = 0; k < static_cast<std::size_t> (numHeld); ++k)
                levels[k] += (peaks[k] - levels[k]) * follow;
        }
        for (int k = 0; k < numHeld; ++k)
            book.voiceLevel[static_cast<std::size_t> (held[static_cast<std::size_t> (k)])] = levels[static_cast<std::size_t> (k)];
    }
}

// Renders one piece of every active slot into the buffer and applies the end rules. Where the
// engine renders pieces, every active voice's piece is rendered first, all at once (voices
// whose pieces take the same form side by side), then mixed in slot order.
template <typename Synth>
void renderVoices (Synth& synth, juce::AudioBuffer<float>& buffer, int start, int numSamples) noexcept
{
    if (synth.engine.panSpreadMode == 1)
        spreadPanByPitchOrder (synth);

    const auto channels = buffer.getNumChannels();
    if (channels < 1)
        return;
    auto* left = buffer.getWritePointer (0, start);
    auto* right = channels > 1 ? buffer.getWritePointer (1, start) : nullptr;

    if constexpr (rendersVoicePieces<Synth>)
    {
        // The engine block changes only between pieces: the voices learn once per piece
        // whether what their route values are made from moved.
        const auto routeInputsGeneration = synth.updateRouteInputs();
        // Nothing sounds: no piece to render or mix, and the pieces' buffers (which clear
        // themselves) are not made, so an idle block stays as cheap as it was.
        bool anyActive = false;
        for (int slot = 0; slot < numVoiceSlots; ++slot)
            anyActive = anyActive || voiceAt (synth, slot).active;
        if (! anyActive)
            return;
        RenderedPieces pieces;
        for (int done = 0; done < numSamples; done += maxPieceSamples)
        {
            const auto n = juce::jmin (maxPieceSamples, numSamples - done);
            // Only the first `count` entries are written or read.
            std::array<SynthVoice*, numVoiceSlots> active;
            std::array<StereoSample*, numVoiceSlots> outs;
            int count = 0;
            for (int slot = 0; slot < numVoiceSlots; ++slot)
            {
                auto& voice = voiceAt (synth, slot);
                if (! voice.active)
                    continue;
                pieces.noiseWordsBefore[static_cast<std::size_t> (slot)] = voice.noise.word;
                active[static_cast<std::size_t> (count)] = &voice;
                outs[static_cast<std::size_t> (count)] = pieces.samples[static_cast<std::size_t> (slot)].data();
                ++count;
            }
            // Every voice ended in an earlier piece.
            if (count == 0)
                continue;
            synth.renderVoicePieces (active.data(), count, routeInputsGeneration, n, outs.data());
            mixVoices (synth, left + done, right != nullptr ? right + done : nullptr, n, &pieces);
        }
    }
    else
    {
        mixVoices<Synth> (synth, left, right, numSamples, nullptr);
    }
}

// The wheel, the expression, the highest pressure and the highest slide of the active
// voices: the four expression levels the renderer watches.
template <typename Synth>
std::array<float, 4> readExpressionLevels (const Synth& synth) noexcept
{
    const auto tracked = synth.readTrackedExpression();
    auto pressure = 0.0f;
    auto slide = 0.0f;
    for (const auto& voice : synth.engine.voices)
    {
        if (! voice.active)
            continue;
        auto voiceSlide = static_cast<float> (voice.slide);
        if (synth.slideBipolar)
            voiceSlide = juce::jlimit (0.0f, 1.0f, (voiceSlide - 0.5f) * 2.0f);
        pressure = juce::jmax (pressure, static_cast<float> (voice.pressure));
        slide = juce::jmax (slide, voiceSlide);
    }
    return { tracked[0], tracked[1], pressure, slide };
}

template <typename Synth>
bool needsParameterUpdate (Synth& synth, bool anyActive, std::array<float, 4>& expression) noexcept
{
    const auto mask = synth.effectSourceMask;
    const auto moved = [] (float a, float b) { return std::abs (a - b) > modulationMoveThreshold; };
    const auto& clock = synth.modulationClock;

    if (synth.forceUpdate)
        return true;

    if (synth.lfoInUse && (anyActive || (mask & lfoSourceBit) != 0)
        && moved (clock.lfoLevel.load(), synth.lastComparedLfo))
        return true;

    if (synth.swellInUse && (anyActive || (mask & swellSourceBit) != 0)
        && moved (clock.swellLevel.load(), synth.lastComparedSwell))
        return true;

    constexpr auto expressionBits = pressureSourceBit | slideSourceBit | wheelSourceBit | expressionSourceBit;
    if (synth.expressionInUse && (anyActive || (mask & expressionBits) != 0))
        for (std::size_t i = 0; i < expression.size(); ++i)
            if (moved (expression[i], synth.lastComparedExpression[i]))
                return true;

    return false;
}

// Renders count samples from start on in pieces of at most 32 samples.
template <typename Synth>
void renderSubBlock (Synth& synth, juce::AudioBuffer<float>& buffer, int start, int count) noexcept
{
    for (int offset = 0; offset < count; offset += maxPieceSamples)
    {
        const auto n = juce::jmin (maxPieceSamples, count - offset);

        if (synth.owner.midiLearnChanged.exchange (false))
        {
            synth.smoothers.retarget();
            synth.parametersChanged = true;
            synth.forceUpdate = true;
        }

        advanceModulationClock (synth.modulationClockCells,
                                synth.getCurrentTempoBpm(),
                                synth.engineSampleRate,
                                n,
                                synth.modulationClock);

        const auto anyActive = anyActiveVoice (synth);
        auto expression = readExpressionLevels (synth);
        if (needsParameterUpdate (synth, anyActive, expression))
        {
            synth.lastComparedLfo = synth.modulationClock.lfoLevel.load();
            synth.lastComparedSwell = synth.modulationClock.swellLevel.load();
            synth.lastComparedExpression = expression;
            synth.forceUpdate = false;
            synth.updateBlockParameters();
        }

        renderVoices (synth, buffer, start + offset, n);

        const auto ramping = ! synth.smoothers.getActiveList().empty();
        synth.smoothers.advance (n);
        if (ramping)
            synth.forceUpdate = true;

        synth.smoothTrackedExpression (n);
    }
}

// The per-block summary of the held notes for the effect slots.
template <typename Synth>
void updateNoteActivity (Synth& synth, int numSamples) noexcept
{
    auto& book = synth.voiceBookkeeping;
    auto& info = synth.noteActivity;

    int heldCount = 0;
    for (int slot = 0; slot < numPlayableVoices; ++slot)
        heldCount += isHeldVoice (synth, slot) ? 1 : 0;
    const auto newest = newestSlot (synth, numPlayableVoices, [&synth] (int s) { return isHeldVoice (synth, s); });

    const auto blockSeconds = static_cast<float> (numSamples / juce::jmax (synth.engineSampleRate, 1.0));
    info.noteStarted = book.noteOnCounter != book.previousNoteOnCounter;
    info.allReleased = book.previousHeldCount > 0 && heldCount == 0;
    info.timeSinceNoteOn = info.noteStarted ? 0.0f : info.timeSinceNoteOn + blockSeconds;
    info.timeSinceRelease = info.allReleased ? 0.0f : info.timeSinceRelease + blockSeconds;
    info.heldTime = heldCount > 0 ? info.heldTime + blockSeconds : 0.0f;

    info.heldCount = heldCount;
    info.noteOnCounter = book.noteOnCounter;
    info.pitchBend = static_cast<float> (synth.lastPitchBend);
    if (newest >= 0)
    {
        const auto& voice = voiceAt (synth, newest);
        info.newestFrequency = static_cast<float> (voice.currentFrequency);
        info.newestVelocity = static_cast<float> (voice.velocityGain);
        info.newestPressure = static_cast<float> (voice.pressure);
        info.newestSlide = static_cast<float> (voice.slide);
    }

    book.previousNoteOnCounter = book.noteOnCounter;
    book.previousHeldCount = heldCount;
}

} // namespace zarvo
