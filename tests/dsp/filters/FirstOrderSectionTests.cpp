/*
 * Covers the float first-order section from design to processing: bilinear and Nyquist-matched
 * designs, shelves and tilt, a smoother set by a time constant, and the behaviour of its state
 * over blocks. Prototypes have the form (a s + b) / (c s + d). Plain designs are compared with the
 * analog curve at warped frequencies, matched ones at DC and at the true Nyquist frequency.
 * Designs replace the coefficients but leave the history x1 and y1 alone, so a running section can
 * be redesigned.
 */
#include "dsp/filters/FirstOrderSection.h"

#include <gtest/gtest.h>

#include "dsp/BlockContinuity.h"
#include "dsp/FilterResponse.h"
#include "dsp/filters/FilterDesigns.h"

#include <cmath>

using filter_response::analogMagnitude;
using filter_response::warpedOmega;

namespace
{

constexpr double kTwoPi = 6.283185307179586;

FirstOrderSection sectionAt(float sampleRate)
{
    FirstOrderSection section;
    section.sampleRate = sampleRate;
    return section;
}

} // namespace

TEST(FirstOrderSection, BilinearDesignMatchesTheAnalogPrototypeAtWarpedFrequencies)
{
    // In the last row c is 2, which checks that the design divides by the leading denominator
    // coefficient properly.
    const struct
    {
        const char* name;
        float a, b, c, d, sampleRate;
    } prototypes[] = {
        {"low-pass 1 kHz", 0.0f, 6283.2f, 1.0f, 6283.2f, 48000.0f},
        {"high-pass 12 Hz", 1.0f, 0.0f, 1.0f, 75.4f, 44100.0f},
        {"shelf", 0.5f, 1000.0f, 1.0f, 400.0f, 96000.0f},
        {"scaled", 3.0f, 2000.0f, 2.0f, 5000.0f, 44100.0f},
    };

    for (const auto& p : prototypes)
    {
        FirstOrderSection section = sectionAt(p.sampleRate);
        section.designFromAnalog(p.a, p.b, p.c, p.d);
        for (double f : {10.0, 100.0, 1000.0, 5000.0, 15000.0})
        {
            const double expected = analogMagnitude(p.a, p.b, p.c, p.d, warpedOmega(f, p.sampleRate));
            // The small absolute term keeps the tolerance from vanishing where the expected
            // magnitude is close to zero.
            EXPECT_NEAR(section.magnitudeAt(static_cast<float>(f)), expected, 1e-4 * expected + 1e-6)
                << p.name << " at " << f << " Hz";
        }
    }
}

TEST(FirstOrderSection, AnalogDesignWithoutAPoleIsTheIdentity)
{
    FirstOrderSection section = sectionAt(48000.0f);
    // A value other than the identity, to show that the design really writes the coefficients.
    section.b0 = 0.3f;
    section.designFromAnalog(2.0f, 5.0f, 0.0f, 7.0f);
    EXPECT_EQ(section.b0, 1.0f);
    EXPECT_EQ(section.b1, 0.0f);
    EXPECT_EQ(section.a1, 0.0f);
}

TEST(FirstOrderSection, MatchingAPureLowpassKeepsItsNyquistMagnitudeAndPullsThePoleDown)
{
    const float sampleRate = 44100.0f;
    const float w = static_cast<float>(kTwoPi * 5000.0);
    const FirstOrderSection section = sectionAt(sampleRate);
    // Returns an adjusted prototype and leaves the section itself unchanged.
    const AnalogFirstOrder matched = section.matchAnalogPrototype(0.0f, w, 1.0f, w);

    const double nyquist = M_PI * sampleRate;
    // Here w / (pi fs) = 10000 / 44100 = 0.2268, so t = 0.9705 and the pole moves from 31416 to
    // about 30490 rad/s. The floor of 0.35 would take over only from w = 5 pi fs upwards.
    const float t = std::max(0.35f, 1.0f - 0.13f * w / (3.1415927f * sampleRate));
    // With c = 1, a is the gain at infinite frequency, which the bilinear transform puts at
    // Nyquist; here it is about 0.221. Equal b and d keep the DC gain at 1.
    EXPECT_NEAR(matched.a, analogMagnitude(0.0, w, 1.0, w, nyquist), 1e-6);
    EXPECT_FLOAT_EQ(matched.b, t * w);
    EXPECT_FLOAT_EQ(matched.d, t * w);
    EXPECT_EQ(matched.c, 1.0f);
}

