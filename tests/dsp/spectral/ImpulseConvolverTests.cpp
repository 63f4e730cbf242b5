/*
 * Drives an impulse convolver from outside and compares its output samples and state with values
 * worked out by hand. In the fixture tests each impulse is a single scaled tap, so the gain heard
 * in a block tells which loaded pair is playing. A block has to run between two loads if the
 * second is to fade in; without one it simply replaces the first. The last test works on one
 * engine directly to watch it run at a reduced rate.
 */
#include "dsp/spectral/ImpulseConvolver.h"

#include "dsp/TestBlocks.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace
{

// A delayed, scaled unit impulse of the given length.
std::vector<float> delta(int length, int at, float gain)
{
    std::vector<float> h(static_cast<size_t>(length), 0.0f);
    h[static_cast<size_t>(at)] = gain;
    return h;
}

bool load(ImpulseConvolver& convolver, const std::vector<float>& left, const std::vector<float>& right)
{
    // One length, taken from left, serves both channels, so the two vectors need the same size.
    // Callers pass temporaries, so the convolver must be done with the pointers when loadImpulse
    // returns.
    const float* pair[2] = {left.data(), right.data()};
    return convolver.loadImpulse(pair, static_cast<int>(left.size()), 44100.0f);
}

// Processes a constant block through both channels; returns the outputs.
void run(ImpulseConvolver& convolver, float value, SampleBlock* out)
{
    SampleBlock in[2] = {constantBlock(value), constantBlock(value)};
    convolver.processBlock(out, in);
}

class ImpulseConvolverTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The second argument is the channel count. The rate is set before any load because
        // changing it puts the loaded engines out of use.
        convolver.setSampleRate(44100.0f, 2);
        convolver.setCrossfadeTime(0.3f);
    }

    ImpulseConvolver convolver;
    SampleBlock out[2];
};

TEST_F(ImpulseConvolverTest, PassesAudioThroughBeforeAnyLoad)
{
    SampleBlock in[2];
    for (int i = 0; i < kBlockSize; ++i)
    {
        in[0][i] = static_cast<float>(i);
        in[1][i] = -static_cast<float>(i);
    }
    convolver.processBlock(out, in);
    for (int i = 0; i < kBlockSize; ++i)
    {
        EXPECT_EQ(out[0][i], in[0][i]);
        EXPECT_EQ(out[1][i], in[1][i]);
    }
    EXPECT_EQ(convolver.state(), ImpulseConvolver::kNoEngines);
}

TEST_F(ImpulseConvolverTest, ConvolvesEachChannelWithItsOwnImpulse)
{
    ASSERT_TRUE(load(convolver, delta(600, 0, 1.0f), delta(600, 10, 0.5f)));
    std::vector<float> left, right;
    for (int block = 0; block < 4; ++block)
    {
        SampleBlock in[2];
        for (int i = 0; i < kBlockSize; ++i)
            in[0][i] = in[1][i] = static_cast<float>(block * kBlockSize + i + 1);
        convolver.processBlock(out, in);
        for (int i = 0; i < kBlockSize; ++i)
        {
            left.push_back(out[0][i]);
            right.push_back(out[1][i]);
        }
    }
    // The right tap sits at 10, so output n is half of input n - 10, whose value is n - 9: output
    // 10 is 0.5 and output 63 is 27.
    for (size_t n = 0; n < left.size(); ++n)
    {
        ASSERT_NEAR(left[n], static_cast<float>(n + 1), 1e-3f) << n;
        ASSERT_NEAR(right[n], n < 10 ? 0.0f : 0.5f * static_cast<float>(n - 9), 1e-3f) << n;
    }
}

TEST_F(ImpulseConvolverTest, LoadsBeforeTheFirstBlockReplaceThePairAtOnce)
{
    ASSERT_TRUE(load(convolver, delta(64, 0, 1.0f), delta(64, 0, 1.0f)));
    ASSERT_TRUE(load(convolver, delta(64, 0, 0.5f), delta(64, 0, 0.5f)));
    run(convolver, 1.0f, out);
    EXPECT_NEAR(out[0][0], 0.5f, 1e-6f);
    EXPECT_EQ(convolver.state(), ImpulseConvolver::kPlaying);
}

