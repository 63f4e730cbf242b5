#include "vj/server/LinkOpener.h"

#include <gtest/gtest.h>

namespace
{

/** The process-wide condition of these tests: no test may hand a link to the desktop; links are
    recorded instead, by tests that look at them. */
class ServerTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        vj::setLinkOpenerForTesting([](const juce::URL&) { return false; });
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ServerTestEnvironment());

} // namespace
