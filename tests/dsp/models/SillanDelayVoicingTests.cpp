/*
 * Checks the functions that load an echo with the settings of a chosen delay model. RecordingEcho
 * takes the place of the target: it notes each setParameter call and passes it on to a real
 * BinsonEchorec, whose parameter table also supplies the names. The tests turn the recorded
 * indices into names and compare the values with kVoicingTable or with the list of start settings.
 * Call order and count are checked along with the values, since a value sent twice or to an extra
 * parameter would not show in a map by name.
 */
#include "ModelHarness.h"

#include "dsp/models/BinsonEchorec.h"
#include "dsp/models/SillanDelayVoicing.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace
{
/** Takes the echo's parameter table and records every setParameter call. */
class RecordingEcho : public TEffect
{
public:
    // echo_ is created by its member initialiser before this body runs, so its table can be
    // fetched here. table_ is a plain pointer to what the echo returned, and echo_ is kept for the
    // whole life of the recorder.
    RecordingEcho()
    {
        TEffectInfo info;
        table_ = echo_->getInfo(info);
        count_ = info.parameterCount;
    }

    const ParameterDescriptor* getInfo(TEffectInfo& info) override
    {
        info.descriptors = table_;
        info.parameterCount = count_;
        return table_;
    }

    float setParameter(int index, float value, bool noApply) override
    {
        // Noted before it is passed on, so the list holds the value as it was sent, whatever the
        // echo makes of it.
        calls.push_back({index, value});
        return echo_->setParameter(index, value, noApply);
    }

    // Nothing is recorded here, so a voicing that used normalised values would fall short in the
    // call counts below.
    float setNormalisedParameter(int, float, bool) override { return 0.0f; }
    void reset() override {}
    void process(SampleBlock*, SampleBlock*, int) override {}

    /** The last value sent to the named parameter; absent names are reported by the caller. */
    std::map<std::string, float> byName() const
    {
        std::map<std::string, float> values;
        // A later call for the same name replaces the earlier one. The map is sorted by name,
        // which also fixes the order of the list of differences in the last comparison of start
        // settings.
        for (const auto& [index, value] : calls)
            values[table_[index].name] = value;
        return values;
    }

    std::vector<std::pair<int, float>> calls;

private:
    std::unique_ptr<TEffect> echo_ = BinsonEchorec::create();
    const ParameterDescriptor* table_ = nullptr;
    int count_ = 0;
};

// The seven voicings, one column per model, as the echo's own units.
struct VoicingRow
{
    // Must match the echo's own parameter name letter for letter, as the test looks it up by this
    // text.
    const char* name;
    float values[kSillanDelayModels];
};

// Read it downwards for one model: the fourth column, model 3, has no feedback, uses Play 1 and
// Rec 1 on both sides and sets the second time to 1.12. The rows follow the echo's parameter order
// but leave out levels, mix, time and the two sync settings, which a change of model does not
// touch.
const VoicingRow kVoicingTable[] = {
    {"Feedback Top", {3, 4.5f, 5, 0, 4, 1, 2.5f}},
    {"Selector Top", {1, 1, 0, 0, 1, 1, 2}},
    {"Play 1 Top", {0, 0, 0, 1, 1, 0, 0}},
    {"Play 2 Top", {0, 0, 1, 0, 0, 1, 0}},
    {"Play 3 Top", {0, 0, 0, 0, 1, 0, 0}},
    {"Play 4 Top", {1, 1, 0, 0, 1, 0, 1}},
    {"Rec 1 Top", {0, 0, 0, 1, 0, 0, 0}},
    {"Rec 2 Top", {0, 0, 1, 0, 0, 0, 0}},
    {"Rec 3 Top", {0, 0, 0, 0, 1, 0, 0}},
    {"Rec 4 Top", {1, 1, 0, 0, 0, 1, 1}},
    {"2nd Time Mult", {1, 1.15f, 1, 1.12f, 1, 1, 1.06f}},
    {"Feedback Bot", {3, 4.5f, 5, 0, 3.8f, 1, 2.5f}},
    {"Selector Bot", {1, 1, 0, 0, 1, 1, 2}},
    {"Play 1 Bot", {0, 0, 0, 1, 0, 0, 0}},
    {"Play 2 Bot", {0, 0, 1, 0, 0, 0, 0}},
    {"Play 3 Bot", {0, 0, 0, 0, 0, 0, 0}},
    {"Play 4 Bot", {1, 1, 0, 0, 1, 1, 1}},
    {"Rec 1 Bot", {0, 0, 0, 1, 0, 0, 0}},
    {"Rec 2 Bot", {0, 0, 1, 0, 0, 0, 0}},
    {"Rec 3 Bot", {0, 0, 0, 0, 0, 0, 0}},
    {"Rec 4 Bot", {1, 1, 0, 0, 1, 1, 1}},
    {"Tone", {0, 0, 0, 0, 10, 0, -2}},
    {"Stereo Mode", {0, 1, 2, 0, 1, 1, 1}},
    {"Wow", {0, 1, 4, 7, 10, 1, 1}},
    {"EQon", {0, 1, 1, 0, 1, 0, 0}},
    {"EQ1 Gain", {0, 0, 0, 0, 2, 0, 0}},
    {"EQ1 Freq", {190, 210, 190, 200, 524, 190, 190}},
    {"EQ1 Q", {1, 50, 50, 50, 50, 1, 1}},
    {"EQ2 Gain", {0, 0, 0, 0, -1.7f, 0, 0}},
    {"EQ2 Freq", {2000, 2000, 7000, 2000, 750, 2000, 2000}},
    {"EQ2 Q", {1, 1, 50, 1, 5.2f, 1, 1}},
    {"Stereo hide/show", {0, 1, 0, 1, 0, 1, 1}},
    {"Noise", {0, 0, 0, 0, 0, 0, 0}},
};
} // namespace

