#pragma once

#include "support/DisplayCheck.h"
#include "support/MessageLoop.h"
#include "ui/editor/EditorTestSupport.h"
#include "ui/native/JuceDisplayProbe.h"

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
        // The window's first events (exposure, activation, focus) have been handled, and what
        // they posted: the focus handed on in between would take a key typed meanwhile.
        settle();
    }

    ~EditorWindow()
    {
        if (window != nullptr)
            window->clearContentComponent();
        window.reset();
        rig.close();
    }

    SubtractiveEditor& editor() { return *rig.editor; }

    // JUCE has handled every event the display owes it so far, and what those posted.
    void settle()
    {
        if (auto* peer = window->getPeer())
            waitUntilJuceTookDisplayEvents ((unsigned long) reinterpret_cast<juce::pointer_sized_uint> (peer->getNativeHandle()));
        runPostedMessages();
    }

    // Whether the editor gets the keyboard focus once the window is active.
    bool waitForEditorFocus() { return waitForFocus (editor(), false); }

    // Whether the component (or, when asked, one inside it) gets the keyboard focus. Tests run
    // side by side on one display, where every window that shows takes the display's focus: the
    // window asks for it again whenever it has lost it, until the component holds it.
    bool waitForFocus (juce::Component& component, bool orOneInside)
    {
        const juce::Component::SafePointer<juce::Component> target (&component);
        juce::uint32 lastAsked = 0;
        return runMessageLoopUntil ([&]
        {
            // Held once the events of the window's activation have been handled too.
            if (target != nullptr && target->hasKeyboardFocus (orOneInside))
                settle();
            if (target == nullptr || target->hasKeyboardFocus (orOneInside))
                return target != nullptr;
            // The window asks the display again now and then, not at every turn of the loop: the
            // answer comes back as the display's events, and JUCE hands the focus back inside the
            // window (to an open dialog, if one is). (The peer's isFocused is not asked here: its
            // round trip on JUCE's connection would keep those events from JUCE's loop.)
            auto* peer = window->getPeer();
            if (const auto now = juce::Time::getMillisecondCounter(); peer != nullptr && now - lastAsked >= 250)
            {
                peer->toFront (true);
                lastAsked = now;
            }
            return false;
        });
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
