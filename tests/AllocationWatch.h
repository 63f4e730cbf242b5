#pragma once

// Replaces the global allocation functions to count what a thread allocates. Include it in
// exactly one source file of a test executable, and keep that executable for such checks.

#include <cstdlib>
#include <new>

namespace vj::test
{
namespace allocation_watch_detail
{
inline thread_local bool watching = false;
inline thread_local int allocationsWhileWatching = 0;

inline void* allocate(std::size_t size)
{
    if (watching)
        ++allocationsWhileWatching;

    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace allocation_watch_detail

/** Counts the calling thread's allocations from construction to count(). */
class AllocationWatch
{
public:
    AllocationWatch()
    {
        allocation_watch_detail::allocationsWhileWatching = 0;
        allocation_watch_detail::watching = true;
    }

    ~AllocationWatch() { allocation_watch_detail::watching = false; }

    int count() const { return allocation_watch_detail::allocationsWhileWatching; }
};

} // namespace vj::test

void* operator new(std::size_t size)
{
    return vj::test::allocation_watch_detail::allocate(size);
}

void* operator new[](std::size_t size)
{
    return vj::test::allocation_watch_detail::allocate(size);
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
