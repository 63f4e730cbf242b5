/*
 * Lets a controlling thread wait a bounded time for processing to go idle.
 */
#include "dsp/utilities/IdleWait.h"

#include <chrono>
#include <thread>

void waitForIdle(IdleWaitRecord& record) noexcept
{
    using Clock = std::chrono::steady_clock;
    record.waitCount.fetch_add(1);
    record.idleRequested.store(true);
    record.waiting.store(true);
    const Clock::time_point start = Clock::now();
    // The loop also ends on timeout, so returning does not prove that busyCount reached 0.
    while (record.busyCount.load() > 0 && Clock::now() - start < std::chrono::milliseconds(60))
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    record.waiting.store(false);
}
