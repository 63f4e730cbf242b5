#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** The built-in check of the layout-guide solver, registered with JUCE's list of unit tests as
    "vj::LayoutGuides" by a process-wide instance. */
class LayoutGuidesTest : public juce::UnitTest
{
public:
    LayoutGuidesTest();
    void runTest() override;

    static LayoutGuidesTest& getInstance();
};

} // namespace vj
