#include "ui/cells/PolledChange.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace zarvo
{
namespace
{

struct CountedChange : PolledChange
{
    void handlePolledChange() override { ++handled; }
    int handled = 0;
};

// Marks from another thread while the message thread polls: the last mark always arrives, and
// each is handed on once; only what was marked is handed on.
TEST (PolledChange, MarksFromAnotherThreadArriveOnceEach)
{
    CountedChange marked, unmarked;
    deliverPolledChanges();
    EXPECT_EQ (marked.handled, 0);

    std::atomic<bool> done { false };
    std::thread marker ([&marked, &done]
    {
        for (int i = 0; i < 20000; ++i)
            marked.markChanged();
        done.store (true);
    });
    while (! done.load())
        deliverPolledChanges();
    marker.join();

    deliverPolledChanges();
    const auto handled = marked.handled;
    EXPECT_GE (handled, 1);
    deliverPolledChanges();
    EXPECT_EQ (marked.handled, handled) << "no mark left over";
    EXPECT_EQ (unmarked.handled, 0);
}

} // namespace
} // namespace zarvo
