/*
 * Registers the test without a category and latches the flag at shutdown.
 */
#include "vj/devtools/MandatoryDebugUnitTest.h"

namespace vj
{

MandatoryDebugUnitTest::MandatoryDebugUnitTest(const juce::String& name) : juce::UnitTest(name, {}) {}

void MandatoryDebugUnitTest::shutdown()
{
    shutDown = true;
}

} // namespace vj
