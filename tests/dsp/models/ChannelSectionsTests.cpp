/*
 * Checks that channel sections share a design but not their signal history, for one array of
 * sections and for several arrays handled together through a tuple.
 */
#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FirstOrderSection.h"
#include "dsp/models/ChannelSections.h"

#include <gtest/gtest.h>

TEST(ChannelSections, CopyFromFirstHandsOnTheDesignAndRateButKeepsEachHistory)
{
    ChannelSections<BiquadSection, 2> sections;
    sections.setSampleRate(96000.0f);
    // Only the second channel runs a sample, so its history differs from the first channel's zero
    // and would visibly be lost if the copy took it along.
    sections[1].processSample(1.0f);
    const float history = sections[1].x1;
    sections[0].designLowpass(1000.0f, 1.4f);
    sections.copyFromFirst();
    EXPECT_EQ(sections[1].sampleRate, 96000.0f);
    EXPECT_EQ(sections[1].b0, sections[0].b0);
    EXPECT_EQ(sections[1].a1, sections[0].a1);
    EXPECT_EQ(sections[1].a2, sections[0].a2);
    EXPECT_EQ(sections[1].x1, history);
    EXPECT_EQ(sections[0].x1, 0.0f);
}

TEST(ChannelSections, TheListedGroupsAreResetRatedAndCopiedTogether)
{
    ChannelSections<BiquadSection, 2> biquads;
    ChannelSections<FirstOrderSection, 2> firstOrders;
    // std::tie holds references, so the helpers work on these two arrays and not on copies.
    const auto all = [&] { return std::tie(biquads, firstOrders); };
    setChannelSectionRates(all(), 44100.0f);
    biquads[0].designHighpass(200.0f, 1.4f);
    firstOrders[0].designLowpass(5000.0f);
    copyFirstChannelDesigns(all());
    EXPECT_EQ(biquads[1].b1, biquads[0].b1);
    EXPECT_EQ(firstOrders[1].b0, firstOrders[0].b0);
    EXPECT_EQ(firstOrders[1].sampleRate, 44100.0f);
    // Puts a non-zero output into the histories first; without it the reset check would prove
    // nothing.
    for (int c = 0; c < 2; ++c)
    {
        biquads[c].processSample(1.0f);
        firstOrders[c].processSample(1.0f);
    }
    resetChannelSections(all());
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(biquads[c].y1, 0.0f);
        EXPECT_EQ(firstOrders[c].y1, 0.0f);
    }
}
