/*
 * Exercises the small control pieces around block processing: a crossfade between two blocks, a
 * fade stepped once per block, a flagged countdown, the envelope's stage changes and a wait for
 * another thread. Each test sets the public fields directly, advances the object and reads the
 * same fields back, so the field values are part of what is pinned. Expected numbers assume
 * 32-sample blocks and, for the block fade, 44100 Hz. The last two tests use shared atomics and
 * real time, so they check only order and a lower bound.
 */
#include "dsp/blocks/ControlFades.h"
#include "dsp/delays/EnvelopeGenerator.h"
#include "dsp/utilities/IdleWait.h"

#include "dsp/TestBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

TEST(Crossfade, AFinishedFadeCopiesItsInput)
{
    const SampleBlock first = constantBlock(2.0f), second = constantBlock(-3.0f);
    SampleBlock out;
    // The initializers are the step per sample, the current amount and the direction. An amount
    // already at the end of its direction gives a plain copy, so the step of 0.1 has no effect.
    Crossfade toFirst{0.1f, 1.0f, true};
    toFirst.processBlock(out, first, second);
    EXPECT_EQ(out[17], 2.0f);
    Crossfade toSecond{0.1f, 0.0f, false};
    toSecond.processBlock(out, first, second);
    EXPECT_EQ(out[17], -3.0f);
}

TEST(Crossfade, MovesPerSampleAndStopsAtTheEnd)
{
    const SampleBlock first = constantBlock(1.0f), second = constantBlock(0.0f);
    SampleBlock out;
    Crossfade fade{1.0f / 64.0f, 0.0f, true};
    fade.processBlock(out, first, second);
    for (int n = 0; n < kBlockSize; ++n)
        EXPECT_FLOAT_EQ(out[n], n / 64.0f);
    // 32 samples of 1/64 each bring the amount to 0.5, and the next block carries on from there.
    EXPECT_FLOAT_EQ(fade.amount, 0.5f);
    // From 0.5 a step of 0.1 reaches the end after about five samples, well inside the block, so
    // the amount has to be held at exactly 1.
    fade.fadeStep = 0.1f;
    fade.processBlock(out, first, second);
    EXPECT_EQ(fade.amount, 1.0f);
}

TEST(BlockFade, FadesInOverTwentyMillisecondsOfBlocks)
{
    BlockFade fade;
    fade.value = 0.0f;
    fade.state = BlockFade::kFadingIn;
    int steps = 0;
    while (fade.state != BlockFade::kIdle)
    {
        fade.step();
        ++steps;
    }
    // 20 ms is 0.02 * 44100 / 32 = 27.5625 blocks, so the 28th step overshoots and is cut to
    // exactly 1.
    EXPECT_EQ(steps, 28); // d = 1 / 27.5625 at 44100 Hz
    EXPECT_EQ(fade.value, 1.0f);

    // Fading out has no automatic return to idle: 40 steps are more than the 28 needed, yet the
    // state stays kFadingOut with the value held at 0.
    fade.state = BlockFade::kFadingOut;
    for (int i = 0; i < 40; ++i)
        fade.step();
    EXPECT_EQ(fade.value, 0.0f);
    EXPECT_EQ(fade.state, BlockFade::kFadingOut);
}

TEST(Countdown, MarksItsFlagExpiredOnceItReachesZero)
{
    Countdown c{2, 1};
    EXPECT_EQ(c.tick(), 1);
    EXPECT_EQ(c.flag, 1);
    EXPECT_EQ(c.tick(), 0);
    EXPECT_EQ(c.flag, 2);
    // A countdown that starts at zero neither goes negative nor marks its flag, so expiry is
    // reported only by a tick that reaches zero.
    Countdown idle{0, 0};
    EXPECT_EQ(idle.tick(), 0);
    EXPECT_EQ(idle.flag, 0);
}

TEST(EnvelopeGenerator, StartsTheAttackSoThatTheDistanceFallsSixtyDb)
{
    EnvelopeGenerator env;
    env.attack = 100;
    env.start();
    EXPECT_EQ(env.stage, EnvelopeGenerator::kAttack);
    EXPECT_EQ(env.remaining, 100);
    EXPECT_FLOAT_EQ(env.value, -0.666f);
    // The attack multiplies by change once per sample, so change is 0.001^(1/100), about 0.933,
    // and its hundredth power is 0.001, or -60 dB.
    EXPECT_NEAR(20.0f * std::log10(std::pow(env.change, 100.0f)), -60.0f, 1e-3f);
}

TEST(EnvelopeGenerator, SkipsStagesOfZeroLength)
{
    struct Case
    {
        int attack, hold, decay;
        int expectedStage;
    };
    const Case cases[] = {
        {0, 10, 10, EnvelopeGenerator::kHold},
        {0, 0, 10, EnvelopeGenerator::kDecay},
        {0, 0, 0, EnvelopeGenerator::kSustain},
    };
    for (const Case& c : cases)
    {
        EnvelopeGenerator env;
        env.attack = c.attack;
        env.hold = c.hold;
        env.decay = c.decay;
        env.sustain = -0.5f;
        env.start();
        EXPECT_EQ(env.stage, c.expectedStage) << c.attack << c.hold << c.decay;
    }
    EnvelopeGenerator env;
    env.decay = 50;
    env.sustain = -0.5f;
    env.enterDecay();
    // Decay is linear, unlike the attack: -0.5 over 50 samples is -0.01 per sample.
    EXPECT_FLOAT_EQ(env.change * 50.0f, -0.5f);
    env.enterSustain();
    EXPECT_EQ(env.value, -0.5f);
    EXPECT_EQ(env.remaining, EnvelopeGenerator::kForever);
    env.release = 10;
    env.enterRelease();
    // Release starts from the current value, so from -0.5 it needs -0.05 per sample to arrive at
    // -1 in 10 samples.
    EXPECT_FLOAT_EQ(env.value + env.change * 10.0f, -1.0f);
    // A zero length must not be divided by: the value jumps to the end at once and the change is
    // 0.
    env.release = 0;
    env.enterRelease();
    EXPECT_EQ(env.value, -1.0f);
    EXPECT_EQ(env.change, 0.0f);
}

TEST(WaitForIdle, ReturnsOnceTheOtherThreadIsIdle)
{
    IdleWaitRecord record;
    record.busyCount = 1;
    std::thread worker(
        [&record]
        {
            // Holding the count until the waiting flag is up makes sure that waitForIdle really
            // has to wait, which the waitCount of 1 relies on.
            while (!record.waiting.load())
                std::this_thread::yield();
            record.busyCount.fetch_sub(1);
        });
    waitForIdle(record);
    worker.join();
    EXPECT_EQ(record.busyCount.load(), 0);
    EXPECT_EQ(record.waitCount.load(), 1);
    EXPECT_TRUE(record.idleRequested.load());
    EXPECT_FALSE(record.waiting.load());
}

TEST(WaitForIdle, GivesUpWhenTheOtherThreadStaysBusy)
{
    IdleWaitRecord record;
    record.busyCount = 1;
    const auto start = std::chrono::steady_clock::now();
    waitForIdle(record);
    // Only the lower bound is checked, because scheduling can lengthen the wait by any amount.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(60));
    EXPECT_FALSE(record.waiting.load());
}