// 0.3 s at 44100 Hz is 13230 samples, or 413.4 blocks of 32, rounded up to 414. The first pair
// must play a block before the second load, or there would be nothing to fade from.
TEST_F(ImpulseConvolverTest, CrossfadeOfPointThreeSecondsLasts414Blocks)
{
    ASSERT_TRUE(load(convolver, delta(64, 0, 1.0f), delta(64, 0, 1.0f)));
    run(convolver, 1.0f, out);
    ASSERT_TRUE(load(convolver, delta(64, 0, 2.0f), delta(64, 0, 2.0f)));
    int blocks = 0;
    float previous = 1.0f;
    // The state is read after the block, so the block that ends the fade counts too. The limit of
    // 1000 stops a fade that would not end.
    do
    {
        run(convolver, 1.0f, out);
        ++blocks;
        // The mix moves monotonically from the old gain to the new one.
        ASSERT_GE(out[0][5], previous - 1e-5f);
        previous = out[0][5];
    } while (convolver.state() == ImpulseConvolver::kCrossfading && blocks < 1000);
    EXPECT_EQ(blocks, 414);
    run(convolver, 1.0f, out);
    EXPECT_NEAR(out[0][0], 2.0f, 1e-5f);
}

// A rate change retires the playing pair and the waiting one alike. The output is then zero, not
// the dry input as before the first load, until a pair built for the new rate starts at full gain.
TEST_F(ImpulseConvolverTest, AfterARateChangeOnlyEnginesBuiltForTheNewRatePlay)
{
    convolver.setSampleRate(48000.0f, 2);
    ASSERT_TRUE(load(convolver, delta(64, 0, 1.0f), delta(64, 0, 1.0f)));
    run(convolver, 1.0f, out);
    ASSERT_TRUE(load(convolver, delta(64, 0, 3.0f), delta(64, 0, 3.0f))); // built for 48 kHz, never heard
    convolver.setSampleRate(44100.0f, 2);
    run(convolver, 1.0f, out);
    EXPECT_EQ(out[0][5], 0.0f) << "the old engines fall silent";
    EXPECT_EQ(out[1][5], 0.0f);
    ASSERT_TRUE(load(convolver, delta(64, 0, 2.0f), delta(64, 0, 2.0f)));
    run(convolver, 1.0f, out);
    EXPECT_EQ(convolver.state(), ImpulseConvolver::kPlaying) << "no crossfade from the old rate";
    EXPECT_NEAR(out[0][5], 2.0f, 1e-5f);
    EXPECT_NEAR(out[1][5], 2.0f, 1e-5f);
}

// Any share of the gain 100 pair in the mix would push the output away from 1. The 1000 blocks
// outlast two fades of 414, so the state must have returned to kPlaying.
TEST_F(ImpulseConvolverTest, AWaitingPairIsReplacedByANewerLoadAndNeverHeard)
{
    ASSERT_TRUE(load(convolver, delta(64, 0, 1.0f), delta(64, 0, 1.0f)));
    run(convolver, 1.0f, out);
    ASSERT_TRUE(load(convolver, delta(64, 0, 1.0f), delta(64, 0, 1.0f)));
    ASSERT_TRUE(load(convolver, delta(64, 0, 100.0f), delta(64, 0, 100.0f)));
    ASSERT_TRUE(load(convolver, delta(64, 0, 1.0f), delta(64, 0, 1.0f)));
    for (int block = 0; block < 1000; ++block)
    {
        run(convolver, 1.0f, out);
        ASSERT_NEAR(out[0][7], 1.0f, 1e-4f) << "block " << block;
    }
    EXPECT_EQ(convolver.state(), ImpulseConvolver::kPlaying);
}

