/*
 * Verifies the float equaliser designs (peak, shelves, tilt, band shelf) and the splitting of a
 * second-order prototype into two first-order sections. The tests design a section, then read its
 * magnitude at DC, at Nyquist or in between and compare it with a target gain, an analog prototype
 * or another section. Peak, shelf and tilt gains are in decibels, while the band shelf takes
 * linear gains. The designs read the sample rate from the section, so it is set before they run.
 */
#include "dsp/filters/FilterDesigns.h"

#include <gtest/gtest.h>

#include "dsp/FilterResponse.h"
#include "dsp/maths/Decibels.h"

#include <cmath>

using filter_response::analogMagnitude;
using filter_response::warpedOmega;

namespace
{

BiquadSection sectionAt(float sampleRate)
{
    BiquadSection section;
    section.setSampleRate(sampleRate);
    return section;
}

using ShelfDesign = void (*)(BiquadSection&, float, float, float, float);

} // namespace

TEST(FilterDesigns, PeakBoostReachesItsGainAndACutIsItsExactInverse)
{
    BiquadSection boost = sectionAt(48000.0f);
    designPeak(boost, 6.0f, 1000.0f, 1.0f);
    // 10^(6 / 20) = 1.99526.
    EXPECT_NEAR(boost.magnitudeAt(1000.0f), 1.99526f, 2e-5f);

    // A product of 1 away from the centre too means that the cut swaps the numerator and
    // denominator of the boost, so a boost followed by an equal cut cancels over the whole
    // spectrum.
    for (float gainDb : {1.5f, 6.0f, 12.0f})
    {
        BiquadSection up = sectionAt(44100.0f), down = sectionAt(44100.0f);
        designPeak(up, gainDb, 450.0f, 0.4f);
        designPeak(down, -gainDb, 450.0f, 0.4f);
        for (float f : {20.0f, 200.0f, 450.0f, 2000.0f, 20000.0f})
            EXPECT_NEAR(up.magnitudeAt(f) * down.magnitudeAt(f), 1.0f, 1e-4f) << gainDb << " dB at " << f;
    }
}

TEST(FilterDesigns, EqualiserDesignsInsideTheirDeadBandAreTheIdentityAndKeepTheHistory)
{
    // The gains lie just inside the dead band: under 0.01 dB for the decibel designs, and within
    // one percent of 1 for both linear gains of the band shelf.
    const struct
    {
        const char* name;
        void (*design)(BiquadSection&);
    } cases[] = {
        {"peak", [](BiquadSection& s) { designPeak(s, 0.009f, 1000.0f, 1.0f); }},
        {"peak cut", [](BiquadSection& s) { designPeak(s, -0.009f, 1000.0f, 1.0f); }},
        {"high shelf", [](BiquadSection& s) { designHighShelf(s, 0.005f, 6000.0f, 0.46f, 0.46f); }},
        {"low shelf", [](BiquadSection& s) { designLowShelf(s, -0.005f, 120.0f, 0.7f, 0.7f); }},
        {"tilt", [](BiquadSection& s) { designTiltShelf(s, 0.0f, 800.0f, 0.7f, 0.7f); }},
        {"band shelf", [](BiquadSection& s) { designBandShelf(s, 100.0f, 1.009f, 5000.0f, 0.995f); }},
    };
    for (const auto& c : cases)
    {
        BiquadSection section = sectionAt(48000.0f);
        // Starts from a working low-pass with a non-zero y1. A design that merely returned early
        // would leave these coefficients behind and fail, and one that reset the section would
        // lose y1.
        section.designLowpass(500.0f, 1.0f);
        section.processSample(1.0f);
        const float y1 = section.y1;
        c.design(section);
        EXPECT_EQ(section.b0, 1.0f) << c.name;
        EXPECT_EQ(section.b1, 0.0f) << c.name;
        EXPECT_EQ(section.b2, 0.0f) << c.name;
        EXPECT_EQ(section.a1, 0.0f) << c.name;
        EXPECT_EQ(section.a2, 0.0f) << c.name;
        EXPECT_EQ(section.y1, y1) << c.name;
    }
}

