#include "Tavis/app_Vantor/model/TTdbx160.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <vector>

namespace
{
constexpr float kRate = 48000.0f;

float toDb(float linear)
{
    return 20.0f * std::log10(linear);
}

/** A mono core at 48 kHz in the given revision mode. */
std::unique_ptr<TTdbx160> makeCore(int mode, float thresholdVolts, float compressionNormalised,
                                   int channels = 1)
{
    auto core = TTdbx160::create();
    core->prepare(kRate, channels, channels);
    core->setRevisionMode(mode);
    core->reset();
    core->setParameter(TTdbx160::kThreshold, thresholdVolts, false);
    core->setNormalisedParameter(TTdbx160::kCompression, compressionNormalised, false);
    return core;
}

/** Feeds blocks of DC of the given amplitude; returns the per-sample gain
    (output / input). */
std::vector<float> runDc(TTdbx160& core, float amplitude, float seconds)
{
    const int blocks = static_cast<int>(seconds * kRate / kBlockSize);
    std::vector<float> gain;
    SampleBlock in, out;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < kBlockSize; ++i)
            in[i] = amplitude;
        core.process(&out, &in, 0);
        for (int i = 0; i < kBlockSize; ++i)
            gain.push_back(out[i] / amplitude);
    }
    return gain;
}

struct SteadyCase
{
    int mode;
    float thresholdVolts;
    float compression; // normalised
    float amplitude;
    bool overeasy;
    float expectedGainDb; // T + (d - T)·slope - d above the knee, in dB
};

std::ostream& operator<<(std::ostream& os, const SteadyCase& c)
{
    return os << "mode " << c.mode << " threshold " << c.thresholdVolts << " V compression " << c.compression
              << " input " << c.amplitude << (c.overeasy ? " overeasy" : "");
}

class SteadyGain : public ::testing::TestWithParam<SteadyCase>
{
};

