#pragma once

#include <cstdint>

/** Elapsed-time measurement on the monotonic clock (counts are nanoseconds). */
class PerformanceTimer
{
public:
    /** Stores the counter frequency (counts per second). */
    void readFrequency() noexcept;
    /** Stores the current count as the start. */
    void restart() noexcept;
    /** Seconds since the last restart; 0 before readFrequency. */
    float elapsedSeconds() const noexcept;

    static int64_t currentCount() noexcept;

private:
    int64_t frequency = 0;
    int64_t startCount = 0;
};
