/*
 * Compares the stored tube curves, and the two stages that play them, with values derived from the
 * operating point. A curve is a row of cubic segments rising from 0 to 1; a stage shifts it so
 * that its operating point gives zero output, then inverts and scales it. Inputs beyond a
 * threshold also charge a bias that persists between process calls and decays during quiet input,
 * so tests reset the stage between cases. The morphing stage needs voltages and endpoints set
 * before morph can select a curve and process can use it.
 */
#include "dsp/saturation/MorphingTubeStage.h"
#include "dsp/saturation/TubeCurve.h"
#include "dsp/saturation/TubeCurveStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
// The stored (unshifted) curve at the normalised input t.
float storedCurve(const TubeCurveSegment* row, float t)
{
    // The clamp sends inputs beyond either end to the outermost segment. The cubic takes t itself,
    // not the distance from the start of the segment.
    const int k =
        std::clamp(static_cast<int>((t - kTubeCurveLow) / kTubeCurveWidth), 0, kTubeCurveSegments - 1);
    const TubeCurveSegment& s = row[k];
    return ((s.c0 * t + s.c1) * t + s.c2) * t + s.c3;
}

std::vector<float> constant(float value, int count)
{
    return std::vector<float>(static_cast<size_t>(count), value);
}
} // namespace

TEST(TubeCurveTables, EveryCurveRisesFromZeroToOneAcrossTheInputRange)
{
    for (int f = 0; f < kTubeCurveFamilyCount; ++f)
    {
        const TubeCurveFamily* family = tubeCurveFamily(f);
        ASSERT_NE(family, nullptr);
        for (const TubeCurveSegment* row : {family->segments, family->loadedSegments})
        {
            EXPECT_NEAR(storedCurve(row, kTubeCurveLow), 0.0f, 1e-4f) << family->name;
            // Stepping 1e-4 inside the upper end keeps t in the last segment without relying on
            // the clamp.
            EXPECT_NEAR(storedCurve(row, -kTubeCurveLow - 1e-4f), 1.0f, 1e-4f) << family->name;
            // Starting below the curve's minimum lets the first point pass. The 1e-4 allowance in
            // the loop covers small rounding dips, for instance where two segments join.
            float previous = -1.0f;
            for (float t = kTubeCurveLow; t < -kTubeCurveLow; t += 0.01f)
            {
                const float y = storedCurve(row, t);
                ASSERT_GE(y, previous - 1e-4f) << family->name << " at " << t;
                previous = y;
            }
        }
        // A higher operating point (closer to cut-off) needs a smaller shift.
        for (int i = 1; i < kTubeCurveRowTableSize; ++i)
            EXPECT_LE(family->rowTable[i], family->rowTable[i - 1]) << family->name << " row " << i;
    }
    EXPECT_EQ(tubeCurveFamily(kTubeCurveFamilyCount), nullptr);
    EXPECT_EQ(tubeCurveFamily(-1), nullptr);
}

TEST(TubeCurveTables, TheShiftIsClampedToTheRowTable)
{
    // The argument is scaled by 32 to index the table, so 0.5 selects row 16. Values below 0 use
    // row 0 and values above 1 use row 32.
    const TubeCurveFamily& family = *tubeCurveFamily(0);
    EXPECT_EQ(tubeCurveShift(family, -3.0f), family.rowTable[0] - kTubeCurveRowBase);
    EXPECT_EQ(tubeCurveShift(family, 1.0f), family.rowTable[32] - kTubeCurveRowBase);
    EXPECT_EQ(tubeCurveShift(family, 50.0f), family.rowTable[32] - kTubeCurveRowBase);
    EXPECT_EQ(tubeCurveShift(family, 0.5f), family.rowTable[16] - kTubeCurveRowBase);
}

TEST(TubeCurveStage, TheOperatingPointSitsAtTheCurveValueItIsShiftedTo)
{
    const TubeCurveFamily& family = *tubeCurveFamily(0);
    for (float b : {120.0f, 200.0f, 280.0f})
    {
        TubeCurveStage stage;
        ASSERT_TRUE(stage.setOperatingPoint(40.0f, b, 300.0f));
        // The shift counts whole segments, so multiplying by the segment width turns it back into
        // a normalised input. This rounding is also why the line formula further down is only met
        // to within 0.05: for b = 200 it gives 1 - 160/260 = 0.385.
        const float o = static_cast<float>(stage.shift()) * kTubeCurveWidth;
        EXPECT_NEAR(stage.outputOffset(), storedCurve(family.segments, o), 1e-4f) << b;
        // The curve value there is 1 - (b - a) / S to within one segment.
        EXPECT_NEAR(stage.outputOffset(), 1.0f - (b - 40.0f) / 260.0f, 0.05f) << b;

        // At the operating point the output is 0.
        stage.reset();
        std::vector<float> x = constant(0.0f, 64), y = constant(0.0f, 64);
        stage.process(x.data(), y.data(), 64);
        for (float v : x)
            EXPECT_NEAR(v, 0.0f, 1e-3f);
    }
    TubeCurveStage stage;
    // Refused, because the first value equals the third, which leaves no span S to scale by, and
    // lies above the second.
    EXPECT_FALSE(stage.setOperatingPoint(300.0f, 200.0f, 300.0f));
}

