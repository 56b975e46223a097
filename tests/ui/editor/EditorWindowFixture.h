#pragma once

#include "support/DisplayCheck.h"
#include "support/MessageLoop.h"
#include "ui/editor/EditorTestSupport.h"

#include <memory>

// The real editor on a real processor in a juce::DocumentWindow on the display (the virtual
// one under scripts/test), for what only a component on screen has: isShowing, keyboard
// focus, a window with its peer and constrainer, real hit tests. Build one only after
//     if (! displayAvailableOrSkip()) GTEST_SKIP() << "no display";
// Snapshots go to the build folder (tests/editor-snapshots beside the test program) for a
// person to look at.
namespace zarvo::test
{

class EditorWindow
{
public:
    explicit EditorWindow (bool standalone, bool helpSeen = true)
        : rig (standalone, testDisplayArea, helpSeen)
    {
        auto& editor = rig.open();
        window = std::make_unique<juce::DocumentWindow> ("Zarvo Kestan", juce::Colours::black,
                                                         juce::DocumentWindow::allButtons, true);
        window->setUsingNativeTitleBar (false);
        window->setContentNonOwned (&editor, true);
        window->setTopLeftPosition (40, 40);
        window->setVisible (true);
        window->toFront (true);
        showing = runMessageLoopUntil ([&editor] { return editor.isShowing(); });
        // Let the window's first events (exposure, activation, focus) arrive.
        runMessageLoopFor (100);
    }

    ~EditorWindow()
    {
        if (window != nullptr)
            window->clearContentComponent();
        window.reset();
        rig.close();
    }

    SubtractiveEditor& editor() { return *rig.editor; }

    // Whether the editor gets the keyboard focus once the window is active. Tests run side by
    // side on one display, where another test's window may take the display's focus: the
    // window is brought to the front again a few times.
    bool waitForEditorFocus()
    {
        for (int attempt = 0; attempt < 5; ++attempt)
        {
            window->toFront (true);
            if (runMessageLoopUntil ([this] { return editor().hasKeyboardFocus (false); }, 400))
                return true;
        }
        return false;
    }

    // A left click at a point of the window, through the window's peer as the system's mouse
    // would deliver it: hit tests, mouse listeners and click interception all take part.
    void click (juce::Point<int> positionInWindow)
    {
        auto* peer = window->getPeer();
        jassert (peer != nullptr);
        const auto position = positionInWindow.toFloat();
        const auto time = juce::Time::currentTimeMillis();
        const auto mouse = juce::MouseInputSource::InputSourceType::mouse;
        peer->handleMouseEvent (mouse, position, juce::ModifierKeys::leftButtonModifier,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
        peer->handleMouseEvent (mouse, position, juce::ModifierKeys(), juce::MouseInputSource::defaultPressure,
                                juce::MouseInputSource::defaultOrientation, time + 30);
    }

    // The editor's area inside the window.
    juce::Rectangle<int> editorArea() { return window->getLocalArea (&editor(), editor().getLocalBounds()); }

    // The whole window as the software renderer draws it.
    juce::Image snapshot() { return window->createComponentSnapshot (window->getLocalBounds(), true, 1.0f); }

    static juce::File snapshotFolder()
    {
        return juce::File::getSpecialLocation (juce::File::currentExecutableFile)
            .getParentDirectory()
            .getChildFile ("editor-snapshots");
    }

    // Writes the picture as <name>.png into the snapshot folder; returns the file.
    static juce::File savePng (const juce::Image& image, const juce::String& name)
    {
        const auto folder = snapshotFolder();
        folder.createDirectory();
        const auto file = folder.getChildFile (name + ".png");
        file.deleteFile();
        juce::FileOutputStream stream (file);
        juce::PNGImageFormat().writeImageToStream (image, stream);
        return file;
    }

    EditorRig rig;
    std::unique_ptr<juce::DocumentWindow> window;
    bool showing = false;
};

} // namespace zarvo::test
