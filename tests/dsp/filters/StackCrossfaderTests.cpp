/*
 * Installs biquad stacks that merely scale by a known factor and processes blocks of ones, so each
 * output sample reads directly as the gain in effect. An installed pair becomes current, fades in
 * or waits in the queue, depending on what is already running. process advances the fade and
 * retires stacks that are no longer needed, and a later install or release() deletes them.
 */
#include "dsp/filters/StackCrossfader.h"

#include <gtest/gtest.h>

namespace
{

// With b0 as the one nonzero coefficient the section has no memory, so its output is gain times
// the current sample.
BiquadStackNoDelay gainStack(float gain)
{
    BiquadStackNoDelay stack;
    stack.setBiquadSection(0, {gain, 0.0f, 0.0f, 0.0f, 0.0f});
    return stack;
}

SampleBlock constant(float value)
{
    SampleBlock block;
    block.fill(SampleBlock::kFillOnes);
    block *= value;
    return block;
}

class StackCrossfaderTest : public ::testing::Test
{
protected:
    StackCrossfaderTest() { fader.configure(48000.0f, 2); }

    // Processes one stereo block of ones and returns the first sample per channel.
    std::pair<float, float> run()
    {
        SampleBlock left = constant(1.0f), right = constant(1.0f);
        // Inputs and outputs point at the same blocks, so these tests also cover processing in
        // place.
        SampleBlock* outputs[] = {&left, &right};
        const SampleBlock* inputs[] = {&left, &right};
        fader.process(outputs, inputs);
        return {left[0], right[31]};
    }

    StackCrossfader fader;
};

} // namespace

TEST_F(StackCrossfaderTest, PassesAudioThroughUntilTheFirstInstallWhichSwitchesAtOnce)
{
    EXPECT_EQ(run(), std::make_pair(1.0f, 1.0f));
    fader.install(gainStack(2.0f), false);
    EXPECT_EQ(fader.state(), StackCrossfader::steady);
    EXPECT_EQ(run(), std::make_pair(2.0f, 2.0f));
}

TEST_F(StackCrossfaderTest, ASecondInstallFadesOverTheFadeTime)
{
    fader.install(gainStack(2.0f), false);
    fader.install(gainStack(4.0f), false);
    EXPECT_EQ(fader.state(), StackCrossfader::crossfading);
    // 9600 samples are 0.2 s at 48 kHz. One block of 32 advances the fade by 1/300, hence about
    // 300 blocks below.
    EXPECT_FLOAT_EQ(fader.fadeStep(), 32.0f / 9600.0f);

    int blocks = 0;
    float previous = 2.0f;
    while (fader.state() == StackCrossfader::crossfading && blocks < 1000)
    {
        const float now = run().first;
        EXPECT_GE(now, previous - 1e-5f);
        previous = now;
        ++blocks;
    }
    EXPECT_NEAR(blocks, 300, 1);
    EXPECT_EQ(fader.retiredCount(), 2); // the old pair, deleted by the next install
    EXPECT_EQ(run(), std::make_pair(4.0f, 4.0f));
}

TEST_F(StackCrossfaderTest, AQuickInstallIsAlmostCompleteAfterOneBlock)
{
    fader.install(gainStack(2.0f), false);
    fader.install(gainStack(4.0f), true);
    // A quick fade has reached 99 % of the new gain after one block: 0.02 + 3.96 = 3.98.
    EXPECT_NEAR(run().first, 0.01f * 2.0f + 0.99f * 4.0f, 1e-5f);
    int blocks = 1;
    while (fader.state() == StackCrossfader::crossfading)
    {
        run();
        ++blocks;
    }
    EXPECT_LE(blocks, 4);
    EXPECT_EQ(run().first, 4.0f);
}

TEST_F(StackCrossfaderTest, InstallsDuringAFadeKeepOnlyTheLastPairQueued)
{
    fader.install(gainStack(2.0f), false);
    fader.install(gainStack(3.0f), false);
    fader.install(gainStack(5.0f), false);
    // 2 is current and 3 is fading in, so 5 waits in the queue until 7 takes its place. Use this
    // pointer for comparison only, since that install deletes its stack.
    const BiquadStackNoDelay* replaced = fader.queued(0);
    fader.install(gainStack(7.0f), false);
    EXPECT_NE(fader.queued(0), replaced);
    EXPECT_EQ(fader.queued(0)->section(0).b0, 7.0f);
    EXPECT_EQ(fader.retiredCount(), 0); // the replaced pair was deleted by the install

    // The queued pair fades in after the running fade, without a return to steady.
    while (fader.incoming(0)->section(0).b0 == 3.0f)
        run();
    EXPECT_EQ(fader.state(), StackCrossfader::crossfading);
    EXPECT_EQ(fader.incoming(0)->section(0).b0, 7.0f);
    while (fader.state() == StackCrossfader::crossfading)
        run();
    EXPECT_EQ(run().first, 7.0f);
}

TEST(StackCrossfader, MonoTouchesOnlyTheFirstChannel)
{
    StackCrossfader fader;
    fader.configure(48000.0f, 1);
    fader.install(gainStack(2.0f), false);
    SampleBlock in0 = constant(1.0f), in1 = constant(1.0f);
    // -9 marks untouched output. The second channel must still hold it after a one-channel
    // process.
    SampleBlock out0 = constant(-9.0f), out1 = constant(-9.0f);
    SampleBlock* outputs[] = {&out0, &out1};
    const SampleBlock* inputs[] = {&in0, &in1};
    fader.process(outputs, inputs);
    EXPECT_EQ(out0[5], 2.0f);
    EXPECT_EQ(out1[5], -9.0f);
}

TEST_F(StackCrossfaderTest, AClearRequestDropsEveryStackOnTheNextBlock)
{
    fader.install(gainStack(2.0f), false);
    fader.install(gainStack(3.0f), false);
    fader.install(gainStack(5.0f), false);
    fader.clearRequested = true;
    EXPECT_EQ(run(), std::make_pair(1.0f, 1.0f));
    EXPECT_EQ(fader.state(), StackCrossfader::empty);
    // Current, incoming and queued stacks for two channels make 3 * 2 = 6. They stay allocated
    // until release().
    EXPECT_EQ(fader.retiredCount(), 6);
    EXPECT_EQ(fader.current(0), nullptr);

    fader.release();
    EXPECT_EQ(fader.retiredCount(), 0);
}
