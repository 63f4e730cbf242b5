/*
 * Checks the harmonics stage by feeding it sines, steady levels and silence, block by block, and
 * comparing what comes out with closed formulas or with filters designed afresh in the test. The
 * stage overwrites its input blocks, so the helpers collect each processed block into one long
 * vector, from which a single frequency can then be measured. Drive scales the added distortion,
 * and a drive of zero removes it, which lets the filters of a voicing be tested alone. Filters
 * need time to settle, so the level measurements look only at the later part of a render.
 */
#include "Tavis/app_Vantor/model/HarmonicsStage.h"

#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FilterDesigns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;
constexpr double kPi = 3.14159265358979;

/** Runs `seconds` of a sine through the stage (both channels) and returns channel c. */
std::vector<float> renderSine(HarmonicsStage& stage, float amplitude, float hz, float drive, float seconds,
                              int channel = 0)
{
    // Only whole blocks are rendered: the integer division drops any remainder, so the result can
    // be slightly shorter than `seconds`.
    std::vector<float> out;
    SampleBlock blocks[2];
    const int count = static_cast<int>(seconds * kRate) / kBlockSize;
    for (int b = 0; b < count; ++b)
    {
        for (int i = 0; i < kBlockSize; ++i)
        {
            // Time comes from the running sample index, not from i alone, so the sine continues
            // without a phase jump from block to block. The time base is kRate, whatever rate the
            // stage was prepared for.
            const double t = static_cast<double>(b * kBlockSize + i) / kRate;
            blocks[0][i] = blocks[1][i] = amplitude * static_cast<float>(std::sin(2.0 * kPi * hz * t));
        }
        stage.process(blocks, drive);
        out.insert(out.end(), blocks[channel].data(), blocks[channel].data() + kBlockSize);
    }
    return out;
}

/** Amplitude of the component at hz over the last `count` samples (whole periods). */
double amplitudeAt(const std::vector<float>& x, double hz, size_t count)
{
    // Correlates the signal with a complex exponential, a single DFT bin. Over whole periods the
    // other harmonics sum to zero; a fraction of a period would leak them into the result. A real
    // sine splits its amplitude between hz and -hz, hence the factor 2 below. count must not
    // exceed x.size(), or the unsigned start wraps around.
    std::complex<double> sum = 0.0;
    const size_t start = x.size() - count;
    for (size_t n = start; n < x.size(); ++n)
        sum += static_cast<double>(x[n]) * std::polar(1.0, -2.0 * kPi * hz * static_cast<double>(n) / kRate);
    return 2.0 * std::abs(sum) / static_cast<double>(count);
}

HarmonicsStage makeStage(int voicing)
{
    HarmonicsStage stage;
    stage.prepare(kRate, 2);
    stage.setVoicing(voicing);
    return stage;
}

TEST(HarmonicsStage, ResidualFollowsTheAsymmetricSquareLaw)
{
    // With t = B·sin, the residual is -t²/64 on the positive half-wave and
    // +t²/48 on the negative one, i.e. t²/384 - 7·t|t|/384: a second harmonic
    // of B²/768 and, from the t|t| part, a third of 7B²/384 · 8/(15π).
    HarmonicsStage stage = makeStage(0);
    const float amplitude = 1.0f, hz = 500.0f, drive = 8.0f;
    BiquadSection lowpass;
    lowpass.sampleRate = kRate;
    lowpass.designLowpass(3000.0f, 1.42f);
    // B is the sine's amplitude where it meets the square law, so the lowpass gain at 500 Hz
    // belongs in it. With a gain of exactly 1, B would be 8, the second harmonic 64/768 = 0.083
    // and the third about 0.198.
    const double b = drive * amplitude * lowpass.magnitudeAt(hz);

    const auto out = renderSine(stage, amplitude, hz, drive, 1.0f);
    // One period is 48000/500 = 96 samples. These are the last 0.1 s of a one-second render, long
    // after the filters have settled.
    const size_t periods = 4800; // 50 periods of 500 Hz
    EXPECT_NEAR(amplitudeAt(out, 2 * hz, periods), b * b / 768.0, 0.01 * b * b / 768.0);
    EXPECT_NEAR(amplitudeAt(out, 3 * hz, periods), 7.0 * b * b / 384.0 * 8.0 / (15.0 * kPi),
                0.01 * 7.0 * b * b / 384.0 * 8.0 / (15.0 * kPi));
}

