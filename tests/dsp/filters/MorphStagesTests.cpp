/*
 * Checks the parts that slide a value or a filter between two endpoints: a scalar interpolated in
 * the log domain, a lowpass pair with two endpoint frequencies, and the first-order and biquad
 * coefficient morphs. The morph tests write the endpoints a and b straight into the fields, raise
 * dirty except in the listener test, and call morph(x), which returns the coefficients, writes
 * them to the target sections and notifies the listeners. Results are held against exact
 * endpoints, closed-form midpoints or a reference built from first-order morphs.
 */
#include "dsp/blocks/LogMorphValue.h"
#include "dsp/filters/BiquadMorph.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/filters/FirstOrderMorph.h"
#include "dsp/filters/MorphingLowpassPair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(LogMorphValue, InterpolatesTheLogarithmsOfItsEndpoints)
{
    struct Case
    {
        float a, b, x, expected;
    };
    // Halfway along, log interpolation gives the geometric mean: sqrt(100 * 10000) = 1000. With
    // the zero endpoint raised to 1e-4 the midpoint towards 1 is sqrt(1e-4 * 1) = 1e-2.
    const Case cases[] = {
        {100.0f, 10000.0f, 0.5f, 1000.0f},  {100.0f, 10000.0f, 0.0f, 100.0f},
        {100.0f, 10000.0f, 1.0f, 10000.0f}, {0.0f, 1.0f, 0.0f, 1e-4f}, // a zero endpoint is taken as 1e-4
        {0.0f, 1.0f, 0.5f, 1e-2f},
    };
    for (const Case& c : cases)
    {
        LogMorphValue v;
        v.setEndpoint(0, c.a);
        v.setEndpoint(1, c.b);
        // The tolerance scales with the expected value, so a result of 1e-4 is judged as strictly
        // as one of 10000.
        EXPECT_NEAR(v.setPosition(c.x), c.expected, c.expected * 1e-4f) << c.a << " " << c.b << " " << c.x;
    }
}

TEST(LogMorphValue, TakesEndpointsInDbAndRecomputesAtTheStoredPosition)
{
    LogMorphValue v;
    // The position is set before the endpoints, so each later endpoint change has to refresh
    // value() without another setPosition call.
    v.setPosition(0.5f);
    v.setEndpointDb(0, -20.0f);
    v.setEndpointDb(1, 20.0f);
    // -20 dB is 0.1 and +20 dB is 10, whose geometric mean is 1. Lowering the upper end to 0 dB
    // gives sqrt(0.1 * 1), about 0.316.
    EXPECT_NEAR(v.value(), 1.0f, 1e-6f);
    v.setEndpointDb(1, 0.0f);
    EXPECT_NEAR(v.value(), std::pow(10.0f, -0.5f), 1e-6f);
}

TEST(MorphingLowpassPair, BypassesFromTwentyKilohertzAndDesignsBothCornersBelow)
{
    MorphingLowpassPair pair;
    pair.setSampleRate(96000.0f, 7);
    pair.setEndpointFrequency(0, 1000.0f);
    pair.setEndpointFrequency(1, 40000.0f);
    EXPECT_EQ(pair.ownerValue(), 7);

    // Position 1 selects the 40 kHz endpoint, which is above the 20 kHz limit.
    pair.setPosition(1.0f);
    EXPECT_TRUE(pair.isBypassed());
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2; ++i)
        {
            const FirstOrderSection& s = pair.section(ch, i);
            // b0 = 1 with b1 = a1 = 0 passes the input through unchanged, and all four sections
            // must hold exactly that, not the coefficients of an earlier design.
            EXPECT_EQ(s.b0, 1.0f);
            EXPECT_EQ(s.b1, 0.0f);
            EXPECT_EQ(s.a1, 0.0f);
        }

    pair.setPosition(0.0f);
    EXPECT_FALSE(pair.isBypassed());
    FirstOrderSection expected[2];
    // The rate has to be in place before the design calls below, which take only a section and a
    // corner frequency. The same rate and corners must then give bit-identical coefficients.
    for (FirstOrderSection& s : expected)
        s.sampleRate = 96000.0f;
    designFirstOrderLowpassMatched(expected[0], 1000.0f);
    // For an endpoint of 1000 Hz the second section of each channel has its corner at 6000 Hz.
    designFirstOrderLowpassMatched(expected[1], 6000.0f);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2; ++i)
        {
            EXPECT_EQ(pair.section(ch, i).b0, expected[i].b0);
            EXPECT_EQ(pair.section(ch, i).a1, expected[i].a1);
            EXPECT_EQ(pair.section(ch, i).sampleRate, 96000.0f);
        }
    // This measures the first section alone, which is 3 dB down at its own corner. The cascade
    // would be slightly lower there because of the 6000 Hz section.
    EXPECT_NEAR(pair.section(0, 0).magnitudeAt(1000.0f), std::sqrt(0.5f), 0.01f);
}

