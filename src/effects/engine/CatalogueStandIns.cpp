/*
 * Turns an effect type and its model into an algorithm number within one family: EQ, lo-fi or
 * utility. The three functions are independent and keep no state. A type outside the family gives
 * 0, which is also a real algorithm, so 0 alone does not prove that the type belongs.
 */
#include "effects/engine/CatalogueStandIns.h"

#include <algorithm>

namespace zarvo
{

int getEqAlgorithm (InstrumentEffectType type, int model) noexcept
{
    switch (type)
    {
        // Any positive model selects 1; zero and negative models select 0.
        case InstrumentEffectType::ParametricEQ:      return model > 0 ? 1 : 0;
        case InstrumentEffectType::GraphicEQ:         return 2;
        case InstrumentEffectType::DynamicEQ:         return 3;
        case InstrumentEffectType::ProgramShelvingEQ: return model == 5 ? 5 : 4;
        case InstrumentEffectType::TiltEQ:            return 6;
        case InstrumentEffectType::ToneStack:         return 7;
        default:                                      return 0;
    }
}

int getLoFiAlgorithm (InstrumentEffectType type, int model) noexcept
{
    model = std::clamp (model, 0, 10);
    switch (type)
    {
        case InstrumentEffectType::SampleRateReduction:     return model == 2 ? 2 : 1;
        // The model is already an algorithm number here: 4 and 5 pass through, while 7, say, falls
        // back to 3.
        case InstrumentEffectType::CodecDigitalDegradation: return (model == 4 || model == 5) ? model : 3;
        case InstrumentEffectType::NoiseMedia:              return model == 7 ? 7 : 6;
        case InstrumentEffectType::DropoutDamage:           return model == 9 ? 9 : 8;
        default:                                            return 0;
    }
}

int getUtilityAlgorithm (InstrumentEffectType type, int model) noexcept
{
    // Without the lower bound, -1 would pass the StereoWidth test and be returned. The upper bound
    // turns 99 into 12, so Metering gives 12 rather than its fallback 10.
    model = std::clamp (model, 0, 12);
    switch (type)
    {
        case InstrumentEffectType::StereoWidth:   return model <= 3 ? model : 0;
        case InstrumentEffectType::GainTrim:      return 4;
        case InstrumentEffectType::StereoMono:    return 5;
        case InstrumentEffectType::PhasePolarity: return (model >= 6 && model <= 8) ? model : 6;
        case InstrumentEffectType::Tuner:         return 9;
        case InstrumentEffectType::Metering:      return (model >= 10 && model <= 12) ? model : 10;
        default:                                  return 0;
    }
}

} // namespace zarvo
