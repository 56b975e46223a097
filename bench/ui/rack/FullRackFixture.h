#pragma once

#include "parameters/SettingsFiles.h"
#include "ui/SubtractiveEditor.h"
#include "ui/editor/EditorTestSupport.h"

#include <memory>

namespace juce
{
// JUCE's own message pump step (declared inside juce_events' sources only).
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace zarvo::bench
{

inline void deliverPendingMessages()
{
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}

// A headless editor on a processor whose eight slots are all used (a Reverb in slot index 1);
// its settings files live in a folder of its own.
struct FullRack
{
    FullRack()
    {
        settingsFolder.createDirectory();
        setApplicationDataFolderOverride (settingsFolder);
        writeHelpSeenMarker();

        test::useEveryEffectSlot (*processor);

        editor.reset (dynamic_cast<SubtractiveEditor*> (processor->createEditor()));
        deliverPendingMessages();
    }

    ~FullRack()
    {
        editor.reset();
        processor.reset();
        deliverPendingMessages();
        setApplicationDataFolderOverride (std::nullopt);
        settingsFolder.deleteRecursively();
    }

    juce::File settingsFolder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getNonexistentChildFile ("ZarvoRackBench", {}, false);
    std::unique_ptr<SubtractiveProcessor> processor = std::make_unique<SubtractiveProcessor>();
    std::unique_ptr<SubtractiveEditor> editor;
};

} // namespace zarvo::bench
