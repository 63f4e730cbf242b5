/*
 * Checks the biquad designs that correct their analog prototype so that the digital response
 * follows the analog one up to near the Nyquist frequency. Corrected peaks and shelves are
 * measured against the analog magnitude at the true, unwarped frequency, and next to the plain
 * designs to show how far those drift. Further tests apply the correction directly to a prototype
 * held in a BiquadraticFilter, which is changed in place. The last ones evaluate the response
 * surfaces, looked up by numerator class, near their low-frequency edge and beyond their grids.
 */
#include "dsp/filters/CorrectedBiquadDesigns.h"

#include "dsp/filters/BiquadraticFilter.h"
#include "dsp/filters/FilterDesigns.h"
#include "dsp/tables/ResponseSurface.h"

#include "dsp/FilterResponse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace
{

constexpr float kTwoPi = 6.2831855f;

double dB(double x)
{
    return 20.0 * std::log10(x);
}

// The corrected designs receive the rate as an argument, while magnitudeAt reads it from the
// section. Setting it on a copy makes both kinds of design measurable and leaves the section
// alone.
double digitalMagnitude(const BiquadSection& s, double f, double fs)
{
    BiquadSection probe = s;
    probe.sampleRate = static_cast<float>(fs);
    return probe.magnitudeAt(static_cast<float>(f));
}

// The frequency of the largest deviation from unity (the peak of a boost or the
// dip of a cut), searched on a 1 Hz grid below the Nyquist frequency.
double extremumFrequency(const std::function<double(double)>& magnitude, double fs)
{
    // Starting below zero makes the first grid point count even for a flat response. On a tie the
    // lower frequency is kept.
    double best = 0.0, bestDeviation = -1.0;
    for (double f = 20.0; f < fs / 2.0; f += 1.0)
    {
        const double deviation = std::fabs(dB(magnitude(f)));
        if (deviation > bestDeviation)
        {
            bestDeviation = deviation;
            best = f;
        }
    }
    return best;
}

struct PeakCase
{
    double fs, gainDb, frequency, q;
    double plainBelow;         // the plain design's extremum lies below this
    double correctedTolerance; // relative distance of the corrected extremum from the frequency
};

} // namespace

TEST(DesignCorrectedPeak, PutsTheExtremumWhereThePlainDesignMissesIt)
{
    // A plain bilinear peak lands at fs / pi atan(pi f / fs): for 16 kHz at 44.1 kHz that is about
    // 11.9 kHz, hence the bound of 12500. The corrected peak must lie within 3 %, or 480 Hz, of 16
    // kHz.
    const PeakCase cases[] = {
        {44100.0, 6.0, 16000.0, 1.0, 12500.0, 0.03},
        {44100.0, -6.0, 12000.0, 0.7, 10500.0, 0.03},
        {48000.0, 6.0, 16000.0, 1.0, 13000.0, 0.03},
        {48000.0, 12.0, 10000.0, 4.0, 9600.0, 0.02},
    };
    for (const PeakCase& c : cases)
    {
        BiquadSection plain, corrected;
        // The plain design reads the rate from the section, so it has to be set before designPeak;
        // the corrected one takes it as a parameter.
        plain.sampleRate = static_cast<float>(c.fs);
        designPeak(plain, float(c.gainDb), float(c.frequency), float(c.q));
        designCorrectedPeak(corrected, float(c.fs), float(c.gainDb), float(c.frequency), float(c.q));
        const double plainAt =
            extremumFrequency([&](double f) { return digitalMagnitude(plain, f, c.fs); }, c.fs);
        const double correctedAt =
            extremumFrequency([&](double f) { return digitalMagnitude(corrected, f, c.fs); }, c.fs);
        EXPECT_LT(plainAt, c.plainBelow) << c.gainDb << " dB at " << c.frequency;
        EXPECT_NEAR(correctedAt, c.frequency, c.correctedTolerance * c.frequency)
            << c.gainDb << " dB at " << c.frequency;
        // The corrected extremum reaches the analog gain.
        EXPECT_NEAR(dB(digitalMagnitude(corrected, correctedAt, c.fs)), c.gainDb, 0.3);
    }
}

