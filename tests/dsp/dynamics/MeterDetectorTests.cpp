/*
 * Checks a level meter in two stages: a per-sample envelope with mode-dependent attack and gain,
 * then a smoother that runs once per block and supplies the displayed level. The settings scale
 * the input or cap the rising envelope, while the state carries on from block to block. Mono,
 * stereo, idle decay and four-at-once processing are held against each other or against closed
 * formulas, so a change to one path has to be matched in the others.
 */
#include "dsp/dynamics/MeterDetector.h"

#include <gtest/gtest.h>

#include "dsp/TestBlocks.h"

#include <cmath>

namespace
{

// The envelope after n samples of a step from 0 to target: the follower
// covers 1 - 2.7185^(-n / (t fs)) of the distance.
double stepResponse(double target, double seconds, double rate, int samples)
{
    // With samples equal to seconds * rate, the exponent is -1 and about 63 % of the step is
    // covered.
    return target * (1.0 - std::pow(2.7185, -samples / (seconds * rate)));
}

} // namespace

TEST(MeterDetector, ANewDetectorReadsSilenceUntilSignalArrives)
{
    MeterDetector meter;
    EXPECT_EQ(meter.level(), 1e-6f);
    // Silence reads as -10000 dB, although a plain conversion of the 1e-6 level would give -120
    // dB.
    EXPECT_EQ(meter.levelDb(), -10000.0f);
    EXPECT_EQ(meter.mode(), 0);
    EXPECT_EQ(meter.calibrationGain(), 4.05f);
    EXPECT_EQ(meter.ceiling(), 2.0f);
    EXPECT_EQ(meter.sampleRate(), 44100.0f);
}

TEST(MeterDetector, BallisticsFollowTheModesTimeConstants)
{
    const struct
    {
        int mode;
        float rate;
        double attackSeconds, gain;
    } cases[] = {{0, 44100.0f, 0.023, 4.05},
                 {0, 96000.0f, 0.023, 4.05},
                 {1, 44100.0f, 0.0014, 5.2},
                 {1, 192000.0f, 0.0014, 5.2}};

    for (const auto& c : cases)
    {
        MeterDetector meter;
        meter.setSampleRate(c.rate);
        meter.setMode(c.mode);
        const float input = 0.1f; // stays below the ceiling after the gain
        const SampleBlock block = constantBlock(input);
        int samples = 0;
        // Only whole blocks are run, so the count overshoots: 0.023 s at 44100 Hz is 1014.3
        // samples, but 1024 are processed. The expected value therefore uses samples and not the
        // nominal time.
        for (; samples < c.attackSeconds * c.rate; samples += kBlockSize)
            meter.processBlock(block);
        // Float rounding of the per-sample factor accumulates to well under
        // 0.05 dB over the thousands of samples measured here.
        const double attacked = stepResponse(input * c.gain, c.attackSeconds, c.rate, samples);
        EXPECT_NEAR(meter.envelope(), attacked, 5e-3 * attacked)
            << "attack, mode " << c.mode << " at " << c.rate;

        // The attack covered only part of the step, so the release has to be measured from the
        // level actually reached.
        const float held = meter.envelope();
        SampleBlock silence;
        silence.fill(SampleBlock::kFillZeros);
        int released = 0;
        // The release time is 0.67 s in both modes; only attack and gain differ between them.
        for (; released < 0.67 * c.rate; released += kBlockSize)
            meter.processBlock(silence);
        const double releasedTo = held * std::pow(2.7185, -released / (0.67 * c.rate));
        EXPECT_NEAR(meter.envelope(), releasedTo, 5e-3 * releasedTo)
            << "release, mode " << c.mode << " at " << c.rate;
    }
}

TEST(MeterDetector, TheSmoothedLevelRunsOncePerBlockBehindTheEnvelope)
{
    MeterDetector meter;
    const SampleBlock block = constantBlock(0.2f);
    float previous = meter.level();
    for (int i = 0; i < 2000; ++i)
    {
        const float level = meter.processBlock(block);
        EXPECT_GE(level, previous);
        EXPECT_LE(level, meter.envelope() + 1e-6f);
        previous = level;
    }
    EXPECT_NEAR(meter.level(), 0.2f * 4.05f, 1e-4f);
    // The smoother sees one value per 32 samples, so its own rate is 1378.125 Hz.
    EXPECT_EQ(meter.smoother().sampleRate, 44100.0f / 32.0f);
}

