/*
 * Checks a clipper whose type number selects a curve, against hand-worked points and against its
 * own single-sample functions. configure sets limits and knees, process replaces samples with the
 * curve, and processMeasured also returns how much was taken off. processBlock differs: for the
 * quadratic knee it leaves the curve minus the input, and a hard clipper leaves the block alone.
 * The added forms put the curve of a driven or filtered sample on top of the original.
 */
#include "dsp/saturation/Clipper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace
{
constexpr float kFloatEpsilon = std::numeric_limits<float>::epsilon();

// The members follow the argument order of configure, so the brace lists in the tests depend on
// this order.
struct Config
{
    // As the reference points show, 0 is a hard clip, 1 a quadratic knee, 2 a sine knee, 3 the
    // amount beyond the quadratic curve, and 4 that curve divided by the input, which makes it a
    // gain.
    int type;
    // Lower values carry their own sign and need not mirror the upper ones.
    float upper, lower, kneeUpper, kneeLower;
};

Clipper configured(const Config& c)
{
    Clipper clipper;
    clipper.configure(c.type, c.upper, c.lower, c.kneeUpper, c.kneeLower);
    return clipper;
}

// Works on a copy, so the prototype stays as configured and one point cannot influence the next.
float shaped(const Clipper& prototype, float x)
{
    Clipper clipper = prototype;
    clipper.process(&x, 1);
    return x;
}

} // namespace

