/*
 * Checks that alignedMalloc and alignedFree give aligned, writable memory at edge sizes, separate
 * storage to blocks alive together, and null for a size that cannot be met.
 */
#include "dsp/blocks/AlignedMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

TEST(AlignedMemory, EverySizeIsSixteenByteAlignedWritableAndFreed)
{
    // Sizes around the 16-byte boundary, including 0, which must still give a valid pointer.
    for (size_t bytes : {0, 1, 7, 8, 15, 16, 17, 31, 32, 33, 4096, 1 << 20})
    {
        auto* p = static_cast<unsigned char*>(alignedMalloc(bytes));
        ASSERT_NE(p, nullptr) << bytes;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << bytes;

        // Writes every requested byte, so that a block that is too short can show up as heap
        // damage.
        std::memset(p, 0xab, bytes);
        alignedFree(p);
    }
}

TEST(AlignedMemory, ManyLiveBlocksDoNotOverlap)
{
    std::vector<unsigned char*> blocks;

    for (int n = 0; n < 64; ++n)
    {
        auto* p = static_cast<unsigned char*>(alignedMalloc((size_t)n));
        ASSERT_NE(p, nullptr);
        std::memset(p, n, (size_t)n);
        blocks.push_back(p);
    }

    // Compared only after all blocks are filled, so a later write into an earlier block is caught.
    for (int n = 0; n < 64; ++n)
        for (int k = 0; k < n; ++k)
            ASSERT_EQ(blocks[(size_t)n][k], (unsigned char)n);

    for (auto* p : blocks)
        alignedFree(p);
}

TEST(AlignedMemory, AnImpossibleSizeGivesNull)
{
    // Extra room for alignment would wrap these sizes round: SIZE_MAX - 8 plus 16 is 7.
    EXPECT_EQ(alignedMalloc(SIZE_MAX), nullptr);
    EXPECT_EQ(alignedMalloc(SIZE_MAX - 8), nullptr);
}

} // namespace