TEST(CorrectedDesigns, FollowTheAnalogResponseWhereThePlainDesignsDrift)
{
    constexpr double fs = 48000.0;
    const struct
    {
        const char* what;
        // Both designs are wrapped to hide their different signatures, since only the corrected
        // one takes the rate directly.
        std::function<void(BiquadSection&, float)> corrected; // (section, fs)
        std::function<void(BiquadSection&)> plain;            // reads the section's rate
        double n2, n1, n0, d2, d1, d0;                        // the analog prototype
        double correctedTolerance;                            // dB, up to 0.95 x Nyquist
        // A lower bound: the plain design has to miss by more than this, which shows that the
        // sweep really reaches the region where warping matters.
        double plainDrift;                                    // dB the plain design exceeds
    } cases[] = {
        {"+6 dB peak, Q 1, 16 kHz",
         [](BiquadSection& s, float r) { designCorrectedPeak(s, r, 6.0f, 16000.0f, 1.0f); },
         [](BiquadSection& s) { designPeak(s, 6.0f, 16000.0f, 1.0f); }, 1.0,
         std::pow(10.0, 6.0 / 20.0) * kTwoPi * 16000.0, std::pow(kTwoPi * 16000.0, 2), 1.0, kTwoPi * 16000.0,
         std::pow(kTwoPi * 16000.0, 2), 0.4, 3.0},
        {"-9 dB peak, Q 2, 12 kHz",
         [](BiquadSection& s, float r) { designCorrectedPeak(s, r, -9.0f, 12000.0f, 2.0f); },
         [](BiquadSection& s) { designPeak(s, -9.0f, 12000.0f, 2.0f); }, 1.0, kTwoPi * 12000.0 / 2.0,
         std::pow(kTwoPi * 12000.0, 2), 1.0, std::pow(10.0, 9.0 / 20.0) * kTwoPi * 12000.0 / 2.0,
         std::pow(kTwoPi * 12000.0, 2), 0.6, 3.0},
        {"+8 dB high shelf, 10 kHz",
         [](BiquadSection& s, float r) { designCorrectedHighShelf(s, r, 8.0f, 10000.0f, 0.7f, 0.7f); },
         [](BiquadSection& s) { designHighShelf(s, 8.0f, 10000.0f, 0.7f, 0.7f); }, std::pow(10.0, 8.0 / 20.0),
         std::pow(10.0, 8.0 / 40.0) / 0.7 * kTwoPi * 10000.0, std::pow(kTwoPi * 10000.0, 2), 1.0,
         kTwoPi * 10000.0 / 0.7, std::pow(kTwoPi * 10000.0, 2), 0.25, 0.6},
    };
    for (const auto& c : cases)
    {
        BiquadSection corrected, plain;
        plain.sampleRate = static_cast<float>(fs);
        c.corrected(corrected, static_cast<float>(fs));
        c.plain(plain);
        double correctedWorst = 0.0, plainWorst = 0.0;
        // Steps of 2 % cover the range evenly on a logarithmic scale, from 100 Hz to just below
        // 22.8 kHz.
        for (double f = 100.0; f < 0.95 * fs / 2.0; f *= 1.02)
        {
            // Evaluated at 2 pi f without warping, unlike the checks of the plain transform, so
            // the frequency shift of the bilinear transform counts as error here.
            const double analog =
                filter_response::analogMagnitude(c.n2, c.n1, c.n0, c.d2, c.d1, c.d0, kTwoPi * f);
            correctedWorst =
                std::max(correctedWorst, std::fabs(dB(digitalMagnitude(corrected, f, fs) / analog)));
            plainWorst = std::max(plainWorst, std::fabs(dB(digitalMagnitude(plain, f, fs) / analog)));
        }
        EXPECT_LT(correctedWorst, c.correctedTolerance) << c.what;
        EXPECT_GT(plainWorst, c.plainDrift) << c.what;
    }
}

