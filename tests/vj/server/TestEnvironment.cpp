#include "vj/server/LinkOpener.h"

#include <gtest/gtest.h>

// Last: Xlib defines macros (None, Status) that clash with names in the headers above.
#include <X11/Xlib.h>

namespace
{

/** The process-wide conditions of these tests. JUCE installs no X error handler outside a
    standalone application, and Xlib's default one ends the process on the first error, such as
    a window-manager atom that a bare virtual display lacks. And no test may hand a link to the
    desktop: links are recorded instead, by tests that look at them. */
class ServerTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        vj::setLinkOpenerForTesting([](const juce::URL&) { return false; });
    }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new ServerTestEnvironment());

} // namespace
