// The editor's periodic work in a real window: one polling timer while the editor is on screen,
// none while its window is hidden (by the program, or by a host that hides only its own window
// around the editor's), and the first tick after it shows again catches up.

#include "ui/editor/EditorWindowFixture.h"

#include "support/DisplayConnection.h"

#include "ui/rack/SlotNaming.h"
#include "ui/widgets/OnScreenTimer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <thread>
#include <type_traits>

#if JUCE_LINUX || JUCE_BSD
 #include <dlfcn.h>
#endif

namespace zarvo::test
{
namespace
{
namespace editorTimersWindowTest
{

// Several ticks of every timer the editor might run: a test that shows that nothing more ticks,
// or that nothing changed, lets the timers due within it run (runTimersDueWithin) first.
constexpr int severalTicksMs = 150;

int tickingTimers (const juce::Component& root)
{
    return countTickingOnScreenTimers (root);
}

bool waitForTickingTimers (const juce::Component& root, int count)
{
    return runMessageLoopUntil ([&root, count] { return tickingTimers (root) == count; });
}

void fillRack (SubtractiveEditor& editor)
{
    useEveryEffectSlot (editor.getSynthProcessor());
    editor.rebuildEffectRack();
    editor.resized();
}

// A value written by another thread, as host automation writes it.
void writeFromAnotherThread (juce::RangedAudioParameter& parameter, float plainValue)
{
    std::thread host ([&parameter, plainValue] { parameter.setValueNotifyingHost (parameter.convertTo0to1 (plainValue)); });
    host.join();
}

juce::RangedAudioParameter& findParameter (SubtractiveEditor& editor, const juce::String& id)
{
    auto* parameter = editor.getSynthProcessor().findParameter (id);
    if (parameter == nullptr)
        throw std::runtime_error ("no parameter " + id.toStdString());
    return *parameter;
}

TEST (EditorTimers, OnePollWhileOnScreenNoneWhileHiddenAndACatchUpWhenShown)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    EditorWindow window (false);
    ASSERT_TRUE (window.showing);
    auto& editor = window.editor();
    fillRack (editor);
    ASSERT_EQ (editor.effectGroups.size(), 8u);
    ASSERT_EQ (editor.currentPage, EditorPage::main);

    runTimersDueWithin (severalTicksMs);
    EXPECT_EQ (tickingTimers (editor), 1) << "the polling timer alone";
    EXPECT_TRUE (editor.isRefreshTimerRunning());

    window.window->setVisible (false);
    EXPECT_TRUE (waitForTickingTimers (editor, 0)) << "hidden: nothing ticks";
    EXPECT_FALSE (editor.isRefreshTimerRunning());
    EXPECT_EQ (editor.getRefreshTimerInterval(), SubtractiveEditor::timerIntervalMs) << "paused, not stopped";

    // Host automation while hidden: a knob and a slot's switch wait for the editor to show.
    auto& cutoff = findParameter (editor, "filterCutoff");
    const auto cutoffValue = cutoff.convertFrom0to1 (0.25f);
    auto& knob = *editor.cutoffCell.knob;
    const auto knobShowsCutoff = [&knob, cutoffValue, &cutoff]
    { return std::abs (knob.getValue() - cutoffValue) < 0.001 * cutoff.getNormalisableRange().getRange().getLength(); };
    ASSERT_FALSE (knobShowsCutoff());
    auto& firstGroup = *editor.effectGroups.front();
    ASSERT_TRUE (firstGroup.slotOn);
    writeFromAnotherThread (cutoff, cutoffValue);
    writeFromAnotherThread (findParameter (editor, makeEffectSlotId (0) + "MixModeOn"), 0.0f);
    runTimersDueWithin (severalTicksMs);
    EXPECT_EQ (tickingTimers (editor), 0);
    EXPECT_FALSE (knobShowsCutoff()) << "nothing ticked while hidden";
    EXPECT_TRUE (firstGroup.slotOn);

    window.window->setVisible (true);
    EXPECT_TRUE (runMessageLoopUntil ([&] { return knobShowsCutoff() && ! firstGroup.slotOn; }))
        << "the first ticks after showing catch up";
    runTimersDueWithin (severalTicksMs);
    EXPECT_EQ (tickingTimers (editor), 1);
}

#if JUCE_LINUX || JUCE_BSD
// A window of another X client, as a host's window is: its mapping reaches this process only
// as events (a window of this process would be mapped through JUCE's own connection, whose
// round trips may take the exposure events off it before JUCE's loop sees them). libX11 is
// the one JUCE has loaded; without it, or any of its functions, no window is made.
class HostWindow
{
public:
    explicit HostWindow (juce::Rectangle<int> area)
    {
        const auto found = [this] (auto& function, const char* name)
        {
            function = reinterpret_cast<std::remove_reference_t<decltype (function)>> (dlsym (library, name));
            return function != nullptr;
        };
        if (library == nullptr || ! (found (defaultScreen, "XDefaultScreen") && found (rootWindow, "XRootWindow")
                                     && found (createWindow, "XCreateSimpleWindow") && found (destroyWindow, "XDestroyWindow")
                                     && found (mapRaised, "XMapRaised") && found (unmapWindow, "XUnmapWindow")
                                     && found (sync, "XSync")))
            return;

        display = connection.get();
        if (display == nullptr)
            return;
        window = createWindow (display, rootWindow (display, defaultScreen (display)), area.getX(), area.getY(),
                               (unsigned) area.getWidth(), (unsigned) area.getHeight(), 0, 0, 0);
        setMapped (true);
    }

