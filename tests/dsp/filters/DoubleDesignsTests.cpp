/*
 * Holds the double-precision peak and shelf designs to their target gains and to the float
 * designs. Every case designs one section of either precision from the same numbers at 48 kHz,
 * checks the gain where the shape should reach it, then compares the two responses in decibels at
 * four frequencies. The sample rate has to be set on both sections first, because the design calls
 * take none.
 */
#include "dsp/filters/DoubleDesigns.h"

#include "dsp/filters/BiquadSection.h"
#include "dsp/filters/FilterDesigns.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

namespace
{
double gainDbAt(const BiquadSectionD& s, float hz)
{
    // A magnitude of 2 reads as 6.02 dB.
    return 20.0 * std::log10(std::abs(s.responseAt(hz)));
}

TEST(DoubleDesigns, ShapesReachTheirGainsAndMatchTheFloatDesigns)
{
    struct Case
    {
        int shape; // 0 peak, 1 low shelf, 2 high shelf
        double gainDb, hz, q;
    };
    for (const Case& c : {Case{0, 2.5, 65.0, 0.7}, Case{0, -3.2, 63.0, 0.6}, Case{0, -0.8, 6000.0, 0.4},
                          Case{1, 4.0, 120.0, 0.7}, Case{1, -5.0, 120.0, 0.7}, Case{2, -1.0, 6000.0, 0.46},
                          Case{2, 3.0, 2000.0, 0.7}})
    {
        BiquadSectionD d;
        d.setSampleRate(48000.0f);
        BiquadSection f;
        f.sampleRate = 48000.0f;
        const float g = static_cast<float>(c.gainDb), hz = static_cast<float>(c.hz),
                    q = static_cast<float>(c.q);
        if (c.shape == 0)
        {
            designPeakD(d, c.gainDb, c.hz, c.q);
            designPeak(f, g, hz, q);
            // the bilinear transform without prewarping moves the centre a little
            EXPECT_NEAR(gainDbAt(d, hz), c.gainDb, 0.02);
        }
        else if (c.shape == 1)
        {
            designLowShelfD(d, c.gainDb, c.hz, c.q, c.q);
            designLowShelf(f, g, hz, q, q);
            // Points just above 0 Hz and just below Nyquist stand for the two ends of the shelf.
            EXPECT_NEAR(gainDbAt(d, 0.01f), c.gainDb, 1e-6);
            EXPECT_NEAR(gainDbAt(d, 23999.0f), 0.0, 0.01);
        }
        else
        {
            designHighShelfD(d, c.gainDb, c.hz, c.q, c.q);
            designHighShelf(f, g, hz, q, q);
            EXPECT_NEAR(gainDbAt(d, 0.01f), 0.0, 1e-6);
            // The bilinear transform puts infinite analog frequency at Nyquist, so the shelf has
            // its full gain there.
            EXPECT_NEAR(gainDbAt(d, 24000.0f), c.gainDb, 1e-3);
        }
        // the float design's own coefficient rounding shows below 100 Hz
        for (float at : {20.0f, 100.0f, 1000.0f, 10000.0f})
            EXPECT_NEAR(gainDbAt(d, at), 20.0 * std::log10(f.magnitudeAt(at)), 0.01)
                << "shape " << c.shape << " " << c.gainDb << " dB at " << at << " Hz";
    }
}
} // namespace
