/*
 * Tests a modulator that turns each audio block into one control value, the sum of an envelope of
 * the high-passed input and an LFO. Both parts start with no depth, so a test raises only the one
 * it needs. The envelope and filter keep their state from block to block, so level tests run until
 * it has settled.
 */
#include "dsp/delays/EnvelopeLfoModulator.h"

#include "dsp/TestBlocks.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// The caller's sample counter runs on through the reference, so successive blocks join into one
// sine without jumps that the high-pass would let through.
SampleBlock sineBlock(float hz, float rate, int& n)
{
    SampleBlock b;
    for (int i = 0; i < kBlockSize; ++i, ++n)
        b[i] = std::sin(6.2831853f * hz * static_cast<float>(n) / rate);
    return b;
}
} // namespace

TEST(EnvelopeLfoModulator, GivesNothingUntilItsDepthsAreRaised)
{
    EnvelopeLfoModulator m;
    int n = 0;
    for (int b = 0; b < 100; ++b)
        EXPECT_EQ(m.process(sineBlock(2000.0f, 44100.0f, n)), 0.0f);
}

TEST(EnvelopeLfoModulator, DerivesTheReleaseCoefficientFromTheRate)
{
    struct Case
    {
        float rate, release, expected;
    };
    // The envelope falls to 1% over the release time, one factor per block. At 48000 Hz, 0.4 s is
    // 600 blocks, and 0.01^(1/600) = 0.99235.
    for (const Case& c :
         {Case{48000.0f, 0.4f, 0.99235f}, Case{44100.0f, 0.4f, std::pow(0.01f, 32.0f / 17640.0f)},
          Case{48000.0f, 0.1f, std::pow(0.01f, 32.0f / 4800.0f)}})
    {
        EnvelopeLfoModulator m;
        // The coefficient is checked after setSampleRate(), so the release time has to be in place
        // before that call.
        m.releaseTime = c.release;
        m.setSampleRate(c.rate);
        EXPECT_NEAR(m.releaseCoefficient, c.expected, 1e-5f) << c.rate << " " << c.release;
    }
}

TEST(EnvelopeLfoModulator, FollowsTheRmsOfTheHighPassedInput)
{
    EnvelopeLfoModulator m;
    m.setSampleRate(48000.0f);
    m.gain.setImmediate(1.0f);
    int n = 0;
    float value = 0.0f;
    // 3000 blocks are two seconds, long enough for the envelope to settle near 50 * 0.707 = 35.4.
    for (int b = 0; b < 3000; ++b)
        value = m.process(sineBlock(4000.0f, 48000.0f, n));
    // A unit sine well above 400 Hz: RMS 0.707, scaled by 50.
    EXPECT_NEAR(value, 50.0f * std::sqrt(0.5f), 0.5f);

    // A DC input gives no envelope.
    EnvelopeLfoModulator dc;
    dc.gain.setImmediate(1.0f);
    for (int b = 0; b < 3000; ++b)
        value = dc.process(constantBlock(1.0f));
    EXPECT_NEAR(value, 0.0f, 1e-3f);
}

TEST(EnvelopeLfoModulator, TheLfoPartMovesBetweenZeroAndItsDepth)
{
    EnvelopeLfoModulator m;
    m.lfoDepth = 2.0f;
    float lowest = 1e9f, highest = -1e9f;
    // Silence keeps the envelope at zero, so only the LFO shows in the result.
    const SampleBlock silence = constantBlock(0.0f);
    for (int b = 0; b < 44100 / 32 * 2; ++b) // two cycles at 1 Hz
    {
        const float v = m.process(silence);
        lowest = std::min(lowest, v);
        highest = std::max(highest, v);
    }
    EXPECT_NEAR(lowest, 0.0f, 0.01f);
    EXPECT_NEAR(highest, 2.0f, 0.01f);
}

TEST(EnvelopeLfoModulator, OneBarAtTempo120IsHalfAHertz)
{
    EnvelopeLfoModulator m;
    m.lfo.tempoSync = true;
    m.lfo.tempo = 120.0f;
    m.setSyncDivision(3);
    // One bar lasts 2 s at this tempo, hence the factor 0.5. The increment is an integer, so the
    // expected value is truncated as well.
    const float expected = std::trunc(m.lfo.updatePeriod * 4294901760.0f * 0.5f);
    EXPECT_EQ(static_cast<float>(m.lfo.increment), expected);
    // Out-of-range indices use the ends of the table.
    m.setSyncDivision(99);
    EXPECT_EQ(m.lfo.syncBars, EnvelopeLfoModulator::syncDivisions[18]);
    m.setSyncDivision(-4);
    EXPECT_EQ(m.lfo.syncBars, 4.0f);
}

TEST(EnvelopeLfoModulator, ResetForgetsTheEnvelope)
{
    EnvelopeLfoModulator m;
    m.gain.setImmediate(1.0f);
    int n = 0;
    for (int b = 0; b < 50; ++b)
        m.process(sineBlock(3000.0f, 44100.0f, n));
    // Without an envelope above zero first, the check after reset() would prove nothing.
    ASSERT_GT(m.envelope, 0.1f);
    m.reset();
    EXPECT_EQ(m.envelope, 0.0f);
    // The high-pass memory has to go too, or the old input would leak into the next block.
    EXPECT_EQ(m.highpass.x1, 0.0f);
}
