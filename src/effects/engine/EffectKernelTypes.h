#pragma once

// What every effect kernel header includes: the slot record, the note summary, the shared
// delay line and the rounding helpers.

#include "effects/catalogue/EffectFamilies.h"
#include "effects/catalogue/EffectSlotParameters.h"
#include "effects/engine/DelayLine.h"
#include "effects/engine/EffectMath.h"
#include "processor/NoteActivityInfo.h"
