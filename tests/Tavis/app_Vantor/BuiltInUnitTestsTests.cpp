#include "ProductFixture.h"

#include <gtest/gtest.h>

namespace
{

class BuiltInUnitTests : public ProductTest
{
};

// The plug-in library's own tests, run the way the tests panel runs them, on the product's processor
// over a fresh installation and user folder.
TEST_F(BuiltInUnitTests, AllRegisteredTestsPassOnTheProduct)
{
    juce::StringArray names;
    for (auto* test : juce::UnitTest::getAllTests())
        names.add(test->getName());
    for (const auto* name : {"vj::Compare version strings", "vj::TapDetector",
                             "vj::Plugin AudioProcessor behaviour", "vj::LayoutGuides"})
        EXPECT_TRUE(names.contains(name)) << name;

    juce::UnitTestRunner runner;
    runner.setAssertOnFailure(false);
    runner.runAllTests();

    ASSERT_GT(runner.getNumResults(), 0);
    for (int i = 0; i < runner.getNumResults(); ++i)
    {
        const auto& result = *runner.getResult(i);
        EXPECT_EQ(result.failures, 0) << result.unitTestName << " / " << result.subcategoryName << ":\n"
                                      << result.messages.joinIntoString("\n");
        EXPECT_GT(result.passes, 0) << result.unitTestName << " / " << result.subcategoryName;
    }
}

} // namespace