    ~HostWindow()
    {
        if (window != 0)
            destroyWindow (display, window);
        if (library != nullptr)
            dlclose (library);
    }

    bool exists() const noexcept { return window != 0; }
    juce::String problem() const { return library == nullptr ? "no libX11.so.6" : connection.getProblem(); }
    void* handle() const noexcept { return reinterpret_cast<void*> (window); }

    // Shown on top, as a host (or its window manager) shows its window again: a window mapped
    // below another process's window gets no exposure, and nothing of it is on screen.
    void setMapped (bool mapped)
    {
        (mapped ? mapRaised : unmapWindow) (display, window);
        sync (display, 0);
    }

private:
    void* library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    DisplayConnection connection;
    void* display = nullptr;
    unsigned long window = 0;
    int (*defaultScreen) (void*) = nullptr;
    unsigned long (*rootWindow) (void*, int) = nullptr;
    unsigned long (*createWindow) (void*, unsigned long, int, int, unsigned, unsigned, unsigned, unsigned long,
                                   unsigned long) = nullptr;
    int (*destroyWindow) (void*, unsigned long) = nullptr;
    int (*mapRaised) (void*, unsigned long) = nullptr;
    int (*unmapWindow) (void*, unsigned long) = nullptr;
    int (*sync) (void*, int) = nullptr;
};

// A host that closes its plug-in window often only hides (unmaps) its own window: the editor's
// window inside stays mapped and JUCE still calls the editor showing. While hidden, nothing of
// the editor's asks the window system anything (the tooltip window polls the pointer), and a
// question asked by anyone just as the host shows the window again does not keep the editor
// from resuming, though the question takes the exposure off JUCE's connection.
TEST (EditorTimers, NothingTicksWhileTheHostHidesItsWindow)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    EditorRig rig (false);
    auto& editor = rig.open();
    fillRack (editor);
    HostWindow host ({ 40, 40, editor.getWidth(), editor.getHeight() });
    ASSERT_TRUE (host.exists()) << host.problem();
    editor.setTopLeftPosition (0, 0);
    editor.addToDesktop (0, host.handle());
    editor.setVisible (true);
    ASSERT_TRUE (runMessageLoopUntil ([&editor] { return editor.isShowing(); }));
    runTimersDueWithin (severalTicksMs);
    EXPECT_EQ (tickingTimers (editor), 1);
    EXPECT_NE (editor.tooltipWindow, nullptr);

    for (int round = 0; round < 3; ++round)
    {
        SCOPED_TRACE (round);
        host.setMapped (false);
        EXPECT_TRUE (waitForTickingTimers (editor, 0));
        EXPECT_TRUE (editor.isShowing()) << "as JUCE sees it";
        EXPECT_FALSE (isOnScreen (editor));
        EXPECT_EQ (editor.tooltipWindow, nullptr) << "no pointer polls while hidden";

        host.setMapped (true);
        EXPECT_TRUE (isOnScreen (editor)) << "a round trip just after the host maps its window";
        EXPECT_TRUE (waitForTickingTimers (editor, 1)) << "shown again by the host";
        EXPECT_TRUE (runMessageLoopUntil ([&editor] { return editor.tooltipWindow != nullptr; }));
    }

    editor.removeFromDesktop();
    rig.close();
}
#endif

// The standalone program's visualisation fullscreen raises the poll's rate; whatever it runs
// of its own stops with the editor too.
TEST (EditorTimers, FullscreenVisualisationStopsWithTheEditor)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    EditorWindow window (true);
    ASSERT_TRUE (window.showing);
    auto& editor = window.editor();
    ASSERT_NE (editor.oscilloscope, nullptr);
    auto settings = editor.visualisationSettings;
    settings.frameRate = 60;
    editor.applyVisualisationSettings (settings);
    editor.setVisualisationFullscreen (true);

    runTimersDueWithin (severalTicksMs);
    const auto visualisationOwn = tickingTimers (*editor.oscilloscope);
    EXPECT_LE (visualisationOwn, 1);
    EXPECT_EQ (tickingTimers (editor) - visualisationOwn, 1) << "the polling timer";
    EXPECT_EQ (editor.getRefreshTimerInterval(), 16);

    window.window->setVisible (false);
    EXPECT_TRUE (waitForTickingTimers (editor, 0));

    window.window->setVisible (true);
    EXPECT_TRUE (waitForTickingTimers (editor, 1 + visualisationOwn));
    editor.setVisualisationFullscreen (false);
}

} // namespace editorTimersWindowTest
} // namespace
} // namespace zarvo::test
