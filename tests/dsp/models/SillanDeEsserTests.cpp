/*
 * Verifies a de-esser that compares a high band with the full band and cuts around a centre
 * frequency by the detected depth. Its state can be summed up in one number, the meter value 1 + a
 * k, where a follows from the amount and k from the detection: 1 means no cut. The tests feed
 * steady tones block by block until the detectors have settled, then compare output levels with
 * that number. They also follow the cue, which fades the output over to the high-passed signal.
 * Block start indices must run on without gaps, or the tones would click and upset the detection.
 */
#include "SineBlocks.h"

#include "dsp/filters/BiquadSection.h"
#include "dsp/models/SillanDeEsser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kRate = 44100.0f;

/** The digital frequency at which the bilinear transform (k = 2 rate, no prewarping) places an analog
    angular frequency. */
double bilinearImageHz(double omega, double sampleRate)
{
    // An analog centre is moved down by this mapping. For 1.8 * 5000 = 9000 Hz at 44.1 kHz the
    // argument is about 0.641, and the result about 8.0 kHz. The arctangent keeps each image below
    // half the sample rate.
    return sampleRate / M_PI * std::atan(omega / (2.0 * sampleRate));
}

/** A loud mix of a low and a high tone, two channels. */
void sibilantBlocks(SampleBlock* in, long first)
{
    // The phase offsets, 0.4 and 0.9 for the second channel, make the channels differ, so crossed
    // channels would be noticed. Peaks cannot exceed 0.3 + 0.4 = 0.7.
    for (int c = 0; c < 2; ++c)
    {
        in[c] = sineBlock(300.0f, 0.3f, kRate, first, 0.4f * c);
        in[c] += sineBlock(8000.0f, 0.4f, kRate, first, 0.9f * c);
    }
}
} // namespace

TEST(SillanDeEsser, StartsUnvoicedWithTheDefaultDetectors)
{
    SillanDeEsser deEsser;
    EXPECT_FLOAT_EQ(deEsser.frequency(), 5000.0f);
    EXPECT_FLOAT_EQ(deEsser.amountFactor(), 0.0f);
    EXPECT_FLOAT_EQ(deEsser.meterValue(), 1.0f);
    EXPECT_FLOAT_EQ(deEsser.cueFade(), 0.0f);

    // A plain detector with the expected 1 ms attack and 100 ms release supplies the coefficients,
    // so the test needs no copy of the formula behind them.
    EnvelopeDetector reference;
    reference.prepare(48000.0f, 2);
    reference.setAttack(0.001f);
    reference.setRelease(0.1f);
    deEsser.prepare(48000.0f, 2);
    for (const EnvelopeDetector* d : {&deEsser.fullBandDetector(), &deEsser.highBandDetector()})
    {
        EXPECT_FLOAT_EQ(d->attackCoefficient(), reference.attackCoefficient());
        EXPECT_FLOAT_EQ(d->releaseCoefficient(), reference.releaseCoefficient());
    }
    // The fade advances once per sample: 4800 steps at 48 kHz make 0.1 s.
    EXPECT_FLOAT_EQ(deEsser.cueStep(), 1.0f / 4800.0f);
}

TEST(SillanDeEsser, AmountZeroPassesTheSignalUnchangedWhateverTheDetection)
{
    SillanDeEsser deEsser;
    deEsser.prepare(kRate, 2);
    deEsser.setAmountDb(0.0f);
    ASSERT_EQ(deEsser.amountFactor(), 0.0f);
    for (int b = 0; b < 300; ++b)
    {
        SampleBlock in[2];
        SampleBlock out[2];
        sibilantBlocks(in, b * kBlockSize);
        deEsser.process(out, in);
        // Compared for exact equality. The mix does trigger the detectors, but with a = 0 the
        // meter value 1 + a k stays 1 for each k.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlockSize; ++i)
                ASSERT_EQ(out[c][i], in[c][i]) << "block " << b << " channel " << c;
    }
    EXPECT_FLOAT_EQ(deEsser.meterValue(), 1.0f);
}

// In the steady state the section is fixed, and at the image of its analog centre its gain is
// 1 / (1 + a k): the inverse of the meter value.
TEST(SillanDeEsser, AHighToneAtTheCentreIsCutByTheDetectedDepth)
{
    struct Case
    {
        float frequencyHz;
        float amountDb;
    };
    for (const Case& c : {Case{5000.0f, 12.0f}, Case{3000.0f, 6.0f}, Case{8000.0f, 15.0f}})
    {
        SCOPED_TRACE(testing::Message() << c.frequencyHz << " Hz, " << c.amountDb << " dB");
        SillanDeEsser deEsser;
        deEsser.prepare(kRate, 1);
        deEsser.setFrequency(c.frequencyHz);
        deEsser.setAmountDb(c.amountDb);
        // The section is centred at 1.8 times the set frequency, and the digital filter has that
        // centre at its bilinear image. A tone placed anywhere else would be cut by less than the
        // meter says.
        const float tone = static_cast<float>(bilinearImageHz(2.0 * M_PI * 1.8 * c.frequencyHz, kRate));
        float inPeak = 0.0f;
        float outPeak = 0.0f;
        const int blocks = blocksFor(1.0, kRate);
        for (int b = 0; b < blocks; ++b)
        {
            SampleBlock in = sineBlock(tone, 0.5f, kRate, b * kBlockSize);
            SampleBlock out;
            deEsser.process(&out, &in);
            // Peaks of input and output come from the same last 20 blocks of a full second, when
            // the detectors have settled. Measuring both sides alike cancels the error of catching
            // a sine's peak between samples.
            if (b >= blocks - 20)
            {
                inPeak = std::max(inPeak, in.peak());
                outPeak = std::max(outPeak, out.peak());
            }
        }
        const float meter = deEsser.meterValue();
        // a high tone is detected almost fully: k close to 0.9
        EXPECT_GT(meter, 1.0f + 0.8f * deEsser.amountFactor());
        // The gain is the inverse of the meter value, so a meter of 2 must go with an output about
        // 6 dB down.
        EXPECT_NEAR(20.0 * std::log10(outPeak / inPeak), -20.0 * std::log10(meter), 0.3);
    }
}

