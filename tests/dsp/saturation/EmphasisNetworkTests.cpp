/*
 * Drives the network with whole blocks and compares its gains with values worked out by hand. A
 * block goes through processInput and then processOutput on the same channel, in place, so what is
 * measured is the product of both halves. Equal settings on the two sides have to cancel, while
 * unequal ones leave the difference between their shelves and variant gains.
 */
#include "dsp/saturation/EmphasisNetwork.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

// DC gain of the network's linear path (input, then output processing).
float dcGain(EmphasisNetwork& network, int channel)
{
    SampleBlock block;
    for (int i = 0; i < 3000; ++i)
    {
        // Both calls overwrite the block, so it is refilled with ones each round. Only the filter
        // state carries over, and the last sample is read once that has settled.
        block.fill(SampleBlock::kFillOnes);
        network.processInput(channel, block);
        network.processOutput(channel, block);
    }
    return block[kBlockSize - 1];
}

} // namespace

TEST(EmphasisNetwork, EqualPreAndPostSettingsCancel)
{
    for (int type = 0; type < 8; ++type)
    {
        EmphasisNetwork network;
        network.setSampleRate(48000.0f);
        network.design(type, type, type % 4, type % 4);
        network.setLevel(0.8f);
        SampleBlock block, original;
        for (int i = 0; i < kBlockSize; ++i)
            original[i] = block[i] = std::sin(0.3f * static_cast<float>(i));
        network.processInput(0, block);
        network.processOutput(0, block);
        for (int i = 0; i < kBlockSize; ++i)
            ASSERT_NEAR(block[i], original[i], 1e-5f) << "type " << type;
    }
}

TEST(EmphasisNetwork, PreAndPostSettingsApplyTheirShelvesAndGainsInOppositeDirections)
{
    // Outside the two variant rows the plain gains multiply to 1, so dc shows the shelves alone:
    // 1.4 * (1 / 1.4) * 10^-0.125 = 0.75. In the pre variant row the gains themselves remain, 0.7
    // * 1.1 = 0.77.
    const struct
    {
        const char* name;
        int preType, postType, preVariant, postVariant;
        float dc, inputGain, outputGain;
    } cases[] = {
        {"pre low shelf", 3, 6, 0, 0, std::pow(10.0f, -0.125f), 1.4f, 1.0f / 1.4f},
        {"post low shelf", 6, 3, 0, 0, std::pow(10.0f, 0.125f), 1.0f / 1.4f, 1.4f},
        {"pre high shelf only", 2, 6, 0, 0, 1.0f, 0.9f, 1.0f / 0.9f},
        {"pre variant", 6, 6, 1, 0, 0.7f * 1.1f, 0.7f, 1.1f},
        {"post variant", 6, 6, 0, 3, 0.5f / 0.75f, 0.5f, 1.0f / 0.75f},
        {"type 7 both ways", 7, 7, 0, 0, 1.0f, 1.0f, 1.0f},
    };
    for (const auto& c : cases)
    {
        EmphasisNetwork network;
        network.setSampleRate(44100.0f);
        network.design(c.preType, c.postType, c.preVariant, c.postVariant);
        EXPECT_NEAR(network.inputGain(), c.inputGain, 1e-6f) << c.name;
        EXPECT_NEAR(network.outputGain(), c.outputGain, 1e-6f) << c.name;
        EXPECT_NEAR(dcGain(network, 0), c.dc, 1e-3f * c.dc) << c.name;
        EXPECT_NEAR(dcGain(network, 1), c.dc, 1e-3f * c.dc) << c.name << ", second channel";
    }
}
