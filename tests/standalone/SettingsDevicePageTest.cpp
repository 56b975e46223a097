// The Settings page inside the standalone program's own window: the device page with the
// record and notices rows above its sections.

#include "standalone/NativeStandaloneFilterApp.h"

#include "FakeAudioDevice.h"
#include "support/DisplayCheck.h"
#include "support/MessageLoop.h"
#include "support/ScopedSettingsFolder.h"
#include "ui/SubtractiveEditor.h"
#include "ui/UiTestSupport.h"

#include <gtest/gtest.h>

namespace zarvo::test
{
namespace
{

// Opens the real standalone window on a temporary settings file with a fake audio device, turns
// its editor to the settings page and checks what that page holds: the device page in place of the
// host note, the record and notices rows in that order with their heights and gaps, and its place
// in the right-hand column. Leaving for the main page and coming back must give the same page
// object.
TEST (SettingsDevicePage, StandaloneWindowShowsTheDevicePageWithTheRecorderRows)
{
    ZARVO_SKIP_WITHOUT_DISPLAY();
    ScopedSettingsFolder settings;
    writeHelpSeenMarker();
    const auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                            .getChildFile ("zarvo-device-page-" + juce::Uuid().toString());
    {
        // This inner scope destroys the window before the settings file it points to, and both
        // before the folder is deleted. A properties file with unsaved changes writes them in its
        // destructor, so deleting sooner could bring the folder back.
        juce::PropertiesFile settingsFile (folder.getChildFile ("test.settings"),
                                           juce::NativeStandaloneFilterApp::makeSettingsOptions());
        juce::NativeStandaloneFilterWindow window ("Zarvo Kestan", getSynthPalette().windowBackground, &settingsFile);
        auto& manager = window.getDeviceManager();
        // The manager takes ownership of the type, and must have it before the next line can
        // select it by name.
        manager.addAudioDeviceType (std::make_unique<FakeAudioDeviceType>());
        manager.setCurrentAudioDeviceType (FakeAudioDeviceType::typeName, true);
        deliverPendingMessages();

        auto* editor = dynamic_cast<SubtractiveEditor*> (window.getAudioProcessor()->getActiveEditor());
        ASSERT_NE (editor, nullptr);
        editor->showPage (EditorPage::settings);
        deliverPendingMessages();

        ASSERT_NE (editor->deviceSettingsPage, nullptr);
        EXPECT_EQ (editor->hostSettingsNote, nullptr);
        auto& page = *editor->deviceSettingsPage;
        EXPECT_EQ (page.getParentComponent(), &editor->settingsContent);
        EXPECT_TRUE (page.isParentOf (editor->recordButton.get()));
        EXPECT_TRUE (page.isParentOf (editor->noticesButton.get()));
        // Fatal on a mismatch, as the lines below index both rows.
        ASSERT_EQ (page.extraRows.size(), 2u);
        EXPECT_EQ (page.extraRows[0].component, editor->recordButton.get());
        EXPECT_EQ (page.extraRows[0].height, 32);
        EXPECT_EQ (page.extraRows[0].gap, 8);
        EXPECT_EQ (page.extraRows[1].component, editor->noticesButton.get());
        EXPECT_EQ (page.extraRows[1].height, 32);
        EXPECT_EQ (page.extraRows[1].gap, 10);

        const auto width = editor->settingsContent.getWidth();
        // Two columns share what three 14-pixel margins leave. With a width of 842, left is 400,
        // so the page starts at x 428 and is 400 wide, ending 14 short of the edge.
        const auto left = (width - 42) / 2;
        EXPECT_EQ (page.getBounds(), juce::Rectangle<int> (left + 28, 14, width - 14 - left - 28,
                                                           editor->settingsContent.getHeight() - 28));

        // Built once: the page survives another opening.
        editor->showPage (EditorPage::main);
        editor->showPage (EditorPage::settings);
        EXPECT_EQ (editor->deviceSettingsPage.get(), &page);

        // Kept for a person to look at when ZARVO_UI_SNAPSHOTS names a folder.
        keepSnapshot (window.createComponentSnapshot (window.getLocalBounds(), true, 1.0f), "settings-device-page");
    }
    folder.deleteRecursively();
}

} // namespace
} // namespace zarvo::test
