#pragma once

#include "ui/visualisation/Scene.h"

#include <memory>

namespace zarvo
{

// A scene's row in the visualisation's table (SceneTable.cpp): what the frame pipeline knows
// of it. A new scene is its own files and one row there.
struct SceneRow
{
    const char* caption;    // drawn as "<n>  <caption>" under the scene; empty: none
    bool readsVoices;       // the tap's voices are copied into the frame's inputs before its step
    bool analysesSpectrum;  // the spectrum is worked out before its step
    std::unique_ptr<Scene> (*make) (const SceneSetup& setup);
};

// How many scenes there are, and scene n's row (n from 1; clamped).
int numVisualisationScenes() noexcept;
const SceneRow& visualisationSceneRow (int scene) noexcept;

} // namespace zarvo
