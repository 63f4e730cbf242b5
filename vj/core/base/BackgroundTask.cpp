#include "vj/core/base/BackgroundTask.h"

#include "vj/core/base/MessagePump.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace vj
{

namespace
{
constexpr int kWaitSliceMs = 10;
} // namespace

/** Deleted by juce::DeletedAtShutdown when JUCE shuts down: stops the task's thread while the
    whole task still exists, then deletes the task. A task that completes first deletes it
    unused. */
class BackgroundTask::ShutdownGuard final : public juce::DeletedAtShutdown
{
public:
    explicit ShutdownGuard(BackgroundTask& t) : task(&t) {}

    ~ShutdownGuard() override
    {
        if (auto* t = std::exchange(task, nullptr))
        {
            t->shutdownGuard.release(); // being deleted here already
            t->shutDown_();
        }
    }

    void detach() noexcept { task = nullptr; }

private:
    BackgroundTask* task;
};

BackgroundTask::BackgroundTask(const juce::String& threadName)
    : juce::Thread(threadName), shutdownGuard(std::make_unique<ShutdownGuard>(*this))
{
}

BackgroundTask::~BackgroundTask()
{
    beingDestroyed.store(true);

    if (shutdownGuard != nullptr)
    {
        shutdownGuard->detach();
        shutdownGuard.reset();
    }

    // Only reached with a running thread when the task is deleted from outside while it runs.
    askToExitAndWait_();
    cancelPendingUpdate();
}

void BackgroundTask::start()
{
    startThread(juce::Thread::Priority::low);
}

void BackgroundTask::run()
{
    performTask();
    taskPerformed();

    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        triggerAsyncUpdate();
}

void BackgroundTask::handleAsyncUpdate()
{
    // A completion that arrives while a shutdown pumps the message loop must not delete the
    // task a second time.
    if (beingDestroyed.load())
        return;

    taskCompleted();

    // Posting the completion is the thread's last act: this waits only for it to return.
    waitForThreadToExit(-1);
    delete this;
}

void BackgroundTask::shutDown_()
{
    beingDestroyed.store(true);
    askToExitAndWait_();
    waitForThreadToExit(-1);
    delete this;
}

void BackgroundTask::askToExitAndWait_()
{
    if (!isThreadRunning())
        return;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(std::max(0, shutdownTimeoutSeconds));

    signalThreadShouldExit();
    notify();

    while (isThreadRunning())
    {
        if (shutdownTimeoutSeconds >= 0 && Clock::now() >= deadline)
            return;

        juce::Thread::yield();

        if (!runMessageLoopFor(kWaitSliceMs))
            waitForThreadToExit(kWaitSliceMs);
    }
}

} // namespace vj
