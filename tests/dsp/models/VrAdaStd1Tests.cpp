/*
 * Tests a twelve-tap stereo delay, through the shared ModelHarness suite and with cases that
 * measure its echoes. Most cases get a model from makeDelay, which plays silence until the opening
 * crossfade and the tap gains have settled, then send in an impulse and look for where and how
 * loudly it returns. Others step the model with runBlocks and read its crossfade state, tap delays
 * or tempo directly. Measuring before the fade has ended would mix the fade into the result, so
 * the settling blocks matter.
 */
#include "ModelHarness.h"

#include "dsp/models/VrAdaStd1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
using PD = ParameterDescriptor;
using V = VrAdaStd1;
using model_render::Stereo;

// Holds 44 rows: 8 level rows, 24 tap rows and 12 for regeneration and delay, so Delay Mod is row
// 43. The function-local static is built on first use, so it is ready when the harness rows below
// are initialised.
const std::vector<DescriptorExpectation>& delayTable()
{
    static const std::vector<DescriptorExpectation> table = []
    {
        static std::vector<std::string> names; // keeps the composed tap names alive
        // The rows keep raw c_str pointers into these strings. 2 sides x 6 taps x 2 names make 24;
        // without the reserve, growth could move the strings and leave earlier rows pointing at
        // freed memory. More names need a larger reserve.
        names.reserve(24);
        std::vector<DescriptorExpectation> rows = {
            {"In Level", "dB", PD::kLinear, -28, 18},  {"Input Mode", nullptr, PD::kStepped, 0, 1},
            {"DryL", "%", PD::kLinear, 0, 100},        {"DryR", "%", PD::kLinear, 0, 100},
            {"WetL", "%", PD::kLinear, 0, 100},        {"WetR", "%", PD::kLinear, 0, 100},
            {"Out Level", "dB", PD::kLinear, -28, 18}, {"Age", "%", PD::kLinear, 0, 100},
        };
        // The nesting sets the row order: the left taps come first, with the two rows of a tap
        // next to each other.
        for (const char* side : {"L", "R"})
            for (int tap = 1; tap <= 6; ++tap)
                for (const char* what : {" Assing", " on/off"})
                {
                    names.push_back("Tap" + std::to_string(tap) + side + what);
                    rows.push_back({names.back().c_str(), nullptr, PD::kStepped, 0, 1});
                }
        const DescriptorExpectation rest[] = {
            {"Regeneration on/off", nullptr, PD::kStepped, 0, 1},
            {"Quantize", "%", PD::kLinear, 0, 100},
            {"Regen Level", "%", PD::kLinear, 0, 100},
            {"Regen HiCut", "Hz", PD::kLogarithmic, 900, 10000},
            {"Regen Tap", nullptr, PD::kStepped, 0, 3},
            {"Stereo Mode", nullptr, PD::kStepped, 0, 2},
            {"Delay Mode", nullptr, PD::kStepped, 0, 2},
            {"Delay Sync Division", nullptr, PD::kStepped, 0, 10},
            {"Delay Fixed", nullptr, PD::kLinear, 1, 5},
            {"Delay CV Mix", nullptr, PD::kLinear, 0, 100},
            {"Delay Sweep", nullptr, PD::kLogarithmic, 0.04f, 10},
            {"Delay Mod", nullptr, PD::kLinear, 0, 100},
        };
        rows.insert(rows.end(), std::begin(rest), std::end(rest));
        return rows;
    }();
    return table;
}

std::vector<std::pair<int, float>> allTapsOn()
{
    std::vector<std::pair<int, float>> settings;
    for (int tap = 0; tap < V::kTaps; ++tap)
    {
        settings.emplace_back(V::leftTapOnRow(tap), 1.0f);
        settings.emplace_back(V::rightTapOnRow(tap), 1.0f);
    }
    return settings;
}