TEST(TubeCurveStage, InputsFarBeyondTheCurveGiveItsInvertedFlatEnds)
{
    TubeCurveStage stage;
    stage.setChannelCount(1);
    ASSERT_TRUE(stage.setOperatingPoint(40.0f, 200.0f, 300.0f));
    struct Case
    {
        float input;
        float expected; // -S (flat end - offset) on the first sample of the step
    };
    // S is 300 - 40 = 260. With an offset near 0.385 the output runs from about -160 for large
    // positive input to about +100 for large negative input. The 1e30 case covers inputs too large
    // to be converted to an integer segment index.
    const float s = 260.0f, offset = stage.outputOffset();
    for (const Case& c :
         {Case{1e4f, -s * (1.0f - offset)}, Case{-1e4f, s * offset}, Case{1e30f, -s * (1.0f - offset)}})
    {
        // Without the reset, the bias left by one extreme input would shift the next case.
        stage.reset();
        float x = c.input;
        stage.process(&x, nullptr, 1);
        EXPECT_NEAR(x, c.expected, 1e-3f) << c.input;
    }
}

TEST(TubeCurveStage, ABurstAboveTheThresholdShiftsTheBiasWhichRecoversInTenMilliseconds)
{
    TubeCurveStage stage;
    stage.setChannelCount(1);
    ASSERT_TRUE(stage.setOperatingPoint(40.0f, 200.0f, 300.0f));
    stage.configure(100000.0f, 1e-6f, 0.0f, 0.0f);
    std::vector<float> burst = constant(400.0f, 32);
    stage.process(burst.data(), nullptr, 32);
    const float shifted = stage.bias(0);
    ASSERT_GT(shifted, 1.0f);
    std::vector<float> quiet = constant(0.0f, 441); // 10 ms at 44.1 kHz
    stage.process(quiet.data(), nullptr, 441);
    // The bias falls to 1 % in 441 samples, a factor of about 0.9896 per sample. This holds only
    // while the input stays below the threshold, hence the silent block.
    EXPECT_NEAR(stage.bias(0) / shifted, 0.01f, 1e-4f);

    // Inputs below 150 above the bias never move it.
    stage.reset();
    std::vector<float> loud = constant(149.0f, 32);
    stage.process(loud.data(), nullptr, 32);
    EXPECT_EQ(stage.bias(0), 0.0f);
}

TEST(TubeCurveStage, TheBlockerPoleFollowsItsTimeConstant)
{
    TubeCurveStage stage;
    stage.configure(0.0f, 1e-6f, 100000.0f, 1e-7f); // R2 C2 = 10 ms
    // Bilinear transform of a 10 ms time constant: rc = 882, so the pole is 881/883 = 0.9977. A
    // zero resistance switches the pole off.
    const float rc = 2.0f * 44100.0f * 0.01f;
    EXPECT_NEAR(stage.blockerPole(), (rc - 1.0f) / (rc + 1.0f), 1e-6f);
    stage.configure(0.0f, 1e-6f, 0.0f, 1e-7f);
    EXPECT_EQ(stage.blockerPole(), 0.0f);
}

namespace
{
// A failed assertion in SetUp keeps the test body from running, so no test works on a
// half-configured stage. The endpoints differ in family, voltages and time constant, which makes
// it visible which one is in use.
struct MorphFixture : ::testing::Test
{
    void SetUp() override
    {
        ASSERT_TRUE(stage.setVoltages(0, -60.0f, 20.0f, 100.0f));
        ASSERT_TRUE(stage.setVoltages(1, -120.0f, 0.0f, 200.0f));
        ASSERT_TRUE(stage.setEndpoint(0, tubeCurveFamily(0), 0.01f, 0.1f, 100000.0f, 1e-7f));
        ASSERT_TRUE(stage.setEndpoint(1, tubeCurveFamily(1), 0.02f, 0.1f, 100000.0f, 2e-7f));
    }
    MorphingTubeStage stage;
};
} // namespace

