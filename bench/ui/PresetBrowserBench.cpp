// The Browse page over a large user library: a refresh with the "Favourite" filter on, and
// the editor's save-as with the browser's rebuild after it, into a library read and settled
// and into one not read yet. The editor sits in a window when a display is there (xvfb-run),
// where a rebuild meets the window system; headless otherwise (the label says which). The
// settings and the library live in a temporary folder of their own.

#include "presets/BenchPresetLibrary.h"
#include "presets/PresetFavourites.h"
#include "presets/PresetFolderIndex.h"
#include "presets/PresetTestSupport.h"
#include "support/DisplayCheck.h"
#include "ui/editor/EditorTestSupport.h"

#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace
{

using namespace zarvo;

class BrowserRig
{
public:
    explicit BrowserRig (int presets)
    {
        factory.folder.createDirectory();
        setFactoryPresetFolderOverride (factory.folder);
        files = bench::writePresetLibrary (*rig.processor, userPresetFolder(), presets);
        bench::waitUntilLibrarySettles();
        list = rig.processor->getPresetList();
    }

    ~BrowserRig()
    {
        close();
        setFactoryPresetFolderOverride (std::nullopt);
    }

    // Favourites: the first `count` listed presets, then presets that are not in the library.
    void writeFavourites (int count) const
    {
        juce::XmlElement root ("PRESET_FAVOURITES");
        for (int i = 0; i < count; ++i)
        {
            auto* record = root.createNewChildElement ("FAVOURITE");
            const auto listed = i < static_cast<int> (list.size());
            record->setAttribute ("presetId", listed ? list[(size_t) i].presetId : makeRandomPresetUuid());
            record->setAttribute ("bankId", listed ? list[(size_t) i].bankId : makeRandomPresetUuid());
        }
        favouritesFile().getParentDirectory().createDirectory();
        root.writeTo (favouritesFile());
    }

    // The editor on the Browse page, in a window when a display is there.
    SubtractiveEditor& open()
    {
        auto& editor = rig.open();
        if (test::isDisplayAvailable())
        {
            window = std::make_unique<juce::DocumentWindow> ("Zarvo Kestan", juce::Colours::black, juce::DocumentWindow::allButtons, true);
            window->setUsingNativeTitleBar (false);
            window->setTopLeftPosition (40, 40);
            window->setContentNonOwned (&editor, true);
            window->setVisible (true);
        }
        editor.showPage (EditorPage::browse);
        return editor;
    }

    void close()
    {
        window.reset();
        rig.close();
    }

    // A new processor, as in a program just started: nothing of the library read yet.
    void restart()
    {
        close();
        rig.processor.reset();
        forgetPresetFolderScans();
        rig.processor = test::makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    }

    const char* label() const { return window != nullptr ? "in a window; budget 50 ms" : "headless; budget 50 ms"; }

    test::TemporaryFolder factory;
    test::EditorRig rig;
    std::vector<juce::File> files;
    std::vector<PresetListEntry> list;
    std::unique_ptr<juce::DocumentWindow> window;
};

BrowserRig& library (int presets)
{
    static std::map<int, std::unique_ptr<BrowserRig>> libraries;

    if (libraries.empty())
        bench::cleanUpsBeforeShutdown().push_back ([] { libraries.clear(); });
    auto& rig = libraries[presets];

    if (rig == nullptr)
        rig = std::make_unique<BrowserRig> (presets);

    setApplicationDataFolderOverride (rig->rig.settings.getRoot());
    setFactoryPresetFolderOverride (rig->factory.folder);
    return *rig;
}

// A refresh of the list (as after a favourite, a save or an import) with the "Favourite"
// filter on: arguments presets, favourites.
void browserRefreshWithFavourites (benchmark::State& state)
{
    auto& rig = library (static_cast<int> (state.range (0)));
    rig.writeFavourites (static_cast<int> (state.range (1)));
    auto& editor = rig.open();
    editor.browserFilters = { "Favourite" };
    editor.refreshPresetBrowser();
    bench::WorstPass worst;

    for (auto _ : state)
    {
        worst.start();
        editor.refreshPresetBrowser();
        worst.stop();
    }

    state.counters["listed"] = static_cast<double> (editor.listedPresets.size());
    worst.report (state);
    state.SetLabel (rig.label());
    rig.close();
}
BENCHMARK (browserRefreshWithFavourites)
    ->Args ({ 512, 500 })->Args ({ 1024, 1000 })->Args ({ 2048, 500 })->Args ({ 2048, 2000 })->Args ({ 2048, 9000 })
    ->Unit (benchmark::kMillisecond)->UseRealTime();

// The save-as form's save of a new preset into a bank of the library and the browser's rebuild
// after it; the saved file is taken out again untimed.
void saveAsAndRebuild (benchmark::State& state, BrowserRig& rig, bool restartEachTime)
{
    const auto bankId = rig.list.front().bankId;
    bench::WorstPass worst;
    int saves = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        if (restartEachTime)
            rig.restart();
        auto& editor = rig.rig.editor != nullptr ? *rig.rig.editor : rig.open();
        state.ResumeTiming();

        worst.start();
        editor.savePresetAs ("Bench Save " + juce::String (++saves), "Pads", false, {}, "Bench", bankId, {});
        worst.stop();

        state.PauseTiming();
        const auto current = rig.rig.processor->currentPreset.get();
        if (current.name != "Bench Save " + juce::String (saves))
            state.SkipWithError ("save failed");
        userPresetFolder().getChildFile (presetFileFor (bankId, current.presetId)).deleteFile();
        state.ResumeTiming();
    }

    worst.report (state);
    state.SetLabel (rig.label());
    rig.close();
}

void editorSaveAsIntoSettledLibrary (benchmark::State& state)
{
    auto& rig = library (2000);
    rig.writeFavourites (0);
    saveAsAndRebuild (state, rig, false);
}
BENCHMARK (editorSaveAsIntoSettledLibrary)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (40);

// Right after the editor of a program just started opened: the library's files are on the disk
// but none was read yet.
void editorFirstSaveIntoUnreadLibrary (benchmark::State& state)
{
    auto& rig = library (2000);
    rig.writeFavourites (0);
    saveAsAndRebuild (state, rig, true);
}
BENCHMARK (editorFirstSaveIntoUnreadLibrary)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (20);

} // namespace