namespace
{
// Leaves the sample rate at the section's default, so these coefficients are only comparable with
// others designed at that default.
FirstOrderSection lowpass(float hz)
{
    FirstOrderSection s;
    designFirstOrderLowpassMatched(s, hz);
    return s;
}

// Derives from both listener interfaces, so one object can be attached to either kind of morph.
// The context starts at -1 to tell "never called" apart from the 42 used below.
struct RecordingListener : FirstOrderMorphListener, BiquadMorphListener
{
    int firstOrderCalls = 0;
    int biquadCalls = 0;
    int lastContext = -1;
    void firstOrderMorphed(int context, const FirstOrderCoefficients&) noexcept override
    {
        ++firstOrderCalls;
        lastContext = context;
    }
    void biquadMorphed(int context, const BiquadCoefficients&) noexcept override
    {
        ++biquadCalls;
        lastContext = context;
    }
};
} // namespace

// Endpoint a is left as init() set it, and the check at position 0 shows that this is the
// identity. Both ends are compared with EXPECT_EQ, so rounding from a trip through the log domain
// would fail here.
TEST(FirstOrderMorph, GrowsALowpassOutOfTheIdentityAndHitsBothEndsExactly)
{
    const FirstOrderSection target = lowpass(2000.0f);
    FirstOrderMorph morph;
    morph.init();
    FirstOrderSection section;
    morph.setTarget(&section);
    morph.b = target.coefficients();
    morph.dirty = true;

    morph.morph(0.0f);
    EXPECT_EQ(section.b0, 1.0f);
    EXPECT_EQ(section.b1, 0.0f);
    EXPECT_EQ(section.a1, 0.0f);

    morph.morph(1.0f);
    EXPECT_EQ(section.b0, target.b0);
    EXPECT_EQ(section.b1, target.b1);
    EXPECT_EQ(section.a1, target.a1);

    // On the way the section stays stable and its DC gain moves smoothly
    // from 1 towards the lowpass's.
    float previousNyquist = 1.0f;
    // The bound of 0.95 rather than 1 keeps accumulated float steps from adding an extra pass at
    // the end, so x runs from 0.1 to about 0.9.
    for (float x = 0.1f; x < 0.95f; x += 0.1f)
    {
        const FirstOrderCoefficients c = morph.morph(x);
        EXPECT_LT(std::fabs(c.a1), 1.0f) << x;
        // The gain at the Nyquist frequency: z^-1 = -1 turns (b0 + b1 z^-1) / (1 - a1 z^-1) into
        // (b0 - b1) / (1 + a1). It starts at 1 for the identity and may not rise by more than 1e-4
        // per step.
        const float nyquist = std::fabs(c.b0 - c.b1) / (1.0f + c.a1);
        EXPECT_LE(nyquist, previousNyquist + 1e-4f) << x;
        previousNyquist = nyquist;
    }
}

TEST(FirstOrderMorph, InterpolatesAngleAndGainGeometrically)
{
    // Between two lowpasses the midpoint pole angle is the geometric mean.
    const FirstOrderSection p = lowpass(500.0f), q = lowpass(5000.0f);
    FirstOrderMorph morph;
    morph.init();
    morph.a = p.coefficients();
    morph.b = q.coefficients();
    morph.dirty = true;
    const FirstOrderCoefficients mid = morph.morph(0.5f);
    // Called with -a1 this is atan((1 - a1) / (1 + a1)), which maps the pole a1 to an angle: a
    // pole at 0 gives pi/4, and a pole approaching 1 gives an angle approaching 0.
    const auto angle = [](double v) { return std::atan((v + 1.0) / (1.0 - v)); };
    const double expectedPoleAngle = std::sqrt(angle(-p.a1) * angle(-q.a1));
    EXPECT_NEAR(angle(-mid.a1), expectedPoleAngle, 1e-5);
    EXPECT_NEAR(mid.b0, std::sqrt(p.b0 * q.b0), 1e-6);
}