TEST(FilterDesigns, ShelvesHaveTheirGainsAtDcAndNyquist)
{
    // A shelf changes one end and leaves the other at 1, for example 10^(-1 / 20) = 0.891251 for
    // -1 dB. The tilt shares its gain between the ends: +6 dB gives -3 dB at DC and +3 dB at
    // Nyquist.
    const struct
    {
        const char* name;
        ShelfDesign design;
        float gainDb, frequency, q1, q2;
        float dc, nyquist;
    } cases[] = {
        {"high shelf of the XT revision", designHighShelf, -1.0f, 6000.0f, 0.46f, 0.46f, 1.0f, 0.891251f},
        {"high shelf +3", designHighShelf, 3.0f, 2000.0f, 0.7f, 0.7f, 1.0f, decibelsToGain(3.0f)},
        {"high shelf -3", designHighShelf, -3.0f, 2000.0f, 0.7f, 0.7f, 1.0f, decibelsToGain(-3.0f)},
        {"low shelf +3", designLowShelf, 3.0f, 120.0f, 0.7f, 0.7f, decibelsToGain(3.0f), 1.0f},
        {"low shelf -3", designLowShelf, -3.0f, 120.0f, 0.7f, 0.7f, decibelsToGain(-3.0f), 1.0f},
        {"low shelf +4 harmonics", designLowShelf, 4.0f, 120.0f, 0.7f, 0.7f, decibelsToGain(4.0f), 1.0f},
        {"tilt +6", designTiltShelf, 6.0f, 800.0f, 0.7f, 1.0f, decibelsToGain(-3.0f), decibelsToGain(3.0f)},
        {"tilt -6", designTiltShelf, -6.0f, 800.0f, 0.7f, 1.0f, decibelsToGain(3.0f), decibelsToGain(-3.0f)},
    };
    for (const float sampleRate : {44100.0f, 96000.0f})
        for (const auto& c : cases)
        {
            BiquadSection section = sectionAt(sampleRate);
            c.design(section, c.gainDb, c.frequency, c.q1, c.q2);
            // Float coefficients of a low corner (poles near z = 1) hold the
            // DC gain to about 0.01 dB; Nyquist is exact.
            EXPECT_NEAR(section.magnitudeAt(0.0f), c.dc, 1.2e-3f * c.dc) << c.name << " at " << sampleRate;
            // Nyquist corresponds to infinite analog frequency, where the ratio of the leading
            // coefficients alone sets the gain.
            EXPECT_NEAR(section.magnitudeAt(sampleRate / 2.0f), c.nyquist, 1e-4f)
                << c.name << " at " << sampleRate;
        }
}

