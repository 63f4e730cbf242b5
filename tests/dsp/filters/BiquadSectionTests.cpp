/*
 * Checks the second-order section: its coefficient designs, its block processing and its handling
 * of history. The designs are compared with analog prototypes at the warped frequency, with
 * products of first-order sections, or with known gains at chosen frequencies. A section reads its
 * sample rate during a design, so the rate is set first. Coefficients and history are independent:
 * changing the settings keeps x1 to y2, and reset clears them. The processing tests run
 * consecutive blocks so that the history has to carry over from one block to the next.
 */
#include "dsp/filters/BiquadSection.h"

#include <gtest/gtest.h>

#include "dsp/BlockContinuity.h"
#include "dsp/FilterResponse.h"

#include <cmath>
#include <functional>

using filter_response::analogMagnitude;
using filter_response::warpedOmega;

namespace
{

constexpr double kTwoPi = 6.283185307179586;

// The design methods called on the section take no rate, so it has to be in place before they run.
BiquadSection sectionAt(float sampleRate)
{
    BiquadSection section;
    section.setSampleRate(sampleRate);
    return section;
}

// Coefficients of (n2 s^2 + n1 s + n0) / (d2 s^2 + d1 s + d0), highest power first.
struct Prototype
{
    double n2, n1, n0, d2, d1, d0;
};

} // namespace

TEST(BiquadSection, DesignsMatchTheirAnalogPrototypesAtWarpedFrequencies)
{
    // The prototypes use the nominal frequencies without prewarping. The digital corners therefore
    // sit slightly low: the 3 kHz low-pass has its corner near 2956 Hz at a rate of 44.1 kHz.
    const double w1k = kTwoPi * 1000.0;
    const double w3k = kTwoPi * 3000.0;
    const struct
    {
        const char* name;
        std::function<void(BiquadSection&)> design;
        Prototype prototype;
    } cases[] = {
        {"analog form",
         [](BiquadSection& s) { s.designFromAnalog(2.0f, 300.0f, 4e6f, 1.0f, 900.0f, 1e7f); },
         {2.0, 300.0, 4e6, 1.0, 900.0, 1e7}},
        {"low-pass 3 kHz damping 1.42",
         [](BiquadSection& s) { s.designLowpass(3000.0f, 1.42f); },
         {0, 0, w3k * w3k, 1, 1.42 * w3k, w3k * w3k}},
        {"high-pass 1 kHz Q 2",
         [](BiquadSection& s) { s.designHighpass(1000.0f, 0.5f); },
         {1, 0, 0, 1, 0.5 * w1k, w1k * w1k}},
        {"notch 1 kHz",
         [](BiquadSection& s) { s.designNotch(1000.0f, 0.7f); },
         {1, 0, w1k * w1k, 1, 0.7 * w1k, w1k * w1k}},
        {"boost-form peak used for a cut",
         [](BiquadSection& s) { s.designBoostPeak(-6.0f, 1000.0f, 2.0f); },
         {1, std::pow(10.0, -6.0 / 20) * w1k / 2, w1k * w1k, 1, w1k / 2, w1k * w1k}},
        {"first order as biquad",
         [](BiquadSection& s) { s.designFirstOrderAsBiquad(1.0f, 500.0f, 1.0f, 2000.0f); },
         {0, 1, 500, 0, 1, 2000}},
    };

    for (const float sampleRate : {44100.0f, 48000.0f, 192000.0f})
        for (const auto& c : cases)
        {
            BiquadSection section = sectionAt(sampleRate);
            c.design(section);
            const Prototype& p = c.prototype;
            // The highest frequency stays below 22050 Hz, the Nyquist frequency of the lowest
            // rate.
            for (double f : {20.0, 300.0, 1000.0, 2900.0, 12000.0, 20000.0})
            {
                const double expected =
                    analogMagnitude(p.n2, p.n1, p.n0, p.d2, p.d1, p.d0, warpedOmega(f, sampleRate));
                // Float coefficients limit a notch's depth to about 1e-4.
                EXPECT_NEAR(section.magnitudeAt(static_cast<float>(f)), expected, 2e-4 * expected + 1e-4)
                    << c.name << " at " << f << " Hz, " << sampleRate << " Hz";
            }
        }
}