TEST_P(SteadyGain, MatchesTheStaticCurve)
{
    const auto& c = GetParam();
    auto owner = makeCore(c.mode, c.thresholdVolts, c.compression);
    TTdbx160& core = *owner;
    core.setParameter(TTdbx160::kOvereasy, c.overeasy ? 1.0f : 0.0f, false);
    const auto gain = runDc(core, c.amplitude, 3.0f);
    EXPECT_NEAR(toDb(gain.back()), c.expectedGainDb, 0.01f);
    EXPECT_NEAR(core.getMeterValue(TTdbx160::kGainReductionMeter), c.expectedGainDb, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(
    Revisions, SteadyGain,
    ::testing::Values(
        // threshold 1 V = -7 dB; slope 1/20^(x/0.72) below x = 0.72
        SteadyCase{1, 1.0f, 0.36f, 1.0f, false, -5.4361f},
        // mode 1 at x >= 0.72: slope 0, the output stays at the threshold (-7 dB)
        SteadyCase{1, 1.0f, 0.8f, 1.0f, false, -7.0017f}, SteadyCase{1, 1.0f, 0.8f, 2.0f, false, -13.0214f},
        // modes 2 and 3 at x = 1: slope -0.5, a louder input comes out quieter
        SteadyCase{2, 1.0f, 1.0f, 1.0f, false, -10.5025f}, SteadyCase{2, 1.0f, 1.0f, 2.0f, false, -19.5321f},
        SteadyCase{3, 1.0f, 1.0f, 2.0f, false, -19.5321f},
        // slope 1: no reduction at all
        SteadyCase{3, 1.0f, 0.0f, 1.0f, false, 0.0f},
        // below the hard knee nothing happens; the soft knee reaches down to it
        SteadyCase{1, 1.0f, 0.36f, 0.2f, false, 0.0f}, SteadyCase{2, 1.0f, 0.36f, 0.2f, true, -0.0657f},
        // Overeasy has no knee of its own in mode 1
        SteadyCase{1, 1.0f, 0.36f, 0.2f, true, 0.0f}, SteadyCase{3, 0.1f, 0.5f, 0.5f, false, -18.3623f}));

TEST(TTdbx160, StandaloneModeUsesTheRatioInUnits)
{
    auto owner = makeCore(0, 1.0f, 0.0f);
    TTdbx160& core = *owner;
    core.setParameter(TTdbx160::kCompression, 4.0f, false); // slope 1/4
    EXPECT_NEAR(toDb(runDc(core, 1.0f, 4.0f).back()), -5.2513f, 0.01f);
}

TEST(TTdbx160, MakeupGainAddsToTheCompressedLevel)
{
    auto owner = makeCore(1, 1.0f, 0.36f);
    TTdbx160& core = *owner;
    core.setParameter(TTdbx160::kMakeup, 6.0f, false);
    EXPECT_NEAR(toDb(runDc(core, 1.0f, 3.0f).back()), -5.4361f + 6.0f, 0.01f);
}

TEST(TTdbx160, AFreshlyResetCoreStartsAtUnityGain)
{
    for (int mode : {0, 1, 2, 3})
    {
        auto owner = makeCore(mode, 1.0f, 0.5f);
        TTdbx160& core = *owner;
        const auto gain = runDc(core, 0.05f, 0.01f); // well below the threshold
        for (size_t i = 0; i < gain.size(); ++i)
            ASSERT_NEAR(gain[i], 1.0f, 1e-3f) << "mode " << mode << " sample " << i;
    }
}

struct TimingCase
{
    int mode;
    float attackSeconds;  // 99 % of the gain change: gain attack factor x 0.018 s
    float releaseSeconds; // gain release factor x 0.75 s
};

std::ostream& operator<<(std::ostream& os, const TimingCase& c)
{
    return os << "mode " << c.mode;
}

class TimeConstants : public ::testing::TestWithParam<TimingCase>
{
};

/** Samples until the log gain has covered 99 % of the way from `from` to `to`. */
int samplesToSettle(const std::vector<float>& gain, size_t start, float fromLn, float toLn)
{
    for (size_t i = start; i < gain.size(); ++i)
        if (std::fabs(std::log(gain[i]) - toLn) <= 0.01f * std::fabs(toLn - fromLn))
            return static_cast<int>(i - start);
    return -1;
}

TEST_P(TimeConstants, GainMovesAsTheRevisionPrescribes)
{
    const auto& c = GetParam();
    // slope 0.5 at 1 V: a unit DC key is reduced by 0.403 log units (3.5 dB),
    // little enough that the attack is not accelerated.
    auto owner = makeCore(c.mode, 1.0f, 0.72f * std::log(2.0f) / std::log(20.0f));
    TTdbx160& core = *owner;
    const float reducedLn = (0.0f - -0.8059f) * (0.5f - 1.0f);

    std::vector<float> gain = runDc(core, 0.05f, 0.5f);
    const size_t attackStart = gain.size();
    const auto loud = runDc(core, 1.0f, 1.0f);
    gain.insert(gain.end(), loud.begin(), loud.end());
    const size_t releaseStart = gain.size();
    const auto quiet = runDc(core, 0.05f, 1.5f);
    gain.insert(gain.end(), quiet.begin(), quiet.end());

    const float attack = static_cast<float>(samplesToSettle(gain, attackStart, 0.0f, reducedLn)) / kRate;
    const float release = static_cast<float>(samplesToSettle(gain, releaseStart, reducedLn, 0.0f)) / kRate;
    // the detector's own attack and release add a little
    EXPECT_NEAR(attack, c.attackSeconds, 0.0005f);
    EXPECT_NEAR(release, c.releaseSeconds, 0.006f);
}

INSTANTIATE_TEST_SUITE_P(Revisions, TimeConstants,
                         ::testing::Values(TimingCase{1, 1.4f * 0.018f, 0.4f * 0.75f},
                                           TimingCase{2, 1.8f * 0.018f, 0.5f * 0.75f},
                                           TimingCase{3, 1.2f * 0.018f, 0.34f * 0.75f}));

struct DetectorReleaseCase
{
    int mode;
    float seconds; // 99 % of a fall: detector release factor x 0.75 s
};

std::ostream& operator<<(std::ostream& os, const DetectorReleaseCase& c)
{
    return os << "mode " << c.mode;
}

class DetectorRelease : public ::testing::TestWithParam<DetectorReleaseCase>
{
};

// The gain smoother is slower than the detector in every revision, so the gain alone hardly shows
// the detector's release: the key-peak meter reads the detector level once its hold has emptied.
TEST_P(DetectorRelease, FallsAsTheRevisionPrescribes)
{
    const auto& c = GetParam();
    auto owner = makeCore(c.mode, 1.0f, 0.5f);
    TTdbx160& core = *owner;
    runDc(core, 1.0f, 0.5f);
    const float startDb = core.getMeterValue(TTdbx160::kKeyPeakMeter); // also empties the hold
    const float startLn = std::log(1.0f + TTdbx160::kKeyFloor);
    EXPECT_NEAR(startDb, 0.0f, 0.01f);

    const float targetLn = std::log(TTdbx160::kKeyFloor);
    SampleBlock silence, out;
    silence.fill(SampleBlock::kFillZeros);
    int settled = -1;
    for (int block = 1; block * kBlockSize < static_cast<int>(4.0f * c.seconds * kRate) && settled < 0;
         ++block)
    {
        core.process(&out, &silence, 0);
        const float detectorLn = core.getMeterValue(TTdbx160::kKeyPeakMeter) * 0.11513f;
        if (block > 1 && std::fabs(detectorLn - targetLn) <= 0.01f * (startLn - targetLn))
            settled = block * kBlockSize;
    }
    ASSERT_GT(settled, 0);
    EXPECT_NEAR(static_cast<float>(settled) / kRate, c.seconds, 0.02f * c.seconds + kBlockSize / kRate);
}

INSTANTIATE_TEST_SUITE_P(Revisions, DetectorRelease,
                         ::testing::Values(DetectorReleaseCase{0, 1.0f * 0.75f},
                                           DetectorReleaseCase{1, 0.1f * 0.75f},
                                           DetectorReleaseCase{2, 0.16f * 0.75f},
                                           DetectorReleaseCase{3, 0.08f * 0.75f}));

TEST(TTdbx160, LfSensMakesTheDetectorDeafToBassOnly)
{
    // a DC key is below the shelf, an alternating one at the Nyquist frequency above it
    auto steadyGainDb = [](float lfSensDb, bool alternating)
    {
        auto owner = makeCore(1, 1.0f, 0.36f);
        TTdbx160& core = *owner;
        core.setLfSens(lfSensDb);
        SampleBlock in, out;
        float last = 0.0f;
        for (int b = 0; b < 4000; ++b)
        {
            for (int i = 0; i < kBlockSize; ++i)
                in[i] = alternating && (i % 2) ? -1.0f : 1.0f;
            core.process(&out, &in, 0);
            last = out[kBlockSize - 1] / in[kBlockSize - 1];
        }
        return toDb(last);
    };

    // 15 dB less key: 1.0 reads as 0.178 (ln -1.727), below the 1 V knee
    EXPECT_NEAR(steadyGainDb(15.0f, false), 0.0f, 0.01f);
    EXPECT_NEAR(steadyGainDb(15.0f, true), steadyGainDb(0.0f, true), 0.1f);
    EXPECT_NEAR(steadyGainDb(0.0f, false), -5.4361f, 0.01f);
}

struct KeyCase
{
    int channels;
    int extraInputs;
    int loudBlock; // the only input block that carries signal
    bool reduced;
};

std::ostream& operator<<(std::ostream& os, const KeyCase& c)
{
    return os << c.channels << " channels, " << c.extraInputs << " side-chain, loud block " << c.loudBlock;
}

class KeySelection : public ::testing::TestWithParam<KeyCase>
{
};

TEST_P(KeySelection, TheDetectorListensToTheRightBlocks)
{
    const auto& c = GetParam();
    auto owner = makeCore(1, 0.1f, 0.8f, c.channels);
    TTdbx160& core = *owner;
    SampleBlock in[4], out[2];
    for (int b = 0; b < 3000; ++b)
    {
        for (int k = 0; k < 4; ++k)
            for (int i = 0; i < kBlockSize; ++i)
                in[k][i] = k == c.loudBlock ? 1.0f : 0.001f;
        core.process(out, in, c.extraInputs);
    }
    const float gainDb = toDb(out[0][0] / in[0][0]);
    if (c.reduced)
        EXPECT_LT(gainDb, -10.0f);
    else
        EXPECT_NEAR(gainDb, 0.0f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Layouts, KeySelection,
                         ::testing::Values(KeyCase{1, 0, 0, true}, KeyCase{1, 1, 1, true},
                                           KeyCase{1, 1, 0, false}, KeyCase{2, 0, 1, true},
                                           KeyCase{2, 1, 2, true}, KeyCase{2, 1, 1, false},
                                           KeyCase{2, 2, 3, true}, KeyCase{2, 2, 0, false}));

TEST(TTdbx160, APairOfCoresProcessesExactlyAsTwoSeparateCalls)
{
    // a linear-domain core with a side-chain key next to a log-domain one with
    // a soft knee and a key filter, each run alone and as a pair
    auto makePair = []
    {
        std::vector<std::unique_ptr<TTdbx160>> cores;
        cores.push_back(makeCore(0, 0.2f, 0.5f));
        cores.push_back(makeCore(2, 0.1f, 0.8f));
        cores[1]->setParameter(TTdbx160::kOvereasy, 1.0f, false);
        cores[1]->setLfSens(9.0f);
        cores[1]->setParameter(TTdbx160::kMakeup, 4.0f, false);
        return cores;
    };
    auto alone = makePair();
    auto paired = makePair();

    uint32_t seed = 7u;
    SampleBlock in[2][2], outAlone[2], outPaired[2];
    for (int b = 0; b < 400; ++b)
    {
        const float level = b < 150 ? 0.8f : (b < 300 ? 0.02f : 1.5f);
        for (int i = 0; i < kBlockSize; ++i)
            for (auto& core : in)
                for (auto& block : core)
                {
                    seed = seed * 1664525u + 1013904223u;
                    block[i] =
                        level * static_cast<float>(static_cast<int32_t>(seed)) * (1.0f / 2147483648.0f);
                }
        alone[0]->process(&outAlone[0], in[0], 1);
        alone[1]->process(&outAlone[1], in[1], 0);
        TTdbx160::processPair(*paired[0], &outPaired[0], in[0], 1, *paired[1], &outPaired[1], in[1], 0);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < kBlockSize; ++i)
                ASSERT_EQ(outPaired[c][i], outAlone[c][i])
                    << "core " << c << ", block " << b << ", sample " << i;
    }
    for (int c = 0; c < 2; ++c)
    {
        EXPECT_EQ(paired[c]->isLedOn(), alone[c]->isLedOn());
        EXPECT_EQ(paired[c]->getMeterValue(TTdbx160::kGainReductionMeter),
                  alone[c]->getMeterValue(TTdbx160::kGainReductionMeter));
        EXPECT_EQ(paired[c]->getMeterValue(TTdbx160::kKeyPeakMeter),
                  alone[c]->getMeterValue(TTdbx160::kKeyPeakMeter));
    }
}

TEST(TTdbx160, SoloFactorFadesTheOutputInsteadOfCuttingIt)
{
    auto owner = makeCore(3, 3.0f, 0.0f);
    TTdbx160& core = *owner;
    runDc(core, 0.5f, 0.1f);
    core.setSoloFactor(false);
    const auto fading = runDc(core, 0.5f, 0.5f);
    EXPECT_NEAR(fading[0], 0.92f, 1e-3f) << "8 % per block";
    EXPECT_NEAR(fading[kBlockSize], 0.92f * 0.92f, 1e-3f);
    EXPECT_EQ(fading.back(), 0.0f);

    core.setSoloFactor(true);
    EXPECT_NEAR(runDc(core, 0.5f, 0.5f).back(), 1.0f, 1e-3f);
}

TEST(TTdbx160, LedSwitchesOnlyBeyondItsHysteresis)
{
    // threshold 1 V: -0.806 log units; the LED band is +-0.4 around it
    auto owner = makeCore(1, 1.0f, 0.0f);
    TTdbx160& core = *owner;
    auto ledAfter = [&](float amplitude)
    {
        runDc(core, amplitude, 0.2f);
        return core.getMeterValue(TTdbx160::kLedMeter);
    };
    EXPECT_EQ(ledAfter(0.1f), -1.0f);
    EXPECT_EQ(ledAfter(0.5f), -1.0f) << "ln 0.5 = -0.69 is inside the band";
    EXPECT_EQ(ledAfter(0.8f), 1.0f);
    EXPECT_EQ(ledAfter(0.5f), 1.0f);
    EXPECT_EQ(ledAfter(0.2f), -1.0f);
}

TEST(TTdbx160, ReductionMeterFallsFastAndRecoversSlowly)
{
    auto owner = makeCore(3, 1.0f, 1.0f);
    TTdbx160& core = *owner;
    runDc(core, 1.0f, 2.0f);
    const float reduced = core.getMeterValue(TTdbx160::kGainReductionMeter);
    EXPECT_NEAR(reduced, -10.5025f, 0.01f);

    float previous = std::pow(10.0f, reduced / 20.0f);
    for (int b = 0; b < 200; ++b)
    {
        runDc(core, 0.01f, kBlockSize / kRate);
        const float meter = std::pow(10.0f, core.getMeterValue(TTdbx160::kGainReductionMeter) / 20.0f);
        ASSERT_LE(meter - previous, 0.005f * (1.0f - previous) + 1e-6f) << "block " << b;
        previous = meter;
    }
    EXPECT_LT(previous, 0.95f);
}

TEST(TTdbx160, KeyPeakReadingRestartsAfterEachRead)
{
    auto owner = makeCore(1, 1.0f, 0.0f);
    TTdbx160& core = *owner;
    runDc(core, 0.5f, 0.05f);
    EXPECT_NEAR(core.getMeterValue(TTdbx160::kKeyPeakMeter), toDb(0.5f), 0.01f);
    // the hold restarted: the reading is now the detector level, still finite
    const float next = core.getMeterValue(TTdbx160::kKeyPeakMeter);
    EXPECT_TRUE(std::isfinite(next));
    EXPECT_NEAR(next, toDb(0.5002f), 0.05f);
}

TEST(TTdbx160, TransferCurveIsTheSmoothedStaticCurvePlusMakeup)
{
    auto owner = makeCore(1, 1.0f, 0.8f);
    TTdbx160& core = *owner; // slope 0: flat at -7 dB above the knee
    core.setParameter(TTdbx160::kMakeup, 3.0f, false);
    std::vector<float> points(240, -1.0f);
    core.getTransferCurve(0, 1, points.data());
    EXPECT_EQ(points[0], -1.0f) << "a non-zero skip writes nothing";

    core.getTransferCurve(0, 0, points.data());
    EXPECT_EQ(points[0], -96.0f);
    EXPECT_EQ(points[238], 23.0f);
    EXPECT_NEAR(points[1], -96.0f + 3.0f, 1e-3f);
    EXPECT_NEAR(points[239], -7.0f + 3.0f, 1e-3f);
}

TEST(TTdbx160, ReportsItsFourParameters)
{
    TTdbx160 core;
    TEffectInfo info;
    const ParameterDescriptor* rows = core.getInfo(info);
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(info.parameterCount, 4);
    EXPECT_EQ(info.classCode, 6);
    EXPECT_EQ(info.latencySamples, 0);
    EXPECT_STREQ(rows[0].name, "Threshold");
    EXPECT_STREQ(rows[0].unit, "Volts");
    EXPECT_EQ(rows[1].unit, nullptr);
    EXPECT_STREQ(rows[3].name, "Overeasy");
}
} // namespace
