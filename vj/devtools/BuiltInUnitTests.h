#pragma once

#include "vj/devtools/PluginProcessorBehaviourTest.h"

namespace vj
{

/** The built-in unit tests of a plug-in library: the framework's own (version comparison, tap
    detector and layout guides, each a process-wide instance) and the behaviour test of the
    product's processor. The product keeps one instance at namespace scope beside its plug-in
    entry, so every test is in juce::UnitTest::getAllTests from library load to unload, ready for
    the tests panel or any juce::UnitTestRunner. Nothing runs them on its own. */
class BuiltInUnitTests
{
public:
    explicit BuiltInUnitTests(PluginProcessorBehaviourTest::ProcessorFactory createProductProcessor);

    /** The four tests, in the order above. */
    juce::Array<juce::UnitTest*> getTests();

private:
    PluginProcessorBehaviourTest processorBehaviour;

    JUCE_DECLARE_NON_COPYABLE(BuiltInUnitTests)
};

} // namespace vj
