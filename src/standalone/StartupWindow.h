#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <thread>

namespace zarvo
{

// The small "Initializing audio..." window the standalone program shows while it opens its
// devices, restores its state and builds the editor on the message thread. The window lives
// on a thread of its own with its own display connection and event loop, so it stays drawn
// while the message thread is busy. The owner closes it once the main window exists and then
// asks whether the user closed it first (the program then quits instead of showing itself).
//
// Where no window can be made (no display, no X library, no thread) the object does nothing
// and start-up goes on without a splash.
class StartupWindow
{
public:
    // Shared between the owner and the window thread; the thread keeps its own reference
    // for as long as it runs. The title is written before the thread starts and only read
    // afterwards; everything else is atomic.
    struct State
    {
        explicit State (juce::String titleToShow);
        ~State();

        const juce::String title;
        // The window's id on its display; 0 until it is made and again once it is gone.
        std::atomic<unsigned long> window { 0 };
        std::atomic<bool> closeRequested { false };
        // Set by the window manager's close, never by the owner's.
        std::atomic<bool> userClosed { false };

        // Wakes the window thread's loop: the owner writes a byte, the thread polls the read
        // end beside its display connection. -1 when no pipe could be made.
        int wakeReadEnd = -1;
        int wakeWriteEnd = -1;
    };

    static constexpr int width = 360;
    static constexpr int height = 140;

    // Opens the window's display connection on the calling thread (the message thread, before
    // JUCE opens its own), then starts the window thread.
    explicit StartupWindow (const juce::String& title);
    // Closes the window and waits for its thread.
    ~StartupWindow();

    // Raises the close request, wakes the window thread and waits for it to end. Called
    // again after the thread ended it only raises the flag. Never call it from the window
    // thread.
    void close();

    // Meaningful after close(): whether the user dismissed the window.
    bool wasClosedByUser() const noexcept { return state->userClosed.load(); }

    const std::shared_ptr<State>& getState() const noexcept { return state; }
    bool isThreadRunning() const noexcept { return thread.joinable(); }

    StartupWindow (const StartupWindow&) = delete;
    StartupWindow& operator= (const StartupWindow&) = delete;

private:
    std::shared_ptr<State> state;
    std::thread thread;
};

} // namespace zarvo
