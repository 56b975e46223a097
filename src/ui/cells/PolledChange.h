#pragma once

#include <atomic>

namespace zarvo
{

// A change that a thread other than the message thread only marks, for the editor's polling
// tick to hand on (deliverPolledChanges): posting a message from there would lock, and JUCE's
// Linux message queue gives its storage back whenever it drains, so the next post would
// allocate on the audio thread. One poll serves every such change instead of a timer each.
// Create and destroy on the message thread; whoever marks must have stopped before the
// destructor runs (a parameter listener removed first).
class PolledChange
{
public:
    PolledChange();
    virtual ~PolledChange();

    // Any thread, lock- and allocation-free.
    void markChanged() noexcept { changed.store (true, std::memory_order_release); }

protected:
    // Message thread, once per poll that finds the mark. It must not create or destroy a
    // PolledChange.
    virtual void handlePolledChange() = 0;

private:
    friend void deliverPolledChanges();

    std::atomic<bool> changed { false };

    PolledChange (const PolledChange&) = delete;
    PolledChange& operator= (const PolledChange&) = delete;
};

// Message thread: every marked change, oldest first, and the marks cleared.
void deliverPolledChanges();

} // namespace zarvo
