/*
 * Tests a model that holds three TTSSLfusion units: a normal one for left/right operation, and a
 * mid and a side one for mid/side operation. The mid/side flag, the power switch and the channel
 * count decide which units carry the signal, and the Normal/Mid and Side parameter rows are
 * translated into settings of those units. The tests compare renders between operations, look into
 * the units through normal(), mid() and side(), and check that the model's meters follow the unit
 * in use. makeBrasa supplies a model prepared at 44.1 kHz.
 */
#include "ModelHarness.h"

#include "dsp/models/TaviBrasaDSP.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
using PD = ParameterDescriptor;
using B = TaviBrasaDSP;
using F = TTSSLfusion;
using model_render::Stereo;

const std::vector<DescriptorExpectation>& brasaTable()
{
    static const std::vector<DescriptorExpectation> table = []
    {
        // the channel rows, once for "Normal/Mid" and once for "Side"
        const DescriptorExpectation channelRows[] = {
            {"Input Trim", "dB", PD::kLinear, -12, 12},
            {"High Pass", nullptr, PD::kStepped, 0, 3},
            {"FAT", nullptr, PD::kStepped, 0, 1},
            {"Vintage Drive On", nullptr, PD::kStepped, 0, 1},
            {"Drive", nullptr, PD::kLinear, 1, 11},
            {"Density", nullptr, PD::kLinear, 0, 10},
            {"Drive Mix", nullptr, PD::kLinear, 0, 100},
            {"Violet EQ On", nullptr, PD::kStepped, 0, 1},
            {"Low Freq", nullptr, PD::kLinear, 30, 90},
            {"Low Gain", nullptr, PD::kLinear, -9, 9},
            {"High Freq", nullptr, PD::kLinear, 8000, 20000},
            {"High Gain", nullptr, PD::kLinear, -9, 9},
            {"HFCompr On", nullptr, PD::kStepped, 0, 1},
            {"Threshold", "dB", PD::kLinear, 10, -10},
            {"XOver", "Hz", PD::kLogarithmic, 3000, 20000},
            {"Output Trim", "dB", PD::kLinear, -12, 12},
        };
        static std::vector<std::string> names; // keeps the composed names alive for the rows
        // Room for 2 prefixes x 16 channel rows. The rows store c_str() pointers into these
        // strings, and a reallocation would move the strings and leave earlier pointers dangling,
        // so this number must grow with channelRows.
        names.reserve(32);
        std::vector<DescriptorExpectation> rows;
        for (const char* prefix : {"Normal/Mid ", "Side "})
            for (const DescriptorExpectation& row : channelRows)
            {
                names.push_back(std::string(prefix) + row.name);
                rows.push_back({names.back().c_str(), row.unit, row.kind, row.minimum, row.maximum});
            }
        const DescriptorExpectation rest[] = {
            {"Master Input Trim", "dB", PD::kLinear, -12, 12},
            {"Master Mid-Side mode", nullptr, PD::kStepped, 0, 1},
            {"Stereo On", nullptr, PD::kStepped, 0, 1},
            {"Shuffle", "Hz", PD::kLinear, 40, 400},
            {"Space", "dB", PD::kLinear, -12, 12},
            {"Width", "dB", PD::kLinear, -6, 6},
            {"Transformer On", nullptr, PD::kStepped, 0, 1},
            {"Output Trim", "dB", PD::kLinear, -12, 12},
            {"Transformer LF Extend", nullptr, PD::kStepped, 0, 1},
            {"Transformer Shine", "%", PD::kLinear, 0, 200},
            {"Transformer Amount", "%", PD::kLinear, 0, 200},
            {"Transformer Mix", "%", PD::kLinear, 0, 100},
            {"Meter Calibration", "dB", PD::kLinear, -36, 0},
        };
        rows.insert(rows.end(), std::begin(rest), std::end(rest));
        return rows;
    }();
    return table;
}

// The numbers are row positions in brasaTable(): a Side row lies 16 after its Normal/Mid
// counterpart, so 4 and 20 are the two Drive rows. Inserting a row in the table shifts the ones
// behind it.
const std::vector<std::pair<int, float>> kChannelStagesOn = {
    {1, 2},  {3, 1},  {4, 5},  {7, 1},  {9, 3},   {11, -4}, {12, 1}, {13, -4},
    {17, 1}, {19, 1}, {20, 7}, {23, 1}, {25, -2}, {27, 5},  {28, 1}, {29, 0},
};

// Rows 37 and 38 are Width and Transformer On. The list above has to be defined before kBrasaRows,
// as this function copies it while that array is being initialised.
std::vector<std::pair<int, float>> everyStageOn(bool midSide)
{
    auto settings = kChannelStagesOn;
    settings.insert(settings.end(), {{B::kMidSideMode, midSide ? 1.0f : 0.0f},
                                     {B::kStereoOn, 1},
                                     {37, 2},
                                     {38, 1},
                                     {B::kTransformerMix, 80}});
    return settings;
}

