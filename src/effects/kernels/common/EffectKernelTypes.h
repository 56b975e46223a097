#pragma once

// What every effect kernel header includes: the slot record, the note summary, the shared
// delay line and the rounding helpers.

#include "effects/catalogue/EffectFamilies.h"
#include "effects/catalogue/EffectMath.h"
#include "effects/catalogue/EffectSlotParameters.h"
#include "effects/kernels/common/DelayLine.h"
#include "effects/kernels/common/NoteActivityInfo.h"
