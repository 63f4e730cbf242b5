/*
 * Small helpers for sleeping, heap memory, free memory, paths and stereo panning, independent of
 * one another and without shared state.
 */
#include "dsp/utilities/SystemUtilities.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <unistd.h>

void sleepMs(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(std::max(0, milliseconds)));
}

void* heapAllocZeroed(size_t bytes) noexcept
{
    return std::calloc(1, bytes);
}

void heapFree(void* pointer) noexcept
{
    std::free(pointer);
}

uint64_t availablePhysicalMemory() noexcept
{
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    // sysconf gives -1 for a value it cannot determine, which yields 0 here.
    return pages > 0 && pageSize > 0 ? (uint64_t)pages * (uint64_t)pageSize : 0;
}

std::string folderOfPath(const std::string& path)
{
    const auto cut = path.find_last_of("\\/");
    return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

namespace
{
constexpr int kPanSteps = 128;

/** Entry i of the 129-entry pan table. */
void panEntry(int i, float& left, float& right) noexcept
{
    // Entry 128 repeats entry 127, so the table ends with exactly 0 and sqrt(2).
    i = std::min(i, kPanSteps - 1);

    if (i <= 64)
    {
        // The squares of both gains sum to 2: entry 32 gives right 0.5 and left sqrt(1.75), about
        // 1.323.
        right = (float)i / 64.0f;
        left = std::sqrt(2.0f - right * right);
    }
    else
    {
        left = (float)(127 - i) / 64.0f;
        right = std::sqrt(2.0f - left * left);
    }
}
} // namespace

void panGains(float position, float& left, float& right) noexcept
{
    // NaN passes through std::clamp, so it is replaced by the centre first.
    const float x = std::clamp(std::isnan(position) ? 0.5f : position, 0.0f, 1.0f) * (float)kPanSteps;
    // Position 1 gives x = 128, so i is held at 127 with fraction 1, which selects entry 128
    // exactly.
    const int i = std::min((int)x, kPanSteps - 1);
    const float fraction = x - (float)i;

    float left0, right0, left1, right1;
    panEntry(i, left0, right0);
    panEntry(i + 1, left1, right1);

    left = left0 + (left1 - left0) * fraction;
    right = right0 + (right1 - right0) * fraction;
}
