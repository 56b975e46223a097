#pragma once

// What every effect kernel header includes: the slot record, the note summary, the shared
// delay line and the rounding helpers.

#include "effects/engine/CatalogueStandIns.h"
#include "effects/engine/DelayLine.h"
#include "effects/engine/EffectMath.h"
