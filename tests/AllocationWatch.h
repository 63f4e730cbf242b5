#pragma once

// Replaces the global allocation functions to count what a thread allocates: operator new and,
// where no sanitizer owns them, the C allocation functions (JUCE's containers allocate with
// those). Include it in exactly one source file of a test executable, and keep that executable
// for such checks.

#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define VJ_ALLOCATION_WATCH_UNDER_SANITIZER 1
#endif
#endif

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(VJ_ALLOCATION_WATCH_UNDER_SANITIZER)
#define VJ_ALLOCATION_WATCH_COUNTS_MALLOC 0
#else
#define VJ_ALLOCATION_WATCH_COUNTS_MALLOC 1
#endif

namespace vj::test
{
namespace allocation_watch_detail
{
inline thread_local bool watching = false;
inline thread_local int allocationsWhileWatching = 0;

inline void note() noexcept
{
    if (watching)
        ++allocationsWhileWatching;
}

inline void* allocate(std::size_t size)
{
    // Counted by malloc itself where malloc is replaced.
    if (!VJ_ALLOCATION_WATCH_COUNTS_MALLOC)
        note();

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

#if VJ_ALLOCATION_WATCH_COUNTS_MALLOC
// glibc's own allocator under its exported names; free stays glibc's.
extern "C" void* __libc_malloc(std::size_t size) noexcept;
extern "C" void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
extern "C" void* __libc_realloc(void* p, std::size_t size) noexcept;

extern "C" void* malloc(std::size_t size) noexcept
{
    vj::test::allocation_watch_detail::note();
    return __libc_malloc(size);
}

extern "C" void* calloc(std::size_t count, std::size_t size) noexcept
{
    vj::test::allocation_watch_detail::note();
    return __libc_calloc(count, size);
}

extern "C" void* realloc(void* p, std::size_t size) noexcept
{
    vj::test::allocation_watch_detail::note();
    return __libc_realloc(p, size);
}
#endif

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