// Turns on regeneration, ageing, quantising and modulation on top of the twelve taps, so the
// harness runs the stages together and not one by one. The two modes are left to the caller.
std::vector<std::pair<int, float>> everyStageOn(int delayMode, int stereoMode)
{
    auto settings = allTapsOn();
    settings.insert(settings.end(), {{V::kAge, 80},
                                     {V::kRegenerationOn, 1},
                                     {V::kRegenLevel, 60},
                                     {V::kRegenTap, 2},
                                     {V::kStereoMode, float(stereoMode)},
                                     {V::kQuantize, 30},
                                     {V::kDelayMode, float(delayMode)},
                                     {V::kDelayMod, 50},
                                     {V::kDelaySweep, 1}});
    return settings;
}

ModelRow delayRow(const char* name, int delayMode, int stereoMode)
{
    ModelRow row{name,
                 [] { return VrAdaStd1::create(); },
                 V::kTypeId,
                 1,
                 true,
                 delayTable(),
                 ModelRow::kNoOversampling,
                 {0},
                 everyStageOn(delayMode, stereoMode),
                 1e-7f};
    row.extraSizeHint = V::kExtraBlockSize;
    // Switched off, this model still has work to do: its dry path carries on, as the last test
    // here checks.
    row.runsWhenOff = true;
    return row;
}

const ModelRow kDelayRows[] = {
    delayRow("VrAdaStd1Short", 0, 1),
    delayRow("VrAdaStd1Synced", 2, 2),
};
INSTANTIATE_TEST_SUITE_P(TappedDelay, ModelHarness, ::testing::ValuesIn(kDelayRows), modelRowName);

/** A delay with the settings, prepared, reset and run past its opening fade. */
std::unique_ptr<V> makeDelay(const std::vector<std::pair<int, float>>& settings, float rate = 44100.0f)
{
    auto model = std::make_unique<V>();
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(rate, 2, 2);
    model->reset();
    SampleBlock silence[2], out[2];
    silence[0].fill(SampleBlock::kFillZeros);
    silence[1].fill(SampleBlock::kFillZeros);
    for (int b = 0; b < 600 && model->crossfadeState() != 0; ++b)
        model->process(out, silence, 0);
    for (int b = 0; b < 200; ++b) // and until the tap gains have arrived
        model->process(out, silence, 0);
    return model;
}

// Advances time without adding signal, which lets a test count blocks one by one or wait for a
// fade.
void runBlocks(V& model, int blocks)
{
    SampleBlock silence[2], out[2];
    silence[0].fill(SampleBlock::kFillZeros);
    silence[1].fill(SampleBlock::kFillZeros);
    for (int b = 0; b < blocks; ++b)
        model.process(out, silence, 0);
}

TEST(VrAdaStd1, TheWetCompressorStartsAtMinusFourDecibelsUntilTheNextAgeUpdateAndTheModulationAtHalfAHertz)
{
    // construction sets the compressor's level to -4 dB after its own age update; the next age
    // update gives 1.5 a - 8 (a = 2 x position - 1)
    V model;
    // Read on a model that was never prepared, so the target must be set by the constructor
    // itself. The later values follow from the law: Age 50 gives a = 0 and -8 dB, Age 100 gives a
    // = 1 and -6.5 dB.
    EXPECT_NEAR(model.wetCompressor().core().outputGain.target, std::pow(10.0f, -4.0f / 20.0f), 1e-6f);
    EXPECT_FLOAT_EQ(model.modulationOscillator().rate, 0.5f);
    model.setParameter(V::kAge, 50, false);
    EXPECT_NEAR(model.wetCompressor().core().outputGain.target, std::pow(10.0f, -8.0f / 20.0f), 1e-6f);
    model.setParameter(V::kAge, 100, false);
    EXPECT_NEAR(model.wetCompressor().core().outputGain.target, std::pow(10.0f, -6.5f / 20.0f), 1e-6f);
    model.setParameter(V::kDelayMod, 0, false);
    EXPECT_FLOAT_EQ(model.modulationOscillator().rate, 20.0f) << "row 43 at 0";
}

