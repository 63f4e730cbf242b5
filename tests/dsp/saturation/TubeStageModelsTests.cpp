/*
 * Checks the triode stage designs and the table-driven stage against circuit formulas evaluated
 * separately here. The designs turn resistor, capacitor and supply values into a gain, an
 * operating point for TubeCurveStage and first-order filters. The table stage maps the same kind
 * of values to an index entry, reads that entry's curve from a file and sets up an input shelf and
 * an output high-pass around it. A load that fails leaves the earlier curve in use, so the tests
 * look at the error text and the curve as well as at the return value.
 */
#include "dsp/saturation/TriodeStageDesigns.h"
#include "dsp/saturation/TubeCurveStage.h"
#include "dsp/saturation/TubeTableStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr float kRate = 44100.0f;

struct Loaded
{
    float d0, d1;
};

// Denominators of the stage gain mu * ra * rl / d: d0 with the cathode resistor unbypassed, d1
// with it fully bypassed. Their ratio d0 / d1 is therefore the lift of the cathode shelf.
Loaded terms(float mu, float rp, float rk, float ra, float rl)
{
    const float d1 = ra * rl + rp * (ra + rl);
    return {(mu + 1) * rk * (ra + rl) + d1, d1};
}
} // namespace

TEST(TriodeStageDesign, CathodeShelvesRunFromUnityAtDcToTheBypassedGain)
{
    TriodeStageDesignA a;
    a.init(1500.0f, 100000.0f, 22e-6f, 300.0f, 1e6f);
    TriodeStageDesignB b;
    b.init(1500.0f, 100000.0f, 22e-6f, 300.0f, 1e6f);
    // For design A, d1 = 1.121e11 and d0 = 2.1275e11, which gives a gain of 28.2 at DC and a shelf
    // that rises by 1.90. Design B gives 32.3 and 2.16.
    const Loaded ta = terms(60, 11000, 1500, 100000, 1e6f), tb = terms(96, 34000, 1500, 100000, 1e6f);
    EXPECT_NEAR(a.gain, 60.0f * 1e11f / ta.d0, 1e-3f);
    EXPECT_NEAR(b.gain, 96.0f * 1e11f / tb.d0, 1e-3f);

    struct Case
    {
        FirstOrderSection section;
        float highGain;
    };
    Case cases[2];
    a.designCathodeShelf(cases[0].section);
    cases[0].highGain = ta.d0 / ta.d1;
    b.designCathodeShelf(cases[1].section);
    cases[1].highGain = tb.d0 / tb.d1;
    for (const Case& c : cases)
    {
        // 1500 ohms and 22 uF turn over near 5 Hz, so 0.02 Hz and 15 kHz lie on the flat parts of
        // the shelf.
        EXPECT_NEAR(c.section.magnitudeAt(0.02f), 1.0f, 2e-3f);
        EXPECT_NEAR(c.section.magnitudeAt(15000.0f), c.highGain, 0.01f * c.highGain);
    }
    // A partial bypass (Rx in series with Ck) lifts the highs by less.
    FirstOrderSection partial;
    a.designCathodeShelfPartial(partial, 1000.0f);
    EXPECT_GT(partial.magnitudeAt(15000.0f), 1.05f);
    EXPECT_LT(partial.magnitudeAt(15000.0f), cases[0].section.magnitudeAt(15000.0f));
}

