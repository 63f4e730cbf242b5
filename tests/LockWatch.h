#pragma once

// Replaces the POSIX lock and wait functions to count how often a thread takes a lock or waits:
// the mutexes behind juce::CriticalSection and std::mutex, read-write locks, condition variables
// and semaphores. Include it in exactly one source file of a test executable, beside
// AllocationWatch.h, and keep that executable for such checks. Not for ThreadSanitizer builds,
// whose runtime owns these functions.

#include <dlfcn.h>
#include <pthread.h>
#include <semaphore.h>

namespace vj::test
{
namespace lock_watch_detail
{
inline thread_local bool watching = false;
inline thread_local int locksWhileWatching = 0;

inline void note() noexcept
{
    if (watching)
        ++locksWhileWatching;
}

/** The next definition of a function after this one, looked up once. */
template <typename Function> Function next(Function& cache, const char* name) noexcept
{
    if (cache == nullptr)
        cache = reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
    return cache;
}
} // namespace lock_watch_detail

/** Counts the calling thread's lock and wait calls from construction to count(). */
class LockWatch
{
public:
    LockWatch()
    {
        lock_watch_detail::locksWhileWatching = 0;
        lock_watch_detail::watching = true;
    }

    ~LockWatch() { lock_watch_detail::watching = false; }

    int count() const { return lock_watch_detail::locksWhileWatching; }
};
} // namespace vj::test

// The waits are cancellation points, declared without noexcept; the locks are declared with it.
#define VJ_LOCK_WATCH_FORWARD(name, signature, arguments, ...)                                               \
    extern "C" int name signature __VA_ARGS__                                                                \
    {                                                                                                        \
        using Function = int(*) signature;                                                                   \
        static Function cache = nullptr;                                                                     \
        vj::test::lock_watch_detail::note();                                                                 \
        return vj::test::lock_watch_detail::next(cache, #name) arguments;                                    \
    }

VJ_LOCK_WATCH_FORWARD(pthread_mutex_lock, (pthread_mutex_t * m), (m), noexcept)
VJ_LOCK_WATCH_FORWARD(pthread_mutex_trylock, (pthread_mutex_t * m), (m), noexcept)
VJ_LOCK_WATCH_FORWARD(pthread_mutex_timedlock, (pthread_mutex_t * m, const struct timespec* t), (m, t),
                      noexcept)
VJ_LOCK_WATCH_FORWARD(pthread_rwlock_rdlock, (pthread_rwlock_t * l), (l), noexcept)
VJ_LOCK_WATCH_FORWARD(pthread_rwlock_wrlock, (pthread_rwlock_t * l), (l), noexcept)
VJ_LOCK_WATCH_FORWARD(pthread_rwlock_tryrdlock, (pthread_rwlock_t * l), (l), noexcept)
VJ_LOCK_WATCH_FORWARD(pthread_rwlock_trywrlock, (pthread_rwlock_t * l), (l), noexcept)
VJ_LOCK_WATCH_FORWARD(pthread_cond_wait, (pthread_cond_t * c, pthread_mutex_t* m), (c, m))
VJ_LOCK_WATCH_FORWARD(pthread_cond_timedwait,
                      (pthread_cond_t * c, pthread_mutex_t* m, const struct timespec* t), (c, m, t))
VJ_LOCK_WATCH_FORWARD(sem_wait, (sem_t * s), (s))
VJ_LOCK_WATCH_FORWARD(sem_timedwait, (sem_t * s, const struct timespec* t), (s, t))

#undef VJ_LOCK_WATCH_FORWARD