TEST(Clipper, CurvesPassTheirReferencePoints)
{
    // The quadratic knee follows x - (x - knee)^2 / (4 * (limit - knee)). At 0.75 that is 0.75 -
    // 0.0625 / 2 = 0.71875.
    const Config soft{1, 1.0f, -1.0f, 0.5f, -0.5f};
    // With the knees at 0 the whole range is curved: 8 gives 8 - 64 / 64 = 7, and -12 gives -12 +
    // 144 / 48 = -9. The ceilings are reached at 32 and -24.
    const Config harmonics{1, 16.0f, -12.0f, 0.0f, 0.0f};
    const Config hard{0, 0.8f, -0.6f, 0.0f, 0.0f};
    // The sine knee is knee + (limit - knee) * sin((x - knee) / (limit - knee)), which meets the
    // limit a quarter period in, at 0.5 + 0.5 * pi / 2.
    const Config sine{2, 1.0f, -1.0f, 0.5f, -0.5f};
    // Below the knee nothing is removed, so the output is 0. At 0.3 it is 0.05^2 / (4 * 0.1) =
    // 0.00625, and past the knee it is x minus the limit, 1 - 0.35 = 0.65.
    const Config overshoot{3, 0.35f, 0.0f, 0.25f, 0.0f};
    // Between the knees the gain is 1 whatever the sign; at 4 the curve gives 1, so the gain is 1
    // / 4.
    const Config ratio{4, 1.0f, -1.0f, 0.5f, -0.5f};
    const struct
    {
        const char* name;
        Config config;
        float x, y;
    } cases[] = {
        {"soft inside", soft, 0.4f, 0.4f},
        {"soft knee", soft, 0.75f, 0.71875f},
        {"soft end", soft, 1.5f, 1.0f},
        {"soft beyond", soft, 7.0f, 1.0f},
        {"soft lower beyond", soft, -2.0f, -1.0f},
        {"soft lower knee", soft, -0.75f, -0.71875f},
        {"harmonics upper knee", harmonics, 8.0f, 7.0f},
        {"harmonics upper ceiling", harmonics, 40.0f, 16.0f},
        {"harmonics lower knee", harmonics, -12.0f, -9.0f},
        {"harmonics lower ceiling", harmonics, -30.0f, -12.0f},
        {"hard above", hard, 0.9f, 0.8f},
        {"hard below", hard, -0.7f, -0.6f},
        {"hard inside", hard, 0.3f, 0.3f},
        {"sine knee", sine, 0.5f + 0.5f * 0.5f, 0.5f + 0.5f * std::sin(0.5f)},
        {"sine end", sine, 0.5f + 0.5f * 1.5707964f, 1.0f},
        {"sine lower knee", sine, -0.75f, -0.5f - 0.5f * std::sin(0.5f)},
        {"overshoot below knee", overshoot, 0.2f, 0.0f},
        {"overshoot in knee", overshoot, 0.3f, 0.00625f},
        {"overshoot beyond", overshoot, 1.0f, 0.65f},
        {"ratio between knees", ratio, 0.3f, 1.0f},
        {"ratio between knees negative", ratio, -0.49f, 1.0f},
        {"ratio in knee", ratio, 0.75f, 0.71875f / 0.75f},
        {"ratio beyond", ratio, 4.0f, 0.25f},
        {"ratio lower beyond", ratio, -2.0f, 0.5f},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(shaped(configured(c.config), c.x), c.y, 1e-6f) << c.name;
}

TEST(Clipper, QuadraticKneeLeavesTheLineAndReachesTheLimitSmoothly)
{
    const Config configs[] = {
        {1, 1.0f, -1.0f, 0.5f, -0.5f}, {1, 16.0f, -12.0f, 0.0f, 0.0f}, {1, 1.3f, -1.3f, 0.7f, -0.7f}};
    for (const auto& c : configs)
    {
        const Clipper clipper = configured(c);
        const float h = 1e-3f;
        for (float side : {1.0f, -1.0f})
        {
            const float knee = side > 0 ? c.kneeUpper : c.kneeLower;
            const float limit = side > 0 ? c.upper : c.lower;
            // The parabola flattens out at twice the limit minus the knee: 1.5 for limit 1 and
            // knee 0.5, and -24 for limit -12 and knee 0.
            const float end = 2.0f * limit - knee;
            EXPECT_NEAR(clipper.clipSample(knee + side * h), knee + side * h, 1e-4f);
            // Measured between h and 2h past the knee, the slope is already 1 - 3h / (4 * (limit -
            // knee)). For a width of 0.5 that is 0.9985, which is why the tolerance is 2e-3.
            EXPECT_NEAR((clipper.clipSample(knee + 2 * side * h) - clipper.clipSample(knee + side * h)) /
                            (side * h),
                        1.0f, 2e-3f)
                << "slope 1 at the knee start";
            // One step before the end the curve is short of the limit by h^2 / (4 * (limit -
            // knee)), at most about 5e-7 here.
            EXPECT_NEAR(clipper.clipSample(end - side * h), limit, 1e-4f);
            EXPECT_NEAR(clipper.overshoot(0.0f), 0.0f, 0.0f);
        }
    }
}

TEST(Clipper, BlockResidualExistsOnlyForTheQuadraticKnee)
{
    SampleBlock block;
    // The ramp runs from -2 to 1.875 and so crosses both knees and both limits, with exactly 0 at
    // index 16.
    for (int i = 0; i < kBlockSize; ++i)
        block[i] = static_cast<float>(i - 16) * 0.125f;
    const SampleBlock original(block);

    Clipper hard = configured({0, 0.5f, -0.5f, 0.0f, 0.0f});
    hard.processBlock(block);
    for (int i = 0; i < kBlockSize; ++i)
        EXPECT_EQ(block[i], original[i]);

    Clipper soft = configured({1, 1.0f, -1.0f, 0.5f, -0.5f});
    soft.processBlock(block);
    for (int i = 0; i < kBlockSize; ++i)
        EXPECT_FLOAT_EQ(block[i], soft.clipSample(original[i]) - original[i]) << i;
    EXPECT_EQ(block[16], 0.0f) << "a sample inside the knees leaves no residual";

    Clipper harmonics = configured({1, 16.0f, -12.0f, 0.0f, 0.0f});
    SampleBlock unit;
    unit.fill(SampleBlock::kFillOnes);
    unit[1] = -1.0f;
    harmonics.processBlock(unit);
    // At 1 the residual is -1 / (4 * 16) and at -1 it is +1 / (4 * 12); the different limits make
    // the curve asymmetric.
    EXPECT_NEAR(unit[0], -1.0f / 64.0f, 1e-7f);
    EXPECT_NEAR(unit[1], 1.0f / 48.0f, 1e-7f);
}

TEST(Clipper, BlockResidualIsTheSampleCurveMinusTheInputInEveryRegion)
{
    // the knee starts, the ends of the knees and the limits, each with its neighbours
    const float inf = std::numeric_limits<float>::infinity();
    const float values[] = {0.5f,
                            std::nextafter(0.5f, 1.0f),
                            1.2f,
                            1.5f,
                            std::nextafter(1.5f, 0.0f),
                            1.5f,
                            4.0f,
                            -0.5f,
                            std::nextafter(-0.5f, -1.0f),
                            -1.1f,
                            -1.5f,
                            -1.6f,
                            -9.0f,
                            0.0f,
                            -0.0f,
                            1e-30f,
                            inf,
                            -inf,
                            0.25f,
                            -0.75f,
                            1.0f,
                            -1.0f,
                            0.75f,
                            std::nextafter(-1.5f, 0.0f),
                            3e38f,
                            -3e38f,
                            0.6f,
                            0.9f,
                            -0.6f,
                            -0.9f,
                            0.1f,
                            -0.1f};
    static_assert(std::size(values) == kBlockSize);
    Clipper soft = configured({1, 1.0f, -1.0f, 0.5f, -0.5f});
    SampleBlock block;
    for (int i = 0; i < kBlockSize; ++i)
        block[i] = values[i];
    soft.processBlock(block);
    for (int i = 0; i < kBlockSize; ++i)
    {
        const float v = values[i];
        // The block path must agree bit for bit with the single-sample residual, including at the
        // boundaries and their nearest neighbours.
        EXPECT_EQ(block[i], soft.removedSample(v)) << v;
        const float curveMinusInput = soft.clipSample(v) - v;
        // Subtracting v rounds at the scale of v, so the tolerance grows with it. For infinite
        // input the difference is infinite too, where a tolerance would be meaningless, so it is
        // compared directly.
        if (std::isfinite(curveMinusInput))
            EXPECT_NEAR(block[i], curveMinusInput, 2.0f * kFloatEpsilon * std::max(std::fabs(v), 1.0f)) << v;
        else
            EXPECT_EQ(block[i], curveMinusInput) << v;
    }

    block.fill(SampleBlock::kFillOnes);
    // The NaN sits among ones, which lie in the upper knee, so the neighbour checked below has a
    // non-zero residual of -0.125.
    block[7] = std::numeric_limits<float>::quiet_NaN();
    soft.processBlock(block);
    EXPECT_TRUE(std::isnan(block[7])) << "a NaN stays NaN";
    EXPECT_EQ(block[6], soft.clipSample(1.0f) - 1.0f) << "and touches no other sample";
}

TEST(Clipper, BlockResidualOfQuietSamplesKeepsItsPrecision)
{
    // Subtracting x from a curve value near x would leave only a few bits of x^2 / 64.
    struct Case
    {
        float x;
        float residual;
    };
    // For 1e-4 the residual is about 1.6e-10, while neighbouring floats near 1e-4 are about 7e-12
    // apart. A subtraction would resolve it to only some 20 steps, so the residual has to be
    // computed directly from x^2.
    const Case cases[] = {{1e-4f, -1e-8f / 64.0f},
                          {1e-3f, -1e-6f / 64.0f},
                          {0.01f, -1e-4f / 64.0f},
                          {-1e-3f, 1e-6f / 48.0f},
                          {-0.02f, 4e-4f / 48.0f}};
    Clipper harmonics = configured({1, 16.0f, -12.0f, 0.0f, 0.0f});
    SampleBlock block;
    block.fill(SampleBlock::kFillZeros);
    for (size_t i = 0; i < std::size(cases); ++i)
        block[static_cast<int>(i)] = cases[i].x;
    harmonics.processBlock(block);
    // The tolerance is relative to the residual, since a fixed one suited to larger samples would
    // accept 0 here.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_NEAR(block[static_cast<int>(i)], cases[i].residual, 1e-6f * std::fabs(cases[i].residual))
            << cases[i].x;
}

TEST(Clipper, MeasuredProcessingReturnsTheAmountRemoved)
{
    Clipper soft = configured({1, 1.0f, -1.0f, 0.5f, -0.5f});
    // All five samples lie within the knees at -0.5 and 0.5, so the result is exactly 0.
    float quiet[5] = {0.1f, -0.2f, 0.45f, -0.49f, 0.0f};
    EXPECT_EQ(soft.processMeasured(quiet, 5), 0.0f);
    float loud[3] = {0.75f, -3.0f, 0.2f};
    // The return value adds up magnitudes: 0.03125 from the knee, 2 from -3 being held at -1, and
    // 0 from 0.2. The sign of the removed part does not cancel.
    EXPECT_NEAR(soft.processMeasured(loud, 3), (0.75f - 0.71875f) + 2.0f, 1e-6f);
    EXPECT_EQ(loud[1], -1.0f);
    EXPECT_EQ(soft.processMeasured(loud, 0), 0.0f);

    // A type number without a curve leaves the samples as they are and reports nothing removed.
    Clipper unknown = configured({9, 1.0f, -1.0f, 0.5f, -0.5f});
    float samples[2] = {5.0f, -5.0f};
    EXPECT_EQ(unknown.processMeasured(samples, 2), 0.0f);
    unknown.process(samples, 2);
    EXPECT_EQ(samples[0], 5.0f);
}

TEST(Clipper, AddedFormsAddTheCurveOfTheDrivenOrFilteredSample)
{
    Clipper hard = configured({0, 0.5f, -0.5f, 0.0f, 0.0f});
    float samples[3] = {0.1f, 0.4f, -1.0f};
    // The gain applies only to the copy that goes through the curve: 0.4 * 2 = 0.8 clips to 0.5
    // and is added to the undriven 0.4.
    hard.processAdded(samples, 2.0f, 3);
    EXPECT_FLOAT_EQ(samples[0], 0.1f + 0.2f);
    EXPECT_FLOAT_EQ(samples[1], 0.4f + 0.5f);
    EXPECT_FLOAT_EQ(samples[2], -1.0f - 0.5f);

    FirstOrderSection section;
    section.b0 = 0.5f;
    section.b1 = 0.5f;
    float filtered[2] = {0.2f, 0.4f};
    // The section averages the current and the previous input, so the curve sees 0.1 and then 0.5
    // * 0.4 + 0.5 * 0.2 = 0.3. Both stay below the limit.
    hard.processFilteredAdded(filtered, 1.0f, 2, section);
    EXPECT_FLOAT_EQ(filtered[0], 0.2f + 0.1f);
    EXPECT_FLOAT_EQ(filtered[1], 0.4f + 0.3f);
    // The section remembers the raw input, not the sum written back over it, so the in-place write
    // must not feed into the filter.
    EXPECT_EQ(section.x1, 0.4f);

    Clipper ratio = configured({4, 1.0f, -1.0f, 0.5f, -0.5f});
    float untouched[1] = {3.0f};
    // Type 4 yields a gain rather than a signal, and the added form leaves the sample unchanged
    // for it.
    ratio.processAdded(untouched, 1.0f, 1);
    EXPECT_EQ(untouched[0], 3.0f);
}