TEST(TriodeStageDesign, WithoutABypassCapacitorTheShelvesPassThroughAndDesignCUsesTheUnbypassedGain)
{
    TriodeStageDesignA a;
    // A capacitor value of zero or below means that there is no bypass; both forms occur in this
    // test.
    a.init(1500.0f, 100000.0f, -1.0f, 300.0f, 1e6f);
    TriodeStageDesignC c;
    c.init(1500.0f, 100000.0f, 0.0f, 300.0f);
    EXPECT_NEAR(c.gain, 100.0f * 100000.0f / (101.0f * 1500.0f + 100000.0f + 62500.0f), 1e-4f);
    TriodeStageDesignC bypassed;
    bypassed.init(1500.0f, 100000.0f, 1e-5f, 300.0f);
    // The stored gain of design C depends on the bypass: 1e7 / 162500 = 61.5 with the capacitor
    // and 1e7 / 314000 = 31.8 without it.
    EXPECT_NEAR(bypassed.gain, 100.0f * 100000.0f / 162500.0f, 1e-4f);

    FirstOrderSection s;
    // The odd value shows that the call really writes the section; a section left untouched would
    // keep 0.3 and fail.
    s.b0 = 0.3f;
    a.designCathodeShelf(s);
    EXPECT_EQ(s.b0, 1.0f);
    s.b0 = 0.3f;
    c.designCathodeShelf(s);
    EXPECT_EQ(s.b0, 1.0f);
    s.b0 = 0.3f;
    designPassThrough(s);
    EXPECT_EQ(s.b0, 1.0f);
    EXPECT_EQ(s.b1, 0.0f);
    EXPECT_EQ(s.a1, 0.0f);

    // Bypassed design C: the unbypassed ratio at DC, 1 at high frequencies.
    bypassed.designCathodeShelf(s);
    // Design C's gain is already the bypassed one, so its shelf cuts the lows instead of lifting
    // the highs: 61.5 * 0.5175 = 31.8 at DC, the same as the unbypassed gain.
    EXPECT_NEAR(s.magnitudeAt(0.5f), 162500.0f / (101.0f * 1500.0f + 162500.0f), 2e-3f);
    EXPECT_NEAR(s.magnitudeAt(15000.0f), 1.0f, 0.01f);
}

TEST(TriodeStageDesign, OperatingPointsDriveACurveStage)
{
    TriodeStageDesignA a;
    a.init(1500.0f, 100000.0f, -1.0f, 300.0f, 1e6f);
    float pa, pb, pc;
    a.getOperatingPoint(pa, pb, pc);
    EXPECT_EQ(pc, 300.0f);
    EXPECT_LT(pa, pb);
    EXPECT_LT(pb, pc);
    TubeCurveStage stage;
    EXPECT_TRUE(a.applyOperatingPoint(stage));

    TriodeStageDesignB b;
    b.init(1500.0f, 100000.0f, -1.0f, 300.0f, 1e6f);
    b.getOperatingPoint(pa, pb, pc);
    // In design B the load divides the supply: 300 * 1e6 / 1.1e6 = 272.7. Design A keeps the full
    // 300.
    EXPECT_NEAR(pc, 300.0f * 1e6f / 1.1e6f, 1e-3f);
    EXPECT_TRUE(b.applyOperatingPoint(stage));

    struct Case
    {
        float rk, ck;
        bool reflected; // a = V - 2.2 (V - b) for large unbypassed Rk
    };
    for (const Case& k :
         {Case{1500.0f, -1.0f, false}, Case{33000.0f, -1.0f, true}, Case{33000.0f, 1e-6f, false}})
    {
        TriodeStageDesignC c;
        c.init(k.rk, 100000.0f, k.ck, 250.0f);
        c.getOperatingPoint(pa, pb, pc);
        // With Rk = 33000, b0 is 242.85. Unbypassed, a is reflected to 250 - 2.2 * 7.15 = 234.3;
        // bypassed, it is the divider value 33000 * 250 / 133000 = 62.0.
        const float b0 = (101.0f * k.rk + 62500.0f) * 250.0f / (101.0f * k.rk + 162500.0f);
        EXPECT_NEAR(pb, b0, 1e-3f);
        EXPECT_NEAR(pa, k.reflected ? 250.0f - 2.2f * (250.0f - b0) : k.rk * 250.0f / (100000.0f + k.rk),
                    1e-3f);
        EXPECT_EQ(c.applyOperatingPoint(stage), pc > pa);
    }
}

TEST(TriodeStageDesign, TheMillerLowpassCornerFollowsTheInputCapacitance)
{
    TriodeStageDesignA a;
    a.init(1500.0f, 100000.0f, 22e-6f, 300.0f, 1e6f);
    FirstOrderSection s;
    // The corner comes out near 22 kHz, since 72.4 pF times 100 kilohms is 7.24 us. At 44.1 kHz
    // that would lie almost at half the sample rate, where the response cannot be measured
    // sensibly.
    s.sampleRate = 96000.0f;
    a.designMillerLowpass(s, 100000.0f);
    const float tau = ((a.gain + 1.0f) * 2.4e-12f + 2.3e-12f) * 100000.0f;
    const float corner = 1.0f / (6.2831853f * tau);
    EXPECT_NEAR(s.magnitudeAt(corner), std::sqrt(0.5f), 0.02f);
    EXPECT_NEAR(s.magnitudeAt(10.0f), 1.0f, 1e-3f);
}

