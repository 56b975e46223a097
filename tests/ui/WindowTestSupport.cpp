#include "ui/WindowTestSupport.h"

namespace juce
{
// JUCE's own one-message step of the message loop (JUCE's plug-in client and file chooser
// call it the same way); the modal loops that would offer it publicly are switched off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace zarvo::test
{

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while (juce::Time::getMillisecondCounter() < end)
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

} // namespace zarvo::test
