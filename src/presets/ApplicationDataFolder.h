#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace zarvo
{

// The user's application-data folder, below which the per-user settings and the user preset
// library live; an empty file when it cannot be determined, in which case nothing below it
// is read or written.
juce::File getApplicationDataFolder();

// Tests point the settings and the user library at a folder of their own so they never touch
// the user's: a folder replaces the application-data folder, an empty file stands for "cannot
// be determined", and no value goes back to the real one. Set before any processor exists.
void setApplicationDataFolderOverride (std::optional<juce::File> folder);

// The user's folder of the kind (documents, music) when it exists, else the home folder: a
// save dialog opened in a folder that is not there saves nothing.
juce::File getUserFolderOrHome (juce::File::SpecialLocationType kind);

} // namespace zarvo
