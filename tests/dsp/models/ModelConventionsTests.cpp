/*
 * Checks three helpers that models share: a filter designer meant to match the allocating designs,
 * the conversion of parameters through a descriptor table, and a cache for response curves. Each
 * is called directly, with TAPI550A supplying the table for the parameter tests. The designer is
 * held to exact equality with the reference designs, and the cache is judged by how often it calls
 * back to compute.
 */
#include "dsp/filters/AnalogSectionDesigns.h"
#include "dsp/filters/CorrectedBiquadDesigns.h"
#include "dsp/models/ModelInfo.h"
#include "dsp/models/RealtimeCorrectedDesigner.h"
#include "dsp/models/ResponseCurveCache.h"
#include "dsp/models/TAPI550A.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
// Exact comparison on purpose: both designs must round alike at each step, not merely come close.
void expectSameCoefficients(const BiquadSection& a, const BiquadSection& b)
{
    EXPECT_EQ(a.b0, b.b0);
    EXPECT_EQ(a.b1, b.b1);
    EXPECT_EQ(a.b2, b.b2);
    EXPECT_EQ(a.a1, b.a1);
    EXPECT_EQ(a.a2, b.a2);
}

TEST(RealtimeCorrectedDesigner, DesignsTheSameSectionsAsTheAllocatingDesigns)
{
    struct Prototype
    {
        float n2, n1, n0, d2, d1, d0;
    };
    const float w = 6.2831853f * 3000.0f;
    // Each row holds the s^2, s and constant coefficients of numerator and denominator. At w only
    // the s terms of the peak row remain, so its gain there is 2 / 0.5 = 4.
    const Prototype prototypes[] = {
        {1, 2 * w, w * w, 1, 0.5f * w, w * w}, // peak
        {0, 0, w * w, 1, 1.4f * w, w * w},     // low-pass
        {1, 0, 0, 1, 0.7f * w, w * w},         // high-pass
        {0, w, 0, 1, w, w * w},                // band-pass
    };
    // One designer serves all the designs below, so anything left over from an earlier design
    // would show up in a later one.
    RealtimeCorrectedDesigner designer;
    for (float rate : {44100.0f, 96000.0f})
        for (const Prototype& p : prototypes)
        {
            BiquadSection expected, designed;
            designCorrectedBiquad(expected, rate, p.n2, p.n1, p.n0, p.d2, p.d1, p.d0);
            designer.design(designed, rate, p.n2, p.n1, p.n0, p.d2, p.d1, p.d0);
            expectSameCoefficients(designed, expected);
        }

    // third order: (numerator, denominator) highest power first
    const std::vector<std::pair<Polynomial, Polynomial>> cubics = {
        {Polynomial(1, 0, 0, 0), Polynomial(1, 3000, 4e6f, 2e9f)},        // high-pass, one real pole
        {Polynomial(5e9f), Polynomial(1, 2e4f, 2e8f, 5e9f)},              // low-pass
        {Polynomial(2, 900, 3e4f, 2e5f), Polynomial(1, 700, 2e4f, 1e5f)}, // shelf-like, real roots
        {Polynomial(1, 0, 0), Polynomial(1, 60, 1200, 8000)},             // two zeros
    };
    for (const auto& [n, d] : cubics)
    {
        BiquadSection expected, designed;
        FirstOrderSection expectedFirst, designedFirst;
        ASSERT_TRUE(expected.setFromAnalogPolynomials(expectedFirst, n, d));
        ASSERT_TRUE(designer.designThirdOrder(designed, designedFirst, n, d));
        expectSameCoefficients(designed, expected);
        EXPECT_EQ(designedFirst.b0, expectedFirst.b0);
        EXPECT_EQ(designedFirst.b1, expectedFirst.b1);
        EXPECT_EQ(designedFirst.a1, expectedFirst.a1);
    }
    BiquadSection unchanged;
    FirstOrderSection unchangedFirst;
    // The denominator is only of second order, so the call must refuse and leave the section with
    // the b0 it was constructed with.
    EXPECT_FALSE(designer.designThirdOrder(unchanged, unchangedFirst, Polynomial(1.0f), Polynomial(1, 2, 3)));
    EXPECT_EQ(unchanged.b0, 1.0f);
}