TEST(BiquadSection, BandpassPrewarpedPlacesItsUpperCornerExactly)
{
    const float sampleRate = 44100.0f;
    BiquadSection section = sectionAt(sampleRate);
    // Only the upper corner is prewarped: 10 kHz at 44.1 kHz becomes about 12.1 kHz in the analog
    // prototype e s / ((s + l)(s + e)). At the lower corner of 100 Hz warping is negligible.
    section.designBandpassPrewarped(100.0f, 10000.0f);
    const double e = 6.283 * prewarpFrequency(10000.0f, sampleRate);
    const double l = 6.283 * 100.0;
    for (double f : {100.0, 1000.0, 10000.0})
        EXPECT_NEAR(section.magnitudeAt(static_cast<float>(f)),
                    analogMagnitude(0, e, 0, 1, l + e, l * e, warpedOmega(f, sampleRate)), 1e-4)
            << f;
    // The upper corner's analog frequency maps back onto 10 kHz.
    EXPECT_NEAR(warpedOmega(10000.0, sampleRate) / kTwoPi, prewarpFrequency(10000.0f, sampleRate), 0.01);
}

TEST(BiquadSection, PrewarpLimitsTheFrequencyTo0Point495TimesTheRate)
{
    // 21829.5 is 0.495 x 44100. Without the limit, 30 kHz would lie past the pole of the tangent
    // and give a negative frequency; with it, the result stops near 894 kHz.
    const float expected = std::tan(3.1415927f * 21829.5f / 44100.0f) * 44100.0f / 3.1415927f;
    EXPECT_FLOAT_EQ(prewarpFrequency(30000.0f, 44100.0f), expected);
    EXPECT_FLOAT_EQ(prewarpFrequency(21829.5f, 44100.0f), expected);
    EXPECT_NEAR(prewarpFrequency(100.0f, 44100.0f), 100.0f, 0.01f);
}

TEST(BiquadSection, RootsDesignSplitsRealPolesIntoMatchedFactorsAndKeepsComplexOnesPlain)
{
    const float sampleRate = 48000.0f;
    // Complex poles: the plain bilinear transform.
    BiquadSection roots = sectionAt(sampleRate), plain = sectionAt(sampleRate);
    // Both quadratics have negative discriminants, so there is nothing to split and the
    // coefficients must equal the plain design exactly.
    roots.designFromRoots(1.0f, 100.0f, 4e6f, 1.0f, 200.0f, 9e6f);
    plain.designFromAnalog(1.0f, 100.0f, 4e6f, 1.0f, 200.0f, 9e6f);
    EXPECT_EQ(roots.b0, plain.b0);
    EXPECT_EQ(roots.b1, plain.b1);
    EXPECT_EQ(roots.b2, plain.b2);
    EXPECT_EQ(roots.a1, plain.a1);
    EXPECT_EQ(roots.a2, plain.a2);

    // Real poles and zeros: (s + 100)(s + 20000) / ((s + 400)(s + 50000)), the
    // product of two matched first-order factors.
    BiquadSection split = sectionAt(sampleRate), factors = sectionAt(sampleRate);
    split.designFromRoots(1.0f, 20100.0f, 2e6f, 1.0f, 50400.0f, 2e7f);
    // The roots of larger magnitude share one factor, (s + 20000) / (s + 50000), and the smaller
    // ones the other. The pairing matters because each factor is matched separately before the two
    // are multiplied.
    factors.designFromFirstOrder(1.0f, 20000.0f, 1.0f, 50000.0f, 1.0f, 100.0f, 1.0f, 400.0f);
    for (float f : {0.0f, 100.0f, 1000.0f, 10000.0f, 24000.0f})
        EXPECT_NEAR(split.magnitudeAt(f), factors.magnitudeAt(f), 1e-4f) << f;
    // The DC gain is 2e6 / 2e7 = 0.1.
    EXPECT_NEAR(split.magnitudeAt(0.0f), 0.1f, 1e-5f);

    // A numerator without s^2 keeps (nS1 s + nS0) as its first factor.
    BiquadSection firstOrderNumerator = sectionAt(sampleRate);
    firstOrderNumerator.designFromRoots(0.0f, 3.0f, 600.0f, 1.0f, 50400.0f, 2e7f);
    EXPECT_NEAR(firstOrderNumerator.magnitudeAt(0.0f), 600.0 / 2e7, 1e-8);
}

