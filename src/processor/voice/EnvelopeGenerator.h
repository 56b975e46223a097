#pragma once

namespace zarvo
{

enum EnvelopeStage
{
    envelopeAttack = 0,
    envelopeDecay = 1,
    envelopeSustain = 2,
    envelopeRelease = 3,
    envelopeOff = 4
};

// An attack-decay-sustain-release envelope advanced one sample per call (amp and filter
// envelope of a voice).
struct EnvelopeGenerator
{
    int stage = envelopeAttack;
    double progress = 0.0;  // 0 to 1 within the stage
    double level = 0.0;     // the last output
    double releaseStartLevel = 0.0;

    void reset() noexcept
    {
        stage = envelopeAttack;
        progress = 0.0;
        level = 0.0;
        releaseStartLevel = 0.0;
    }
};

// The shape of every curved segment: s(p) = (1 - e^(-5p)) / (1 - e^(-5)), 0 at 0 and 1 at 1.
double envelopeCurve (double progress) noexcept;

// Advances the envelope by one sample and returns its new level. Times are in seconds
// (each counts as at least 1 ms), sustain and curve 0 to 1. Curve bends the attack and the
// release from straight lines towards s(p); the decay is always curved. A release that
// starts in the attack or decay leaves from the level reached.
double stepEnvelopeStage (EnvelopeGenerator& envelope, bool released, double sampleRate, double attack,
                          double decay, double sustain, double release, double curve) noexcept;

// A held note spends most of its life on the sustain level: that step stays inline.
inline double stepEnvelope (EnvelopeGenerator& envelope, bool released, double sampleRate, double attack,
                            double decay, double sustain, double release, double curve) noexcept
{
    if (envelope.stage == envelopeSustain && ! released)
        return envelope.level = sustain < 0.0 ? 0.0 : (sustain > 1.0 ? 1.0 : sustain);
    return stepEnvelopeStage (envelope, released, sampleRate, attack, decay, sustain, release, curve);
}

} // namespace zarvo
