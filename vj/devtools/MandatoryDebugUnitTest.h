#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** Base for further built-in tests: remembers whether the runner has shut it down after a run. */
class MandatoryDebugUnitTest : public juce::UnitTest
{
public:
    explicit MandatoryDebugUnitTest(const juce::String& name);
    ~MandatoryDebugUnitTest() override = default;

    void shutdown() override;

    bool hasBeenShutDown() const noexcept { return shutDown; }

private:
    bool shutDown = false;
};

} // namespace vj
