#include "processor/voice/VoiceLanes.h"
#include "processor/voice/VoiceSampleChain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zarvo
{
namespace
{
namespace voiceLanesTest
{

constexpr double rate = 48000.0;
constexpr int numVoices = 11;  // full groups, then a part of one, in every width
constexpr int numPieces = 70;
constexpr int pieceLengths[] = { 32, 32, 7, 1, 32, 19, 32, 32, 2, 32 };

void setTarget (EngineParameters& e, int target, float value)
{
    auto& t = e.targets[static_cast<std::size_t> (target)];
    t.value = t.minimumEnd = value;
}

// A target that goes from `from` at velocity 0 to `to` at full velocity.
void routeTargetToVelocity (EngineParameters& e, int target, float from, float to)
{
    auto& t = e.targets[static_cast<std::size_t> (target)];
    t.velocity = true;
    t.value = to;
    t.minimumEnd = from;
}

void setStaticSlot (EngineParameters& e, int slot, float value)
{
    auto& s = e.routeSlots[static_cast<std::size_t> (slot)];
    s.baseValue = value;
    s.staticSwitch = true;
}

// Seven unison saws on both oscillators with sync and cross-modulation, stereo width, a
// square sub, pink noise, edge, the low cut and a driven, resonant 24 dB filter whose
// envelope moves the cut-off.
void worstPatch (EngineParameters& e)
{
    setTarget (e, targetUnisonVoices, 3.0f);
    setTarget (e, targetUnisonDetune, 30.0f);
    setTarget (e, targetUnisonWidth, 80.0f);
    setTarget (e, targetSubLevel, 30.0f);
    setTarget (e, targetSubWave, 1.0f);
    setTarget (e, targetNoiseLevel, 30.0f);
    setTarget (e, targetNoiseColour, 1.0f);
    setTarget (e, targetEdge, 50.0f);
    setTarget (e, targetFilterSlope, 1.0f);
    setTarget (e, targetDrive, 60.0f);
    setTarget (e, targetFilterEnvelope, 60.0f);
    setTarget (e, targetFilterEnvelopeDecay, 0.05f);
    setTarget (e, targetFilterEnvelopeSustain, 30.0f);
    setStaticSlot (e, slotStereoWidth, 60.0f);
    e.sync = 50.0f;
    e.crossMod = 30.0f;
    e.highPass = 20.0f;
    e.filterCutoff = 40.0f;
    e.filterResonance = 50.0f;
}

// What happens between pieces: to the engine block, or to one voice (released, say).
struct LaneCase
{
    const char* name;
    std::function<void (EngineParameters&)> patch;
    std::function<void (EngineParameters&, int piece)> engineChanges;
    std::function<void (SynthVoice&, int voice, int piece)> voiceChanges;
};

const auto noEngineChange = [] (EngineParameters&, int) {};
const auto noVoiceChange = [] (SynthVoice&, int, int) {};

const LaneCase laneCases[] = {
    { "DefaultPatch", [] (EngineParameters&) {}, noEngineChange, noVoiceChange },
    { "WorstPatch", &worstPatch, noEngineChange, noVoiceChange },
    // Each voice's pulse width from its velocity; square and pulse waves, a sine sub two
    // octaves down, white noise and the 12 dB band-pass, driven and resonant.
    { "PulseWidthByVelocityBandPass",
      [] (EngineParameters& e)
      {
          setTarget (e, targetOsc1Wave, waveSquare);
          setTarget (e, targetOsc2Wave, wavePulse);
          setTarget (e, targetSubOctave, 1.0f);
          setTarget (e, targetNoiseLevel, 10.0f);
          setTarget (e, targetFilterType, filterBandPass);
          setTarget (e, targetDrive, 40.0f);
          auto& pw = e.routeSlots[slotPulseWidth];
          pw.velocity = true;
          pw.fromValue = 0.1f;
          e.pulseWidth = 0.9f;
          e.filterResonance = 70.0f;
          e.filterCutoff = 60.0f;
      },
      noEngineChange, noVoiceChange },
    { "SineAndTriangleNotchLadder",
      [] (EngineParameters& e)
      {
          setTarget (e, targetOsc1Wave, waveSine);
          setTarget (e, targetOsc2Wave, waveTriangle);
          setTarget (e, targetFilterType, filterNotch);
          setTarget (e, targetFilterSlope, 1.0f);
          setTarget (e, targetNoiseColour, 2.0f);
          setTarget (e, targetNoiseLevel, 20.0f);
          e.filterResonance = 30.0f;
          e.filterCutoff = 50.0f;
      },
      noEngineChange, noVoiceChange },
    // The filter off and the low cut moving from piece to piece, so its coefficient ramps.
    { "FilterOffLowCutMoving",
      [] (EngineParameters& e)
      {
          e.filterOn = false;
          e.highPass = 10.0f;
      },
      [] (EngineParameters& e, int piece) { e.highPass = 10.0f + static_cast<float> ((piece * 7) % 50); }, noVoiceChange },
    // Every per-sample control moving: attack, decay and release with a curve, the filter
    // envelope, glide, vibrato, the pitch envelope, the pan spread; voices released at
    // different pieces.
    { "EnvelopesGlideVibratoAndReleases",
      [] (EngineParameters& e)
      {
          e.ampAttack = 0.003f;
          e.ampDecay = 0.01f;
          e.ampSustain = 0.5f;
          e.ampRelease = 0.02f;
          e.glideOn = true;
          e.glideTime = 0.005f;
          e.panSpreadMode = 2;
          setStaticSlot (e, slotPanSpread, 70.0f);
          setStaticSlot (e, slotVibrato, 60.0f);
          setTarget (e, targetEnvelopeCurve, 40.0f);
          setTarget (e, targetFilterEnvelope, -50.0f);
          setTarget (e, targetFilterEnvelopeAttack, 0.002f);
          setTarget (e, targetFilterEnvelopeDecay, 0.01f);
          setTarget (e, targetFilterEnvelopeSustain, 40.0f);
          setTarget (e, targetPitchEnvelope, 5.0f);
          setTarget (e, targetPitchEnvelopeDecay, 0.02f);
          e.filterCutoff = 45.0f;
      },
      noEngineChange,
      [] (SynthVoice& v, int voice, int piece)
      {
          if (piece == 20 + 5 * voice)
              v.released = true;
      } },
    // The unison count moves between pieces: the lanes' set-up jumps to the new count.
    { "UnisonCountChanges",
      [] (EngineParameters& e) { setTarget (e, targetUnisonDetune, 20.0f); },
      [] (EngineParameters& e, int piece)
      {
          if (piece % 12 == 6)
              setTarget (e, targetUnisonVoices, static_cast<float> ((piece / 12) % 4));
      },
      noVoiceChange },
    // Three unison voices in the middle with no width: both sides the same, until the width
    // comes on and the next set-up of each voice, somewhere within a piece, parts them.
    { "SidesPartWithinAPiece",
      [] (EngineParameters& e)
      {
          setTarget (e, targetUnisonVoices, 1.0f);
          setTarget (e, targetUnisonDetune, 15.0f);
      },
      [] (EngineParameters& e, int piece)
      {
          if (piece == 30)
              setTarget (e, targetUnisonWidth, 60.0f);
      },
      noVoiceChange },
    // Velocity picks oscillator 1's wave, so the voices fall into groups of different forms.
    { "VoicesOfDifferentForms",
      [] (EngineParameters& e) { routeTargetToVelocity (e, targetOsc1Wave, waveSine, wavePulse); }, noEngineChange,
      noVoiceChange },
    // Velocity picks the noise's colour: white, pink and dark voices share a group.
    { "NoiseColoursSideBySide",
      [] (EngineParameters& e)
      {
          setTarget (e, targetNoiseLevel, 25.0f);
          routeTargetToVelocity (e, targetNoiseColour, 0.0f, 2.0f);
      },
      noEngineChange, noVoiceChange },
    // Pressure moves on some voices and routes the cut-off and pulse width: those render on
    // their own while it moves, the others in lanes.
    { "PressureMovesOnSomeVoices",
      [] (EngineParameters& e)
      {
          auto& cutoff = e.routeSlots[slotFilterCutoff];
          cutoff.pressure = true;
          cutoff.fromValue = 20.0f;
          auto& pw = e.routeSlots[slotPulseWidth];
          pw.pressure = true;
          pw.fromValue = 0.1f;
          setTarget (e, targetOsc2Wave, wavePulse);
          e.filterCutoff = 70.0f;
      },
      noEngineChange,
      [] (SynthVoice& v, int voice, int piece)
      {
          if (voice % 2 == 1 && piece % 9 == 4)
              v.pressureTarget = v.pressureTarget > 0.5 ? 0.2 : 0.9;
      } },
    // The filter's mode and then its slope change: each voice crossfades on its own and
    // comes back to the lanes after.
    { "FilterModeAndSlopeChange",
      [] (EngineParameters& e) { e.filterCutoff = 55.0f; },
      [] (EngineParameters& e, int piece)
      {
          if (piece == 20)
              setTarget (e, targetFilterType, filterHighPass);
          if (piece == 45)
              setTarget (e, targetFilterSlope, 1.0f);
      },
      noVoiceChange },
    // A driven, fully resonant ladder on a loud stack: its saturators' inputs leave the
    // polynomial's range, where the lanes hand samples to the voice's own core.
    { "DrivenLadderBeyondItsPolynomial",
      [] (EngineParameters& e)
      {
          worstPatch (e);
          setTarget (e, targetDrive, 100.0f);
          setTarget (e, targetSubLevel, 100.0f);
          setTarget (e, targetNoiseLevel, 100.0f);
          setTarget (e, targetEdge, 0.0f);
          e.filterResonance = 100.0f;
          e.filterCutoff = 100.0f;
      },
      noEngineChange, noVoiceChange },
};

bool sameBits (double a, double b)
{
    return std::memcmp (&a, &b, sizeof a) == 0;
}

struct Voices
{
    std::vector<SynthVoice> voices = std::vector<SynthVoice> (numVoices);
};

// Voice k starts at piece k, so that the voices' set-up rhythms differ, with its own note,
// velocity and random word.
void startVoice (SynthVoice& voice, int k)
{
    voice.noteNumber = 40 + 5 * k;
    voice.targetFrequency = 440.0 * std::pow (2.0, (voice.noteNumber - 69) / 12.0);
    voice.currentFrequency = voice.targetFrequency * (k % 2 == 0 ? 1.0 : 1.5);
    voice.velocityGain = voice.smoothedVelocityGain = 0.3 + 0.06 * k;
    voice.randomWord = 977u * static_cast<std::uint32_t> (k) + 12345u;
    voice.samplesSinceStart = 0.0;
    voice.active = true;
    resetVoiceDsp (voice);
}

// The voices' pieces through renderVoicePieces on the path give, to the bit, what each voice
// gives rendering its pieces on its own, and leave the voices as it leaves them.
TEST (VoiceLanes, EveryPathPlaysWhatEachVoicePlaysOnItsOwn)
{
    for (const auto& c : laneCases)
        for (const auto path : { SimdPath::plain, SimdPath::sse2, SimdPath::avx2, SimdPath::avx512 })
        {
            SCOPED_TRACE (testing::Message() << c.name << ", path " << static_cast<int> (path));
            auto engine = std::make_unique<EngineParameters>();
            c.patch (*engine);
            auto lanes = std::make_unique<Voices>();
            auto alone = std::make_unique<Voices>();
            RouteInputSnapshot snapshot;
            int inLanes = 0;

            for (int piece = 0; piece < numPieces; ++piece)
            {
                c.engineChanges (*engine, piece);
                if (piece < numVoices)
                {
                    startVoice (lanes->voices[static_cast<std::size_t> (piece)], piece);
                    startVoice (alone->voices[static_cast<std::size_t> (piece)], piece);
                }
                const int n = pieceLengths[piece % 10];
                const auto generation = updateRouteInputs (snapshot, *engine);

                std::vector<SynthVoice*> active;
                std::vector<std::vector<StereoSample>> laneOut, aloneOut;
                for (int k = 0; k < numVoices; ++k)
                {
                    auto& voice = lanes->voices[static_cast<std::size_t> (k)];
                    if (! voice.active)
                        continue;
                    c.voiceChanges (voice, k, piece);
                    c.voiceChanges (alone->voices[static_cast<std::size_t> (k)], k, piece);
                    active.push_back (&voice);
                    laneOut.emplace_back (static_cast<std::size_t> (n));
                    aloneOut.emplace_back (static_cast<std::size_t> (n));
                }
                std::vector<StereoSample*> outs;
                for (auto& out : laneOut)
                    outs.push_back (out.data());
                inLanes += renderVoicePieces (*engine, active.data(), static_cast<int> (active.size()), rate, generation, n,
                                              outs.data(), path);

                for (std::size_t i = 0; i < active.size(); ++i)
                {
                    const auto k = static_cast<std::size_t> (active[i] - lanes->voices.data());
                    auto& voice = alone->voices[k];
                    renderVoicePiece (*engine, voice, voice.samplesSinceStart, rate, generation, n, aloneOut[i].data());
                    voice.samplesSinceStart += n;
                    active[i]->samplesSinceStart += n;
                    for (int j = 0; j < n; ++j)
                    {
                        const auto& a = laneOut[i][static_cast<std::size_t> (j)];
                        const auto& b = aloneOut[i][static_cast<std::size_t> (j)];
                        ASSERT_TRUE (sameBits (a.left, b.left) && sameBits (a.right, b.right))
                            << "piece " << piece << " voice " << k << " sample " << j << ": " << a.left << " " << a.right
                            << " against " << b.left << " " << b.right;
                    }
                }
            }

            // The lanes ran, and left every voice's sound state as its own pieces did.
            EXPECT_GT (inLanes, 0);
            for (std::size_t k = 0; k < static_cast<std::size_t> (numVoices); ++k)
            {
                const auto& a = lanes->voices[k];
                const auto& b = alone->voices[k];
                EXPECT_EQ (a.noise.word, b.noise.word);
                EXPECT_EQ (a.decimator.writeIndex, b.decimator.writeIndex);
                EXPECT_EQ (std::memcmp (a.decimator.left.data(), b.decimator.left.data(), sizeof (DecimatorHistory)), 0);
                EXPECT_EQ (std::memcmp (a.decimator.right.data(), b.decimator.right.data(), sizeof (DecimatorHistory)), 0);
                EXPECT_TRUE (sameBits (a.oscillators.subPhase, b.oscillators.subPhase));
                EXPECT_TRUE (sameBits (a.oscillators.osc2Ratio, b.oscillators.osc2Ratio));
                EXPECT_EQ (a.oscillators.unisonCountdown, b.oscillators.unisonCountdown);
                for (std::size_t v = 0; v < static_cast<std::size_t> (maxUnisonVoices); ++v)
                    EXPECT_TRUE (sameBits (a.oscillators.osc1Phase[v], b.oscillators.osc1Phase[v])
                                 && sameBits (a.oscillators.unisonLeftGain[v], b.oscillators.unisonLeftGain[v]));
                EXPECT_TRUE (sameBits (a.filter.current.s3.right(), b.filter.current.s3.right()));
                EXPECT_TRUE (sameBits (a.highPassPreviousOutLeft, b.highPassPreviousOutLeft));
                EXPECT_TRUE (sameBits (a.ampEnvelope.level, b.ampEnvelope.level));
            }
        }
}

} // namespace voiceLanesTest
} // namespace
} // namespace zarvo