TEST(MeterDetector, AFullScaleBlockDrivesTheEnvelopeToTheCeilingButNotBeyond)
{
    MeterDetector meter;
    const SampleBlock fullScale = constantBlock(1.0f);
    for (int i = 0; i < 4000; ++i)
    {
        meter.processBlock(fullScale);
        ASSERT_LE(meter.envelope(), 2.0f);
    }
    // The gain of 4.05 puts the target well above 2, so the envelope runs into the cap and equals
    // it exactly instead of merely approaching it.
    EXPECT_EQ(meter.envelope(), 2.0f);
    EXPECT_NEAR(meter.levelDb(), 6.0206f, 1e-3f);

    // The ceiling bounds only the rising branch: a falling envelope above a
    // lowered ceiling releases, a rising one is capped at once.
    meter.setCeiling(0.0f);
    EXPECT_EQ(meter.ceiling(), 1.0f);
    // The target is 0.3 * 4.05 = 1.215, below the envelope of 2, so this block takes the falling
    // branch and barely moves in 32 samples.
    meter.processBlock(constantBlock(0.3f));
    EXPECT_LT(meter.envelope(), 2.0f);
    EXPECT_GT(meter.envelope(), 1.9f);
    // Now the target of 4.05 is above the envelope, so the rising branch applies and its cap pulls
    // the value down to 1.
    meter.processBlock(fullScale);
    EXPECT_EQ(meter.envelope(), 1.0f);
}

TEST(MeterDetector, CalibrationSetsTheModeZeroGainAndModeOneIgnoresIt)
{
    const struct
    {
        float dBFS;
        // The gain is 4.05 at -14 and moves opposite to the setting: -20 is 6 dB lower, so the
        // gain rises 6 dB to about 8.08.
        float gain;
    } cases[] = {{-14.0f, 4.05f}, {-20.0f, 4.05f * std::pow(10.0f, 6.0f / 20.0f)}, {0.0f, 4.05f * 0.199526f}};
    for (const auto& c : cases)
    {
        MeterDetector meter;
        meter.setCalibration(c.dBFS);
        EXPECT_NEAR(meter.calibrationGain(), c.gain, 1e-5f * c.gain) << c.dBFS;
    }

    MeterDetector slow, fast;
    slow.setCalibration(-20.0f);
    fast.setCalibration(-20.0f);
    fast.setMode(1);
    const SampleBlock block = constantBlock(0.1f);
    for (int i = 0; i < 3000; ++i)
    {
        slow.processBlock(block);
        fast.processBlock(block);
    }
    EXPECT_NEAR(slow.envelope(), 0.1f * 4.05f * 1.995262f, 1e-4f);
    // Mode one uses its own gain, 0.1 * 5.2 = 0.52, whatever the calibration.
    EXPECT_NEAR(fast.envelope(), 0.52f, 1e-4f);

    // Input gain, unlike calibration, does act in mode one: 6.0206 dB is a factor of 2, which
    // takes 0.52 to 1.04.
    fast.setInputGainDb(6.0206f);
    for (int i = 0; i < 3000; ++i)
        fast.processBlock(block);
    EXPECT_NEAR(fast.envelope(), 1.04f, 1e-3f);
}

TEST(MeterDetector, SampleRateChangesOfOneHertzOrLessAreIgnored)
{
    MeterDetector meter;
    const float attack = meter.attackCoefficient();
    const float smootherB0 = meter.smoother().b0;
    meter.setSampleRate(44100.5f);
    EXPECT_EQ(meter.sampleRate(), 44100.0f);
    // Exact equality shows that the coefficient was not recomputed for the 0.5 Hz difference.
    EXPECT_EQ(meter.attackCoefficient(), attack);

    meter.setSampleRate(48000.0f);
    EXPECT_FLOAT_EQ(meter.attackCoefficient(), 1.0f - std::pow(2.7185f, -1.0f / (0.023f * 48000.0f)));
    EXPECT_FLOAT_EQ(meter.releaseCoefficient(), 1.0f - std::pow(2.7185f, -1.0f / (0.67f * 48000.0f)));
    // The smoother has to follow the new rate as well: 48000 / 32 = 1500.
    EXPECT_EQ(meter.smoother().sampleRate, 1500.0f);
    EXPECT_NE(meter.smoother().b0, smootherB0);
}

TEST(MeterDetector, StereoBlocksFollowTheMeanOfBothChannels)
{
    MeterDetector stereo, mono;
    SampleBlock pair[2];
    SampleBlock halfSum;
    for (int block = 0; block < 50; ++block)
    {
        for (int i = 0; i < kBlockSize; ++i)
        {
            pair[0][i] = std::sin(0.05f * static_cast<float>(block * kBlockSize + i));
            // The opposite sign matters: the mean of the magnitudes is 0.75 of the first
            // channel's, while a signed mean would be 0.25.
            pair[1][i] = -0.5f * pair[0][i];
            halfSum[i] = (std::fabs(pair[0][i]) + std::fabs(pair[1][i])) * 0.5f;
        }
        stereo.processStereoBlock(pair);
        mono.processBlock(halfSum);
        ASSERT_NEAR(stereo.envelope(), mono.envelope(), 1e-6f);
    }
}

