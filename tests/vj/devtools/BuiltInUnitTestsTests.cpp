/*
 * Runs JUCE unit tests inside GoogleTest and checks their verdicts, including the failures they
 * ought to report. Processors are built from lists of parameter values, a JUCE runner executes the
 * test against them, and failuresOf() turns the runner's log into plain messages that can be
 * compared. Other cases check on which thread the processor is built, how many expectations pass,
 * and when a debug test counts as shut down.
 */
#include "StubAudioProcessor.h"
#include "vj/devtools/CompareVersionStringsTest.h"
#include "vj/devtools/MandatoryDebugUnitTest.h"
#include "vj/devtools/PluginProcessorBehaviourTest.h"
#include "vj/gui/WidgetTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

namespace
{

/** A parameter whose answers are fixed: its value, its default and whether hosts automate it. */
class FixedParameter : public juce::AudioProcessorParameter
{
public:
    FixedParameter(float initial, float defaultValue, bool automatable)
        : value(initial), defaultValue(defaultValue), automatable(automatable)
    {
    }

    float getValue() const override { return value; }
    void setValue(float newValue) override { value = newValue; }
    float getDefaultValue() const override { return defaultValue; }
    juce::String getName(int) const override { return "fixed"; }
    juce::String getLabel() const override { return {}; }
    float getValueForText(const juce::String&) const override { return 0.0f; }
    bool isAutomatable() const override { return automatable; }

private:
    float value, defaultValue;
    bool automatable;
};

struct ParameterSpec
{
    // Two numbers in braces describe a parameter that hosts can automate; a third value of false
    // takes it out of the checks on shared and moved values.
    float initial, defaultValue;
    bool automatable = true;
};

class ProcessorWithParameters : public vj::test::StubAudioProcessor
{
public:
    explicit ProcessorWithParameters(const std::vector<ParameterSpec>& specs)
    {
        // The processor takes ownership of each parameter, and the order of the specs gives the
        // index that appears in failure messages.
        for (const auto& spec : specs)
            addParameter(new FixedParameter(spec.initial, spec.defaultValue, spec.automatable));
    }
};

/** Runs one test through JUCE's runner; the messages of its failed expectations, in order. */
juce::StringArray failuresOf(juce::UnitTest& test)
{
    // The runner logs a failure as "!!! Test 2 failed: text", and the part after the first ": " is
    // kept. Passing tests and other log lines are skipped, and a failure without a text of its own
    // gives an empty string.
    juce::UnitTestRunner runner;
    // Failures are expected results here, so they must not stop a debug build in an assertion.
    runner.setAssertOnFailure(false);
    runner.runTests({&test});
    juce::StringArray failures;
    for (int i = 0; i < runner.getNumResults(); ++i)
        for (const auto& message : runner.getResult(i)->messages)
            if (message.startsWith("!!! Test"))
                failures.add(message.fromFirstOccurrenceOf(": ", false, false));
    return failures;
}

struct BehaviourCase
{
    const char* what;
    std::vector<ParameterSpec> parameters;
    // Complete and in order: an additional, missing or swapped message fails the case.
    std::vector<const char*> expectedFailures;
};

class ProcessorBehaviourTestVerdict : public ::testing::TestWithParam<BehaviourCase>
{
};

TEST_P(ProcessorBehaviourTestVerdict, FailsExactlyWhereTheProcessorBreaksTheProperty)
{
    const auto& c = GetParam();
    vj::PluginProcessorBehaviourTest test([&] { return new ProcessorWithParameters(c.parameters); });
    const auto failures = failuresOf(test);
    // Stops on a different count, since the loop below indexes the expected list by the number of
    // actual failures.
    ASSERT_EQ(failures.size(), (int)c.expectedFailures.size()) << failures.joinIntoString("\n");
    for (int i = 0; i < failures.size(); ++i)
        EXPECT_EQ(failures[i], c.expectedFailures[(size_t)i]);
}

// The cases sit on both sides of each limit. Four equal defaults out of five make 80 % and are
// reported, three out of five make 60 % and pass. Indices count from 0, so "parameter 1" is the
// second entry, and a value of 1.5 is reported twice, once as default and once as initial value.
INSTANTIATE_TEST_SUITE_P(
    Processors, ProcessorBehaviourTestVerdict,
    ::testing::Values(
        BehaviourCase{"distinct defaults at their values", {{0.1f, 0.1f}, {0.2f, 0.2f}, {0.3f, 0.3f}}, {}},
        BehaviourCase{"a value moved away from its default",
                      {{0.1f, 0.1f}, {0.9f, 0.2f}, {0.3f, 0.3f}},
                      {"parameter 1, default (0.200000) and initial (0.900000) differ"}},
        BehaviourCase{"a default outside 0..1",
                      {{0.1f, 0.1f}, {1.5f, 1.5f}, {0.3f, 0.3f}},
                      {"parameter 1, default value is: 1.500000", "parameter 1, initial value is: 1.500000"}},
        BehaviourCase{"four of five sharing one default (80 % with at most ten)",
                      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.2f, 0.2f}, {0.5f, 0.5f}, {0.5f, 0.5f}},
                      {"4 out of 5 parameters have the same default value: 0.500000. Aren't they too many?",
                       "4 out of 5 parameters have the same initial value: 0.500000. Aren't they too many?"}},
        BehaviourCase{"three of five sharing one default",
                      {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.2f, 0.2f}, {0.5f, 0.5f}, {0.7f, 0.7f}},
                      {}},
        BehaviourCase{"shared and moved values only on parameters hosts cannot automate",
                      {{0.1f, 0.1f},
                       {0.2f, 0.2f},
                       {0.3f, 0.3f},
                       {0.9f, 0.5f, false},
                       {0.5f, 0.5f, false},
                       {0.5f, 0.5f, false}},
                      {}}),
    [](const auto& info)
    {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must
        // differ within the suite. "a default outside 0..1" becomes "a_default_outside_01".
        auto name = juce::String(info.param.what)
                        .retainCharacters("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 ");
        return name.replaceCharacter(' ', '_').toStdString();
    });

