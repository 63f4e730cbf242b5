/*
 * Measures intervals as differences of monotonic clock counts; readFrequency() and restart() must
 * come before elapsedSeconds().
 */
#include "dsp/utilities/PerformanceTimer.h"

#include <time.h>

void PerformanceTimer::readFrequency() noexcept
{
    frequency = 1000000000;
}

void PerformanceTimer::restart() noexcept
{
    startCount = currentCount();
}

float PerformanceTimer::elapsedSeconds() const noexcept
{
    if (frequency <= 0)
        return 0.0f;

    // Subtracting as integers and dividing in double keeps short intervals precise despite large
    // counts.
    return (float)((double)(currentCount() - startCount) / (double)frequency);
}

int64_t PerformanceTimer::currentCount() noexcept
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}