TEST(SillanDelayVoicing, EachModelSendsItsColumnOnceInTheEchosParameterOrder)
{
    for (int model = 0; model < kSillanDelayModels; ++model)
    {
        SCOPED_TRACE(::testing::Message() << "model " << model);
        RecordingEcho echo;
        applySillanDelayVoicing(echo, model);

        // Checked first, because equal counts, rising indices and every table name being found
        // together prove that exactly these parameters were sent, once each.
        ASSERT_EQ(echo.calls.size(), std::size(kVoicingTable)) << "every setting once, nothing else";
        // Strictly rising indices rule out duplicates as well as a wrong order.
        for (std::size_t i = 1; i < echo.calls.size(); ++i)
            EXPECT_LT(echo.calls[i - 1].first, echo.calls[i].first) << "in index order";
        const std::map<std::string, float> sent = echo.byName();
        for (const VoicingRow& row : kVoicingTable)
        {
            const auto found = sent.find(row.name);
            ASSERT_NE(found, sent.end()) << row.name;
            EXPECT_FLOAT_EQ(found->second, row.values[model]) << row.name;
        }
    }
}

TEST(SillanDelayVoicing, ModelsOutsideTheTableTakeTheNearestOne)
{
    // Valid models run from 0 to 6: -3 must act as 0, while 7 and 100 must act as 6. Whole call
    // lists are compared, so order and count must agree too.
    for (const auto& [asked, nearest] : {std::pair{-3, 0}, std::pair{7, 6}, std::pair{100, 6}})
    {
        RecordingEcho clamped, expected;
        applySillanDelayVoicing(clamped, asked);
        applySillanDelayVoicing(expected, nearest);
        EXPECT_EQ(clamped.calls, expected.calls) << "model " << asked;
    }
}

TEST(SillanDelayVoicing, TheStartSettingsDifferFromModelZeroInFeedbackSelectorAndFirstEqFrequency)
{
    RecordingEcho echo;
    applySillanEchoStartSettings(echo);
    ASSERT_EQ(echo.calls.size(), static_cast<std::size_t>(BinsonEchorec::kParameterCount))
        << "every row once";
    // Here the start settings cover the entire table, so the call number and the parameter index
    // must be equal.
    for (std::size_t i = 0; i < echo.calls.size(); ++i)
        EXPECT_EQ(echo.calls[i].first, static_cast<int>(i)) << "in index order";

    const std::map<std::string, float> start = echo.byName();
    // These are the 33 names of kVoicingTable and six more: In Level, Mix, Out Level, Time,
    // sync_speed and sync_onoff. Values are compared exactly, hence the float literal for 0.33.
    const std::map<std::string, float> expected = {
        {"In Level", 0},      {"Mix", 4},
        {"Out Level", 0},     {"Time", 0.33f},
        {"sync_speed", 5},    {"sync_onoff", 0},
        {"Feedback Top", 0},  {"Selector Top", 0},
        {"Play 1 Top", 0},    {"Play 2 Top", 0},
        {"Play 3 Top", 0},    {"Play 4 Top", 1},
        {"Rec 1 Top", 0},     {"Rec 2 Top", 0},
        {"Rec 3 Top", 0},     {"Rec 4 Top", 1},
        {"2nd Time Mult", 1}, {"Feedback Bot", 0},
        {"Selector Bot", 0},  {"Play 1 Bot", 0},
        {"Play 2 Bot", 0},    {"Play 3 Bot", 0},
        {"Play 4 Bot", 1},    {"Rec 1 Bot", 0},
        {"Rec 2 Bot", 0},     {"Rec 3 Bot", 0},
        {"Rec 4 Bot", 1},     {"Tone", 0},
        {"Stereo Mode", 0},   {"Wow", 0},
        {"EQon", 0},          {"EQ1 Gain", 0},
        {"EQ1 Freq", 300},    {"EQ1 Q", 1},
        {"EQ2 Gain", 0},      {"EQ2 Freq", 2000},
        {"EQ2 Q", 1},         {"Stereo hide/show", 0},
        {"Noise", 0},
    };
    EXPECT_EQ(start, expected);

    RecordingEcho modelZero;
    applySillanDelayVoicing(modelZero, 0);
    std::vector<std::string> differing;
    // Goes through the names that the voicing sends, so the six further start settings cannot
    // appear as differences. Model 0 has feedback 3, selector 1 and a first EQ frequency of 190
    // where the start settings have 0, 0 and 300.
    for (const auto& [name, value] : modelZero.byName())
        if (start.at(name) != value)
            differing.push_back(name);
    EXPECT_EQ(differing, (std::vector<std::string>{"EQ1 Freq", "Feedback Bot", "Feedback Top", "Selector Bot",
                                                   "Selector Top"}));
}

TEST(SillanDelayVoicing, ApplyingVoicingsToTheEchoAllocatesNothing)
{
    // A real echo is used and is created before the count begins. RecordingEcho would not do,
    // since its list of calls grows on the heap and would be counted.
    auto echo = BinsonEchorec::create();
    const int allocations = allocationsDuring(
        [&]
        {
            for (int model = 0; model < kSillanDelayModels; ++model)
                applySillanDelayVoicing(*echo, model);
            applySillanEchoStartSettings(*echo);
        });
    EXPECT_EQ(allocations, 0);
}
