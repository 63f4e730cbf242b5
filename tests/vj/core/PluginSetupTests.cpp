/*
 * Drives a plugin setup through its setters and checks what reaches the test engine inside
 * TestSetup. Layout and rate changes show up as prepare counts and prepared values. Parameter
 * changes show up in an ordered log of engine index and value pairs, which the tests compare as a
 * whole. The fixture gives each test its own setup, but state builds up within a test, so later
 * checks often depend on the steps before them. Tests that loop over parameter or preset id cases
 * build a new setup for each one.
 */
#include "TestSetup.h"

namespace vj::test
{
namespace
{
using Layout = juce::AudioProcessor::BusesLayout;

// Each set becomes one bus, in the order given, so a second entry in inputs is the second input
// bus. An empty list adds no bus in that direction.
Layout makeLayout(std::vector<juce::AudioChannelSet> inputs, std::vector<juce::AudioChannelSet> outputs)
{
    Layout layout;
    for (const auto& set : inputs)
        layout.inputBuses.add(set);
    for (const auto& set : outputs)
        layout.outputBuses.add(set);
    return layout;
}

const Layout stereo = makeLayout({juce::AudioChannelSet::stereo()}, {juce::AudioChannelSet::stereo()});
// The second input bus carries two channels, which is the upper limit the sidechain test expects.
const Layout stereoWithSidechain = makeLayout(
    {juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo()}, {juce::AudioChannelSet::stereo()});

class PluginSetupTest : public ::testing::Test
{
protected:
    // The log is cleared first, so the result holds just the calls made by the action and not
    // those of earlier steps. It is returned by value, so a later clearing of the log leaves it
    // intact.
    std::vector<TestEngine::Call> callsAfter(const std::function<void()>& action)
    {
        setup.engine.calls.clear();
        action();
        return setup.engine.calls;
    }

    /** Runs one short block so that a pending sidechain request reaches the engine. */
    void runBlock()
    {
        // Input and output are the same silent buffers, so the block is processed in place.
        float left[4] = {}, right[4] = {};
        float* channels[] = {left, right};
        setup.process(channels, channels, 4);
    }

    TestSetup setup;
};

// Order counts, and values are compared exactly, without a tolerance. The sizes must be compared
// first, because the loop uses the index of calls to read expected as well.
bool sameCalls(const std::vector<TestEngine::Call>& calls, const std::vector<std::pair<int, float>>& expected)
{
    if (calls.size() != expected.size())
        return false;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].engineIndex != expected[i].first || calls[i].value != expected[i].second)
            return false;
    return true;
}
} // namespace

TEST_F(PluginSetupTest, ASetupThatNeverSawASampleRatePreparesAt44100)
{
    // No rate has been set before this, so the layout alone has to trigger the first preparation
    // with the fallback rate.
    setup.setBusesLayout(stereo);
    EXPECT_EQ(setup.engine.prepareCount, 1);
    EXPECT_EQ(setup.engine.preparedRate, 44100.0f);
    EXPECT_EQ(setup.engine.inputChannels, 2);
    EXPECT_EQ(setup.engine.outputChannels, 2);

    // Setting an equal layout again must not prepare the engine a second time.
    setup.setBusesLayout(stereo);
    EXPECT_EQ(setup.engine.prepareCount, 1);
}

// Only rates below 11025 Hz are raised; the host's rate runs the engine at 384 kHz as well.
TEST_F(PluginSetupTest, SampleRatesAreLimitedWhenPreparingAndKeptAsGiven)
{
    // The pairs are the rate given and the rate prepared. For 5000 the engine is prepared at 11025
    // while getSampleRate still answers 5000. The last entry must stay 48000, because the check
    // after the loop sets that rate again.
    const std::pair<float, float> cases[] = {
        {5000.0f, 11025.0f}, {384000.0f, 384000.0f}, {768000.0f, 768000.0f}, {48000.0f, 48000.0f}};
    for (const auto& [given, prepared] : cases)
    {
        SCOPED_TRACE(given);
        setup.setSampleRate(given);
        EXPECT_EQ(setup.engine.preparedRate, prepared);
        EXPECT_EQ(setup.getSampleRate(), given);
    }
    // The loop left the rate at 48000, so setting it once more must leave the prepare count as it
    // is.
    const int prepares = setup.engine.prepareCount;
    setup.setSampleRate(48000.0f);
    EXPECT_EQ(setup.engine.prepareCount, prepares);
}

