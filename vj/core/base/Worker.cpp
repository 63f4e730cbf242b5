/*
 * Runs a job on its own thread, hands its completion to the message thread and lets a pool wait
 * for such workers. A worker joins the pool before its thread starts and leaves it in its
 * destructor. Completion normally arrives as an async update; waitForAll can also bring it about
 * itself once a thread has stopped.
 */
#include "vj/core/base/Worker.h"

#include "vj/core/base/MessagePump.h"
#include "vj/core/base/MessageThread.h"

#include <algorithm>
#include <chrono>

namespace vj
{

namespace
{
constexpr int kWaitSliceMs = 10;
} // namespace

Worker::Worker(std::unique_ptr<Job> newJob, WorkerPool& owner)
    : juce::Thread("worker-" + newJob->name), job(std::move(newJob)), pool(&owner)
{
    // Added before the thread starts, so the pool counts the worker for the whole time its job
    // runs.
    pool->add(this);
    startThread(juce::Thread::Priority::low);
}

Worker::~Worker()
{
    // Only the return from run can still be in progress here.
    waitForThreadToExit(-1);

    if (pool != nullptr)
        pool->remove(this);

    job.reset();
    cancelPendingUpdate();
}

void Worker::run()
{
    job->work();
    job->workEnded();

    // Without a message manager no update is posted; the worker then stays until completeNow_
    // deletes it.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        triggerAsyncUpdate();
}

void Worker::handleAsyncUpdate()
{
    job->workCompleted();

    // A pool time-out of 2 gives 2000 ms; a negative one, or no pool, waits without limit.
    const int timeoutMs = pool != nullptr && pool->timeoutSeconds >= 0 ? pool->timeoutSeconds * 1000 : -1;
    waitForThreadToExit(timeoutMs);
    delete this;
}

void Worker::completeNow_()
{
    if (!isUpdatePending())
        delete this;
    else if (isOnMessageThread(true, true))
        handleUpdateNowIfNeeded();
}

//==============================================================================
WorkerPool::WorkerPool(int timeout) : timeoutSeconds(timeout) {}

WorkerPool::~WorkerPool()
{
    waitForAll();

    const juce::ScopedLock sl(lock);

    // A detached worker's destructor then leaves the destroyed pool alone.
    for (auto* worker : workers)
        worker->pool = nullptr;
}

void WorkerPool::add(Worker* worker)
{
    const juce::ScopedLock sl(lock);
    workers.addIfNotAlreadyThere(worker);
}

void WorkerPool::remove(Worker* worker)
{
    const juce::ScopedLock sl(lock);
    workers.removeFirstMatchingValue(worker);
}

int WorkerPool::numWorkers_() const
{
    const juce::ScopedLock sl(lock);
    return workers.size();
}

bool WorkerPool::waitForAll()
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(std::max(0, timeoutSeconds));

    for (;;)
    {
        const int count = numWorkers_();

        if (count == 0)
            return true;

        // Checked after the count, so an empty pool returns true even with a time-out of 0.
        if (timeoutSeconds >= 0 && Clock::now() >= deadline)
            return false;

        // Runs from the end because a completed worker removes itself from the list; the index is
        // checked again under the lock for the same reason.
        for (int i = count; --i >= 0;)
        {
            Worker* worker = nullptr;

            {
                const juce::ScopedLock sl(lock);

                if (i < workers.size())
                    worker = workers.getUnchecked(i);
            }

            if (worker != nullptr && !worker->isThreadRunning())
                worker->completeNow_();
        }

        // When the message loop call reports false, the sleep keeps this loop from spinning.
        if (!runMessageLoopFor(kWaitSliceMs))
            juce::Thread::sleep(kWaitSliceMs);
    }
}

} // namespace vj
