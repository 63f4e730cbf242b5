/*
 * Runs background jobs through a worker and its pool and checks where and in which order each step
 * happens. A job reports into a Record that the test owns, since the job is destroyed before the
 * test looks. The tests pump the message loop while they wait, because completion arrives on the
 * message thread; a test that blocked it would never see the job finish.
 */
#include "vj/core/base/Worker.h"

#include "vj/core/base/MessageLoopHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <vector>

namespace
{

using vj::test::pumpUntil;

/** What a job saw, kept outside the job so that it can be read after the job is gone. */
struct Record
{
    juce::String workThreadName;
    bool workAndWorkEndedOnOneThread = false;
    bool workEndedAfterWork = false;
    std::atomic<bool> completed{false};
    bool completedOnMessageThread = false;
    std::atomic<bool> destroyed{false};
};

class RecordingJob final : public vj::Worker::Job
{
public:
    RecordingJob(Record& r, juce::WaitableEvent* releaseEvent = nullptr)
        : vj::Worker::Job("recording"), record(r), release(releaseEvent)
    {
    }

    ~RecordingJob() override { record.destroyed = true; }

    void work() override
    {
        record.workThreadName = juce::Thread::getCurrentThread()->getThreadName();
        workThread = juce::Thread::getCurrentThreadId();

        // The wait is bounded at 20 seconds, so a test that fails before signalling cannot leave
        // this thread blocked for good.
        if (release != nullptr)
            release->wait(20000);

        worked = true;
    }

    void workEnded() override
    {
        // Compares with the id stored by work(), so the answer means something only if work() ran
        // first; the next line records that order.
        record.workAndWorkEndedOnOneThread = juce::Thread::getCurrentThreadId() == workThread;
        record.workEndedAfterWork = worked;
    }

    void workCompleted() override
    {
        record.completedOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
        record.completed = true;
    }

private:
    Record& record;
    juce::WaitableEvent* release;
    // Written in work() and read in workEnded(); a default id matches no running thread.
    juce::Thread::ThreadID workThread{};
    bool worked = false;
};

} // namespace

TEST(Worker, WorksOnItsOwnThreadCompletesOnTheMessageThreadAndLeavesThePool)
{
    vj::WorkerPool pool(10);
    Record record;
    new vj::Worker(std::make_unique<RecordingJob>(record), pool);

    // Waits for the destructor rather than for completion: it makes the job's last write to the
    // record, so from here the plain fields can be read and the record may go out of scope.
    ASSERT_TRUE(pumpUntil([&] { return record.destroyed.load(); }));

    EXPECT_EQ(record.workThreadName, "worker-recording");
    EXPECT_TRUE(record.workAndWorkEndedOnOneThread);
    EXPECT_TRUE(record.workEndedAfterWork);
    EXPECT_TRUE(record.completed.load());
    EXPECT_TRUE(record.completedOnMessageThread);

    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_TRUE(pool.waitForAll());
    EXPECT_LT(juce::Time::getMillisecondCounter() - start, 1000u);
}

TEST(WorkerPool, WaitForAllOnAnEmptyPoolReturnsTrueAtOnce)
{
    vj::WorkerPool pool(-1);
    EXPECT_TRUE(pool.waitForAll());
}

TEST(WorkerPool, WaitForAllRunsTheMessageLoopUntilEveryWorkerHasCompleted)
{
    constexpr int kWorkers = 5;

    vj::WorkerPool pool(-1);
    // Manual reset, so one signal lets all five jobs through; an automatic event would wake a
    // single waiter and leave four blocked.
    juce::WaitableEvent release(true);
    std::vector<std::unique_ptr<Record>> records;

    for (int i = 0; i < kWorkers; ++i)
    {
        records.push_back(std::make_unique<Record>());
        new vj::Worker(std::make_unique<RecordingJob>(*records.back(), &release), pool);
    }

    // The workers are released by a message, so only a wait that keeps the loop running ends.
    juce::MessageManager::callAsync([&] { release.signal(); });
    EXPECT_TRUE(pool.waitForAll());

    for (auto& record : records)
    {
        EXPECT_TRUE(record->completed.load());
        EXPECT_TRUE(record->completedOnMessageThread);
        EXPECT_TRUE(record->destroyed.load());
    }
}

TEST(WorkerPool, APoolThatGivesUpLeavesItsRunningWorkersToCompleteOnTheirOwn)
{
    // With a limit of 0 the wait below fails at once, as the job is still held by the unsignalled
    // event.
    auto pool = std::make_unique<vj::WorkerPool>(0);
    juce::WaitableEvent release;
    Record record;
    new vj::Worker(std::make_unique<RecordingJob>(record, &release), *pool);

    EXPECT_FALSE(pool->waitForAll());
    pool.reset(); // gives up at once too; the worker outlives it

    release.signal();
    ASSERT_TRUE(pumpUntil([&] { return record.destroyed.load(); }));
    EXPECT_TRUE(record.completed.load());
}