TEST(VrAdaStd1, FadesTheDelayInOverTheFirst250BlocksWithOnlyTheSixthTapsInShortMode)
{
    V model;
    model.prepare(44100.0f, 2, 2); // a stereo input, so the right line stays silent
    // State 1 is the downward part and state 2 the upward part. After prepare the model waits in
    // state 1, and the first block puts the mode in place and turns upward.
    EXPECT_EQ(model.crossfadeState(), 1);
    runBlocks(model, 1);
    EXPECT_EQ(model.crossfadeState(), 2) << "the first block switches";
    EXPECT_EQ(model.appliedMode(), 0);
    int blocks = 0;
    // The limit of 1000 ends the loop if the state never changes; the count check then fails
    // instead of the test hanging.
    while (model.crossfadeState() == 2 && blocks < 1000)
    {
        runBlocks(model, 1);
        ++blocks;
    }
    EXPECT_NEAR(blocks, 250, 1);
    EXPECT_FLOAT_EQ(model.crossfadeValue(), 1.0f);

    // an impulse comes back once, from the sixth tap of its own side
    const int length = 8192;
    Stereo input{std::vector<float>(length), std::vector<float>(length)};
    input.first[0] = 0.1f;
    const Stereo out = model_render::renderBlocks(model, input);
    // echoes: stretches above 0.002 separated by at least 100 quiet samples, after the dry impulse
    int echoes = 0;
    // Starting from 0 treats the dry impulse as the last loud sample, so its tail is not counted.
    // A new echo needs a gap of more than 100 samples; loud samples closer together belong to the
    // same one.
    int lastLoud = 0;
    for (int n = 1; n < length; ++n)
        if (std::fabs(out.first[n]) > 0.002f)
        {
            if (n - lastLoud > 100)
                ++echoes;
            lastLoud = n;
        }
    EXPECT_EQ(echoes, 1);
    EXPECT_LT(*std::max_element(out.second.begin(), out.second.end()), 1e-6f);
}

// The old mode has to stay in force until the level has reached the bottom, so the new one is
// checked between the two loops. Swapping it earlier would move the taps while they are still
// heard.
TEST(VrAdaStd1, ChangingTheDelayModeCrossfades250BlocksDownAnd250Up)
{
    auto model = makeDelay({});
    model->setParameter(V::kDelayMode, 1, false);
    int down = 0;
    while (model->crossfadeState() == 1 && down < 1000)
    {
        runBlocks(*model, 1);
        ++down;
    }
    EXPECT_NEAR(down, 250, 1);
    EXPECT_EQ(model->appliedMode(), 1);
    int up = 0;
    while (model->crossfadeState() == 2 && up < 1000)
    {
        runBlocks(*model, 1);
        ++up;
    }
    EXPECT_NEAR(up, 250, 1);
}