TEST(SillanDeEsser, ALoudLowToneIsNotDetected)
{
    SillanDeEsser deEsser;
    deEsser.prepare(kRate, 1);
    deEsser.setAmountDb(15.0f);
    for (int b = 0; b < blocksFor(0.5, kRate); ++b)
    {
        SampleBlock in = sineBlock(200.0f, 0.8f, kRate, b * kBlockSize);
        SampleBlock out;
        deEsser.process(&out, &in);
        // The first 0.2 s are left out, as the detectors may still react to the onset of the tone.
        // After that the loud 200 Hz tone has to pass nearly untouched, even with the amount at 15
        // dB.
        if (b > blocksFor(0.2, kRate))
        {
            for (int i = 0; i < kBlockSize; ++i)
                ASSERT_NEAR(out[i], in[i], 1e-5f) << "block " << b;
        }
    }
    EXPECT_NEAR(deEsser.meterValue(), 1.0f, 1e-5f);
}

TEST(SillanDeEsser, TheCueReachesTheHighpassedSignalAfterATenthOfASecond)
{
    SillanDeEsser deEsser;
    deEsser.prepare(kRate, 2);
    deEsser.setAmountDb(10.0f);
    deEsser.setFrequency(4000.0f);
    // The reference high-pass gets the same input from the first block on, so its state matches
    // the one inside the de-esser by the time they are compared.
    BiquadSection highpass[2];
    for (BiquadSection& h : highpass)
    {
        h.setSampleRate(kRate);
        h.designHighpass(4000.0f, 1.42f);
    }

    deEsser.setCue(true);
    const int fadeBlocks = blocksFor(0.1, kRate);
    for (int b = 0; b <= fadeBlocks; ++b)
    {
        SampleBlock in[2];
        SampleBlock out[2];
        sibilantBlocks(in, b * kBlockSize);
        SampleBlock expected[2] = {in[0], in[1]};
        for (int c = 0; c < 2; ++c)
            highpass[c].processBlock(expected[c]);
        deEsser.process(out, in);
        // One block more than half has been processed at this point, which the tolerance of 0.01
        // has to absorb.
        if (b == fadeBlocks / 2)
        {
            EXPECT_NEAR(deEsser.cueFade(), 0.5f, 0.01f);
        }
        // The loop runs one block beyond the fade length, so this last block contains no remainder
        // of the fade and must be the high-passed signal throughout.
        if (b == fadeBlocks)
        {
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < kBlockSize; ++i)
                    ASSERT_NEAR(out[c][i], expected[c][i], 1e-6f) << "channel " << c;
        }
    }
    EXPECT_FLOAT_EQ(deEsser.cueFade(), 1.0f);

    // Going back takes the same 0.1 s and must end at exactly 0, leaving no trace of the cue in
    // the output.
    deEsser.setCue(false);
    for (int b = 0; b < fadeBlocks; ++b)
    {
        SampleBlock in[2];
        SampleBlock out[2];
        sibilantBlocks(in, b * kBlockSize);
        deEsser.process(out, in);
    }
    EXPECT_FLOAT_EQ(deEsser.cueFade(), 0.0f);
}

TEST(SillanDeEsser, TheMeterReadsTheCutInDecibelsAndRelaxesTowardsUnity)
{
    SillanDeEsser deEsser;
    deEsser.prepare(kRate, 2);
    deEsser.setAmountDb(12.0f);
    for (int b = 0; b < blocksFor(0.5, kRate); ++b)
    {
        SampleBlock in[2];
        SampleBlock out[2];
        sibilantBlocks(in, b * kBlockSize);
        deEsser.process(out, in);
    }
    // Taken before readMeterDb, because that call changes the stored value.
    const float meter = deEsser.meterValue();
    ASSERT_GT(meter, 1.5f);

    // A meter of 2 reads as 0.2 - 6.02 = -5.82 dB. The read then moves the value 4 % of the way to
    // 1, here from 2 to 1.96, so repeated reads let the display fall back.
    EXPECT_NEAR(deEsser.readMeterDb(), 0.2f - 20.0f * std::log10(meter), 1e-4f);
    const float relaxed = meter + (1.0f - meter) * 0.04f;
    EXPECT_NEAR(deEsser.meterValue(), relaxed, 1e-5f);
}
