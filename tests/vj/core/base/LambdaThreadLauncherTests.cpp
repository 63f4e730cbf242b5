/*
 * Runs jobs through LambdaThreadLauncher and checks which thread runs them, which thread releases
 * their functions, and how destroying the launcher treats a job that is still going. The jobs
 * report through atomics and events, and the test bodies pump the message loop so that work posted
 * to it gets done.
 */
#include "vj/core/base/LambdaThreadLauncher.h"

#include "vj/core/base/MessageLoopHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using vj::test::pumpUntil;

/** Calls `onRelease` with the releasing thread's id when the last copy of the function that
    holds it is destroyed. */
struct ReleaseProbe
{
    // The deleter is the hook: shared_ptr runs it once, on whichever thread drops the last copy.
    explicit ReleaseProbe(std::function<void(std::thread::id)> onRelease)
        : token(new int(0),
                [onRelease](int* p)
                {
                    onRelease(std::this_thread::get_id());
                    delete p;
                })
    {
    }

    std::shared_ptr<int> token;
};

} // namespace

TEST(LambdaThreadLauncher, RunsAJobOnANamedThreadAndReleasesItThereWhenItEnds)
{
    vj::LambdaThreadLauncher launcher;

    std::atomic<bool> released{false};
    std::thread::id releasedOn, ranOn;
    juce::String threadName;
    juce::WaitableEvent callerCopyGone;

    {
        ReleaseProbe probe(
            [&](std::thread::id id)
            {
                releasedOn = id;
                released = true;
            });

        vj::LambdaThreadLauncher::Job job;
        job.name = "launched job";
        job.function = [&, token = probe.token]
        {
            // Holds the job until `probe` and `job` are gone from the test. Otherwise a quick job
            // could end first, and the last release would fall on the test's thread.
            callerCopyGone.wait(20000);
            ranOn = std::this_thread::get_id();
            threadName = juce::Thread::getCurrentThread()->getThreadName();
        };

        launcher.launch(job);
    }

    // Only the launcher's copy of the function is left.
    callerCopyGone.signal();

    ASSERT_TRUE(pumpUntil([&] { return released.load(); }));
    EXPECT_EQ(threadName, "launched job");
    EXPECT_EQ(releasedOn, ranOn);
    EXPECT_NE(releasedOn, std::this_thread::get_id());
    EXPECT_TRUE(vj::test::flushMessages());
}

TEST(LambdaThreadLauncher, DestroyingItAsksRunningJobsToExitAndWaitsWithoutLimitByDefault)
{
    std::atomic<bool> finishedAfterExitRequest{false};
    juce::WaitableEvent started;

    {
        vj::LambdaThreadLauncher launcher;

        vj::LambdaThreadLauncher::Job job;
        job.name = "long job";
        job.function = [&]
        {
            started.signal();

            // wait(-1) has no timeout, so the job goes on only if the launcher wakes the thread as
            // well as setting its exit flag.
            while (!juce::Thread::currentThreadShouldExit())
                juce::Thread::getCurrentThread()->wait(-1);

            // Slow to wind down: a thread killed at a timeout would never get here.
            juce::Thread::sleep(50);
            finishedAfterExitRequest = true;
        };
        EXPECT_EQ(job.stopTimeoutMs, -1);

        launcher.launch(job);
        // Makes sure the destructor at the end of this block meets a job that is already running.
        ASSERT_TRUE(started.wait(20000));
    }

    EXPECT_TRUE(finishedAfterExitRequest.load());
    EXPECT_TRUE(vj::test::flushMessages());
}

TEST(LambdaThreadLauncher, JobsLaunchedFromManyThreadsAllRunAndEnd)
{
    constexpr int kLaunchers = 4;
    constexpr int kJobsEach = 16;

    auto launcher = std::make_unique<vj::LambdaThreadLauncher>();
    std::atomic<int> ran{0};
    std::vector<std::thread> launching;

    for (int t = 0; t < kLaunchers; ++t)
        launching.emplace_back(
            [&]
            {
                for (int i = 0; i < kJobsEach; ++i)
                    launcher->launch({[&] { ++ran; }, "short job", 1000});
            });

    // Jobs end and are deleted on this thread while others are still being launched.
    ASSERT_TRUE(pumpUntil([&] { return ran.load() == kLaunchers * kJobsEach; }));

    // `ran` can reach 64 while a launch() call is still returning, so the threads are joined
    // before reset() destroys the launcher they use.
    for (auto& thread : launching)
        thread.join();

    // A counted job may still be ending, so messages are handled once with the launcher alive and
    // again after it is gone.
    EXPECT_TRUE(vj::test::flushMessages());
    launcher.reset();
    EXPECT_TRUE(vj::test::flushMessages());
}
