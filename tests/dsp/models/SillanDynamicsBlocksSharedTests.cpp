// What the vocal strip's four dynamics blocks share: recovery from non-finite input, processing in
// place, and a stereo pair of equal channels treated as the mono channel.

#include "SineBlocks.h"

#include "dsp/models/SillanDeEsser.h"
#include "dsp/models/SillanDeboxBand.h"
#include "dsp/models/SillanExpanderGate.h"
#include "dsp/models/SillanLimiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr float kRate = 44100.0f;

// Each block set where it works: cutting, de-essing, expanding or limiting.
void engage(SillanDeboxBand& band)
{
    band.setAmountDb(12.0f);
}
void engage(SillanDeEsser& deEsser)
{
    deEsser.setAmountDb(12.0f);
}
void engage(SillanExpanderGate& gate)
{
    gate.setThresholdDb(-12.0f);
}
void engage(SillanLimiter& limiter)
{
    limiter.setThresholdDb(-20.0f);
}

/** A mix that every block reacts to: a loud 500 Hz tone, a high tone and a slow swell. */
void testSignal(SampleBlock* in, long first)
{
    // The swell is read once a block, at its first sample, so the level is constant inside a block
    // and steps between blocks. Its factor runs from 0.10 to 1.00 with a period of about 1.05 s.
    // The last sineBlock argument is 0 for channel 0 and not for channel 1, which keeps the
    // channels unequal.
    for (int c = 0; c < 2; ++c)
    {
        in[c] = sineBlock(500.0f, 0.3f, kRate, first, 0.3f * c);
        in[c] += sineBlock(7000.0f, 0.2f, kRate, first, 0.7f * c);
        in[c] *= 0.55f + 0.45f * std::sin(first / kRate * 6.0f);
    }
}

// The overload of engage() for the block's type picks the setting. It runs after prepare(), so a
// prepared block is what gets engaged.
template <typename Block> Block makeBlock(int channels)
{
    Block block;
    block.prepare(kRate, channels);
    engage(block);
    return block;
}

template <typename Block> class SillanDynamicsBlock : public ::testing::Test
{
};

using Blocks = ::testing::Types<SillanDeboxBand, SillanDeEsser, SillanExpanderGate, SillanLimiter>;
TYPED_TEST_SUITE(SillanDynamicsBlock, Blocks);
} // namespace

TYPED_TEST(SillanDynamicsBlock, ANonFiniteBlockIsSilencedAndLeavesNoTrace)
{
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(bad);
        TypeParam block = makeBlock<TypeParam>(2);
        long sample = 0;
        // The run-up moves the block's running state away from that of a new one. Without it,
        // state that survived the bad block could go unnoticed in the comparison below.
        for (int b = 0; b < 100; ++b, sample += kBlockSize)
        {
            SampleBlock in[2];
            SampleBlock out[2];
            testSignal(in, sample);
            block.process(out, in);
        }

        SampleBlock in[2];
        SampleBlock out[2];
        testSignal(in, sample);
        // The bad values sit at different samples, so both channels are hit and neither position
        // lines up with the other.
        in[0][17] = bad;
        in[1][3] = bad;
        block.process(out, in);
        sample += kBlockSize;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlockSize; ++i)
                ASSERT_TRUE(std::isfinite(out[c][i])) << "channel " << c << " sample " << i;

        // from here on the block behaves as a new one fed the same signal
        TypeParam fresh = makeBlock<TypeParam>(2);
        // The sample count runs on and both blocks get identical input, so a difference can only
        // come from state left in the old one. The comparison is exact for that reason.
        // testSignal() assigns both channels anew, which also removes the bad values from in.
        for (int b = 0; b < 100; ++b, sample += kBlockSize)
        {
            SampleBlock freshOut[2];
            testSignal(in, sample);
            block.process(out, in);
            fresh.process(freshOut, in);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlockSize; ++i)
                    ASSERT_EQ(out[c][i], freshOut[c][i]) << "block " << b << " channel " << c;
        }
    }
}

TYPED_TEST(SillanDynamicsBlock, ProcessingInPlaceGivesTheSameOutput)
{
    TypeParam separate = makeBlock<TypeParam>(2);
    TypeParam inPlace = makeBlock<TypeParam>(2);
    for (int b = 0; b < 200; ++b)
    {
        SampleBlock in[2];
        SampleBlock out[2];
        testSignal(in, b * kBlockSize);
        // The separate block has to run first, because the in-place call overwrites the input they
        // share.
        separate.process(out, in);
        inPlace.process(in, in);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlockSize; ++i)
                ASSERT_EQ(in[c][i], out[c][i]) << "block " << b << " channel " << c;
    }
}

TYPED_TEST(SillanDynamicsBlock, TwoEqualChannelsAreProcessedAsTheMonoChannel)
{
    TypeParam mono = makeBlock<TypeParam>(1);
    TypeParam stereo = makeBlock<TypeParam>(2);
    for (int b = 0; b < 200; ++b)
    {
        SampleBlock in[2];
        testSignal(in, b * kBlockSize);
        // The copy replaces the shifted second channel that testSignal() made.
        in[1] = in[0];
        SampleBlock monoOut;
        SampleBlock stereoOut[2];
        // monoOut is a single block, so a limiter or gate prepared for one channel must not write
        // a second one. For the same reason it gets the address of one block, while the input
        // array may stay two long.
        mono.process(&monoOut, in);
        stereo.process(stereoOut, in);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlockSize; ++i)
                ASSERT_FLOAT_EQ(stereoOut[c][i], monoOut[i]) << "block " << b << " channel " << c;
    }
}
