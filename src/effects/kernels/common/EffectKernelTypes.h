#pragma once

// What every effect kernel header includes: the slot record, the note summary, the shared
// delay line, the long-buffer visitor and the rounding helpers.

#include "effects/catalogue/EffectFamilies.h"
#include "effects/catalogue/EffectMath.h"
#include "effects/catalogue/EffectSlotParameters.h"
#include "effects/kernels/common/DelayLine.h"
#include "effects/kernels/common/LongBuffers.h"
#include "effects/kernels/common/NoteActivityInfo.h"