TEST(MeterDetector, IdleDecayIsOneSilentBlockAndTimedDecayJumpsTheRelease)
{
    MeterDetector idle, processed;
    const SampleBlock loud = constantBlock(0.3f);
    SampleBlock silence;
    silence.fill(SampleBlock::kFillZeros);
    for (int i = 0; i < 100; ++i)
    {
        idle.processBlock(loud);
        processed.processBlock(loud);
    }
    for (int i = 0; i < 10; ++i)
    {
        idle.decayBlock();
        processed.processBlock(silence);
        // Equality is exact, so decayBlock() has to round just as a processed block of zeros does.
        ASSERT_EQ(idle.envelope(), processed.envelope());
        ASSERT_EQ(idle.level(), processed.level());
    }

    const float envelope = idle.envelope();
    // Even a decay of zero time makes the level jump to the envelope. The smoother's history is
    // set to the same value, so the next block continues from there without a transient.
    idle.decayFor(0);
    EXPECT_EQ(idle.envelope(), envelope);
    EXPECT_EQ(idle.level(), envelope);
    EXPECT_EQ(idle.smoother().x1, envelope);
    EXPECT_EQ(idle.smoother().y1, envelope);

    // The argument is in milliseconds: 670 is one release time constant, leaving 1/e of the
    // envelope.
    idle.decayFor(670);
    EXPECT_NEAR(idle.envelope(), envelope * std::exp(-1.0f), 1e-6f);
    // Sixty seconds is about 90 time constants, far past the point where the floor of 1e-6 takes
    // over.
    idle.decayFor(60000);
    EXPECT_EQ(idle.envelope(), 1e-6f);
    EXPECT_EQ(idle.levelDb(), -10000.0f);
}

TEST(MeterDetector, SilenceAfterALoudBurstKeepsTheStateNormal)
{
    MeterDetector meter;
    const SampleBlock loud = constantBlock(1.0f);
    SampleBlock silence;
    silence.fill(SampleBlock::kFillZeros);
    for (int i = 0; i < 100; ++i)
        meter.processBlock(loud);
    for (int i = 0; i < 20000; ++i)
    {
        meter.processBlock(silence);
        // The floor keeps the release away from denormal numbers; these 20000 silent blocks are
        // long enough to reach it.
        ASSERT_GE(meter.envelope(), 1e-6f);
        ASSERT_TRUE(std::isnormal(meter.level())) << "block " << i;
        ASSERT_TRUE(std::isnormal(meter.smoother().x1) && std::isnormal(meter.smoother().y1));
    }
}

TEST(MeterDetector, ResetClearsTheStateButKeepsTheSettings)
{
    MeterDetector meter;
    meter.setMode(1);
    meter.setCalibration(-20.0f);
    meter.processBlock(constantBlock(0.5f));
    meter.reset();
    // After a reset the envelope is exactly 0, below the 1e-6 floor that applies while decaying.
    EXPECT_EQ(meter.envelope(), 0.0f);
    EXPECT_EQ(meter.level(), 1e-6f);
    EXPECT_EQ(meter.smoother().y1, 0.0f);
    EXPECT_EQ(meter.mode(), 1);
    // calibrationGain() reports the mode-zero gain even while mode one is active.
    EXPECT_GT(meter.calibrationGain(), 4.05f);
}

TEST(MeterDetector, FourMetersAtOnceFollowAndDecayExactlyAsFourSingleMeters)
{
    // different modes, calibrations, ceilings, input gains and levels, including blocks that
    // rise past the ceiling, silent stretches that release and every fifth block decayed alone
    MeterDetector together[4], alone[4];
    for (int m = 0; m < 4; ++m)
        for (auto* meter : {&together[m], &alone[m]})
        {
            meter->setSampleRate(44100.0f + 4000.0f * static_cast<float>(m));
            meter->setMode(m % 2);
            meter->setCalibration(-18.0f + 3.0f * static_cast<float>(m));
            meter->setCeiling(static_cast<float>(m) - 1.0f);
            meter->setInputGainDb(2.0f * static_cast<float>(m) - 3.0f);
        }

    float blocks[4][kBlockSize];
    unsigned seed = 1;
    for (int block = 0; block < 400; ++block)
    {
        for (int m = 0; m < 4; ++m)
        {
            // Silence comes in stretches of 25 blocks, staggered between the meters so that some
            // release while others attack. At block 0, meters 0 and 3 are silent and meter 1 gets
            // 0.2.
            const float level = (block / 25 + m) % 3 == 0 ? 0.0f : 0.2f * static_cast<float>((block + m) % 7);
            for (auto& x : blocks[m])
            {
                // Unsigned overflow wraps by definition, so the sequence repeats identically on
                // each run.
                seed = seed * 1664525u + 1013904223u;
                // The top 24 bits divided by 2^23 give 0 to just under 2, and subtracting 1
                // centres the noise on zero.
                x = level * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
            }
        }
        MeterDetector* const meters[4] = {&together[0], &together[1], &together[2], &together[3]};
        const float* const samples[4] = {blocks[0], blocks[1], blocks[2], blocks[3]};
        const bool decay = block % 5 == 4;
        if (decay)
            MeterDetector::decayFourBlocks(meters);
        else
            MeterDetector::processFourBlocks(meters, samples);
        for (int m = 0; m < 4; ++m)
        {
            if (decay)
                alone[m].decayBlock();
            else
                alone[m].processBlock(blocks[m]);
            // The comparison is exact, so the four-meter path must round as the single one does,
            // not just come close.
            ASSERT_EQ(together[m].envelope(), alone[m].envelope()) << "meter " << m << " block " << block;
            ASSERT_EQ(together[m].level(), alone[m].level()) << "meter " << m << " block " << block;
        }
    }
}
