#include "vj/core/base/RealtimeSafeNotifier.h"

#include "vj/core/base/MessageLoopHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace
{

// Allocations made by the watched thread while a watch is open.
thread_local bool watching = false;
thread_local int allocationsWhileWatching = 0;

void* allocate(std::size_t size)
{
    if (watching)
        ++allocationsWhileWatching;

    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

/** Counts the calling thread's allocations from construction to count(). */
class AllocationWatch
{
public:
    AllocationWatch()
    {
        allocationsWhileWatching = 0;
        watching = true;
    }

    ~AllocationWatch() { watching = false; }

    int count() const { return allocationsWhileWatching; }
};

} // namespace

void* operator new(std::size_t size)
{
    return allocate(size);
}

void* operator new[](std::size_t size)
{
    return allocate(size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete[](void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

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
