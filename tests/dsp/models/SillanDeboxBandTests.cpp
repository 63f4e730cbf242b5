/*
 * Tests a single-band compressor whose key is the sum of left and right, passed through a
 * band-pass. The envelope of the key is set against a threshold, and what lies above it lowers the
 * gain of the band by a power law, which meterValue shows as a linear gain of at most 1 in these
 * tests. runSine settles the band on a tone and gathers peaks, so the measured output can be
 * compared with both the meter and the law. The cue fades the output over to the filtered key.
 * Reading the meter in decibels relaxes it, so the order of reads matters.
 */
#include "SineBlocks.h"

#include "dsp/filters/BiquadSection.h"
#include "dsp/models/SillanDeboxBand.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr float kRate = 44100.0f;

/** Runs blocks of a centre-frequency sine (stereo: the right channel phase-shifted) and returns the
    output peak of the last block of each channel. */
struct BandRun
{
    // Just the channels that the run asked for are filled in; the others stay at 0.
    float outputPeak[2] = {0.0f, 0.0f};
    float inputPeak[2] = {0.0f, 0.0f};
};

// Two input blocks are supplied even for a mono run, and channels merely limits which ones are
// measured. The band is not reset here, so it starts from whatever state the caller left.
BandRun runSine(SillanDeboxBand& band, int channels, float frequencyHz, float amplitude, int blocks)
{
    BandRun run;
    for (int b = 0; b < blocks; ++b)
    {
        SampleBlock in[2] = {sineBlock(frequencyHz, amplitude, kRate, b * kBlockSize),
                             sineBlock(frequencyHz, amplitude, kRate, b * kBlockSize, 0.3f)};
        SampleBlock out[2];
        band.process(out, in);
        // A 500 Hz period is 88.2 samples at 44.1 kHz, so peaks are gathered over the last eight
        // blocks to be sure of covering whole periods.
        if (b >= blocks - 8)
            for (int c = 0; c < channels; ++c)
            {
                run.outputPeak[c] = std::max(run.outputPeak[c], out[c].peak());
                run.inputPeak[c] = std::max(run.inputPeak[c], in[c].peak());
            }
    }
    return run;
}
} // namespace

TEST(SillanDeboxBand, StartsWithTheFirstVoicingAndAnOpenBand)
{
    SillanDeboxBand band;
    EXPECT_FLOAT_EQ(band.ratio(), 3.4f);
    // The exponent is 1/R - 1, thus 1/3.4 - 1 = -0.70588.
    EXPECT_NEAR(band.exponent(), -0.70588f, 1e-5f);
    EXPECT_FLOAT_EQ(band.threshold(), 1.0f);
    EXPECT_FLOAT_EQ(band.frequency(), 500.0f);
    EXPECT_FLOAT_EQ(band.bandQ(), 0.4f);
    EXPECT_FLOAT_EQ(band.attack(), 0.02f);
    EXPECT_FLOAT_EQ(band.release(), 0.5f);
    EXPECT_FLOAT_EQ(band.gain(), 1.0f);
    EXPECT_FLOAT_EQ(band.meterValue(), 1.0f);
    EXPECT_FLOAT_EQ(band.cueFade(), 0.0f);

    band.prepare(48000.0f, 2);
    // 99 % of a step is reached after 1.05 x the attack time and after the release time
    EXPECT_NEAR(std::pow(1.0 - band.attackCoefficient(), 0.02 * 1.05 * 48000.0), 0.01, 1e-4);
    EXPECT_NEAR(std::pow(1.0 - band.releaseCoefficient(), 0.5 * 48000.0), 0.01, 1e-4);
    // The cue moves in steps of a whole block of 32 samples, so 150 blocks at 48 kHz make the 0.1
    // s fade.
    EXPECT_FLOAT_EQ(band.cueStep(), 32.0f / 4800.0f);
}

TEST(SillanDeboxBand, AmountZeroLeavesABandBelowFullScaleExactlyUnchanged)
{
    SillanDeboxBand band;
    band.prepare(kRate, 2);
    band.setAmountDb(0.0f);
    ASSERT_FLOAT_EQ(band.threshold(), 1.0f);
    for (int b = 0; b < 200; ++b)
    {
        // the key (left + right) peaks below 1
        SampleBlock in[2] = {sineBlock(500.0f, 0.45f, kRate, b * kBlockSize),
                             sineBlock(500.0f, 0.45f, kRate, b * kBlockSize, 0.2f)};
        SampleBlock out[2];
        band.process(out, in);
        // The key reaches at most 0.45 + 0.45 = 0.9 against a threshold of 1, so the gain never
        // leaves 1 and the output must match bit for bit.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlockSize; ++i)
                ASSERT_EQ(out[c][i], in[c][i]) << "block " << b << " channel " << c;
    }
    EXPECT_FLOAT_EQ(band.meterValue(), 1.0f);
}

