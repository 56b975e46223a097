#include "effects/catalogue/EffectSlotNormaliser.h"

#include <algorithm>
#include <cmath>

namespace zarvo
{
namespace
{
constexpr float chorusCurrentAlgorithm = 33.333332f; // position 2 of seven entries

struct CompressorCharacter
{
    float thresholdBase, thresholdPerA;
    float makeupPerI, makeupBase;
    float attackPerC, attackBase;
    float releasePerD, releaseBase;
};

// The legacy "Plugin" positions 1..4 ("VCA", "FET", "Opto", "Vari-Mu") as physical values.
constexpr CompressorCharacter compressorCharacters[] = {
    { -4.0f,  0.44f, 0.18f,  -6.0f, 0.798f,  0.2f,  7.85f,  15.0f },
    { -18.0f, 0.24f, 0.24f, -12.0f, 0.0198f, 0.02f, 4.75f,  25.0f },
    { -8.0f,  0.36f, 0.16f,  -4.0f, 0.76f,   4.0f,  14.2f,  80.0f },
    { -6.0f,  0.34f, 0.24f, -12.0f, 1.42f,   8.0f,  18.8f, 120.0f },
};

float clamp100 (float x) noexcept
{
    return std::clamp (x, 0.0f, 100.0f);
}

EffectSlotParameters normaliseReverb (EffectSlotParameters r) noexcept
{
    if (r.model == 0 || r.model == 2 || r.model == 3)
        return r;
    r.g = 50.0f;
    r.h = 35.0f;
    r.model = r.model == 4 ? 3 : 0;
    return r;
}

EffectSlotParameters normaliseChorus (EffectSlotParameters r) noexcept
{
    // Ties away from zero and I unclamped; compared as float so no value can overflow a cast.
    if (std::round (r.i * 0.06f) != 2.0f)
    {
        r.e = r.d;
        r.d = r.c;
        r.c = 50.0f;
        r.f = 50.0f;
        r.g = 20.0f;
    }
    r.i = chorusCurrentAlgorithm;
    return r;
}

EffectSlotParameters normaliseCompressor (EffectSlotParameters r) noexcept
{
    const float position = std::round (r.f * 0.04f); // ties away from zero
    const int d = position >= 4.0f ? 4 : (position >= 1.0f ? static_cast<int> (position) : 0);
    r.f = 0.0f;
    if (d == 0)
        return r;

    // Single precision throughout and on the unclamped letters, so stored presets keep the
    // exact values they had; B reads the new A.
    const auto& ch = compressorCharacters[d - 1];
    const float threshold = ch.thresholdBase - ch.thresholdPerA * r.a;
    const float makeup = ch.makeupPerI * r.i + ch.makeupBase;
    const float attack = ch.attackPerC * r.c + ch.attackBase;
    const float release = ch.releasePerD * r.d + ch.releaseBase;
    const float knee = d == 1 ? 0.75f * r.e : 50.0f; // only "VCA" keeps a scaled knee

    r.a = clamp100 ((-threshold - 12.0f) / 0.3f);
    r.b = clamp100 ((makeup - 0.08f * r.a) / 0.24f + 50.0f);
    r.c = clamp100 ((attack - 1.0f) / 0.99f);
    r.d = clamp100 ((release - 20.0f) / 4.8f);
    r.e = clamp100 (knee);
    return r;
}
} // namespace

bool isCurrentDelayLayout (const EffectSlotParameters& r) noexcept
{
    return r.p >= 99.0f && std::clamp (r.model, 0, 7) == 0;
}

EffectSlotParameters applyDelayLayoutRule (EffectSlotParameters r) noexcept
{
    if (isCurrentDelayLayout (r))
        return r;

    const int model = std::clamp (r.model, 0, 7);
    if (model == 3) // "MultiTap": its three controls become the tap controls at full Tap Mix
    {
        r.j = 100.0f;
        r.k = r.g;
        r.l = r.h;
        r.m = r.i;
        r.g = 50.0f;
        r.h = 0.0f;
        r.i = 0.0f;
    }
    else
    {
        r.j = 0.0f;
        r.k = 0.0f;
        r.l = 50.0f;
        r.m = 50.0f;
        if (model != 6) // "Pitch" keeps its pitch controls
        {
            r.g = 50.0f;
            r.h = 0.0f;
            r.i = 0.0f;
        }
    }
    r.p = 100.0f;
    r.model = 0;
    return r;
}

EffectSlotParameters normaliseEffectSlotParameters (EffectSlotParameters r) noexcept
{
    switch (r.type)
    {
        case InstrumentEffectType::Delay:            return applyDelayLayoutRule (r);
        case InstrumentEffectType::Reverb:           return normaliseReverb (r);
        case InstrumentEffectType::Phaser:           r.g = 0.0f; return r;
        case InstrumentEffectType::Flanger:          r.h = 0.0f; return r;
        case InstrumentEffectType::Chorus:           return normaliseChorus (r);
        case InstrumentEffectType::RotarySpeaker:    r.c = 0.0f; return r;
        case InstrumentEffectType::Tremolo:
        case InstrumentEffectType::RingMod:
        case InstrumentEffectType::FrequencyShifter: r.f = 0.0f; return r;
        case InstrumentEffectType::Compressor:       return normaliseCompressor (r);
        case InstrumentEffectType::Bitcrusher:       r.model = 0; return r;
        default:                                     return r;
    }
}

} // namespace zarvo
