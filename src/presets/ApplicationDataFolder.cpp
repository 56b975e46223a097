/*
 * Decides which folders per-user files live in, letting one process-wide override stand in for the
 * real application-data folder.
 */
#include "presets/ApplicationDataFolder.h"

namespace zarvo
{
namespace
{
std::optional<juce::File>& applicationDataFolderOverride()
{
    static std::optional<juce::File> folder;
    return folder;
}
} // namespace

void setApplicationDataFolderOverride (std::optional<juce::File> folder)
{
    applicationDataFolderOverride() = std::move (folder);
}

juce::File getApplicationDataFolder()
{
    // This tests whether an override is set, not whether its path is empty: an override holding an
    // empty file is returned as it is.
    if (const auto& folder = applicationDataFolderOverride())
        return *folder;

    // Without a home folder JUCE would resolve the folder against the file-system root.
    if (juce::File::getSpecialLocation (juce::File::userHomeDirectory) == juce::File())
        return {};
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
}

juce::File getUserFolderOrHome (juce::File::SpecialLocationType kind)
{
    const auto folder = juce::File::getSpecialLocation (kind);
    return folder.isDirectory() ? folder : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
}

} // namespace zarvo
