/*
 * Serves two effects from separate tables, each kept as one list per model.
 */
#include "effects/presets/FrequencyShifterScannerFactoryPresets.h"

#include "effects/presets/EffectPresetStorage.h"
#include "effects/presets/generated/FrequencyShifterScannerPresetRows.h"

namespace zarvo
{

std::vector<EffectFactoryPreset> getFrequencyShifterFactoryPresets (int model)
{
    return getOneListPerModelPresets (model, [] { return EffectPresetRows (presetrows::frequencyShifterPresetRows); });
}

std::vector<EffectFactoryPreset> getScannerFactoryPresets (int model)
{
    // This lambda has its own type, so the scanner table never shares a static with the frequency
    // shifter's.
    return getOneListPerModelPresets (model, [] { return EffectPresetRows (presetrows::scannerPresetRows); });
}

} // namespace zarvo
