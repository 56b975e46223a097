#pragma once

#include "effects/catalogue/EffectTypes.h"

#include <cstdint>

namespace zarvo
{

// The per-block record of one effect slot, copied by value. Letters are percent values,
// 0 to 100 once normalised.
struct EffectSlotParameters
{
    InstrumentEffectType type = InstrumentEffectType::None;
    std::int32_t model = 0; // the slot's "Device"
    float mix = 0.0f;
    float a = 0.0f, b = 0.0f, c = 0.0f, d = 0.0f, e = 0.0f, f = 0.0f, g = 0.0f, h = 0.0f;
    float i = 0.0f, j = 0.0f, k = 0.0f, l = 0.0f, m = 0.0f, n = 0.0f, o = 0.0f, p = 0.0f;
    std::int32_t tempoSync = 0; // 1 when the slot's E is at least 50
};

// The fields of "A" to "P" in letter order, for walking a record letter by letter.
constexpr float EffectSlotParameters::*effectSlotLetterFields[16] = {
    &EffectSlotParameters::a, &EffectSlotParameters::b, &EffectSlotParameters::c, &EffectSlotParameters::d,
    &EffectSlotParameters::e, &EffectSlotParameters::f, &EffectSlotParameters::g, &EffectSlotParameters::h,
    &EffectSlotParameters::i, &EffectSlotParameters::j, &EffectSlotParameters::k, &EffectSlotParameters::l,
    &EffectSlotParameters::m, &EffectSlotParameters::n, &EffectSlotParameters::o, &EffectSlotParameters::p,
};

} // namespace zarvo
