#pragma once

#include <atomic>

/** What a processing thread and a controlling thread share to let the
    controller wait until processing is idle: busyCount is raised by the
    processing thread around its work. */
struct IdleWaitRecord
{
    std::atomic<int> busyCount{0};
    std::atomic<int> waitCount{0};
    std::atomic<bool> idleRequested{false};
    std::atomic<bool> waiting{false};
};

/** Counts the call, sets both flags, then polls every 2 ms while busyCount
    is positive, for at most 0.06 s of the steady clock; clears the waiting
    flag before it returns. Never call it on the audio thread. */
void waitForIdle(IdleWaitRecord& record) noexcept;
