/*
 * Checks the version comparison by the sign of its result, with most unequal pairs tried in both
 * directions. The test object is a static of this file.
 */
#include "vj/devtools/CompareVersionStringsTest.h"

#include "vj/core/base/TextUtilities.h"

namespace vj
{

namespace
{
// Constructing it enters it in juce::UnitTest's list of all tests.
CompareVersionStringsTest instance;
} // namespace

CompareVersionStringsTest::CompareVersionStringsTest() : juce::UnitTest("vj::Compare version strings", {}) {}

CompareVersionStringsTest& CompareVersionStringsTest::getInstance()
{
    return instance;
}

void CompareVersionStringsTest::runTest()
{
    beginTest("Compare version strings");
    expect(compareVersionStrings("1.0.0", "1.0.0") == 0, {});
    expect(compareVersionStrings("2.0.0", "1.0.0") > 0, {});
    expect(compareVersionStrings("1.0.0", "2.0.0") < 0, {});
    expect(compareVersionStrings("1.0", "1.0.0") == 0, {});
    // Decided by the first part, 2 against 1; the larger 15 is not reached.
    expect(compareVersionStrings("2.0", "1.15.1") > 0, {});
    expect(compareVersionStrings("1.15.1", "2.0") < 0, {});
    expect(compareVersionStrings("2.0.11", "1.15") > 0, {});
    expect(compareVersionStrings("1.15", "2.0.11") < 0, {});
    // The missing fourth part counts as 0, so 1 wins.
    expect(compareVersionStrings("3.2.5.1", "3.2.5") > 0, {});
    expect(compareVersionStrings({}, "0.0.0") == 0, {});
}

} // namespace vj