TEST(BiquadSection, FirstOrderProductsMultiplyTheirFactorsResponses)
{
    const float sampleRate = 44100.0f;
    BiquadSection product = sectionAt(sampleRate), plainProduct = sectionAt(sampleRate);
    // Arguments come in groups of four per factor, each in the order n1, n0, d1, d0: here (s +
    // 1000) / (s + 300) and (0.5 s + 5000) / (s + 5000).
    product.designFromFirstOrder(1.0f, 1000.0f, 1.0f, 300.0f, 0.5f, 5000.0f, 1.0f, 5000.0f);
    plainProduct.designFromFirstOrderPlain(1.0f, 1000.0f, 1.0f, 300.0f, 0.5f, 5000.0f, 1.0f, 5000.0f);

    FirstOrderSection p, q, pp, qp;
    p.sampleRate = q.sampleRate = pp.sampleRate = qp.sampleRate = sampleRate;
    p.designMatched(1.0f, 1000.0f, 1.0f, 300.0f);
    q.designMatched(0.5f, 5000.0f, 1.0f, 5000.0f);
    pp.designFromAnalog(1.0f, 1000.0f, 1.0f, 300.0f);
    qp.designFromAnalog(0.5f, 5000.0f, 1.0f, 5000.0f);
    // Includes DC and the Nyquist frequency, where the matched and the plain factors differ most.
    // The plain product is still 0.5 there, so a relative tolerance works at both ends.
    for (float f : {0.0f, 50.0f, 500.0f, 5000.0f, 22050.0f})
    {
        // The product's float coefficients round differently from the factors'.
        const float expected = p.magnitudeAt(f) * q.magnitudeAt(f);
        const float expectedPlain = pp.magnitudeAt(f) * qp.magnitudeAt(f);
        EXPECT_NEAR(product.magnitudeAt(f), expected, 1e-4f * expected) << f;
        EXPECT_NEAR(plainProduct.magnitudeAt(f), expectedPlain, 1e-4f * expectedPlain) << f;
    }
}

TEST(BiquadSection, NyquistMatchedPeakHitsItsGainAtTheCentre)
{
    BiquadSection identity = sectionAt(48000.0f);
    // A gain of 0.5 dB is small enough for this design to return the identity instead of a peak.
    identity.designPeakNyquistMatched(0.5f, 1000.0f, 1.0f);
    EXPECT_EQ(identity.b0, 1.0f);
    EXPECT_EQ(identity.a1, 0.0f);

    const struct
    {
        float gainDb, frequency, q, sampleRate;
    } cases[] = {{12.0f, 1000.0f, 2.0f, 48000.0f},
                 {12.0f, 12000.0f, 1.0f, 44100.0f},
                 {18.0f, 5000.0f, 0.7f, 96000.0f},
                 {-12.0f, 1000.0f, 1.0f, 48000.0f}};
    for (const auto& c : cases)
    {
        BiquadSection section = sectionAt(c.sampleRate);
        section.designPeakNyquistMatched(c.gainDb, c.frequency, c.q);
        // The design's centre is w0 = 6.283 f / fs.
        const float centre = 6.283f * c.frequency / 6.2831855f;
        EXPECT_NEAR(section.magnitudeAt(centre), std::pow(10.0f, c.gainDb / 20.0f), 1e-3f)
            << c.gainDb << " dB at " << c.frequency;
        // Far below the centre the peak must leave the signal alone.
        EXPECT_NEAR(section.magnitudeAt(10.0f), 1.0f, 1e-3f);
    }
}

TEST(ResonantBandpass, HasUnityPeakAtTheWarpedCentreAndFiltersLikeTheGeneralSection)
{
    const float sampleRate = 44100.0f;
    ResonantBandpass bandpass;
    bandpass.setSampleRate(sampleRate);
    bandpass.design(2000.0f, 0.3f);
    // The centre is not prewarped, so 2000 Hz moves down to about 1986.6 Hz, and the unity peak
    // has to be looked for there.
    const float centre =
        static_cast<float>(sampleRate / M_PI * std::atan(kTwoPi * 2000.0 / (2.0 * sampleRate)));
    EXPECT_NEAR(bandpass.magnitudeAt(centre), 1.0f, 1e-4f);
    // The numerator is b0 (1 - z^-2), with zeros at DC and the Nyquist frequency. This is the
    // shape that lets the band-pass be compared with a general section.
    EXPECT_EQ(bandpass.b1, 0.0f);
    EXPECT_EQ(bandpass.b2, -bandpass.b0);

    BiquadSection general;
    // Takes over rate and coefficients only; both filters start from cleared history, so their
    // outputs can be compared from the first sample.
    general.copySettings(bandpass);
    SampleBlock a, b;
    for (int block = 0; block < 3; ++block)
    {
        // The phase runs on across blocks, so a history lost at a block boundary would show as a
        // mismatch.
        for (int i = 0; i < kBlockSize; ++i)
            a[i] = b[i] = std::sin(0.3f * static_cast<float>(block * kBlockSize + i));
        bandpass.processBlock(a);
        general.processBlock(b);
        for (int i = 0; i < kBlockSize; ++i)
            ASSERT_NEAR(a[i], b[i], 1e-6f);
    }
}

