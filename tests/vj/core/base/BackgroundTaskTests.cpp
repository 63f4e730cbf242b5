/*
 * Follows a BackgroundTask through its life: performTask and taskPerformed on its own thread,
 * taskCompleted on the message thread, then its deletion. A RecordingTask writes what it sees into
 * a Record owned by the test, which must outlive the task. The shutdown tests have JUCE delete the
 * task while performTask is still running, and check that the thread finishes first and that the
 * completion is dropped.
 */
#include "vj/core/base/BackgroundTask.h"

#include "vj/core/base/MessageLoopHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <vector>

namespace
{

using vj::test::pumpUntil;

/** What a task saw, kept outside the task so that it can be read after the task is gone. */
struct Record
{
    std::vector<juce::String> steps; // each written before the next step can start
    juce::String performThreadName;
    bool performedOffMessageThread = false;
    bool performedAndTaskPerformedOnOneThread = false;
    bool completedOnMessageThread = false;
    std::atomic<bool> performReturned{false};
    bool performHadReturnedWhenDestroyed = false;
    // Set last in the task's destructor, so a test that sees it true can read the other fields.
    std::atomic<bool> destroyed{false};

    // Lets a test hold back the shutdown until performTask is really running.
    juce::WaitableEvent performEntered;
};

class RecordingTask final : public vj::BackgroundTask
{
public:
    /** With `afterExitRequest` set, performTask waits for the exit request, then calls it. */
    explicit RecordingTask(Record& r, std::function<void()> afterExitRequest = {})
        : vj::BackgroundTask("recording task"), record(r), windDown(std::move(afterExitRequest))
    {
    }

    // Runs before the base class destructor, so the thread must be done with performTask by now or
    // it would still be using members of this class.
    ~RecordingTask() override
    {
        record.performHadReturnedWhenDestroyed = record.performReturned.load();
        record.destroyed = true;
    }

private:
    void performTask() override
    {
        record.steps.push_back("perform");
        record.performThreadName = juce::Thread::getCurrentThread()->getThreadName();
        record.performedOffMessageThread = !juce::MessageManager::getInstance()->isThisTheMessageThread();
        performThread = juce::Thread::getCurrentThreadId();
        record.performEntered.signal();

        if (windDown)
        {
            // wait(-1) returns on any notify, so the exit flag is checked again before winding
            // down.
            while (!threadShouldExit())
                wait(-1);

            windDown();
        }

        record.performReturned = true;
    }

    void taskPerformed() override
    {
        record.steps.push_back("performed");
        record.performedAndTaskPerformedOnOneThread = juce::Thread::getCurrentThreadId() == performThread;
    }

    void taskCompleted() override
    {
        record.steps.push_back("completed");
        record.completedOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();
    }

    Record& record;
    // When empty, performTask returns at once instead of waiting for an exit request.
    const std::function<void()> windDown;
    juce::Thread::ThreadID performThread{};
};

class BackgroundTaskShutdown : public ::testing::TestWithParam<int>
{
};

} // namespace

TEST(BackgroundTask, PerformsOnItsThreadCompletesOnTheMessageThreadThenDeletesItself)
{
    Record record;
    (new RecordingTask(record))->start();

    // The completion comes through the message loop, so the test has to pump it rather than just
    // sleep.
    ASSERT_TRUE(pumpUntil([&] { return record.destroyed.load(); }));

    EXPECT_EQ(record.steps, (std::vector<juce::String>{"perform", "performed", "completed"}));
    EXPECT_EQ(record.performThreadName, "recording task");
    EXPECT_TRUE(record.performedOffMessageThread);
    EXPECT_TRUE(record.performedAndTaskPerformedOnOneThread);
    EXPECT_TRUE(record.completedOnMessageThread);
}

TEST_P(BackgroundTaskShutdown, WaitsForTheThreadWhileTheMessageLoopRunsAndSkipsTheCompletion)
{
    Record record;
    juce::WaitableEvent released;

    // Ends only once the message loop has handled a message posted by the test.
    auto* task = new RecordingTask(record, [&] { released.wait(20000); });
    task->shutdownTimeoutSeconds = GetParam();
    task->start();
    ASSERT_TRUE(record.performEntered.wait(20000));

    // Posted before deleteAll() takes over the message thread, so it can be handled in time only
    // if the shutdown wait pumps messages. Otherwise performTask would sit in its 20 second wait.
    std::atomic<bool> otherMessageHandled{false};
    juce::MessageManager::callAsync(
        [&]
        {
            otherMessageHandled = true;
            released.signal();
        });

    // What JUCE does at shutdown. The thread posts its completion while the wait pumps messages.
    juce::DeletedAtShutdown::deleteAll();

    EXPECT_TRUE(record.destroyed.load());
    EXPECT_TRUE(otherMessageHandled.load());
    EXPECT_TRUE(record.performHadReturnedWhenDestroyed);
    // There is no "completed" step, and the flush below shows that none arrives late for the
    // deleted task.
    EXPECT_EQ(record.steps, (std::vector<juce::String>{"perform", "performed"}));

    EXPECT_TRUE(vj::test::flushMessages());
    EXPECT_EQ(record.steps.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Timeouts, BackgroundTaskShutdown, ::testing::Values(10, -1),
                         [](const auto& info) {
                             // Test names may hold only letters, digits and underscores, so -1
                             // cannot be used as it is.
                             return info.param < 0 ? std::string("WithoutLimit") : std::string("TenSeconds");
                         });

TEST(BackgroundTask, AShutdownPastItsTimeoutStillWaitsForTheThreadBeforeDestroyingTheTask)
{
    Record record;
    auto* task = new RecordingTask(record, [] { juce::Thread::sleep(30); });
    // Runs out at once, while the thread still needs 30 ms after the exit request. The task must
    // nevertheless not be destroyed before performTask has returned.
    task->shutdownTimeoutSeconds = 0;
    task->start();
    ASSERT_TRUE(record.performEntered.wait(20000));

    juce::DeletedAtShutdown::deleteAll();

    EXPECT_TRUE(record.destroyed.load());
    EXPECT_TRUE(record.performHadReturnedWhenDestroyed);
    EXPECT_TRUE(vj::test::flushMessages());
    EXPECT_EQ(record.steps, (std::vector<juce::String>{"perform", "performed"}));
}
