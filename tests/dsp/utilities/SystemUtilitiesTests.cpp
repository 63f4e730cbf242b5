/*
 * Checks the platform helpers against fixed expectations: folder extraction from paths, pan gains,
 * zeroed heap memory, the memory query, the timer and the page buffer. Each test builds its own
 * objects, so they can run in any order. The buffer tests follow one object through growth, a
 * smaller request, release, locking and a failed request, and there the order of calls matters
 * because later checks rely on what earlier steps left.
 */
#include "dsp/utilities/LockedBuffer.h"
#include "dsp/utilities/PerformanceTimer.h"
#include "dsp/utilities/SystemUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{

TEST(FolderOfPath, KeepsEverythingUpToTheLastSeparator)
{
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\a\\b.wav", "C:\\a\\"}, {"b.wav", ""},    {"", ""},
        {"/tmp/x/y.wav", "/tmp/x/"}, {"dir/", "dir/"}, {"a\\b/c", "a\\b/"},
    };

    for (const auto& [path, folder] : cases)
        EXPECT_EQ(folderOfPath(path), folder) << path;
}

TEST(PanGains, FollowTheEqualPowerTableAcrossTheRange)
{
    // At the exact table points the squares of the two gains add up to 2, so the centre gives 1
    // and 1. Position 65/128 expects a left gain of (127 - 65) / 64 = 62/64, and 0.5/128 expects
    // the average of the first two entries.
    const float root2 = std::sqrt(2.0f);

    // position, left, right; tolerance 1e-6 (table arithmetic in float).
    const float cases[][3] = {
        {0.0f, root2, 0.0f},
        {0.5f, 1.0f, 1.0f},
        {1.0f, 0.0f, root2},
        {1.0f / 128.0f, std::sqrt(2.0f - 1.0f / 4096.0f), 1.0f / 64.0f},
        {65.0f / 128.0f, 62.0f / 64.0f, std::sqrt(2.0f - (62.0f / 64.0f) * (62.0f / 64.0f))},
        {0.5f / 128.0f, (root2 + std::sqrt(2.0f - 1.0f / 4096.0f)) / 2.0f, 0.5f / 64.0f},
        {127.0f / 128.0f, 0.0f, root2},
        {-1.0f, root2, 0.0f},
        {2.0f, 0.0f, root2},
    };

    for (const auto& [position, left, right] : cases)
    {
        // No row expects -1, so an output that was left unwritten fails the comparison.
        float l = -1.0f, r = -1.0f;
        panGains(position, l, r);
        EXPECT_NEAR(l, left, 1e-6f) << position;
        EXPECT_NEAR(r, right, 1e-6f) << position;
    }
}

TEST(PanGains, ANanPositionGivesFiniteGains)
{
    float l = 0.0f, r = 0.0f;
    panGains(std::nanf(""), l, r);
    EXPECT_TRUE(std::isfinite(l) && std::isfinite(r));
}

TEST(HeapAllocZeroed, GivesZeroedMemory)
{
    auto* p = static_cast<uint8_t*>(heapAllocZeroed(4096));
    ASSERT_NE(p, nullptr);

    for (int n = 0; n < 4096; ++n)
        ASSERT_EQ(p[n], 0);

    heapFree(p);
}

TEST(AvailablePhysicalMemory, ReportsSomeMemory)
{
    EXPECT_GT(availablePhysicalMemory(), 0u);
}

TEST(PerformanceTimer, MeasuresNonDecreasingElapsedTime)
{
    PerformanceTimer timer;
    // Before the frequency is read and the timer restarted, the elapsed time is exactly zero.
    EXPECT_EQ(timer.elapsedSeconds(), 0.0f);

    timer.readFrequency();
    timer.restart();
    const float first = timer.elapsedSeconds();
    sleepMs(1);
    const float second = timer.elapsedSeconds();

    EXPECT_GE(first, 0.0f);
    // The time runs from restart(), so it includes the whole 1 ms sleep; the upper bound is wide
    // enough for a busy machine.
    EXPECT_GE(second, 0.001f);
    EXPECT_LT(second, 60.0f);
}

TEST(LockedBuffer, GrowsIntoFreshZeroedPagesAndKeepsThemWhenAskedForLess)
{
    LockedBuffer buffer;
    EXPECT_EQ(buffer.getData(), nullptr);
    EXPECT_EQ(buffer.getSize(), 0u);

    ASSERT_EQ(buffer.resize(10000), 0);
    ASSERT_NE(buffer.getData(), nullptr);
    EXPECT_EQ(buffer.getSize(), 10000u);

    auto* bytes = static_cast<uint8_t*>(buffer.getData());
    EXPECT_EQ(bytes[9999], 0);
    // The non-zero fill makes the later check of byte 0 meaningful: a zero there shows that growth
    // gave new pages and did not carry the old content over.
    std::memset(bytes, 0x5a, 10000);

    // A smaller request succeeds without moving or shrinking anything, so the size stays 10000 and
    // not 100.
    ASSERT_EQ(buffer.resize(100), 0);
    EXPECT_EQ(buffer.getData(), bytes);
    EXPECT_EQ(buffer.getSize(), 10000u);

    ASSERT_EQ(buffer.resize(20000), 0);
    EXPECT_EQ(buffer.getSize(), 20000u);
    EXPECT_EQ(static_cast<uint8_t*>(buffer.getData())[0], 0);

    buffer.freePages();
    EXPECT_EQ(buffer.getData(), nullptr);
    EXPECT_EQ(buffer.getSize(), 0u);
}

TEST(LockedBuffer, LocksAndUnlocksSmallBuffersAndRefusesWithoutPages)
{
    LockedBuffer buffer;
    EXPECT_EQ(buffer.lock(), -1);

    ASSERT_EQ(buffer.resize(4096), 0);

    // The locked-memory limit may be tiny in a container; a page is normally allowed.
    if (buffer.lock() == 0)
    {
        EXPECT_TRUE(buffer.isLocked());
        EXPECT_EQ(buffer.unlock(), 0);
        EXPECT_FALSE(buffer.isLocked());
    }
}

TEST(LockedBuffer, AnImpossibleSizeFailsAndLeavesNoPages)
{
    LockedBuffer buffer;
    ASSERT_EQ(buffer.resize(4096), 0);

    // The failed request also gives up the 4096 bytes held before, so pointers taken earlier must
    // not be used after a -1.
    EXPECT_EQ(buffer.resize(SIZE_MAX - 4096), -1);
    EXPECT_EQ(buffer.getData(), nullptr);
    EXPECT_EQ(buffer.getSize(), 0u);
}

} // namespace
