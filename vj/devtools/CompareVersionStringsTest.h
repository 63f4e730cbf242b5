#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** Built-in check of vj::compareVersionStrings, registered as "vj::Compare version strings" by a
    process-wide instance. */
class CompareVersionStringsTest : public juce::UnitTest
{
public:
    CompareVersionStringsTest();
    ~CompareVersionStringsTest() override = default;

    void runTest() override;

    static CompareVersionStringsTest& getInstance();
};

} // namespace vj
