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
#include <vector>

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

// The detail card's favourite star right after the editor of a program just started opened
// (or after another program touched every preset): the mark and the browser's refresh after it,
// with nothing of the library read yet but what the reader reads meanwhile.
void editorFavouriteStarInUnreadLibrary (benchmark::State& state)
{
    auto& rig = library (2000);
    rig.writeFavourites (0);
    rig.restart();
    auto& editor = rig.open();
    rig.rig.processor->setCurrentPresetIdentity (rig.list[rig.list.size() / 2]);
    bench::WorstPass worst;

    for (auto _ : state)
    {
        state.PauseTiming();
        forgetPresetFolderScans();
        state.ResumeTiming();

        worst.start();
        editor.presetDetailCard->onFavourite();
        worst.stop();
    }

    worst.report (state);
    state.SetLabel (rig.label());
    rig.close();
}
BENCHMARK (editorFavouriteStarInUnreadLibrary)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (20);

// Favourites files as large as the list gets: the program's own records (the listed presets
// first, then presets that are not in the library), or records of an earlier version, which
// name a preset by its name, category and factory flag, each of them a name that 40 presets of
// the library share, so that no repair ever gives it ids.
enum class FavouritesLayout
{
    own,
    older,
    olderAtReaderLimit
};

juce::String favouritesText (const std::vector<PresetListEntry>& list, FavouritesLayout layout, const PresetListEntry& current,
                             bool withCurrent)
{
    // The reader takes 16,384 elements, the root among them; the program's list holds 10,000.
    const auto records = layout == FavouritesLayout::olderAtReaderLimit ? 16383 : maximumFavouritePresets;
    const auto others = layout == FavouritesLayout::olderAtReaderLimit && ! withCurrent ? records : records - 1;
    std::vector<std::unique_ptr<juce::XmlElement>> children;

    for (int i = 0; i < others; ++i)
    {
        auto record = std::make_unique<juce::XmlElement> ("FAVOURITE");

        if (layout == FavouritesLayout::own)
        {
            const auto listed = i < static_cast<int> (list.size()) && list[(size_t) i].presetId != current.presetId;
            record->setAttribute ("presetId", listed ? list[(size_t) i].presetId : makeRandomPresetUuid());
            record->setAttribute ("bankId", listed ? list[(size_t) i].bankId : makeRandomPresetUuid());
        }
        else
        {
            record->setAttribute ("name", "Preset " + juce::String (i % bench::benchPresetsPerBank));
            record->setAttribute ("category", "Pads");
            record->setAttribute ("factory", 0);
        }

        children.push_back (std::move (record));
    }

    if (withCurrent)
    {
        auto record = std::make_unique<juce::XmlElement> ("FAVOURITE");
        record->setAttribute ("presetId", current.presetId);
        record->setAttribute ("bankId", current.bankId);
        children.push_back (std::move (record));
    }

    // Put in from the back: JUCE's append walks the whole list each time.
    juce::XmlElement root ("PRESET_FAVOURITES");
    for (auto child = children.rbegin(); child != children.rend(); ++child)
        root.prependChildElement (child->release());

    juce::MemoryOutputStream text;
    root.writeTo (text);
    return text.toString();
}

// The detail card's star on the current preset of a settled 2,000-preset library, with the
// "Favourite" filter on and a favourites list at its largest: `star` marks the preset (the
// list holds the others), else it unmarks it (the list holds it among the others), each pass
// from the same file. At the reader's limit the list is over full, and the star is refused.
void editorFavouriteStarAtTheLimit (benchmark::State& state, FavouritesLayout layout, bool star)
{
    auto& rig = library (2000);
    const auto& current = rig.list[rig.list.size() / 2];
    const auto text = favouritesText (rig.list, layout, current, ! star);
    auto& editor = rig.open();
    rig.rig.processor->setCurrentPresetIdentity (current);
    editor.browserFilters = { "Favourite" };
    favouritesFile().getParentDirectory().createDirectory();
    bench::WorstPass worst;
    auto wrong = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        favouritesFile().replaceWithText (text);
        editor.refreshPresetBrowser();
        state.ResumeTiming();

        worst.start();
        editor.presetDetailCard->onFavourite();
        worst.stop();

        state.PauseTiming();
        const auto marked = isFavouritePreset (current.presetId, current.bankId);
        wrong += marked != (star && layout != FavouritesLayout::olderAtReaderLimit) ? 1 : 0;
        state.ResumeTiming();
    }

    if (wrong > 0)
        state.SkipWithError ("the star did not do what it should");
    worst.report (state);
    if (const auto root = juce::parseXML (favouritesFile()))
        state.counters["records"] = static_cast<double> (root->getNumChildElements());
    state.SetLabel (rig.label());
    editor.browserFilters.clear();
    rig.close();
}
BENCHMARK_CAPTURE (editorFavouriteStarAtTheLimit, ownStar, FavouritesLayout::own, true)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
BENCHMARK_CAPTURE (editorFavouriteStarAtTheLimit, ownUnstar, FavouritesLayout::own, false)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
BENCHMARK_CAPTURE (editorFavouriteStarAtTheLimit, olderStar, FavouritesLayout::older, true)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
BENCHMARK_CAPTURE (editorFavouriteStarAtTheLimit, olderUnstar, FavouritesLayout::older, false)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
BENCHMARK_CAPTURE (editorFavouriteStarAtTheLimit, olderAtReaderLimitStar, FavouritesLayout::olderAtReaderLimit, true)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);
BENCHMARK_CAPTURE (editorFavouriteStarAtTheLimit, olderAtReaderLimitUnstar, FavouritesLayout::olderAtReaderLimit, false)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (10);