TEST(FilterDesigns, ShelvesFollowTheirAnalogPrototypesBetweenTheEnds)
{
    const float sampleRate = 48000.0f;
    const double w = 6.2831855 * 1000.0;
    // Square roots of the linear gains: a = 1.4125 with a * a = 1.9953 for +6 dB, and b = 1 / a.
    const double a = std::pow(10.0, 6.0 / 40.0), b = std::pow(10.0, -6.0 / 40.0);
    // Two different values, so that a design which swaps its q arguments fails.
    const double q1 = 0.7, q2 = 0.9;
    // Each cut is the reciprocal of the boost of its kind, scaled by b * b. Hence q1 belongs to
    // the numerator of a boost but to the denominator of a cut, and q2 to the opposite side. The
    // high boost runs from w^2 / w^2 = 1 at DC to a * a at infinite frequency.
    const struct
    {
        const char* name;
        ShelfDesign design;
        float gainDb;
        double n2, n1, n0, d2, d1, d0;
    } cases[] = {
        {"high boost", designHighShelf, 6.0f, a * a, a / q1 * w, w * w, 1, w / q2, w * w},
        {"high cut", designHighShelf, -6.0f, b * b, b * b / q2 * w, b * b * w * w, 1, b / q1 * w,
         b * b * w * w},
        {"low boost", designLowShelf, 6.0f, 1, a / q1 * w, a * a * w * w, 1, w / q2, w * w},
        {"low cut", designLowShelf, -6.0f, b * b, b * b / q2 * w, b * b * w * w, b * b, b / q1 * w, w * w},
    };
    for (const auto& c : cases)
    {
        BiquadSection section = sectionAt(sampleRate);
        c.design(section, c.gainDb, 1000.0f, static_cast<float>(q1), static_cast<float>(q2));
        for (double f : {100.0, 700.0, 1000.0, 1500.0, 8000.0})
        {
            // The prototype has to be read at the warped frequency. Digital 8000 Hz corresponds to
            // 96000 * tan(pi / 6), about 55426 rad/s or 8821 Hz.
            const double expected =
                analogMagnitude(c.n2, c.n1, c.n0, c.d2, c.d1, c.d0, warpedOmega(f, sampleRate));
            EXPECT_NEAR(section.magnitudeAt(static_cast<float>(f)), expected, 1e-4) << c.name << " " << f;
        }
    }
}

TEST(FilterDesigns, BandShelfHasGainG1AtDcAndG2AtHighFrequencies)
{
    // Two rows have unity on one side only, which must not count as the dead band. The tolerance
    // is scaled by the expected gain, so 0.25 and 3 are held equally tightly.
    const struct
    {
        float f1, g1, f2, g2;
    } cases[] = {{100.0f, 2.0f, 5000.0f, 0.5f},
                 {100.0f, 0.5f, 5000.0f, 2.0f},
                 {200.0f, 1.0f, 3000.0f, 3.0f},
                 {50.0f, 0.25f, 8000.0f, 1.0f}};
    for (const auto& c : cases)
    {
        BiquadSection section = sectionAt(48000.0f);
        designBandShelf(section, c.f1, c.g1, c.f2, c.g2);
        EXPECT_NEAR(section.magnitudeAt(0.0f), c.g1, 1e-4f * c.g1) << c.g1 << " / " << c.g2;
        EXPECT_NEAR(section.magnitudeAt(24000.0f), c.g2, 1e-4f * c.g2) << c.g1 << " / " << c.g2;
    }
}

TEST(FilterDesigns, SplittingASecondOrderPrototypeKeepsItsResponse)
{
    // The first row is (s + 100)(s + 20000) over (s + 400)(s + 50000). The second has the same
    // poles scaled by 2 and the single zero 3 (s + 200), so one of the two sections gets no zero
    // from the numerator.
    const struct
    {
        const char* name;
        float a, b, c, d, e, f;
    } cases[] = {
        {"real zeros and poles", 1.0f, 20100.0f, 2e6f, 1.0f, 50400.0f, 2e7f},
        {"first-order numerator", 0.0f, 3.0f, 600.0f, 2.0f, 100800.0f, 4e7f},
    };
    for (const auto& c : cases)
    {
        FirstOrderSection first, second;
        // Both halves need the rate of the whole, since the split takes no rate and the bilinear
        // transform depends on it.
        first.sampleRate = second.sampleRate = 48000.0f;
        splitSecondOrder(first, second, c.a, c.b, c.c, c.d, c.e, c.f);
        BiquadSection whole = sectionAt(48000.0f);
        whole.designFromAnalog(c.a, c.b, c.c, c.d, c.e, c.f);
        // The bilinear transform of a product is the product of the transforms.
        for (float f : {0.0f, 100.0f, 1000.0f, 8000.0f, 23000.0f})
        {
            const float expected = whole.magnitudeAt(f);
            EXPECT_NEAR(first.magnitudeAt(f) * second.magnitudeAt(f), expected, 2e-4f * expected)
                << c.name << " at " << f;
        }
    }
}
