/*
 * Checks how LambdaThread holds its function: run once per start, kept for a later start, not
 * replaced while it runs, and released only after it has ended. The tests use events to hold the
 * function at a known point, act on the thread from outside, and read the results after
 * waitForThreadToExit or the destructor.
 */
#include "vj/core/base/LambdaThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace
{

/** Blocks the calling juce::Thread until it is asked to exit. */
void waitForExitRequest()
{
    // Null unless the caller runs on a juce::Thread, so this belongs inside a thread's function.
    auto* thread = juce::Thread::getCurrentThread();

    while (!thread->threadShouldExit())
        thread->wait(-1);
}

} // namespace

TEST(LambdaThread, RunsItsFunctionOnItsNamedThreadOncePerStart)
{
    vj::LambdaThread thread("lambda test");
    EXPECT_FALSE(thread.hasFunction());

    std::atomic<int> runs{0};
    juce::String threadName;
    thread.start(
        [&]
        {
            threadName = juce::Thread::getCurrentThread()->getThreadName();
            ++runs;
        });
    ASSERT_TRUE(thread.waitForThreadToExit(20000));

    EXPECT_EQ(runs.load(), 1);
    EXPECT_EQ(threadName, "lambda test");
    EXPECT_TRUE(thread.hasFunction());
}

TEST(LambdaThread, FunctionsGivenWhileItRunsAreDroppedAndTheFirstStaysInPlace)
{
    vj::LambdaThread thread("lambda test");
    juce::WaitableEvent entered, release;
    std::atomic<int> firstRuns{0}, laterRuns{0};

    thread.start(
        [&]
        {
            ++firstRuns;
            entered.signal();
            release.wait(20000);
        });
    ASSERT_TRUE(entered.wait(20000));

    // The function is held at release.wait, so both calls meet a running thread.
    thread.setFunction([&] { ++laterRuns; });
    thread.start([&] { ++laterRuns; });
    release.signal();
    ASSERT_TRUE(thread.waitForThreadToExit(20000));

    // Started again, it runs the function it kept.
    thread.startThread();
    // Both events reset themselves when a wait succeeds, so this waits for the second run and is
    // not satisfied by the signal of the first.
    ASSERT_TRUE(entered.wait(20000));
    release.signal();
    ASSERT_TRUE(thread.waitForThreadToExit(20000));

    EXPECT_EQ(firstRuns.load(), 2);
    EXPECT_EQ(laterRuns.load(), 0);
}

TEST(LambdaThread, DestroyingItWhileItRunsReleasesTheFunctionOnlyAfterItHasEnded)
{
    std::atomic<bool> functionRunning{false};
    std::atomic<bool> releasedWhileRunning{false};
    std::atomic<bool> released{false};
    juce::WaitableEvent entered;

    auto capture = std::shared_ptr<int>(new int(0),
                                        [&](int* p)
                                        {
                                            // Records whether the function was still inside its
                                            // body when the last copy went.
                                            releasedWhileRunning = functionRunning.load();
                                            released = true;
                                            delete p;
                                        });

    {
        vj::LambdaThread thread("lambda test");
        thread.start(
            [&, capture]
            {
                functionRunning = true;
                entered.signal();
                waitForExitRequest();
                functionRunning = false;
            });
        // Leaves the thread's own function as the last owner, so the deleter runs when the thread
        // object lets go of it.
        capture.reset();
        ASSERT_TRUE(entered.wait(20000));
    }

    EXPECT_TRUE(released.load());
    EXPECT_FALSE(releasedWhileRunning.load());
}