TEST(VrAdaStd1, EachTapsEchoFallsAtItsPatternPositionTimesTheFixedDelay)
{
    // Short mode with CV Mix 0: tap n delays by ((1 - Q) A[n] + Q B[n]) x fs / 300000 x (6 - Delay Fixed)
    // samples. One left tap at a time, wet only; the echo of an impulse is found in the output.
    const int a[V::kTaps] = {397, 663, 1195, 1727, 2791, 3330};
    const int b[V::kTaps] = {555, 1110, 1665, 2220, 2775, 3330};
    struct Case
    {
        int tap;
        float quantize, fixed;
    };
    std::vector<Case> cases;
    for (int tap = 0; tap < V::kTaps; ++tap)
        cases.push_back({tap, 0, 4});
    // The first six cases check the taps unquantised. These four add full quantise at the longest
    // fixed delay and one blend: tap 3 at 50 % gives (1195 + 1665) / 2 = 1430, times 0.147 x 3,
    // about 630.6 samples.
    cases.insert(cases.end(), {{0, 100, 1}, {3, 100, 1}, {5, 100, 1}, {2, 50, 3}});
    std::vector<double> offsets;
    for (const Case& c : cases)
    {
        SCOPED_TRACE("tap " + std::to_string(c.tap + 1) + ", quantize " + std::to_string(c.quantize));
        // Dry must be 0, or the impulse itself would be the highest peak.
        std::vector<std::pair<int, float>> settings = {
            {V::kDelayCvMix, 0}, {V::kDelayFixed, c.fixed}, {V::kQuantize, c.quantize},
            {V::kDryL, 0},       {V::kWetL, 100},           {V::kAge, 0}};
        for (int tap = 0; tap < V::kTaps; ++tap)
        {
            settings.emplace_back(V::leftTapOnRow(tap), tap == c.tap ? 1.0f : 0.0f);
            settings.emplace_back(V::rightTapOnRow(tap), 0.0f);
        }
        auto model = makeDelay(settings);
        const double q = c.quantize / 100.0;
        const double expected = ((1.0 - q) * a[c.tap] + q * b[c.tap]) * 44100.0 / 300000.0 * (6.0 - c.fixed);
        const int length = static_cast<int>(expected) + 2048;
        Stereo input{std::vector<float>(length), std::vector<float>(length)};
        input.first[64] = 0.1f;
        const Stereo out = model_render::renderBlocks(*model, input);
        // Compares magnitudes, so an echo with inverted polarity is found as well.
        const auto peak = std::max_element(out.first.begin(), out.first.end(),
                                           [](float x, float y) { return std::fabs(x) < std::fabs(y); });
        // Removes the impulse position and the law's delay, leaving the part of the path that
        // should be the same for each case.
        offsets.push_back(static_cast<double>(peak - out.first.begin() - 64) - expected);
    }
    // The 2x saturation stage, the age filters and the line add one fixed path delay of a few samples;
    // beyond it every echo sits where the law puts it, within a sample and a half of rounding.
    const auto [least, most] = std::minmax_element(offsets.begin(), offsets.end());
    EXPECT_GE(*least, 0.0);
    EXPECT_LE(*most, 10.0);
    EXPECT_LE(*most - *least, 1.5);
}

TEST(VrAdaStd1, SyncedTapsFollowTheTempo)
{
    struct Case
    {
        float bpm;
        int divisionIndex;
        int regenTap;
        int referenceTap;
        double seconds;
    };
    // Division 6 is one beat and 9 is two: at 120 bpm 0.5 s and 1.0 s, at 90 bpm 60 / 90 = 0.667
    // s. The regeneration tap chooses which tap lands on that time: setting 3 the sixth, setting 2
    // the fourth.
    for (const Case& k : {Case{120, 6, 3, 5, 0.5}, Case{120, 9, 3, 5, 1.0}, Case{90, 6, 3, 5, 2.0 / 3.0},
                          Case{120, 6, 2, 3, 0.5}})
    {
        auto model = std::make_unique<V>();
        model->setTempo(k.bpm);
        model->setParameter(V::kDelayMode, 2, false);
        model->setParameter(V::kDelaySyncDivision, float(k.divisionIndex), false);
        model->setParameter(V::kRegenTap, float(k.regenTap), false);
        model->prepare(44100.0f, 2, 2);
        runBlocks(*model, 600);
        const int ref = k.referenceTap;
        EXPECT_NEAR(model->getMeterValue(ref + 1), k.seconds, 1e-5) << k.bpm << " bpm, tap " << ref + 1;
        // the read adds the control-voltage term: position x (CV Mix x CV), CV in 1..5
        const double cvTerm = model->tapDelaySamples(ref) - k.seconds * 44100.0;
        // CV Mix keeps its initial value here, taken as 0.5. The term must therefore lie between
        // 0.5 and 2.5 times the tap position, with one sample of slack for rounding.
        EXPECT_GE(cvTerm, model->tapPosition(ref) * 0.5 * 1.0 - 1.0);
        EXPECT_LE(cvTerm, model->tapPosition(ref) * 0.5 * 5.0 + 1.0);
    }
}

