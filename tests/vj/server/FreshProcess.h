#pragma once

#include "vj/server/NewVersionCheck.h"
#include "vj/server/VireonServer.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

/** The server client's connection state and the check's launch flag live once per process and
    never reset. A test that relies on both being fresh starts with

        if (rerunInFreshProcessIfNeeded())
            return;

    When this process has already used them (a run of the whole executable), the test runs again
    alone in a child process and passes or fails with it; ctest runs every test in a process of
    its own anyway. */
inline bool rerunInFreshProcessIfNeeded()
{
    if (vj::VireonServer::getConnectionState() == vj::VireonServer::untested &&
        !vj::NewVersionCheck::wasLaunchedInThisProcess())
        return false;

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto filter = juce::String(info->test_suite_name()) + "." + info->name();

    juce::ChildProcess child;
    const auto started = child.start(
        juce::StringArray{juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName(),
                          "--gtest_filter=" + filter});
    EXPECT_TRUE(started);
    if (!started)
        return true;

    const auto output = child.readAllProcessOutput();
    EXPECT_TRUE(child.waitForProcessToFinish(120000));
    EXPECT_EQ(child.getExitCode(), 0u) << output;
    return true;
}