TEST(TubeTableStage, SelectsConfigurationsByExactResistorPairs)
{
    struct Case
    {
        float ra, rk;
        int e;
    };
    // A pair has to match exactly: 820.5 is refused rather than rounded to 820, and 1000 is listed
    // with 100000 but not with 220000. Two cathode values, 1800 and 1820, share configuration 13.
    const Case cases[] = {{100000, 820, 0},   {100000, 1000, 1},  {100000, 39000, 9},   {150000, 1500, 10},
                          {150000, 2200, 11}, {220000, 1500, 12}, {220000, 1800, 13},   {220000, 1820, 13},
                          {220000, 3300, 16}, {220000, 1000, -1}, {100000, 820.5f, -1}, {47000, 1500, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(TubeTableStage::configurationOf(c.ra, c.rk), c.e) << c.ra << " " << c.rk;
}

TEST(TubeTableStage, RoundsSupplyAndLoadToTheirSteps)
{
    struct Case
    {
        float v, rl;
        int index;
    };
    // The supply moves the index by tens and the load by ones. Supplies round to steps of 40 from
    // 240 to 440, with halves going up, so 300 gives (300 - 240) / 40 = 1.5 and becomes step 2,
    // index 20. Loads round to steps of 100000 from 100000 to 1000000. Values outside either range
    // take the nearest end.
    const Case cases[] = {
        {258.0f, 100000.0f, 0}, {262.0f, 100000.0f, 10}, {300.0f, 100000.0f, 20}, {500.0f, 100000.0f, 50},
        {100.0f, 100000.0f, 0}, {240.0f, 149999.0f, 0},  {240.0f, 150000.0f, 1},  {240.0f, 600000.0f, 5},
        {240.0f, 2e6f, 9},      {240.0f, 1000.0f, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TubeTableStage::entryIndex(2, c.v, c.rl), 120 + c.index) << c.v << " " << c.rl;
}

TEST(TubeTableStage, TheCurveIndexTilesTheCurveFile)
{
    // Running total of the bytes claimed so far, 16 per segment. Every entry has to start exactly
    // where the previous one ended, and the total has to match both the declared size and the real
    // file.
    int expectedOffset = 0;
    for (int i = 0; i < kTubeModelIndexSize; ++i)
    {
        const TubeModelIndexEntry* e = tubeModelIndexEntry(i);
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->fileOffset, expectedOffset) << i;
        ASSERT_TRUE(e->widthMultiplier == 1 || e->widthMultiplier == 2 || e->widthMultiplier == 4 ||
                    e->widthMultiplier == 8)
            << i;
        ASSERT_GT(e->gain, 0.0f);
        ASSERT_NEAR(e->inputCapacitance, (e->gain + 1.0f) * 2.4e-12f + 2.3e-12f, 1e-15f);
        expectedOffset += 16 * e->segmentCount;
    }
    EXPECT_EQ(expectedOffset, tubeCurveFileSize());
    EXPECT_EQ(tubeModelIndexEntry(kTubeModelIndexSize), nullptr);
    std::ifstream file(VANTOR_TUBE_CURVE_FILE, std::ios::binary | std::ios::ate);
    // Opening at the end makes tellg return the file size. If the file cannot be opened it returns
    // -1, and the comparison fails.
    EXPECT_EQ(static_cast<long long>(file.tellg()), tubeCurveFileSize());
}

namespace
{
struct TubeTableFixture : ::testing::Test
{
    static std::string tempPath()
    {
        // Two random numbers keep test processes running at the same time from sharing a name.
        // Only the path is made here, so it also serves as the name of a file that does not exist.
        std::random_device device;
        return ::testing::TempDir() + "tube-" + std::to_string(device()) + std::to_string(device()) + ".bin";
    }
    void TearDown() override
    {
        // TearDown also runs after a failed assertion, so the copies are removed in that case too.
        for (const std::string& p : created)
            std::remove(p.c_str());
    }
    // A copy of the first bytes of the curve file.
    std::string truncatedCopy(size_t bytes)
    {
        std::ifstream in(VANTOR_TUBE_CURVE_FILE, std::ios::binary);
        std::vector<char> data(bytes);
        in.read(data.data(), static_cast<std::streamsize>(bytes));
        const std::string path = tempPath();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before the path is handed out.
        std::ofstream(path, std::ios::binary).write(data.data(), static_cast<std::streamsize>(bytes));
        created.push_back(path);
        return path;
    }
    std::vector<std::string> created;
};

float peakOfSine(TubeTableStage& stage, float amplitude, float hz)
{
    std::vector<float> x(static_cast<size_t>(kRate));
    for (size_t n = 0; n < x.size(); ++n)
        x[n] = amplitude * std::sin(6.2831853f * hz * static_cast<float>(n) / kRate);
    stage.process(x.data(), static_cast<int>(x.size()));
    float peak = 0.0f;
    // The first half second is skipped so that the start-up transient of the filters does not
    // count as the peak.
    for (size_t n = x.size() / 2; n < x.size(); ++n)
        peak = std::max(peak, std::fabs(x[n]));
    return peak;
}
} // namespace

TEST_F(TubeTableFixture, AmplifiesSmallSignalsByTheStageGainOfItsEntry)
{
    TubeTableStage stage;
    stage.setCurveFile(VANTOR_TUBE_CURVE_FILE);
    stage.setSampleRate(kRate);
    // A zero return only says that the resistor pair is listed; a file that cannot be opened also
    // gives 0. The next two checks establish that a curve was really loaded.
    ASSERT_EQ(stage.loadTubeModel(100000.0f, 1500.0f, 300.0f, 1e6f, 2.2e-8f, -1.0f, -1.0f), 0.0f);
    ASSERT_TRUE(stage.hasCurve()) << stage.lastError();
    EXPECT_TRUE(stage.lastError().empty());
    const TubeModelIndexEntry& e = *tubeModelIndexEntry(stage.index());
    // Configuration 2 starts at 120, 300 V rounds up to step 2 (+20) and a load of 1e6 is the last
    // one (+9). The base index leaves out the load, hence 140.
    EXPECT_EQ(stage.index(), 120 + 20 + 9);
    EXPECT_EQ(stage.baseIndex(), 140);
    // The high-pass starts with the quiescent level as its previous input, so a silent input
    // produces no step at the output.
    EXPECT_EQ(stage.outputSection().x1, e.quiescentLevel);
    EXPECT_EQ(stage.inputCapacitance(), e.inputCapacitance);
    EXPECT_NEAR(peakOfSine(stage, 0.01f, 1000.0f), 0.01f * e.gain, 0.02f * 0.01f * e.gain);

    // The output impedance comes from the gains at two loads and is a few
    // tens of kilohms for this stage.
    EXPECT_GT(stage.outputImpedance(), 10000.0f);
    EXPECT_LT(stage.outputImpedance(), 100000.0f);
    EXPECT_NEAR(stage.loadingFactor(), (stage.outputImpedance() + 1e6f) / 1e6f, 1e-6f);
}

TEST_F(TubeTableFixture, IsFlatBeyondBothEndsOfItsCurve)
{
    TubeTableStage stage;
    stage.setCurveFile(VANTOR_TUBE_CURVE_FILE);
    ASSERT_EQ(stage.loadTubeModel(100000.0f, 39000.0f, 400.0f, 300000.0f, 1.0f, -1.0f, -1.0f), 0.0f);
    ASSERT_TRUE(stage.hasCurve());
    // Cc RL = 3e5 s: the output high-pass passes the curve's levels, less
    // the quiescent level it starts from.
    const float q = stage.outputSection().x1;
    for (float x : {-1000.0f, stage.upperBound(), stage.upperBound() + 1.0f, 1e30f})
    {
        // A new stage for each input keeps the filter memory of one extreme value out of the next.
        // The outer stage only supplies the bounds and the quiescent level.
        TubeTableStage fresh;
        fresh.setCurveFile(VANTOR_TUBE_CURVE_FILE);
        fresh.loadTubeModel(100000.0f, 39000.0f, 400.0f, 300000.0f, 1.0f, -1.0f, -1.0f);
        float sample = x;
        fresh.process(&sample, 1);
        const float level = sample + q; // the high-pass removed q on its first sample
        if (x < 0.0f)
            EXPECT_GT(level, q) << x; // cut off: the plate rises towards the supply
        else
            EXPECT_NEAR(level, fresh.topValue(), 1e-2f) << x;
        EXPECT_TRUE(std::isfinite(sample));
    }
}

TEST_F(TubeTableFixture, AMissingShortOrUnlistedSourceKeepsThePresentCurve)
{
    TubeTableStage stage;
    float x[3] = {0.1f, 0.2f, 0.3f};
    stage.setCurveFile(tempPath()); // never created
    EXPECT_EQ(stage.loadTubeModel(100000.0f, 1500.0f, 300.0f, 1e6f, 2.2e-8f, -1.0f, -1.0f), 0.0f);
    EXPECT_FALSE(stage.hasCurve());
    EXPECT_NE(stage.lastError().find("Unable to open"), std::string::npos);
    stage.process(x, 3); // without a curve the samples stay as they are
    EXPECT_EQ(x[2], 0.3f);

    stage.setCurveFile(VANTOR_TUBE_CURVE_FILE);
    ASSERT_EQ(stage.loadTubeModel(100000.0f, 1500.0f, 300.0f, 1e6f, 2.2e-8f, -1.0f, -1.0f), 0.0f);
    const float top = stage.topValue();

    // Curves lie in the file in index order, and this pair belongs to the last configuration
    // tested above, so its curve starts well beyond the first 4000 bytes.
    stage.setCurveFile(truncatedCopy(4000));
    stage.loadTubeModel(220000.0f, 3300.0f, 440.0f, 1e6f, 2.2e-8f, -1.0f, -1.0f);
    EXPECT_NE(stage.lastError().find("too short"), std::string::npos);
    EXPECT_EQ(stage.topValue(), top);

    // Here the return value is not zero: an unlisted pair yields the cathode resistance that was
    // passed in. The base index and output impedance are cleared, but the curve stays usable.
    EXPECT_EQ(stage.loadTubeModel(47000.0f, 1500.0f, 300.0f, 1e6f, 2.2e-8f, -1.0f, -1.0f), 1500.0f);
    EXPECT_EQ(stage.baseIndex(), -1);
    EXPECT_EQ(stage.topValue(), top);
    EXPECT_TRUE(stage.hasCurve());
    EXPECT_EQ(stage.outputImpedance(), 0.0f);
}

TEST_F(TubeTableFixture, TheInputSectionIsTheCathodeBypassShelf)
{
    struct Case
    {
        float ck, rb;
        bool passThrough;
    };
    for (const Case& c : {Case{-1.0f, -1.0f, true}, Case{22e-6f, -1.0f, false}, Case{22e-6f, 500.0f, false}})
    {
        TubeTableStage stage;
        stage.setCurveFile(VANTOR_TUBE_CURVE_FILE);
        stage.setSampleRate(kRate);
        stage.loadTubeModel(100000.0f, 1500.0f, 300.0f, 1e6f, 2.2e-8f, c.ck, c.rb);
        const FirstOrderSection& in = stage.inputSection();
        if (c.passThrough)
        {
            EXPECT_EQ(in.b0, 1.0f);
            EXPECT_EQ(in.a1, 0.0f);
            continue;
        }
        // The same tube constants as for design B, so a full bypass lifts the highs by 2.16. A
        // non-negative last argument adds resistance to the bypass path and lifts them by less.
        const Loaded t = terms(96, 34000, 1500, 100000, 1e6f);
        EXPECT_NEAR(in.magnitudeAt(0.02f), 1.0f, 2e-3f);
        const float high = in.magnitudeAt(15000.0f);
        if (c.rb < 0.0f)
            EXPECT_NEAR(high, t.d0 / t.d1, 0.01f * t.d0 / t.d1);
        else
            EXPECT_LT(high, t.d0 / t.d1);
    }
}
