#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** Built-in check of vj::TapDetector on real time (about 6.2 s of sleeping), registered as
    "vj::TapDetector" by a process-wide instance. */
class TapDetectorTest : public juce::UnitTest
{
public:
    TapDetectorTest();
    ~TapDetectorTest() override = default;

    void runTest() override;

    static TapDetectorTest& getInstance();
};

} // namespace vj