TEST(FirstOrderSection, MatchedDesignsKeepTheDcGainAndTheAnalogMagnitudeAtNyquist)
{
    using Design = void (*)(FirstOrderSection&, float, float);
    // Gain is linear. A high shelf cut scales its corner by the gain: 3000 Hz at 0.25 gives 750
    // Hz, whereas a boost leaves it at 3000. The tilt splits its gain by the square root: 4 gives
    // b / d = 1/2 at DC and a / c = 2 at the top.
    const struct
    {
        const char* name;
        Design design;
        float frequency, gain;
        double a, b, c, d; // the analog prototype, w in rad/s
    } cases[] = {
        {"low shelf cut", designFirstOrderLowShelf, 90.0f, 0.5f, 0.5, 0.5 * 90 * kTwoPi, 0.5, 90 * kTwoPi},
        {"low shelf boost", designFirstOrderLowShelf, 300.0f, 2.0f, 1.0, 2.0 * 300 * kTwoPi, 1.0,
         300 * kTwoPi},
        {"high shelf boost", designFirstOrderHighShelf, 3000.0f, 2.0f, 2.0, 3000 * kTwoPi, 1.0,
         3000 * kTwoPi},
        {"high shelf cut", designFirstOrderHighShelf, 3000.0f, 0.25f, 0.25, 750 * kTwoPi, 1.0, 750 * kTwoPi},
        {"tilt up", designFirstOrderTilt, 1000.0f, 4.0f, 2.0, 1000 * kTwoPi, 1.0, 2000 * kTwoPi},
        {"tilt down", designFirstOrderTilt, 1000.0f, 0.25f, 0.5, 1000 * kTwoPi, 1.0, 500 * kTwoPi},
        {"matched low-pass",
         [](FirstOrderSection& s, float f, float) { designFirstOrderLowpassMatched(s, f); }, 8000.0f, 1.0f,
         0.0, 6.283 * 8000, 1.0, 6.283 * 8000},
    };

    for (const float sampleRate : {44100.0f, 96000.0f})
        for (const auto& c : cases)
        {
            FirstOrderSection section = sectionAt(sampleRate);
            c.design(section, c.frequency, c.gain);
            const double dc = c.b / c.d;
            // Taken at the unwarped pi fs. A plain bilinear low-pass would be zero at Nyquist, but
            // the matched 8 kHz one has to keep about 0.341 there at 44.1 kHz.
            const double nyquist = analogMagnitude(c.a, c.b, c.c, c.d, M_PI * sampleRate);
            EXPECT_NEAR(section.magnitudeAt(0.0f), dc, 2e-5 * dc) << c.name << " at " << sampleRate;
            EXPECT_NEAR(section.magnitudeAt(sampleRate / 2.0f), nyquist, 2e-4 * nyquist)
                << c.name << " at " << sampleRate;
        }
}

TEST(FirstOrderSection, ShelvesWithinOnePercentOfUnityAreTheIdentity)
{
    using Design = void (*)(FirstOrderSection&, float, float);
    for (Design design : {designFirstOrderLowShelf, designFirstOrderHighShelf, designFirstOrderTilt})
        for (float gain : {1.005f, 0.995f, 1.0f})
        {
            FirstOrderSection section = sectionAt(48000.0f);
            // Stale coefficients and a non-zero x1, so that both an early return and a full reset
            // would fail.
            section.b0 = 0.2f;
            section.b1 = 0.1f;
            section.a1 = 0.5f;
            section.x1 = 0.25f;
            design(section, 90.0f, gain);
            EXPECT_EQ(section.b0, 1.0f);
            EXPECT_EQ(section.b1, 0.0f);
            EXPECT_EQ(section.a1, 0.0f);
            EXPECT_EQ(section.x1, 0.25f) << "designs keep the history";
        }
}