TEST(FirstOrderMorph, KeepsAZeroAtDcExactlyAndNeverDividesByAZeroCoefficient)
{
    FirstOrderMorph morph;
    morph.init();
    // b1 = -b0 puts the zero at z = 1, so the gain at DC is exactly zero. Both endpoints share it,
    // and the morph must keep it to the last bit, since a small residue would let DC through.
    morph.a = {0.9f, -0.9f, 0.8f};
    morph.b = {0.99f, -0.99f, 0.98f};
    morph.dirty = true;
    const FirstOrderCoefficients dc = morph.morph(0.3f);
    EXPECT_EQ(dc.b1, -dc.b0);

    // With b0 = 0 the ratio b1 / b0 that locates the zero is undefined. The three cases clear b0
    // alone, then the whole numerator, then the pole as well.
    const FirstOrderCoefficients zeros[] = {{0.0f, 0.5f, 0.5f}, {0.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.0f}};
    for (const FirstOrderCoefficients& z : zeros)
    {
        morph.a = z;
        morph.b = lowpass(1000.0f).coefficients();
        morph.dirty = true;
        for (float x : {0.25f, 0.5f, 0.75f})
        {
            const FirstOrderCoefficients c = morph.morph(x);
            EXPECT_TRUE(std::isfinite(c.b0) && std::isfinite(c.b1) && std::isfinite(c.a1))
                << z.b0 << z.b1 << x;
        }
    }
}

TEST(FirstOrderMorph, WritesBothTargetsAndTellsBothListeners)
{
    FirstOrderMorph morph;
    morph.init();
    morph.b = lowpass(1000.0f).coefficients();
    FirstOrderSection s1, s2;
    RecordingListener l1, l2;
    morph.setTarget(&s1);
    // The second slot is filled directly, beside the target given to setTarget, and one morph call
    // must serve both.
    morph.targets[1] = &s2;
    morph.listeners[0] = &l1;
    morph.listeners[1] = &l2;
    morph.context = 42;
    morph.morph(1.0f);
    EXPECT_EQ(s1.b0, morph.b.b0);
    EXPECT_EQ(s2.b0, morph.b.b0);
    EXPECT_EQ(l1.firstOrderCalls, 1);
    EXPECT_EQ(l2.firstOrderCalls, 1);
    EXPECT_EQ(l1.lastContext, 42);
}

namespace
{
BiquadSection biquadLowpass(float hz, float damping)
{
    BiquadSection s;
    s.designLowpass(hz, damping);
    return s;
}

// Multiplies two first-order lowpasses into one biquad with real poles. Since the denominator is
// stored as 1 - a1 z^-1 - a2 z^-2, the pole sum goes into a1 and the negated product into a2:
// poles 0.9 and 0.5 give a1 = 1.4 and a2 = -0.45.
BiquadSection realRootBiquad(float f1, float f2)
{
    const FirstOrderSection p = lowpass(f1), q = lowpass(f2);
    BiquadSection s;
    s.b0 = p.b0 * q.b0;
    s.b1 = p.b0 * q.b1 + p.b1 * q.b0;
    s.b2 = p.b1 * q.b1;
    s.a1 = p.a1 + q.a1;
    s.a2 = -p.a1 * q.a1;
    return s;
}
} // namespace

TEST(BiquadMorph, ComplexPolesFollowTheAngleAndLevelPathAndKeepTheEndpoints)
{
    const BiquadSection p = biquadLowpass(500.0f, 0.3f), q = biquadLowpass(5000.0f, 0.5f);
    BiquadMorph morph;
    morph.init();
    BiquadSection target;
    RecordingListener listener;
    morph.targets[0] = &target;
    morph.listeners[0] = &listener;
    morph.a = p.coefficients();
    morph.b = q.coefficients();
    morph.dirty = true;

    // On the complex path position 0 must give back all five endpoint coefficients exactly, not
    // merely within rounding.
    morph.morph(0.0f);
    EXPECT_FALSE(morph.usesRealRootPath());
    EXPECT_EQ(target.b0, p.b0);
    EXPECT_EQ(target.b1, p.b1);
    EXPECT_EQ(target.b2, p.b2);
    EXPECT_EQ(target.a1, p.a1);
    EXPECT_EQ(target.a2, p.a2);
    morph.morph(1.0f);
    EXPECT_EQ(target.a2, q.a2);
    EXPECT_EQ(listener.biquadCalls, 2);

    for (float x = 0.05f; x < 1.0f; x += 0.1f)
    {
        const BiquadCoefficients c = morph.morph(x);
        // The denominator is 1 - a1 z^-1 - a2 z^-2 in the stored signs: a
        // complex pair of radius sqrt(-a2) inside the unit circle.
        EXPECT_GT(-c.a2, 0.0f) << x;
        EXPECT_LT(-c.a2, 1.0f) << x;
        // The poles solve z^2 - a1 z - a2 = 0, so a negative discriminant a1^2 + 4 a2 means that
        // they are still a complex pair.
        EXPECT_LT(c.a1 * c.a1 + 4.0f * c.a2, 0.0f) << x;
    }
    // The pole radius moves geometrically in angle: at x = 0.5 it lies
    // between the endpoints' radii.
    const BiquadCoefficients mid = morph.morph(0.5f);
    EXPECT_GT(-mid.a2, std::min(-p.a2, -q.a2));
    EXPECT_LT(-mid.a2, std::max(-p.a2, -q.a2));
}