TEST(DesignCorrectedPeak, LowFrequenciesComeOutAsThePlainDesign)
{
    BiquadSection plain, corrected;
    plain.sampleRate = 48000.0f;
    // At 60 Hz and 48 kHz the bilinear shift is only about five parts in a million, so the
    // correction has next to nothing to do and must not disturb the response.
    designPeak(plain, 6.0f, 60.0f, 1.0f);
    designCorrectedPeak(corrected, 48000.0f, 6.0f, 60.0f, 1.0f);
    for (double f : {20.0, 60.0, 200.0, 2000.0})
        EXPECT_NEAR(dB(digitalMagnitude(corrected, f, 48000.0)), dB(digitalMagnitude(plain, f, 48000.0)),
                    0.02)
            << f;
}

TEST(CorrectedDesigns, GainsBelowTheDeadBandGiveTheIdentityAndKeepTheHistory)
{
    for (int design = 0; design < 3; ++design)
    {
        BiquadSection section;
        // Neither coefficient has its identity value, so a design that returned early without
        // writing would be caught. The history values must come through unchanged.
        section.b0 = 0.3f;
        section.a1 = 0.2f;
        section.x1 = 0.5f;
        section.y2 = -0.25f;
        if (design == 0)
            designCorrectedPeak(section, 48000.0f, 0.005f, 1000.0f, 1.0f);
        else if (design == 1)
            designCorrectedHighShelf(section, 48000.0f, -0.005f, 1000.0f, 1.0f, 1.0f);
        else
            designCorrectedLowShelf(section, 48000.0f, 0.009f, 1000.0f, 1.0f, 1.0f);
        EXPECT_EQ(section.b0, 1.0f) << design;
        EXPECT_EQ(section.a1, 0.0f) << design;
        EXPECT_EQ(section.x1, 0.5f) << design;
        EXPECT_EQ(section.y2, -0.25f) << design;
    }
}

TEST(CorrectedDesigns, ShelvesKeepTheirDcAndNyquistGains)
{
    constexpr double fs = 48000.0;
    BiquadSection low;
    designCorrectedLowShelf(low, float(fs), 6.0f, 3000.0f, 0.7f, 0.7f);
    // At z = 1 the response is the sum of the b coefficients over 1 - a1 - a2; the minus signs
    // follow from the section adding its feedback terms. A 6 dB low shelf must give about 1.995.
    EXPECT_NEAR((low.b0 + low.b1 + low.b2) / (1.0 - low.a1 - low.a2), std::pow(10.0, 6.0 / 20.0), 1e-4);

    BiquadSection high;
    designCorrectedHighShelf(high, float(fs), 6.0f, 8000.0f, 0.7f, 0.7f);
    const double w = kTwoPi * 8000.0;
    // The square root of the linear gain, since a * a is the full 6 dB.
    const double a = std::pow(10.0, 6.0 / 40.0);
    const double analogAtNyquist =
        filter_response::analogMagnitude(a * a, a / 0.7 * w, w * w, 1.0, w / 0.7, w * w, M_PI * fs);
    // At z = -1 the odd coefficients change sign, which gives the gain at the Nyquist frequency.
    // It has to equal the analog gain at 24 kHz, not the shelf's final value at infinite
    // frequency.
    EXPECT_NEAR((high.b0 - high.b1 + high.b2) / (1.0 + high.a1 - high.a2), analogAtNyquist, 1e-4);
}

TEST(CorrectBiquadPrototype, ANegativeZeroDampingIsCorrectedSymmetrically)
{
    const double w = 2.0 * M_PI * 9000.0;
    BiquadraticFilter positive, negative;
    for (BiquadraticFilter* f : {&positive, &negative})
    {
        f->analogNum[0] = w * w;
        // The only difference between the two prototypes is the sign of this term, so their
        // corrected forms may differ only there.
        f->analogNum[1] = (f == &positive ? 1.0 : -1.0) * 0.8 * w;
        f->analogNum[2] = 1.0;
        f->analogDen[0] = w * w;
        f->analogDen[1] = 0.5 * w;
        f->analogDen[2] = 1.0;
        correctBiquadPrototype(*f, 48000.0);
    }
    // Without this check the symmetry below would also hold if the correction had left both
    // prototypes alone.
    EXPECT_NE(positive.analogDen[0], w * w); // it was corrected
    EXPECT_DOUBLE_EQ(negative.analogNum[1], -positive.analogNum[1]);
    for (int i : {0, 2})
    {
        EXPECT_DOUBLE_EQ(negative.analogNum[i], positive.analogNum[i]);
        EXPECT_DOUBLE_EQ(negative.analogDen[i], positive.analogDen[i]);
    }
}

