/*
 * Numbers the scenes and says how to build each one. The rows sit in one constant array, so its
 * order is the numbering and its length the count. A caller picks a row by scene number and calls
 * the function pointer in it with a setup, which hands back a new scene that the caller owns.
 */
#include "ui/visualisation/SceneTable.h"

#include "ui/visualisation/AgateScene.h"
#include "ui/visualisation/AuroraScene.h"
#include "ui/visualisation/DunesScene.h"
#include "ui/visualisation/FilamentScene.h"
#include "ui/visualisation/FrequencyHistoryScene.h"
#include "ui/visualisation/LavaDropsScene.h"
#include "ui/visualisation/OscilloscopeScene.h"
#include "ui/visualisation/RipplesScene.h"
#include "ui/visualisation/SpectrumScene.h"
#include "ui/visualisation/StereoFieldScene.h"
#include "ui/visualisation/VolcanoScene.h"

#include <iterator>

namespace zarvo
{
namespace
{
template <typename SceneType>
std::unique_ptr<Scene> makeScene (const SceneSetup& setup)
{
    // Every instantiation has the same signature whatever its scene type, so its address fits the
    // row's plain function pointer.
    return std::make_unique<SceneType> (setup);
}

// In number order, scene 1 first.
const SceneRow sceneRows[] {
    { "", false, false, makeScene<OscilloscopeScene> },
    { "SPECTRUM", true, true, makeScene<SpectrumScene> },
    { "FREQUENCY HISTORY", true, true, makeScene<FrequencyHistoryScene> },
    { "STEREO FIELD", true, false, makeScene<StereoFieldScene> },
    { "VOLCANO", true, false, makeScene<VolcanoScene> },
    { "DUNES", true, true, makeScene<DunesScene> },
    { "FILAMENT", true, false, makeScene<FilamentScene> },
    { "LAVA DROPS", true, false, makeScene<LavaDropsScene> },
    { "RIPPLES", true, false, makeScene<RipplesScene> },
    { "AURORA", true, true, makeScene<AuroraScene> },
    { "AGATE", true, true, makeScene<AgateScene> },
};
} // namespace

int numVisualisationScenes() noexcept
{
    return static_cast<int> (std::size (sceneRows));
}

// Numbers start at 1 and the array at 0, so one is taken off after the clamp: 0 gives the first
// row, 12 the eleventh.
const SceneRow& visualisationSceneRow (int scene) noexcept
{
    return sceneRows[juce::jlimit (1, numVisualisationScenes(), scene) - 1];
}

} // namespace zarvo