TEST_F(PluginSetupTest, SidechainChannelsAreLimitedByTheSecondInputBus)
{
    // The request comes before any layout and has to be remembered. With the plain stereo layout
    // there is no second input bus, so 0 channels are used.
    setup.requestSidechainChannels(2);
    setup.setBusesLayout(stereo);
    EXPECT_EQ(setup.engine.sidechainChannels.load(), 0);

    // The remembered request for 2 takes effect with the layout change itself; no block has to
    // run.
    setup.setBusesLayout(stereoWithSidechain);
    EXPECT_EQ(setup.engine.sidechainChannels.load(), 2);

    // A request for 4 on a bus of 2 channels gives 2. The engine's field is set to -1 first, so
    // reading 2 afterwards proves that the block wrote it.
    setup.requestSidechainChannels(4);
    setup.engine.sidechainChannels = -1;
    runBlock();
    EXPECT_EQ(setup.engine.sidechainChannels.load(), 2);

    // A request below the bus size is taken as it stands: 1 of the 2 channels.
    setup.requestSidechainChannels(1);
    runBlock();
    EXPECT_EQ(setup.engine.sidechainChannels.load(), 1);

    // An unchanged request does not reach the engine again.
    setup.engine.sidechainChannels = -1;
    setup.requestSidechainChannels(1);
    runBlock();
    EXPECT_EQ(setup.engine.sidechainChannels.load(), -1);
}

TEST_F(PluginSetupTest, ProcessRunsTheEngineAndCountsSamples)
{
    setup.setBusesLayout(stereo);
    // Processing is in place, so the second call works on the output of the first. left[0] goes
    // from 1 to 1.5 to 2.0. right[3] lies outside the second block of 3 samples and gets 0.5 once.
    // The sample count is 4 + 3 = 7.
    setup.setParameterValue({0, "offset"}, 0.5f);
    float left[4] = {1, 2, 3, 4}, right[4] = {};
    float* channels[] = {left, right};
    setup.process(channels, channels, 4);
    setup.process(channels, channels, 3);
    EXPECT_EQ(left[0], 2.0f);
    EXPECT_EQ(right[3], 0.5f);
    EXPECT_EQ(setup.getSamplesProcessed(), 7);
}