TEST(BiquadMorph, RealRootsMorphAsTheProductOfTwoFirstOrderMorphs)
{
    const BiquadSection p = realRootBiquad(300.0f, 3000.0f), q = realRootBiquad(800.0f, 12000.0f);
    BiquadMorph morph;
    morph.init();
    morph.a = p.coefficients();
    morph.b = q.coefficients();
    morph.dirty = true;
    morph.morph(0.0f);
    // The path is queried after a morph has run. An assertion stops the test here because the
    // reference below only describes the real-root path.
    ASSERT_TRUE(morph.usesRealRootPath());

    // Reference: the two factors split as the morph splits them.
    const auto split = [](const BiquadSection& s, float sign, float gain)
    {
        const float c = s.b1 / s.b0, d = s.b2 / s.b0, l = -s.a1, m = -s.a2;
        return FirstOrderCoefficients{gain, gain * (c + sign * std::sqrt(c * c - 4 * d)) / 2,
                                      -(l + sign * std::sqrt(l * l - 4 * m)) / 2};
    };
    FirstOrderMorph f1, f2;
    f1.init();
    f2.init();
    // The whole biquad gain goes into the first factor and the second keeps a gain of 1, so the
    // product of the two has the right b0.
    f1.a = split(p, 1.0f, p.b0);
    f1.b = split(q, 1.0f, q.b0);
    f2.a = split(p, -1.0f, 1.0f);
    f2.b = split(q, -1.0f, 1.0f);
    for (float x : {0.0f, 0.2f, 0.5f, 0.9f, 1.0f})
    {
        const FirstOrderCoefficients u = f1.morph(x), v = f2.morph(x);
        const BiquadCoefficients c = morph.morph(x);
        EXPECT_FLOAT_EQ(c.b0, u.b0 * v.b0) << x;
        EXPECT_FLOAT_EQ(c.b1, u.b0 * v.b1 + u.b1 * v.b0) << x;
        EXPECT_FLOAT_EQ(c.b2, u.b1 * v.b1) << x;
        EXPECT_FLOAT_EQ(c.a1, u.a1 + v.a1) << x;
        EXPECT_FLOAT_EQ(c.a2, -u.a1 * v.a1) << x;
    }
    // At the ends the product is the endpoint up to rounding.
    const BiquadCoefficients end = morph.morph(1.0f);
    EXPECT_NEAR(end.a1, q.a1, 1e-5f);
    EXPECT_NEAR(end.a2, q.a2, 1e-5f);
    EXPECT_NEAR(end.b1, q.b1, 1e-6f);
}

TEST(BiquadMorph, AZeroGainEndpointGivesFiniteCoefficients)
{
    BiquadMorph morph;
    morph.init();
    // The all-zero numerator makes ratios such as b1 / b0 into 0 / 0, while the denominator still
    // has a complex pole pair, as 1.2^2 - 4 * 0.5 is negative.
    morph.a = {0.0f, 0.0f, 0.0f, 1.2f, -0.5f};
    morph.b = biquadLowpass(1000.0f, 0.5f).coefficients();
    morph.dirty = true;
    for (float x : {0.1f, 0.5f, 0.9f})
    {
        const BiquadCoefficients c = morph.morph(x);
        for (float v : {c.b0, c.b1, c.b2, c.a1, c.a2})
            EXPECT_TRUE(std::isfinite(v)) << x;
    }
}