TEST(VrAdaStd1, RefusesATempoOfZeroOrBelowAndKeepsHugeDelaysInsideTheLine)
{
    for (float bpm : {0.0f, -120.0f, std::nanf(""), INFINITY})
    {
        auto model = makeDelay({{V::kDelayMode, 2}});
        model->setTempo(bpm);
        // A refused tempo leaves the 120 bpm in force; NaN and infinity are turned away like zero
        // and negative values.
        EXPECT_FLOAT_EQ(model->tempo(), 120.0f) << bpm;
    }
    // a tempo far below any music still gives a finite base that the halving loop brings into the line
    auto slow = makeDelay({{V::kDelayMode, 2}, {V::kDelaySyncDivision, 10}});
    slow->setTempo(1e-20f);
    runBlocks(*slow, 600);
    for (int tap = 0; tap < V::kTaps; ++tap)
    {
        // Finiteness matters because halving an infinite delay would never bring it into range.
        EXPECT_TRUE(std::isfinite(slow->tapDelaySamples(tap)));
        EXPECT_LE(slow->tapDelaySamples(tap), float(V::kLongestRead));
    }
}

TEST(VrAdaStd1, LongFixedDelaysAreHalvedUntilTheyFit)
{
    auto model = makeDelay({{V::kDelayMode, 1}, {V::kDelayFixed, 1}}, 192000.0f);
    const float t = model->tapDelaySamples(5);
    EXPECT_LE(t, float(V::kLongestRead));
    // Halving stops at the first value that fits, so the result must lie in the upper half of the
    // range. At or below half, one halving too many has been done.
    EXPECT_GT(t, float(V::kLongestRead) / 2);
    const float unhalved = model->tapPosition(5) * 150.0f;
    EXPECT_GT(unhalved, float(V::kLongestRead)) << "the case needs halving";
}

TEST(VrAdaStd1, WithAllTwelveTapsOnTheTappedOutputIsScaledBySixToTheMinusPointFour)
{
    // an impulse at the sixth left tap's time, alone and with every tap on
    const auto peakAtTapSix = [](std::vector<std::pair<int, float>> settings)
    {
        settings.emplace_back(V::kDryL, 0);
        // A swept tap would drift away from the place where the peak is looked for.
        settings.emplace_back(V::kDelayCvMix, 0); // no sweep: the taps sit at their base
        settings.emplace_back(V::kDelayMode, 1);
        auto model = makeDelay(settings);
        const int length = 32768;
        Stereo input{std::vector<float>(length), std::vector<float>(length)};
        input.first[0] = 0.01f;
        const Stereo out = model_render::renderBlocks(*model, input);
        const int at = int(model->tapDelaySamples(5));
        float peak = 0.0f;
        // The window of 40 samples either side keeps the echoes of the other taps out of the
        // measurement.
        for (int n = at - 40; n < at + 40; ++n)
            peak = std::max(peak, std::fabs(out.first[n]));
        return peak;
    };
    const float alone = peakAtTapSix({});
    const float all = peakAtTapSix(allTapsOn());
    // Guards the division and makes sure an echo was really found. The expected ratio is 6^-0.4,
    // about 0.488.
    ASSERT_GT(alone, 1e-4f);
    EXPECT_NEAR(all / alone, std::pow(6.0f, -0.4f), 0.01f);
}

TEST(VrAdaStd1, SwitchedOffKeepsTheDryPathAndLetsNoNewInputIntoTheLines)
{
    auto model = makeDelay({});
    model->setPower(0);
    // The wait belongs to the test: an impulse sent while the feed is still fading would enter the
    // line and come back.
    runBlocks(*model, 300); // the feed has faded out
    const int length = 8192;
    Stereo input{std::vector<float>(length), std::vector<float>(length)};
    input.first[0] = 0.5f;
    const Stereo out = model_render::renderBlocks(*model, input);
    EXPECT_FLOAT_EQ(out.first[0], 0.5f) << "the dry signal carries on";
    float later = 0.0f;
    for (int n = 1; n < length; ++n)
        later = std::max(later, std::fabs(out.first[n]));
    EXPECT_LT(later, 1e-6f) << "no echo of input that arrived while off";
}
} // namespace
