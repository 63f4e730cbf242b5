/*
 * Runs the equaliser in its three revisions and checks that mono and stereo processing agree, that
 * changing the revision on a running signal causes no jump, and that revision 2 is transparent.
 * Processing happens in place, so input blocks are rebuilt or copied whenever they are needed
 * again. Sample rate and revision are set before the first block.
 */
#include "Tavis/app_Vantor/model/RevisionEqualiser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kRevisions[] = {0, 1, 2};

SampleBlock constantBlock(float value)
{
    SampleBlock b;
    for (int i = 0; i < kBlockSize; ++i)
        b[i] = value;
    return b;
}

/** Noise-like test blocks: a fixed sum of detuned tones. */
SampleBlock testBlock(int block, float scale)
{
    SampleBlock b;
    for (int i = 0; i < kBlockSize; ++i)
    {
        // The running index makes consecutive block numbers join into one continuous signal.
        const float n = static_cast<float>(block * kBlockSize + i);
        b[i] =
            scale * (0.3f * std::sin(0.0031f * n) + 0.2f * std::sin(0.071f * n) + 0.1f * std::sin(1.3f * n));
    }
    return b;
}

TEST(RevisionEqualiser, MonoFiltersAsTheLeftChannelOfAPair)
{
    for (const int revision : kRevisions)
    {
        RevisionEqualiser mono, stereo;
        for (auto* eq : {&mono, &stereo})
        {
            eq->setSampleRate(96000.0f);
            eq->setRevision(revision);
        }
        for (int block = 0; block < 40; ++block)
        {
            // The right channel has another level and sign, so any leak from it into the left
            // would break the exact match with mono.
            SampleBlock m = testBlock(block, 1.0f), l = m, r = testBlock(block, -0.7f);
            // A null second block selects mono.
            mono.process(m, nullptr);
            stereo.process(l, &r);
            for (int i = 0; i < kBlockSize; ++i)
                ASSERT_EQ(m[i], l[i]) << "revision " << revision << " block " << block << " sample " << i;
        }
    }
}

TEST(RevisionEqualiser, SwitchingRevisionKeepsTheHistory)
{
    // Every revision passes DC at unity: on a settled DC input a switch must not move the output,
    // as it would if the next revision's sections started from silence.
    for (const int from : kRevisions)
        for (const int to : kRevisions)
        {
            // Pairs with from equal to to are included and show that the input has settled even
            // without a real switch.
            RevisionEqualiser eq;
            eq.setSampleRate(96000.0f);
            eq.setRevision(from);
            SampleBlock left, right;
            // The long run lets every filter reach its steady state first; otherwise the remaining
            // settling would be mistaken for a jump.
            for (int block = 0; block < 2000; ++block)
            {
                left = constantBlock(0.5f);
                // Left and right carry different values, so swapped channel histories would show
                // as well.
                right = constantBlock(-0.25f);
                eq.process(left, &right);
            }
            eq.setRevision(to);
            float worst = 0.0f;
            for (int block = 0; block < 10; ++block)
            {
                left = constantBlock(0.5f);
                right = constantBlock(-0.25f);
                eq.process(left, &right);
                // The expected right level is -0.25, so adding 0.25 gives its error. The largest
                // error of both channels over all ten blocks is kept, so a brief click counts too.
                for (int i = 0; i < kBlockSize; ++i)
                    worst = std::max({worst, std::fabs(left[i] - 0.5f), std::fabs(right[i] + 0.25f)});
            }
            EXPECT_LT(worst, 1e-4f) << "from " << from << " to " << to;
        }
}

TEST(RevisionEqualiser, FlatRevisionPassesTheSignalUnchanged)
{
    RevisionEqualiser eq;
    eq.setSampleRate(48000.0f);
    eq.setRevision(2);
    SampleBlock left = testBlock(3, 1.0f), right = testBlock(5, 1.0f);
    // The comparison below is exact, so the flat revision may not even round a sample.
    const SampleBlock inLeft = left, inRight = right;
    eq.process(left, &right);
    for (int i = 0; i < kBlockSize; ++i)
    {
        EXPECT_EQ(left[i], inLeft[i]);
        EXPECT_EQ(right[i], inRight[i]);
    }
}
} // namespace
