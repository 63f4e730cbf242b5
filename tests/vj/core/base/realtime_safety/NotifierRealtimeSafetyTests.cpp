/*
 * Checks that triggering a notifier from a plain thread costs no heap allocation, and that the
 * notification still arrives once the message loop is pumped. The allocation counter is first
 * proved to work, since a dead counter would also report zero.
 */
#include "vj/core/base/RealtimeSafeNotifier.h"

#include "AllocationWatch.h"
#include "vj/core/base/MessageLoopHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using vj::test::AllocationWatch;

TEST(NotifierRealtimeSafety, RaisingANotifierOffTheMessageThreadAllocatesNothing)
{
    {
        AllocationWatch sanity;
        delete new int(1);
        ASSERT_EQ(sanity.count(), 1) << "the allocation counter is not in use";
    }

    vj::RealtimeSafeNotifier notifier;
    std::atomic<int> notifications{0};
    notifier.onNotify = [&] { ++notifications; };

    // Starts at -1, so a missing result cannot pass as zero.
    int allocations = -1;
    std::thread audio(
        [&]
        {
            AllocationWatch watch;

            for (int i = 0; i < 1000; ++i)
            {
                notifier.trigger();
                notifier.isPending();
            }

            allocations = watch.count();
        });
    audio.join();

    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(vj::test::pumpUntil([&] { return notifications.load() > 0; }));
}
