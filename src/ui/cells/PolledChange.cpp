/*
 * Registers each change for its lifetime, so one poll can walk the list and call the handlers of
 * those marked.
 */
#include "ui/cells/PolledChange.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <vector>

namespace zarvo
{
namespace
{
// The live changes in creation order; message thread only.
std::vector<PolledChange*>& liveChanges()
{
    static std::vector<PolledChange*> changes;
    return changes;
}
} // namespace

PolledChange::PolledChange()
{
    liveChanges().push_back (this);
}

PolledChange::~PolledChange()
{
    auto& changes = liveChanges();
    changes.erase (std::remove (changes.begin(), changes.end(), this), changes.end());
}

void deliverPolledChanges()
{
    auto& changes = liveChanges();
    const auto count = changes.size();
    // The exchange clears the mark before the handler runs, so a change marked during the handler
    // stays marked for a later poll.
    for (std::size_t i = 0; i < changes.size(); ++i)
        if (changes[i]->changed.exchange (false, std::memory_order_acquire))
            changes[i]->handlePolledChange();
    jassertquiet (changes.size() == count);
}

} // namespace zarvo