TEST(HarmonicsStage, ZeroDriveLeavesOnlyTheEmphasisFilters)
{
    // Voicings 0 and 3 must return the input bit for bit at zero drive, so the comparison is
    // exact; even a filter with almost no effect would fail it.
    for (int voicing : {0, 3})
    {
        HarmonicsStage stage = makeStage(voicing);
        SampleBlock blocks[2];
        for (int i = 0; i < kBlockSize; ++i)
            blocks[0][i] = blocks[1][i] = 0.1f * static_cast<float>(i % 7) - 0.3f;
        // Copied before the call because process overwrites the blocks.
        const SampleBlock input = blocks[0];
        stage.process(blocks, 0.0f);
        for (int i = 0; i < kBlockSize; ++i)
            ASSERT_EQ(blocks[0][i], input[i]) << "voicing " << voicing << " is flat";
    }

    // the pre and post filters of a voicing, measured against their designs
    struct Voicing
    {
        int voicing;
        float hz;
        // Limit for the net level change at hz, in either direction.
        float maxDeviationDb;
    };
    // The shelves of voicings 1 and 4 mirror each other and cancel, so 0.02 dB is enough. The two
    // peaks of voicing 2 differ in gain, centre and width and leave roughly 2.5 - 3.2 = -0.7 dB
    // near 64 Hz, hence the wider limit.
    for (const Voicing& v : {Voicing{1, 120.0f, 0.02f}, Voicing{4, 120.0f, 0.02f}, Voicing{2, 64.0f, 1.5f}})
    {
        HarmonicsStage stage = makeStage(v.voicing);
        const auto out = renderSine(stage, 0.5f, v.hz, 0.0f, 2.0f);
        // The last 48000 samples are one second, which holds 120 or 64 whole periods; the first
        // second is left out for settling. Dividing by the input amplitude 0.5 turns the reading
        // into a gain.
        const double measured = 20.0 * std::log10(amplitudeAt(out, v.hz, 48000) / 0.5);
        BiquadSection pre, post;
        pre.sampleRate = post.sampleRate = kRate;
        if (v.voicing == 2)
        {
            designPeak(pre, 2.5f, 65.0f, 0.7f);
            designPeak(post, -3.2f, 63.0f, 0.6f);
        }
        else
        {
            const float db = v.voicing == 1 ? 4.0f : 5.0f;
            designLowShelf(pre, db, 120.0f, 0.7f, 0.7f);
            designLowShelf(post, -db, 120.0f, 0.7f, 0.7f);
        }
        // The filters run in series, so their magnitudes multiply.
        const double designed = 20.0 * std::log10(pre.magnitudeAt(v.hz) * post.magnitudeAt(v.hz));
        EXPECT_NEAR(measured, designed, 0.01) << "voicing " << v.voicing;
        EXPECT_LT(std::fabs(measured), v.maxDeviationDb) << "voicing " << v.voicing;
    }
}

TEST(HarmonicsStage, EmphasisKeepsTheLevelAtLowFrequenciesAndHighRates)
{
    // the bass emphasis and de-emphasis cancel at DC; at 4x 48 kHz their
    // corners are below 1/1000 of the rate, where rounding could add up
    for (int voicing : {1, 2, 4})
        for (float rate : {48000.0f, 192000.0f})
            for (float level : {0.25f, 0.6f, 1.0f})
            {
                HarmonicsStage stage;
                stage.prepare(rate, 1);
                stage.setVoicing(voicing);
                SampleBlock block;
                // Start values outside the tested levels, so the first measured block replaces
                // both.
                float lowest = 10.0f, highest = 0.0f;
                for (int b = 0; b < static_cast<int>(3.0f * rate) / kBlockSize; ++b)
                {
                    for (int i = 0; i < kBlockSize; ++i)
                        block[i] = level;
                    stage.process(&block, 0.0f);
                    // The first second is skipped, so the filters' start from silence does not
                    // count as a level error.
                    if (b * kBlockSize > rate)
                    {
                        lowest = std::min(lowest, block.peak());
                        highest = std::max(highest, block.peak());
                    }
                }
                // 1e-4 dB is a ratio of about 1.0000115. Checking the lowest and the highest block
                // catches a drift in both directions.
                EXPECT_NEAR(20.0f * std::log10(lowest / level), 0.0f, 1e-4f)
                    << "voicing " << voicing << " rate " << rate << " level " << level;
                EXPECT_NEAR(20.0f * std::log10(highest / level), 0.0f, 1e-4f)
                    << "voicing " << voicing << " rate " << rate << " level " << level;
            }
}

TEST(HarmonicsStage, BothChannelsShareOneVoicing)
{
    HarmonicsStage stage = makeStage(1);
    // A second prepare at another rate, after the voicing was chosen, must leave that choice in
    // place. The sine is still generated against 48 kHz, which does not matter here, as the two
    // renders are only compared with each other.
    stage.prepare(96000.0f, 2);
    const auto left = renderSine(stage, 0.8f, 90.0f, 3.0f, 0.2f, 0);
    HarmonicsStage again = makeStage(1);
    again.prepare(96000.0f, 2);
    const auto right = renderSine(again, 0.8f, 90.0f, 3.0f, 0.2f, 1);
    EXPECT_EQ(left, right);
    EXPECT_EQ(stage.getVoicing(), 1) << "prepare keeps the voicing";
}

TEST(HarmonicsStage, ResetClearsEveryFilter)
{
    HarmonicsStage stage = makeStage(2);
    // The output is ignored; this run only fills the filters with signal.
    renderSine(stage, 0.9f, 50.0f, 5.0f, 0.1f);
    stage.reset();
    SampleBlock blocks[2];
    blocks[0].fill(SampleBlock::kFillZeros);
    blocks[1].fill(SampleBlock::kFillZeros);
    // Silence at a non-zero drive: anything left in a filter would ring on and show up as a
    // non-zero sample.
    stage.process(blocks, 5.0f);
    for (int i = 0; i < kBlockSize; ++i)
        ASSERT_EQ(blocks[0][i], 0.0f);
}
} // namespace