TEST(ModelParameters, IndicesOutsideTheTableAreRefusedBeforeAnyRowIsRead)
{
    const ParameterDescriptor* table = TAPI550A::parameterTable();
    // One below the table, the first index past its end, and one so large that reading its row
    // would land far outside.
    for (int index : {-1, static_cast<int>(TAPI550A::kParameterCount), 1 << 30})
    {
        float value = 7.0f;
        EXPECT_EQ(normaliseByTable(table, TAPI550A::kParameterCount, index, value), -1.0f);
        EXPECT_EQ(value, 7.0f);
    }
    float value = 9.0f;
    EXPECT_EQ(normaliseByTable(table, TAPI550A::kParameterCount, TAPI550A::kCue, value), 1.0f);
    EXPECT_EQ(value, 4.0f) << "clamped in place";
}

TEST(ModelParameters, SteppedRowsRoundHalvesAwayFromZero)
{
    TAPI550A model;
    // This is the case that tells the rounding rules apart: rounding halves to even would turn 0.5
    // into 0. The 1.5 below becomes 2 under either rule.
    EXPECT_EQ(model.setNormalisedParameter(TAPI550A::kHighMode, 0.5f, true), 1.0f); // 0..1
    EXPECT_EQ(model.setNormalisedParameter(TAPI550A::kCue, 0.3f, true), 1.0f);      // 0..4: 1.2
    EXPECT_EQ(model.setNormalisedParameter(TAPI550A::kCue, 0.375f, true), 2.0f);    // 1.5
}

TEST(ResponseCurveCache, AnswersItsKindsAndRecomputesOnlyWhenChanged)
{
    ResponseCurveCache cache;
    int computations = 0;
    auto compute = [&](float* values, int count)
    {
        ++computations;
        for (int i = 0; i < count; ++i)
            values[i] = static_cast<float>(i);
    };
    struct Case
    {
        int kind;
        float argument;
        int expected;
    };
    // Kind 5 reverses kind 3: 22 maps to 0 in the one and 0 to 22 in the other. Arguments of 0 or
    // less give 0 in kind 3. Only the kind 6 case needs the curve, which is why the eight requests
    // end with a single computation.
    for (const Case& c : {Case{3, 22.0f, 0}, Case{3, 10.0f, -11}, Case{3, 0.0f, 0}, Case{3, -5.0f, 0},
                          Case{5, 0.0f, 22}, Case{5, 100.0f, 19999}, Case{4, 1.0f, 0}, Case{6, 0.0f, 100}})
    {
        std::vector<float> buffer(100, 0.0f);
        // The argument travels in the first element of the buffer that also receives a curve.
        buffer[0] = c.argument;
        EXPECT_NEAR(cache.request(c.kind, buffer.data(), 100, compute), c.expected, 1)
            << c.kind << " " << c.argument;
    }
    EXPECT_EQ(computations, 1);
    std::vector<float> buffer(100);
    cache.request(6, buffer.data(), 100, compute);
    EXPECT_EQ(computations, 1) << "cached";
    cache.request(6, buffer.data(), 50, compute);
    EXPECT_EQ(computations, 2) << "another length is another curve";
    cache.markChanged();
    cache.request(6, buffer.data(), 50, compute);
    EXPECT_EQ(computations, 3);

    EXPECT_EQ(cache.request(6, nullptr, 10, compute), 0);
    EXPECT_EQ(cache.request(6, buffer.data(), 0, compute), 0);
    // One element more than the cache can hold: the request must be refused whole, not cut to the
    // capacity, so the last element keeps its -1.
    std::vector<float> tooLong(ResponseCurveCache::kCapacity + 1, -1.0f);
    EXPECT_EQ(cache.request(6, tooLong.data(), ResponseCurveCache::kCapacity + 1, compute), 0);
    EXPECT_EQ(tooLong.back(), -1.0f);
}
} // namespace
