#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

/** Suspends the calling thread. */
void sleepMs(int milliseconds);

/** Zero-filled allocation from the process heap (nullptr on failure) and its release. */
void* heapAllocZeroed(size_t bytes) noexcept;
void heapFree(void* pointer) noexcept;

/** Bytes of physical memory currently available (free pages), 0 when unknown. */
uint64_t availablePhysicalMemory() noexcept;

/** The path up to and including its last separator ("\\" or "/"); empty when it has none. */
std::string folderOfPath(const std::string& path);

/** Equal-power pan gains for a position from 0 (left) to 1 (right): sqrt(2) and 0 at the ends,
    1 and 1 in the centre, interpolated linearly in a 129-entry table. Positions outside 0..1 are
    clipped. */
void panGains(float position, float& left, float& right) noexcept;