TEST(BiquadSection, ConsecutiveBlocksFormOneContinuousSignalInAndOutOfPlace)
{
    BiquadSection whole = sectionAt(48000.0f);
    whole.designLowpass(3000.0f, 1.42f);

    float signal[2 * kBlockSize];
    // The amplitude jumps and changes sign at sample 40, which excites the transient response as
    // well as the steady sine.
    for (int i = 0; i < 2 * kBlockSize; ++i)
        signal[i] = std::sin(0.91f * static_cast<float>(i)) * (i < 40 ? 1.0f : -0.5f);

    BiquadSection outOfPlace;
    expectBlocksMatchSampleBySample(whole, signal, outOfPlace);
    // The older history entries are compared too, because equal output alone would not prove that
    // the next block starts from the same state.
    EXPECT_EQ(outOfPlace.x2, whole.x2);
    EXPECT_EQ(outOfPlace.y2, whole.y2);
}

TEST(BiquadSection, CoefficientSettersAndCopiesLeaveTheHistoryAlone)
{
    BiquadSection section = sectionAt(48000.0f);
    section.designLowpass(1000.0f, 1.0f);
    // Leaves a nonzero y1 behind, so that a setter that cleared the history would be noticed.
    section.processSample(1.0f);
    const float y1 = section.y1;

    BiquadSection other = sectionAt(96000.0f);
    other.designHighpass(50.0f, 1.0f);
    section.copySettings(other);
    EXPECT_EQ(section.sampleRate, 96000.0f);
    EXPECT_EQ(section.b1, other.b1);
    EXPECT_EQ(section.y1, y1);

    section.setMute();
    EXPECT_EQ(section.magnitudeAt(100.0f), 0.0f);
    // The identity has to come before the gain: applyGainDb scales the present coefficients, and a
    // muted section would stay at zero.
    section.setIdentity();
    EXPECT_EQ(section.magnitudeAt(100.0f), 1.0f);
    // -6 dB is 10^(-0.3) = 0.501187.
    section.applyGainDb(-6.0f);
    EXPECT_NEAR(section.magnitudeAt(100.0f), 0.501187f, 1e-6f);

    FirstOrderSection first;
    first.sampleRate = 22050.0f;
    first.designLowpass(100.0f);
    // Takes the first-order section's rate as well as its coefficients, again without touching the
    // history.
    section.setFromFirstOrder(first);
    EXPECT_EQ(section.sampleRate, 22050.0f);
    EXPECT_NEAR(section.magnitudeAt(1000.0f), first.magnitudeAt(1000.0f), 1e-6f);
    EXPECT_EQ(section.y1, y1);

    section.reset();
    EXPECT_EQ(section.x1, 0.0f);
    EXPECT_EQ(section.y2, 0.0f);
}

TEST(BiquadSection, SilenceAfterALoudBurstWithTheNoiseBlockKeepsTheStateNormal)
{
    const struct
    {
        const char* name;
        void (*design)(BiquadSection&);
    } cases[] = {
        {"low-pass 3 kHz", [](BiquadSection& s) { s.designLowpass(3000.0f, 1.42f); }},
        {"high-pass 20 Hz", [](BiquadSection& s) { s.designHighpass(20.0f, 1.4f); }},
        {"resonant peak", [](BiquadSection& s) { s.designBoostPeak(12.0f, 65.0f, 8.0f); }},
    };
    for (const auto& c : cases)
    {
        // A high rate puts the poles of these low-frequency designs close to the unit circle, so
        // the state decays slowly after the burst.
        BiquadSection section = sectionAt(192000.0f);
        c.design(section);
        SampleBlock block;
        for (int n = 0; n < 20000; ++n)
        {
            // Twenty loud blocks are followed by silence long enough for the recursion to decay to
            // the noise level.
            block.fill(n < 20 ? SampleBlock::kFillOnes : SampleBlock::kFillZeros);
            // The noise has to be added before processing. Without it the feedback would shrink
            // through the denormal range, where arithmetic can be much slower.
            block += denormalNoiseBlock;
            section.processBlock(block);
            ASSERT_FALSE(block.hasDenormal()) << c.name << ", block " << n;
            for (float s : {section.x1, section.x2, section.y1, section.y2})
                ASSERT_TRUE(std::isnormal(s)) << c.name << ", block " << n;
        }
    }
}
