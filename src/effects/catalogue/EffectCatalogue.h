#pragma once

// The whole vocabulary of the effect rack: types, models, families, defaults and captions.
#include "effects/catalogue/EffectDefaults.h"
#include "effects/catalogue/EffectFamilies.h"
#include "effects/catalogue/EffectModels.h"
#include "effects/catalogue/EffectSlotParameters.h"
#include "effects/catalogue/EffectTypes.h"
#include "effects/catalogue/EffectVariantCaptions.h"