// The band's steady gain follows (key / t)^(1/R - 1); the key of a mono centre tone of amplitude A
// peaks at 2 A. The envelope sits a little below the key's peak, hence the tolerance.
TEST(SillanDeboxBand, ALoudCentreToneIsPulledDownByTheCompressionLaw)
{
    struct Case
    {
        float amountDb;
        float ratio;
        float amplitude;
    };
    const Case cases[] = {{10.0f, 3.4f, 0.5f}, {15.0f, 3.4f, 0.25f}, {10.0f, 2.0f, 0.5f}, {6.0f, 5.0f, 0.7f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "amount " << c.amountDb << " ratio " << c.ratio);
        SillanDeboxBand band;
        band.prepare(kRate, 1);
        band.setAmountDb(c.amountDb);
        band.setRatio(c.ratio);
        // Three seconds are six times the release of 0.5 s, enough for the gain to come to rest.
        const BandRun run = runSine(band, 1, 500.0f, c.amplitude, blocksFor(3.0, kRate));

        // Each decibel of amount lowers the threshold by 1.5 dB. In the first row the key peaks at
        // 2 * 0.5 = 1, or 0 dB, and the threshold is -15 dB, so the key is 15 dB over. The law
        // then gives (1/3.4 - 1) * 15, about -10.6 dB.
        const double keyOverThresholdDb = 20.0 * std::log10(2.0 * c.amplitude) + 1.5 * c.amountDb;
        const double expectedGainDb = (1.0 / c.ratio - 1.0) * keyOverThresholdDb;
        const double gainDb = 20.0 * std::log10(band.meterValue());
        EXPECT_NEAR(gainDb, expectedGainDb, 0.8);
        // at the centre the band section is unity, so the whole signal takes the band's gain
        EXPECT_NEAR(20.0 * std::log10(run.outputPeak[0] / run.inputPeak[0]), gainDb, 0.3);
    }
}

TEST(SillanDeboxBand, ALoudToneFarFromTheBandKeepsItOpen)
{
    SillanDeboxBand band;
    band.prepare(kRate, 1);
    band.setAmountDb(10.0f); // threshold -15 dB
    // the 500 Hz key band-pass takes 5 kHz down by about 20 dB, keeping 2 x 0.5 below the threshold
    runSine(band, 1, 5000.0f, 0.5f, blocksFor(1.0, kRate));
    // The key ends near -20 dB, some 5 dB under the threshold, so the gain must be exactly 1
    // although the tone itself is loud.
    EXPECT_FLOAT_EQ(band.meterValue(), 1.0f);
}

TEST(SillanDeboxBand, TheCueReachesTheFilteredKeyAfterATenthOfASecondAndReturns)
{
    SillanDeboxBand band;
    band.prepare(kRate, 2);
    band.setAmountDb(10.0f);
    // Stands in for the band's own key filter at the starting frequency of 500 Hz. It has to
    // process each block from the first one, or its state would differ from the band's when they
    // are compared.
    ResonantBandpass key;
    key.setSampleRate(kRate);
    key.design(500.0f, 1.0f);

    band.setCue(true);
    const int fadeBlocks = blocksFor(0.1, kRate);
    // Shared by both loops through nextInput, so the tones carry on without a break when the cue
    // is switched off.
    long sample = 0;
    auto nextInput = [&](SampleBlock* in)
    {
        in[0] = sineBlock(700.0f, 0.4f, kRate, sample);
        in[1] = sineBlock(300.0f, 0.3f, kRate, sample);
        sample += kBlockSize;
    };
    for (int b = 0; b < fadeBlocks + 1; ++b)
    {
        SampleBlock in[2];
        SampleBlock out[2];
        nextInput(in);
        SampleBlock expectedKey;
        expectedKey = in[0] + in[1];
        key.processBlock(expectedKey);
        band.process(out, in);
        if (b == fadeBlocks / 2)
        {
            EXPECT_GT(band.cueFade(), 0.4f);
        }
        // The fade must not finish early: up to this block it has to stay below 1.
        if (b < fadeBlocks - 1)
        {
            EXPECT_LT(band.cueFade(), 1.0f);
        }
        if (b == fadeBlocks)
        {
            // The key is one signal made from both inputs, so the two outputs must carry the same
            // samples, whatever their inputs were.
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlockSize; ++i)
                    ASSERT_NEAR(out[c][i], expectedKey[i], 1e-6f) << "channel " << c;
        }
    }
    EXPECT_FLOAT_EQ(band.cueFade(), 1.0f);

    band.setCue(false);
    for (int b = 0; b < fadeBlocks; ++b)
    {
        SampleBlock in[2];
        SampleBlock out[2];
        nextInput(in);
        band.process(out, in);
    }
    EXPECT_FLOAT_EQ(band.cueFade(), 0.0f);
}

TEST(SillanDeboxBand, TheMeterReadsTheGainInDecibelsAndRelaxesTowardsUnity)
{
    SillanDeboxBand band;
    band.prepare(kRate, 1);
    band.setAmountDb(15.0f);
    runSine(band, 1, 500.0f, 0.5f, blocksFor(1.0, kRate));
    const float gain = band.meterValue();
    // By the law above, 15 dB of amount puts the threshold at -22.5 dB and the gain near -15.9 dB,
    // or 0.16. The bound of 0.5 makes sure that there is a clear reduction to relax from.
    ASSERT_LT(gain, 0.5f);

    EXPECT_NEAR(band.readMeterDb(), 20.0f * std::log10(gain) + 0.2f, 1e-4f);
    const float relaxed = gain + (1.0f - gain) * 0.04f;
    EXPECT_NEAR(band.meterValue(), relaxed, 1e-6f);
    // The second read must start from the relaxed value, which shows that the first one stored it.
    // A gain of 0.5 would read -5.82 dB and then become 0.52.
    EXPECT_NEAR(band.readMeterDb(), 20.0f * std::log10(relaxed) + 0.2f, 1e-4f);
}
