// The Settings page and the record button in a real window on the display.

#include "ui/editor/EditorWindowFixture.h"

#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{

// Runs once as a plug-in and once as the standalone program; the plug-in round ends after the
// picture because it has no record button. Without a display the test is skipped instead of
// failed.
TEST (SettingsPageWindow, PagePictureAndRecordButtonClickedThroughTheWindow)
{
    if (! displayAvailableOrSkip())
        GTEST_SKIP() << "no display";

    for (const auto standalone : { false, true })
    {
        SCOPED_TRACE (standalone ? "standalone" : "plug-in");
        EditorWindow window (standalone);
        ASSERT_TRUE (window.showing);
        auto& editor = window.editor();
        editor.applyControllerPreset (4);
        editor.showPage (EditorPage::settings);
        ASSERT_TRUE (waitFor ([&editor] { return editor.settingsViewport.isShowing(); }, "the Settings page showed"));
        // Work posted while the page was appearing runs before the picture is taken.
        runPostedMessages();
        const auto image = window.snapshot();
        EXPECT_TRUE (EditorWindow::savePng (image, standalone ? "settings-standalone" : "settings-plugin").existsAsFile());

        // The selected tab is drawn lit: its centre differs from an unselected tab's.
        auto centreOf = [&window] (juce::Component& c)
        { return window.window->getLocalArea (&c, c.getLocalBounds()).getCentre(); };
        const auto lit = centreOf (*editor.controllerPresetTabs[4]);
        const auto plain = centreOf (*editor.controllerPresetTabs[5]);
        // Both samples lie 30 pixels left of their tab's centre, so the same spot is compared in
        // each.
        EXPECT_NE (image.getPixelAt (lit.x - 30, lit.y), image.getPixelAt (plain.x - 30, plain.y));

        if (! standalone)
        {
            EXPECT_EQ (editor.recordButton, nullptr);
            continue;
        }

        // The record button, clicked where it shows, opens the (replaced) dialog.
        juce::File chosen;
        std::function<void (const juce::File&)> answer;
        // Keeps the completion callback instead of opening a dialog, so the test can answer later
        // with a file of its choice.
        editor.liveExport->chooserLauncher = [&answer] (juce::FileChooser&, std::function<void (const juce::File&)> done)
        { answer = std::move (done); };
        window.click (centreOf (*editor.recordButton));
        ASSERT_TRUE (runMessageLoopUntil ([&answer] { return answer != nullptr; }));

        // The random part of the name keeps runs at the same time out of each other's folder.
        const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                .getChildFile ("zarvo-record-window-" + juce::Uuid().toString());
        folder.createDirectory();
        answer (folder.getChildFile ("take.wav"));
        // Polling by hand brings the button text up to date without waiting for the editor's own
        // next poll.
        editor.pollNow();
        EXPECT_EQ (editor.recordButton->getButtonText(), "STOP RECORDING (* / SPACE)");
        EXPECT_EQ (EditorWindow::savePng (window.snapshot(), "settings-recording").existsAsFile(), true);

        window.click (centreOf (*editor.recordButton));
        ASSERT_TRUE (runMessageLoopUntil ([&editor] { return ! editor.liveExport->getToggleState(); }));
        editor.pollNow();
        EXPECT_EQ (editor.recordButton->getButtonText(), "RECORD (* / SPACE STOP)");
        ASSERT_NE (editor.activeToast, nullptr);
        EXPECT_EQ (editor.activeToast->getTitle(), "Recording stopped");
        // The folder goes last, after the recording into it has stopped.
        folder.deleteRecursively();
    }
}

} // namespace
} // namespace zarvo::test
