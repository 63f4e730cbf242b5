/*
 * Gathers the process-wide test instances and this object's own processor test in one array. The
 * array holds plain pointers, so the one to the processor test is valid only while this object
 * lives.
 */
#include "vj/devtools/BuiltInUnitTests.h"

#include "vj/devtools/CompareVersionStringsTest.h"
#include "vj/devtools/TapDetectorTest.h"
#include "vj/gui/LayoutGuidesTest.h"

namespace vj
{

BuiltInUnitTests::BuiltInUnitTests(PluginProcessorBehaviourTest::ProcessorFactory createProductProcessor)
    : processorBehaviour(std::move(createProductProcessor))
{
}

juce::Array<juce::UnitTest*> BuiltInUnitTests::getTests()
{
    return {&CompareVersionStringsTest::getInstance(), &TapDetectorTest::getInstance(), &processorBehaviour,
            &LayoutGuidesTest::getInstance()};
}

} // namespace vj