TEST(ProcessorBehaviourTest, BuildsTheProcessorOnTheMessageThreadWhileARunnerThreadWaits)
{
    std::atomic<bool> builtOnMessageThread{false};
    vj::PluginProcessorBehaviourTest test(
        [&]
        {
            builtOnMessageThread = juce::MessageManager::existsAndIsCurrentThread();
            return new ProcessorWithParameters({{0.1f, 0.1f}, {0.2f, 0.2f}, {0.3f, 0.3f}});
        });

    // -1 stands for a run that has not ended, which keeps it apart from a finished run with 0
    // failures.
    std::atomic<int> failures{-1};
    juce::Thread::launch([&] { failures = failuresOf(test).size(); });
    // The message loop has to keep turning here: the runner's thread waits for the processor to be
    // built on this thread, so joining it instead would deadlock.
    ASSERT_TRUE(vj::testing::runUntil([&] { return failures >= 0; }, 10000));
    EXPECT_TRUE(builtOnMessageThread);
    EXPECT_EQ(failures, 0);
}

TEST(CompareVersionStringsBuiltInTest, PassesWithEveryExpectationChecked)
{
    juce::UnitTestRunner runner;
    runner.runTests({&vj::CompareVersionStringsTest::getInstance()});
    ASSERT_EQ(runner.getNumResults(), 1);
    // The exact number of passes is pinned, because a test that skipped some of its expectations
    // would still show 0 failures.
    EXPECT_EQ(runner.getResult(0)->passes, 10);
    EXPECT_EQ(runner.getResult(0)->failures, 0);
}

class RecordingDebugTest : public vj::MandatoryDebugUnitTest
{
public:
    RecordingDebugTest() : vj::MandatoryDebugUnitTest("recording debug test") {}
    void runTest() override
    {
        beginTest("nothing");
        // Checks the flag from within the run; a mark set too early turns up as a failure in
        // failuresOf().
        expect(!hasBeenShutDown());
    }
};

TEST(MandatoryDebugUnitTest, IsMarkedShutDownOnlyAfterTheRunnerFinishedIt)
{
    RecordingDebugTest test;
    EXPECT_FALSE(test.hasBeenShutDown());
    EXPECT_TRUE(failuresOf(test).isEmpty());
    EXPECT_TRUE(test.hasBeenShutDown());
}

} // namespace