TEST_F(PluginSetupTest, EachKindReachesTheEngineWithItsValueInUnits)
{
    // One setter call and the complete list of engine calls it must cause. An empty list means
    // that the engine must hear nothing.
    struct Case
    {
        const char* what;
        std::function<void(TestSetup&)> set;
        std::vector<std::pair<int, float>> calls;
    };
    const Case cases[] = {
        {"engine continuous",
         [](TestSetup& s) {
             s.setParameterValue({0, "threshold"}, -6.0f);
         },
         {{0, -6.0f}}},
        {"engine bool off",
         [](TestSetup& s) {
             s.setParameterBool({0, "power"}, false);
         },
         {{10000, 0.0f}}},
        {"engine bool on",
         [](TestSetup& s) {
             // A normalised 0.7 on a bool reaches the engine as a full 1.0, not as 0.7.
             s.setParameterNormalised({0, "power"}, 0.7f);
         },
         {{10000, 1.0f}}},
        {"plain bool",
         [](TestSetup& s) {
             s.setParameterBool({0, "link"}, true);
         },
         {}},
        {"engine discrete",
         [](TestSetup& s) {
             s.setParameterIndex({0, "mode"}, 2);
         },
         {{3, 2.0f}}},
        {"engine list sends the item value",
         [](TestSetup& s) {
             // The engine gets the value of the item, 4.0, and not its index 2. The discrete
             // "mode" parameter above does send its index.
             s.setParameterIndex({0, "ratio"}, 2);
         },
         {{4, 4.0f}}},
        {"syncable sends switch, free value, synced index",
         [](TestSetup& s) {
             // One setter causes three calls, and their order is part of the expectation: 1.0 to
             // index 13, then -30.0 to 11, then 2.0 to 12.
             s.setParameterSynced({0, "rate"}, true);
         },
         {{13, 1.0f}, {11, -30.0f}, {12, 2.0f}}},
        {"plain float",
         [](TestSetup& s) {
             s.setParameterValue({0, "scratch"}, 3.0f);
         },
         {}},
        {"constant with an engine index",
         [](TestSetup& s) {
             // The 9 is ignored, yet the call still sends the constant's own value, 3.
             s.setParameterValue({0, "version"}, 9.0f);
         },
         {{20, 3.0f}}},
        {"string setter on a non-text parameter",
         [](TestSetup& s) {
             s.setParameterString({0, "link"}, "x");
         },
         {}},
        {"unknown parameter",
         [](TestSetup& s) {
             s.setParameterValue({0, "missing"}, 1.0f);
         },
         {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The log is not cleared here, so the comparison also relies on a newly built setup having
        // sent no parameter calls.
        TestSetup fresh;
        c.set(fresh);
        EXPECT_TRUE(sameCalls(fresh.engine.calls, c.calls));
    }
}

TEST_F(PluginSetupTest, SettingTheCurrentValueStillReachesTheEngineButIsNoChange)
{
    // The parameter is already on, so both flags stay false, but the engine still gets one call.
    const auto flags = setup.setParameterBool({0, "power"}, true);
    EXPECT_FALSE(flags.changed);
    EXPECT_FALSE(flags.changedAndPersistent);
    EXPECT_EQ(setup.engine.calls.size(), 1u);

    const auto changed = setup.setParameterBool({0, "power"}, false);
    EXPECT_TRUE(changed.changed);
    EXPECT_TRUE(changed.changedAndPersistent);

    // This parameter is not persistent, so a real change sets the first flag and leaves the second
    // one false.
    const auto scratch = setup.setParameterValue({0, "scratch"}, 1.0f);
    EXPECT_TRUE(scratch.changed);
    EXPECT_FALSE(scratch.changedAndPersistent);
}

TEST_F(PluginSetupTest, EventsAreSentOnceWhenNonZeroAndThenCleared)
{
    // The event is still zero, so applying it sends nothing.
    EXPECT_TRUE(sameCalls(callsAfter([&] { setup.applyParameter({0, "reset"}); }), {}));

    // The 1 is sent to index 14 and the stored value falls back to 0 in the same call. Applying
    // the event again therefore has nothing to send.
    EXPECT_TRUE(sameCalls(callsAfter([&] { setup.setParameterValue({0, "reset"}, 1.0f); }), {{14, 1.0f}}));
    EXPECT_EQ(setup.getParameterValue({0, "reset"}), 0.0f);
    EXPECT_TRUE(sameCalls(callsAfter([&] { setup.applyParameter({0, "reset"}); }), {}));

    // An event without an engine index keeps its value and sends nothing.
    EXPECT_TRUE(sameCalls(callsAfter([&] { setup.setParameterValue({0, "unbound"}, 1.0f); }), {}));
    EXPECT_EQ(setup.getParameterValue({0, "unbound"}), 1.0f);
}

TEST_F(PluginSetupTest, GettersAnswerTheParametersOrNeutralValuesForUnknownReferences)
{
    const ParameterRef threshold{0, "threshold"}, missing{0, "missing"};
    EXPECT_EQ(setup.getParameterKind(threshold), Parameter::kindEngineContinuous);
    EXPECT_EQ(setup.getParameterValueText(threshold, true), "-20.0 dB");
    EXPECT_EQ(setup.getParameterUnitText(threshold), "dB");
    EXPECT_EQ(setup.getParameterLabel(threshold), "Threshold");
    EXPECT_EQ(setup.getParameterDefaultValue(threshold), -20.0f);
    EXPECT_TRUE(setup.isParameterPersistent(threshold));
    EXPECT_EQ(setup.getParameterNumStates({0, "ratio"}), 3);
    EXPECT_EQ(setup.getParameterTextForIndex({0, "ratio"}, 1), "2:1");

    // An unknown reference is answered with zero, an empty text or false, and setting it reports
    // no change.
    EXPECT_EQ(setup.getParameterKind(missing), 0);
    EXPECT_EQ(setup.getParameterValue(missing), 0.0f);
    EXPECT_EQ(setup.getParameterValueText(missing, true), "");
    EXPECT_FALSE(setup.isParameterPersistent(missing));
    EXPECT_FALSE(setup.setParameterIndex(missing, 1).changed);
}

TEST(PluginSetup, SourcePresetIdIsNumericOnlyWhenItIsExactlyAnIntegersText)
{
    // The number is compared only for valid ids; for the others it is a filler.
    struct Case
    {
        const char* id;
        bool valid;
        int64_t number;
    };
    // An id counts as numeric only if printing the parsed number gives the same text again. "042"
    // fails because 42 prints as "42". The long id is the largest value an int64_t can hold.
    const Case cases[] = {{"42", true, 42},  {"042", false, 0},
                          {"abc", false, 0}, {"-7", true, -7},
                          {"", false, 0},    {"9223372036854775807", true, 9223372036854775807LL},
                          {"4 2", false, 0}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        TestSetup setup;
        // A numeric id is set first, so an invalid id that follows must also clear the earlier
        // numeric state.
        setup.setSourcePresetId("1");
        setup.setSourcePresetId(c.id);
        EXPECT_EQ(setup.getSourcePresetId(), c.id);
        EXPECT_EQ(setup.hasNumericSourcePresetId(), c.valid);
        if (c.valid)
        {
            EXPECT_EQ(setup.getNumericSourcePresetId(), c.number);
        }
    }
}

TEST(PluginSetup, SourceFieldsAndTempoAnswerWhetherTheyChanged)
{
    TestSetup setup;
    EXPECT_TRUE(setup.setSourceBankName("Factory"));
    EXPECT_FALSE(setup.setSourceBankName("Factory"));
    EXPECT_TRUE(setup.setSourcePresetName("Init"));
    EXPECT_FALSE(setup.setSourcePresetName("Init"));
    EXPECT_EQ(setup.getSourceBankName(), "Factory");

    // The tempo starts at 120, so setting 120 is no change.
    EXPECT_EQ(setup.getTempo(), 120.0f);
    EXPECT_FALSE(setup.setTempo(120.0f));
    EXPECT_TRUE(setup.setTempo(90.0f));
    // setTempo only stores the tempo. The engine keeps 0 until applyTempo passes a value on.
    EXPECT_EQ(setup.engine.tempo, 0.0);
    setup.applyTempo(90.0);
    EXPECT_EQ(setup.engine.tempo, 90.0);
}

TEST(PluginSetup, DismissalSetsTheFlagAndCallsTheHook)
{
    TestSetup setup;
    EXPECT_FALSE(setup.isDismissed());
    setup.markDismissed();
    EXPECT_TRUE(setup.isDismissed());
    // The counter belongs to the hook, so 1 means that a single dismissal called it once.
    EXPECT_EQ(setup.dismissals.load(), 1);
}

} // namespace vj::test