TEST(CorrectBiquadPrototype, PrototypesOutsideTheTablesDomainAreOnlyNormalised)
{
    // An unstable prototype (negative damping) has no coordinate on the grids.
    BiquadraticFilter filter;
    const double w = 2.0 * M_PI * 1000.0;
    const double num[] = {2.0 * w * w, 0.0, 0.0};
    // Dividing by the leading 2 gives a damping of -0.1. The filter must come back as exactly that
    // normalised prototype, with no table factor applied.
    const double den[] = {2.0 * w * w, -0.2 * w, 2.0};
    for (int i = 0; i < 3; ++i)
    {
        filter.analogNum[i] = num[i];
        filter.analogDen[i] = den[i];
    }
    correctBiquadPrototype(filter, 48000.0);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_DOUBLE_EQ(filter.analogNum[i], num[i] / 2.0);
        EXPECT_DOUBLE_EQ(filter.analogDen[i], den[i] / 2.0);
    }
}

TEST(ResponseSurfaceSets, FactorsAreCloseToOneAtTheLowestFrequency)
{
    // These are the codes BiquadraticFilter::classify gives for numerators with at least one
    // nonzero coefficient; the all-zero class 9 is left out.
    for (int numeratorClass : {0, 1, 2, 3, 6, 7, 8})
    {
        const ResponseSurfaceSet& set = responseSurfaceSet(numeratorClass);
        for (double v : {0.0, 0.5, 1.0})
        {
            double t0 = 0.0, damping = 0.0;
            // Sets have two, three or four coordinates depending on the numerator class. The first
            // is held at 0, the low-frequency end, and the last is varied through v.
            switch (set.t0->dimensions())
            {
            case 2:
                t0 = set.t0->evaluate(0.0, v);
                // A two-dimensional set may have no t2, in which case its damping factor is in t1.
                damping = (set.t2 ? set.t2 : set.t1)->evaluate(0.0, v);
                break;
            case 3:
                t0 = set.t0->evaluate(0.0, 0.0, v);
                damping = set.t2->evaluate(0.0, 0.0, v);
                break;
            default:
                t0 = set.t0->evaluate(0.0, 0.0, 0.5, v);
                damping = set.t2->evaluate(0.0, 0.0, 0.5, v);
                break;
            }
            // Near DC the analog and digital responses agree, so a factor away from 1 would alter
            // filters that need no correction.
            EXPECT_NEAR(t0, 1.0, 0.01) << "class " << numeratorClass << ", v " << v;
            EXPECT_NEAR(damping, 1.0, 0.02) << "class " << numeratorClass << ", v " << v;
        }
    }
}

TEST(ResponseSurfaceSets, ExtrapolateLinearlyBeyondTheSampleRateAndTheLargestDamping)
{
    // High-pass set: u runs to 1 (the sample rate) in steps of 0.02, v to 1.2
    // (a damping of 25) in steps of 0.05.
    const ResponseSurface& t0 = *responseSurfaceSet(0).t0;
    for (double v : {0.3, 0.8})
    {
        const double last = t0.evaluate(1.0, v), before = t0.evaluate(0.98, v);
        // 1.1 lies 0.1 past the end, which is five grid steps of 0.02, so the difference across
        // the last cell is added five times.
        EXPECT_NEAR(t0.evaluate(1.1, v), last + 5.0 * (last - before), 1e-9) << v;
    }
    const double last = t0.evaluate(0.5, 1.2), before = t0.evaluate(0.5, 1.15);
    // The same along v: 1.4 is 0.2 past the end, or four steps of 0.05.
    EXPECT_NEAR(t0.evaluate(0.5, 1.4), last + 4.0 * (last - before), 1e-9);
}