// Both rows share one type id and table and differ only in the mid/side flag, so the harness runs
// the normal unit in one and the mid and side units in the other.
const ModelRow kBrasaRows[] = {
    {"TaviBrasaDSPMidSide",
     [] { return TaviBrasaDSP::create(); },
     B::kTypeId,
     6,
     false,
     brasaTable(),
     ModelRow::kNoOversampling,
     {4},
     everyStageOn(true),
     1e-9f},
    {"TaviBrasaDSPLeftRight",
     [] { return TaviBrasaDSP::create(); },
     B::kTypeId,
     6,
     false,
     brasaTable(),
     ModelRow::kNoOversampling,
     {4},
     everyStageOn(false),
     1e-9f},
};
INSTANTIATE_TEST_SUITE_P(MidSideColourProcessor, ModelHarness, ::testing::ValuesIn(kBrasaRows), modelRowName);

std::unique_ptr<B> makeBrasa(std::initializer_list<std::pair<int, float>> settings, int channels = 2)
{
    auto model = std::make_unique<B>();
    for (const auto& [index, value] : settings)
        model->setParameter(index, value, false);
    model->prepare(44100.0f, channels, channels);
    model->reset();
    return model;
}

float deviationFromDelayed(const Stereo& out, const Stereo& in, int delay, int channels = 2)
{
    float worst = 0.0f;
    for (size_t n = delay; n < in.first.size(); ++n)
    {
        worst = std::max(worst, std::fabs(out.first[n] - in.first[n - delay]));
        if (channels == 2)
            worst = std::max(worst, std::fabs(out.second[n] - in.second[n - delay]));
    }
    return worst;
}

TEST(TaviBrasaDSP, WithEveryStageOffBothOperationsPassTheInputDelayedByFourSamples)
{
    const Stereo input = model_render::noise(0.5f, 4096);
    for (float midSide : {0.0f, 1.0f})
    {
        auto model = makeBrasa({{B::kMidSideMode, midSide}});
        EXPECT_LT(deviationFromDelayed(model_render::renderBlocks(*model, input), input, 4), 2e-6f)
            << "mid/side " << midSide;
    }
}

TEST(TaviBrasaDSP, AUnitComingBackIntoUseStartsFromSilence)
{
    // A loud passage in one operation, then another, then silence in the first again: the unit
    // that comes back must not replay what it held when it went idle.
    enum Operation
    {
        kLeftRight,
        kMidSide,
        kOff
    };
    // kOff clears the mid/side flag as well as the power, so returning to kMidSide from it changes
    // both settings at once.
    const auto enter = [](B& model, Operation op)
    {
        model.setParameter(B::kMidSideMode, op == kMidSide ? 1.0f : 0.0f, false);
        model.setPower(op == kOff ? 0 : 1);
    };
    const struct
    {
        Operation first, second, back;
    } cases[] = {{kLeftRight, kMidSide, kLeftRight},
                 {kMidSide, kLeftRight, kMidSide},
                 {kLeftRight, kMidSide, kOff},
                 {kMidSide, kOff, kMidSide}};
    const Stereo loud = model_render::noise(0.9f, 1024);
    const Stereo silence = model_render::noise(0.0f, 1024);
    for (const auto& c : cases)
    {
        auto model = makeBrasa({});
        enter(*model, c.first);
        model_render::renderBlocks(*model, loud);
        enter(*model, c.second);
        model_render::renderBlocks(*model, loud);
        enter(*model, c.back);
        // With the stages off a unit is a four-sample delay, and even those four samples of old
        // noise would break the exact zero expected below.
        const Stereo out = model_render::renderBlocks(*model, silence);
        float peak = 0.0f;
        for (size_t n = 0; n < out.first.size(); ++n)
            peak = std::max({peak, std::fabs(out.first[n]), std::fabs(out.second[n])});
        EXPECT_EQ(peak, 0.0f) << c.first << " -> " << c.second << " -> " << c.back;
    }
}

TEST(TaviBrasaDSP, TheNormalMidInputTrimReachesOnlyTheMidUnit)
{
    const Stereo input = model_render::noise(0.5f, 2048);
    auto trimmed = makeBrasa({{B::kNormalMidInputTrim, 9}});
    auto plain = makeBrasa({});
    // Exact equality in spite of a 9 dB trim. Other Normal/Mid rows, such as the frequencies, do
    // reach the left/right unit, so this row is an exception to the shared mapping.
    EXPECT_EQ(model_render::renderBlocks(*trimmed, input), model_render::renderBlocks(*plain, input))
        << "left/right operation ignores it";

    auto trimmedMs = makeBrasa({{B::kNormalMidInputTrim, 6}, {B::kMidSideMode, 1}});
    // Equal channels leave the side empty, so the 6 dB given to the mid unit has to appear in full
    // on the left output measured below.
    const Stereo mono{input.first, input.first}; // all mid
    const Stereo out = model_render::renderBlocks(*trimmedMs, mono);
    double in = 0, outEnergy = 0;
    for (size_t n = 1024; n < mono.first.size(); ++n)
    {
        in += mono.first[n - 4] * mono.first[n - 4];
        outEnergy += out.first[n] * out.first[n];
    }
    EXPECT_NEAR(10 * std::log10(outEnergy / in), 6.0, 0.05);
}

