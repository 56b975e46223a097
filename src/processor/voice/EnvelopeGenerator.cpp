/*
 * Steps an envelope through attack, decay, sustain, release and off, one sample per call. A
 * release is taken up first, then the current stage moves its progress and works out the level
 * from it. All state is in the EnvelopeGenerator, so times and levels may change between samples
 * and the next step uses them.
 */
#include "processor/voice/EnvelopeGenerator.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
namespace
{
constexpr double minimumStageSeconds = 0.001;
constexpr double curveNormaliser = 0.9932620530009145;  // 1 - e^(-5)

// Moves the progress by one sample of a stage lasting `seconds`; true when it has ended.
bool advance (double& progress, double seconds, double sampleRate) noexcept
{
    // The minimum length keeps a stage of 0 s from dividing by zero. A 10 ms stage at 48 kHz adds
    // 1/480 per sample.
    progress = std::min (1.0, progress + 1.0 / (std::max (seconds, minimumStageSeconds) * sampleRate));
    return progress >= 1.0;
}
} // namespace

double envelopeCurve (double progress) noexcept
{
    return (1.0 - std::exp (-5.0 * progress)) / curveNormaliser;
}

double stepEnvelopeStage (EnvelopeGenerator& envelope, bool released, double sampleRate, double attack,
                          double decay, double sustain, double release, double curve) noexcept
{
    sustain = std::clamp (sustain, 0.0, 1.0);
    curve = std::clamp (curve, 0.0, 1.0);

    // Off is excluded because a finished envelope would otherwise start its release again. The
    // switch then runs the first release step in this same call.
    if (released && envelope.stage != envelopeRelease && envelope.stage != envelopeOff)
    {
        envelope.releaseStartLevel = envelope.level;
        envelope.stage = envelopeRelease;
        envelope.progress = 0.0;
    }

    switch (envelope.stage)
    {
        case envelopeAttack:
        {
            const bool ended = advance (envelope.progress, attack, sampleRate);
            const double p = envelope.progress;
            // A straight segment is exactly p; the curve's exponential is then not needed.
            envelope.level = curve == 0.0 ? p : p + (envelopeCurve (p) - p) * curve;
            if (ended)
            {
                envelope.stage = envelopeDecay;
                envelope.progress = 0.0;
            }
            break;
        }
        case envelopeDecay:
        {
            const bool ended = advance (envelope.progress, decay, sampleRate);
            // A full sustain makes the decay flat: 1 exactly, without the exponential.
            envelope.level = sustain == 1.0 ? 1.0 : 1.0 + (sustain - 1.0) * envelopeCurve (envelope.progress);
            // Progress stays at 1: the sustain does not read it and a release sets it back to 0.
            if (ended)
                envelope.stage = envelopeSustain;
            break;
        }
        case envelopeSustain:
            envelope.level = sustain;
            break;
        case envelopeRelease:
        {
            const bool ended = advance (envelope.progress, release, sampleRate);
            const double p = envelope.progress;
            // Halfway, with s(0.5) about 0.924, curve 0 leaves 0.5 of the starting level and curve
            // 1 about 0.076.
            envelope.level = envelope.releaseStartLevel * (curve == 0.0 ? 1.0 - p : 1.0 - p - (envelopeCurve (p) - p) * curve);
            if (ended)
            {
                envelope.stage = envelopeOff;
                envelope.level = 0.0;
            }
            break;
        }
        default:
            envelope.level = 0.0;
            break;
    }

    return envelope.level;
}

} // namespace zarvo
