#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace vj::test
{

/** JUCE opens its display once per process, so a test of what happens without one runs in a
    child process whose DISPLAY names no X server. A test that does so starts with

        if (rerunWithoutDisplay())
            return;

    In the test process this runs the same test alone in such a child and passes or fails with
    it; in the child it answers false and the test goes on. */
inline bool rerunWithoutDisplay()
{
    static constexpr const char* kMarker = "VANTOR_TEST_WITHOUT_DISPLAY";
    if (std::getenv(kMarker) != nullptr)
        return false;

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const juce::String executable =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getFullPathName();
    const juce::String filter =
        "--gtest_filter=" + juce::String(info->test_suite_name()) + "." + info->name();

    juce::StringArray environment;
    for (auto** variable = environ; *variable != nullptr; ++variable)
        if (!juce::String(*variable).startsWith("DISPLAY="))
            environment.add(*variable);
    // A display number no X server listens on, so that JUCE finds no display.
    environment.add("DISPLAY=:32109");
    environment.add(juce::String(kMarker) + "=1");

    std::vector<char*> argv{const_cast<char*>(executable.toRawUTF8()), const_cast<char*>(filter.toRawUTF8()),
                            nullptr};
    std::vector<char*> envp;
    for (auto& variable : environment)
        envp.push_back(const_cast<char*>(variable.toRawUTF8()));
    envp.push_back(nullptr);

    pid_t child = 0;
    const auto spawned = ::posix_spawn(&child, argv[0], nullptr, nullptr, argv.data(), envp.data());
    EXPECT_EQ(spawned, 0);
    if (spawned != 0)
        return true;

    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "the test without a display ended by signal "
                                   << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
    return true;
}

} // namespace vj::test