TEST(FirstOrderSection, PlainLowpassAndHighpassCrossMinus3DbAtTheWarpedCorner)
{
    const float sampleRate = 48000.0f;
    const float corner = 2000.0f;
    // The analog corner w lands at fs/pi * atan(w / k).
    const float warped =
        static_cast<float>(sampleRate / M_PI * std::atan(kTwoPi * corner / (2.0 * sampleRate)));

    FirstOrderSection lowpass = sectionAt(sampleRate);
    lowpass.designLowpass(corner);
    FirstOrderSection highpass = sectionAt(sampleRate);
    designFirstOrderHighpass(highpass, corner);

    EXPECT_NEAR(lowpass.magnitudeAt(0.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(lowpass.magnitudeAt(sampleRate / 2), 0.0f, 1e-6f);
    // The warped corner is about 1988.7 Hz, slightly below the 2000 Hz asked for. Low-pass and
    // high-pass share it because they have the same pole.
    EXPECT_NEAR(lowpass.magnitudeAt(warped), M_SQRT1_2, 1e-5);
    EXPECT_NEAR(highpass.magnitudeAt(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(highpass.magnitudeAt(sampleRate / 2), 1.0f, 1e-6f);
    EXPECT_NEAR(highpass.magnitudeAt(warped), M_SQRT1_2, 1e-5);

    // Scales the existing response by 10^(6 / 20), so the DC gain of 1 becomes 1.99526.
    lowpass.applyGainDb(6.0f);
    EXPECT_NEAR(lowpass.magnitudeAt(0.0f), 1.99526f, 1e-5f);
}

TEST(FirstOrderSection, TimeConstantLowpassHasItsCornerAtOneOverTwoPiTau)
{
    TimeConstantLowpass smoother;
    smoother.configure(1000.0f, 0.01f);
    FirstOrderSection reference = sectionAt(1000.0f);
    // The corner is 1 / 0.06283, about 15.9 Hz. The comparison is exact, so the rounded 6.283 has
    // to be the same constant that configure() works with; a more precise 2 pi would give other
    // coefficients.
    reference.designLowpass(1.0f / (6.283f * 0.01f));
    EXPECT_EQ(smoother.timeSeconds, 0.01f);
    EXPECT_EQ(smoother.section.b0, reference.b0);
    EXPECT_EQ(smoother.section.a1, reference.a1);
}

TEST(FirstOrderSection, ConsecutiveBlocksFormOneContinuousSignal)
{
    FirstOrderSection whole = sectionAt(44100.0f);
    designFirstOrderLowShelf(whole, 90.0f, 0.3f);

    float signal[2 * kBlockSize];
    for (int i = 0; i < 2 * kBlockSize; ++i)
        signal[i] = std::sin(0.37f * static_cast<float>(i)) + (i == 5 ? 1.0f : 0.0f);

    // Given neither rate nor design here, it must still end with the same history as the section
    // it is compared with.
    FirstOrderSection outOfPlace;
    expectBlocksMatchSampleBySample(whole, signal, outOfPlace);
    EXPECT_EQ(outOfPlace.x1, whole.x1);
    EXPECT_EQ(outOfPlace.y1, whole.y1);
}

TEST(FirstOrderSection, SilenceAfterALoudBurstWithTheNoiseBlockKeepsTheStateNormal)
{
    FirstOrderSection highpass = sectionAt(192000.0f), shelf = sectionAt(192000.0f);
    // The pole lies at about 0.9996, so without added noise the tail would shrink slowly and spend
    // a long time among denormal floats, after roughly 220000 samples of silence.
    designFirstOrderHighpass(highpass, 12.0f);
    designFirstOrderLowShelf(shelf, 90.0f, 0.2f);
    for (FirstOrderSection* section : {&highpass, &shelf})
    {
        SampleBlock block;
        for (int n = 0; n < 20000; ++n)
        {
            block.fill(n < 20 ? SampleBlock::kFillOnes : SampleBlock::kFillZeros);
            // The noise goes in before the filter, because it is the state inside the section that
            // has to stay away from zero.
            block += denormalNoiseBlock;
            section->processBlock(block);
            ASSERT_FALSE(block.hasDenormal()) << "block " << n;
            // isnormal() is false for an exact zero as well, so the state may neither become
            // denormal nor die out completely.
            ASSERT_TRUE(std::isnormal(section->x1) && std::isnormal(section->y1)) << "block " << n;
        }
    }
}
