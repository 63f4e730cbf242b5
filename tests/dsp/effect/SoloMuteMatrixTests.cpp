/*
 * Checks how mute and solo flags combine into one state per channel: a channel's own mute comes
 * first, then any solo silences the channels without one.
 */
#include "dsp/effect/SoloMuteMatrix.h"

#include <gtest/gtest.h>

namespace
{
TEST(SoloMuteMatrix, EveryChannelStartsAudible)
{
    SoloMuteMatrix m;
    for (int c = 0; c < SoloMuteMatrix::kChannelCount; ++c)
        EXPECT_EQ(m.state(c), SoloMuteMatrix::kAudible) << c;
}

TEST(SoloMuteMatrix, SoloSilencesTheOthersAndMuteWinsOverSolo)
{
    SoloMuteMatrix m;
    m.setMute(5, true);
    m.setSolo(3, true);
    for (int c = 0; c < SoloMuteMatrix::kChannelCount; ++c)
    {
        const auto expected = c == 3 ? SoloMuteMatrix::kAudible
                                     : (c == 5 ? SoloMuteMatrix::kMuted : SoloMuteMatrix::kSilencedBySolo);
        EXPECT_EQ(m.state(c), expected) << c;
    }

    // Muting channel 3 does not cancel its solo, so channel 0 stays silenced until the solo is
    // released below. The mute then still holds.
    m.setMute(3, true);
    EXPECT_EQ(m.state(3), SoloMuteMatrix::kMuted);
    EXPECT_EQ(m.state(0), SoloMuteMatrix::kSilencedBySolo);

    m.setSolo(3, false);
    EXPECT_EQ(m.state(0), SoloMuteMatrix::kAudible);
    EXPECT_EQ(m.state(3), SoloMuteMatrix::kMuted);
}

TEST(SoloMuteMatrix, SeveralSolosAreAudibleTogether)
{
    SoloMuteMatrix m;
    m.setSolo(1, true);
    m.setSolo(8, true);
    EXPECT_TRUE(m.isAudible(1));
    EXPECT_TRUE(m.isAudible(8));
    EXPECT_FALSE(m.isAudible(0));
}
} // namespace