TEST_F(MorphFixture, AtPositionZeroItIsTheFixedStageOfEndpointA)
{
    ASSERT_TRUE(stage.morph(0.0f));
    TubeCurveStage fixed;
    ASSERT_TRUE(fixed.setOperatingPoint(-60.0f, 20.0f, 100.0f));
    // The zero first argument keeps the fixed stage free of bias drift. The sine of 30 stays
    // inside endpoint A's thresholds of -60 and 100, so the morphing stage does not drift either
    // and the two outputs can be compared.
    fixed.configure(0.0f, 1e-6f, 100000.0f, 1e-7f);
    std::vector<float> a(256), b(256), unused(256);
    for (int n = 0; n < 256; ++n)
        a[static_cast<size_t>(n)] = b[static_cast<size_t>(n)] = 30.0f * std::sin(0.05f * n);
    stage.setChannelCount(1);
    fixed.setChannelCount(1);
    stage.process(a.data(), unused.data(), 256);
    fixed.process(b.data(), unused.data(), 256);
    for (size_t n = 0; n < a.size(); ++n)
        ASSERT_NEAR(a[n], b[n], 1e-3f) << n;
    EXPECT_EQ(stage.bias(0), 0.0f);
}

TEST_F(MorphFixture, SwitchesCurveFamilyExactlyAtTheMiddle)
{
    struct Case
    {
        float x;
        int family;
    };
    for (const Case& c : {Case{0.0f, 0}, Case{0.4999f, 0}, Case{0.5f, 1}, Case{1.0f, 1}})
    {
        ASSERT_TRUE(stage.morph(c.x));
        EXPECT_EQ(stage.curveRow(), tubeCurveFamily(c.family)->segments) << c.x;
    }
    // Halfway, the upper threshold is (100 + 200) / 2 and the lower one (-60 - 120) / 2, although
    // the curve family has already switched completely.
    stage.morph(0.5f);
    EXPECT_NEAR(stage.upperThreshold(), 150.0f, 1e-3f); // thresholds move linearly
    EXPECT_NEAR(stage.lowerThreshold(), -90.0f, 1e-3f);
}

TEST_F(MorphFixture, DriftsBothWaysOutsideTheThresholdsAndRecoversInFiftyMilliseconds)
{
    ASSERT_TRUE(stage.morph(0.0f));
    stage.setChannelCount(1);
    // Short bursts, so that the bias stays inside the thresholds afterwards.
    for (float burstLevel : {150.0f, -110.0f})
    {
        stage.reset();
        std::vector<float> burst = constant(burstLevel, 4);
        stage.process(burst.data(), nullptr, 4);
        const float shifted = stage.bias(0);
        ASSERT_GT(std::fabs(shifted), 1.0f) << burstLevel;
        // The bias takes the sign of the burst: 150 lies above the upper threshold of 100, and
        // -110 below the lower one of -60.
        EXPECT_EQ(shifted > 0.0f, burstLevel > 0.0f);
        std::vector<float> quiet = constant(0.0f, 2205); // 50 ms
        stage.process(quiet.data(), nullptr, 2205);
        EXPECT_NEAR(stage.bias(0) / shifted, 0.01f, 1e-4f) << burstLevel;
    }
}

TEST_F(MorphFixture, TheLoadedEndpointUsesTheLoadedCurveAndNoLowerThreshold)
{
    const TubeCurveFamily* family = tubeCurveFamily(1);
    ASSERT_TRUE(stage.setEndpointLoaded(1, family, 100000.0f, 100000.0f, 1e-7f));
    ASSERT_TRUE(stage.morph(1.0f));
    EXPECT_EQ(stage.curveRow(), family->loadedSegments);
    // A threshold this low is out of reach for ordinary signals, so a loaded endpoint can in
    // practice only drift upwards.
    EXPECT_EQ(stage.lowerThreshold(), -10000.0f);
    EXPECT_FALSE(stage.setEndpoint(0, nullptr, 1.0f, 1.0f, 0.0f, 0.0f));
    EXPECT_FALSE(stage.setVoltages(0, 10.0f, 5.0f, 10.0f));

    MorphingTubeStage empty;
    // morph fails until endpoints have been set, and process then writes zeros instead of leaving
    // the input in place.
    EXPECT_FALSE(empty.morph(0.0f));
    float x[4] = {1.0f, 2.0f, 3.0f, 4.0f};
    empty.process(x, x, 4); // no curve yet: silent, no crash
    EXPECT_EQ(x[3], 0.0f);
}
