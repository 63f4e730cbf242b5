#include "ProductFixture.h"

#include <gtest/gtest.h>

#include <iostream>
#include <vector>

namespace
{

using Results = std::vector<juce::UnitTestRunner::TestResult>;

/** The results of one run of the given tests through JUCE's runner, as the tests panel runs them. */
Results runThroughTheRunner(const juce::Array<juce::UnitTest*>& tests)
{
    juce::UnitTestRunner runner;
    runner.setAssertOnFailure(false);
    runner.runTests(tests);

    Results results;
    for (int i = 0; i < runner.getNumResults(); ++i)
        results.push_back(*runner.getResult(i));
    return results;
}

bool allPassed(const Results& results)
{
    for (const auto& result : results)
        if (result.failures != 0 || result.passes == 0)
            return false;
    return !results.empty();
}

void expectAllPassed(const Results& results)
{
    ASSERT_FALSE(results.empty());
    for (const auto& result : results)
    {
        EXPECT_EQ(result.failures, 0) << result.unitTestName << " / " << result.subcategoryName << ":\n"
                                      << result.messages.joinIntoString("\n");
        EXPECT_GT(result.passes, 0) << result.unitTestName << " / " << result.subcategoryName;
    }
}

/** The tap detector's test sleeps the thread and expects the measured intervals within 2 %, which
    a sleep on a loaded machine can overshoot; that test counts as failed only when it fails in
    each of these attempts. A fault in the detector fails every attempt, and its arithmetic is
    tested on a controlled clock in the core's tests. */
constexpr const char* kWallClockTest = "vj::TapDetector";
constexpr int kWallClockAttempts = 4;

class BuiltInUnitTests : public ProductTest
{
};

// The plug-in library's own tests, run the way the tests panel runs them, on the product's processor
// over a fresh installation and user folder.
TEST_F(BuiltInUnitTests, AllRegisteredTestsPassOnTheProduct)
{
    juce::StringArray names;
    juce::Array<juce::UnitTest*> others;
    juce::UnitTest* wallClockTest = nullptr;
    for (auto* test : juce::UnitTest::getAllTests())
    {
        names.add(test->getName());
        if (test->getName() == kWallClockTest)
            wallClockTest = test;
        else
            others.add(test);
    }
    for (const auto* name : {"vj::Compare version strings", "vj::TapDetector",
                             "vj::Plugin AudioProcessor behaviour", "vj::LayoutGuides"})
        EXPECT_TRUE(names.contains(name)) << name;
    ASSERT_NE(wallClockTest, nullptr);

    expectAllPassed(runThroughTheRunner(others));

    auto results = runThroughTheRunner({wallClockTest});
    for (int attempt = 2; attempt <= kWallClockAttempts && !allPassed(results); ++attempt)
    {
        std::cout << kWallClockTest << " failed; attempt " << attempt << " of " << kWallClockAttempts
                  << std::endl;
        results = runThroughTheRunner({wallClockTest});
    }
    expectAllPassed(results);
}

} // namespace