// The whole click on screen as the editor does it: its action, then a paint of the editor (all
// of which the action repaints) into an image of its size.
template <typename Action>
void clickAndPaint (SubtractiveEditor& editor, juce::Image& image, Action&& action)
{
    action();
    juce::Graphics g (image);
    editor.paintEntireComponent (g, true);
}

// The header's next or previous preset on the Browse page of a settled 2,000-preset library
// with 10,000 favourites (the listed presets among them): the arrow's click, the timer's tick
// that takes the step, the load, the browser's update and the paint after them.
void editorPresetStepAtTheLimit (benchmark::State& state, int step)
{
    auto& rig = library (2000);
    const auto& start = rig.list[rig.list.size() / 2];
    favouritesFile().getParentDirectory().createDirectory();
    favouritesFile().replaceWithText (favouritesText (rig.list, FavouritesLayout::own, start, true));
    auto& editor = rig.open();
    rig.rig.processor->setCurrentPresetIdentity (start);
    editor.refreshPresetBrowser();
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    clickAndPaint (editor, image, [] {});
    bench::WorstPass worst;
    auto wrong = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        const auto before = rig.rig.processor->currentPreset.get().presetId;
        // A click a step's spacing after the last.
        editor.lastPresetStepTime = juce::Time::getMillisecondCounter() - 1000;
        state.ResumeTiming();

        worst.start();
        clickAndPaint (editor, image, [&editor, step]
                       {
                           // The arrow's click asks for the step; the timer's next tick takes it.
                           auto& arrow = step > 0 ? editor.header.nextPresetButton : editor.header.previousPresetButton;
                           arrow->onClick();
                           editor.pollNow();
                       });
        worst.stop();

        state.PauseTiming();
        wrong += rig.rig.processor->currentPreset.get().presetId == before ? 1 : 0;
        state.ResumeTiming();
    }

    if (wrong > 0)
        state.SkipWithError ("a step loaded nothing");
    worst.report (state);
    state.counters["listed"] = static_cast<double> (editor.listedPresets.size());
    state.SetLabel (rig.label());
    rig.close();
}
BENCHMARK_CAPTURE (editorPresetStepAtTheLimit, next, 1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (20);
BENCHMARK_CAPTURE (editorPresetStepAtTheLimit, previous, -1)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (20);

// The detail card's star in a program just started, in a library of 20 presets, with the paint
// after it: what a first use costs (a first read and write of the favourites, a first paint of
// the marked star). One pass a run: only a run of this line alone starts from a fresh process
// (--benchmark_filter=editorFirstStarInFreshProgram), as the figures are taken.
void editorFirstStarInFreshProgram (benchmark::State& state)
{
    auto& rig = library (20);
    favouritesFile().deleteFile();
    rig.restart();
    auto& editor = rig.open();
    rig.rig.processor->setCurrentPresetIdentity (rig.list[rig.list.size() / 2]);
    editor.refreshPresetBrowser();
    juce::Image image (juce::Image::ARGB, editor.getWidth(), editor.getHeight(), true);
    // The window showed the editor before the click.
    clickAndPaint (editor, image, [] {});
    bench::WorstPass worst;

    for (auto _ : state)
    {
        worst.start();
        clickAndPaint (editor, image, [&editor] { editor.presetDetailCard->onFavourite(); });
        worst.stop();
    }

    if (! isFavouritePreset (rig.list[rig.list.size() / 2].presetId, rig.list[rig.list.size() / 2].bankId))
        state.SkipWithError ("the star marked nothing");
    worst.report (state);
    state.SetLabel (rig.label());
    rig.close();
}
BENCHMARK (editorFirstStarInFreshProgram)->Unit (benchmark::kMillisecond)->UseRealTime()->Iterations (1);

} // namespace