// The tap at 100 keeps input in the history: the 64 ones fed before reset would come out from
// sample 100 on, inside the three silent blocks, which cover samples 64 to 159. The eight later
// blocks outlast the tap's delay, so the last one has the full gain of 3.
TEST_F(ImpulseConvolverTest, ResetJumpsToTheNewestPairAndClearsItsHistory)
{
    ASSERT_TRUE(load(convolver, delta(200, 100, 1.0f), delta(200, 100, 1.0f)));
    run(convolver, 1.0f, out);
    ASSERT_TRUE(load(convolver, delta(200, 100, 3.0f), delta(200, 100, 3.0f)));
    run(convolver, 1.0f, out);
    convolver.reset();
    EXPECT_EQ(convolver.state(), ImpulseConvolver::kPlaying);
    for (int block = 0; block < 3; ++block)
    {
        run(convolver, 0.0f, out);
        ASSERT_EQ(out[0].peak(), 0.0f);
    }
    for (int block = 0; block < 8; ++block)
        run(convolver, 1.0f, out);
    EXPECT_NEAR(out[0][0], 3.0f, 1e-5f);
}

TEST_F(ImpulseConvolverTest, MonoConvolverRunsTheLeftImpulseOnlyAndLeavesChannelOneAlone)
{
    convolver.setSampleRate(44100.0f, 1);
    ASSERT_TRUE(load(convolver, delta(64, 0, 0.25f), delta(64, 0, 9.0f)));
    SampleBlock in[2] = {constantBlock(1.0f), constantBlock(1.0f)};
    out[1] = constantBlock(-7.0f);
    convolver.processBlock(out, in);
    EXPECT_NEAR(out[0][3], 0.25f, 1e-6f);
    EXPECT_EQ(out[1][3], -7.0f);
}

TEST_F(ImpulseConvolverTest, ImpulseShorterThanABlockGivesSilence)
{
    ASSERT_TRUE(load(convolver, delta(20, 0, 1.0f), delta(20, 0, 1.0f)));
    run(convolver, 1.0f, out);
    EXPECT_EQ(out[0].peak(), 0.0f);
}

TEST_F(ImpulseConvolverTest, LoadsFromAnotherThreadWhileAudioRuns)
{
    convolver.setCrossfadeTime(0.0f); // every crossfade completes in one block
    ASSERT_TRUE(load(convolver, delta(3000, 0, 1.0f), delta(3000, 0, 1.0f)));
    std::atomic<bool> done{false};
    std::thread loader(
        [&]
        {
            for (int i = 0; i < 40; ++i)
            {
                // The earlier gains cycle through 1, 2 and 3, so a final 0.5 can come only from
                // the last load.
                const float gain = i == 39 ? 0.5f : 1.0f + static_cast<float>(i % 3);
                // A load may be refused while audio runs. Without the retry the last gain could be
                // lost.
                while (!load(convolver, delta(3000, 0, gain), delta(3000, 0, gain)))
                    std::this_thread::yield();
            }
            done.store(true);
        });
    int blocks = 0;
    while (!done.load() || blocks < 10)
    {
        run(convolver, 1.0f, out);
        ++blocks;
    }
    loader.join();
    // The last pair may still be waiting when the loader ends, so a few more blocks let it take
    // over before the check.
    for (int i = 0; i < 4; ++i)
        run(convolver, 1.0f, out);
    EXPECT_NEAR(out[0][0], 0.5f, 1e-5f);
}

TEST(ConvolutionEngine, AboveFortyEightKilohertzRunsAtHalfRateWithAResampledImpulse)
{
    ConvolutionEngine engine;
    // A 0.1 s box of unit area: its DC gain is 1 at any rate.
    const std::vector<float> h(4410, 1.0f / 4410.0f);
    // 96 kHz is halved to 48 kHz, so 4410 taps become 4410 x 48000 / 44100 = 4800, and a block of
    // 32 becomes 16.
    ASSERT_TRUE(engine.loadImpulse(96000.0f, 44100.0f, h.data(), 4410));
    EXPECT_EQ(engine.factor(), 2);
    EXPECT_EQ(engine.length(), 4800);
    EXPECT_EQ(engine.convolution().blockSize(), 16);
    SampleBlock out;
    const SampleBlock in = constantBlock(1.0f);
    // 400 blocks of 16 reduced-rate samples make 6400, more than the 4800 taps, so the step
    // response has settled at the DC gain.
    for (int block = 0; block < 400; ++block)
        engine.process(out, in);
    EXPECT_NEAR(out[17], 1.0f, 0.01f);
}

} // namespace