TEST(TaviBrasaDSP, FrequencyRowsGiveTheUnitsThreeTimesTheirPosition)
{
    struct Case
    {
        int row;
        float value;
        int unitRow;
        float unitPosition;
    };
    // The range maps linearly to 0..3: 60 Hz in 30..90 gives 3 x 30 / 60 = 1.5, and the top of
    // either range, 90 or 20000 Hz, gives 3.
    for (const Case& k : {Case{B::kNormalMidLowFreq, 60, F::kLowFreq, 1.5f},
                          Case{B::kNormalMidHighFreq, 20000, F::kHighFreq, 3.0f},
                          Case{B::kSideLowFreq, 90, F::kLowFreq, 3.0f}})
    {
        const bool side = k.row >= B::kSideInputTrim;
        // The gain row comes directly after its frequency row, here and in the unit. The gain is
        // set to 6 because at 0 dB the shelf is flat and a wrong frequency would go unseen.
        const int gainRow = k.row + 1;
        auto model = makeBrasa({{k.row, k.value}, {gainRow, 6}});
        // This unit is never prepared, so the exact comparison below relies on its initial sample
        // rate agreeing with the 44.1 kHz makeBrasa uses.
        F expected;
        expected.setParameter(k.unitRow, k.unitPosition, false);
        expected.setParameter(k.unitRow + 1, 6, false);
        const auto matches = [&](const TTSSLfusion& unit)
        {
            const BiquadSection& got = k.unitRow == F::kLowFreq ? unit.lowShelf() : unit.highShelf();
            const BiquadSection& want = k.unitRow == F::kLowFreq ? expected.lowShelf() : expected.highShelf();
            return got.b0 == want.b0 && got.b1 == want.b1 && got.a1 == want.a1 && got.a2 == want.a2;
        };
        if (side)
            EXPECT_TRUE(matches(model->side())) << k.row;
        else
        {
            EXPECT_TRUE(matches(model->normal())) << k.row;
            EXPECT_TRUE(matches(model->mid())) << k.row;
        }
    }
}

TEST(TaviBrasaDSP, MonoInputWithTheMidSideFlagRunsAndMetersTheLeftRightUnit)
{
    auto model = makeBrasa({{B::kMidSideMode, 1}, {3, 1}, {4, 11}}, 1); // Normal/Mid drive hard
    const Stereo input = model_render::sine(1000.0f, 0.9f, 44100.0f, 4096);
    model_render::renderBlocks(*model, input);
    // The cast is needed because normal() returns a const unit and getMeterValue can change what a
    // meter holds. The level read here comes back unchanged in the next two checks.
    auto normal = const_cast<TTSSLfusion&>(model->normal()).getMeterValue(F::kLeftOutputMeter);
    EXPECT_GT(normal, -10.0f) << "the left/right unit carried the signal";
    EXPECT_FLOAT_EQ(model->getMeterValue(0), normal) << "calibration -14 shows the unit's value";
    EXPECT_FLOAT_EQ(model->getMeterValue(1), normal);
    EXPECT_LT(const_cast<TTSSLfusion&>(model->mid()).getMeterValue(F::kLeftOutputMeter), -100.0f);
    EXPECT_GT(model->getMeterValue(8), 0.0f) << "the drive LED of the left/right unit";
}

TEST(TaviBrasaDSP, MeterCalibrationShiftsTheLevelsAndTheDriveLedsAreDarkWhileOff)
{
    auto model = makeBrasa({{B::kMeterCalibration, -20}, {19, 1}, {20, 11}, {B::kMidSideMode, 1}});
    Stereo input = model_render::sine(1000.0f, 0.9f, 44100.0f, 4096);
    input.second.assign(input.second.size(), 0.0f); // mid and side both carry it
    model_render::renderBlocks(*model, input);
    const float sideUnit = const_cast<TTSSLfusion&>(model->side()).getMeterValue(F::kLeftOutputMeter);
    // The shown level is the unit's level - 14 - calibration, so -20 raises the reading by 6 dB,
    // while -14, as in the mono test, leaves it alone.
    EXPECT_FLOAT_EQ(model->getMeterValue(3), sideUnit - 14.0f + 20.0f);
    EXPECT_GT(model->getMeterValue(9), 0.0f);
    // A read normally leaves 0.75 of the LED's value, so an exact 0 on meter 9 right after a lit
    // reading shows that switching off darkens it at once.
    model->setPower(0);
    EXPECT_EQ(model->getMeterValue(8), 0.0f);
    EXPECT_EQ(model->getMeterValue(9), 0.0f);
}
} // namespace
