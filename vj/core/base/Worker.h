#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace vj
{

class WorkerPool;

/** One job on a thread of its own ("worker-" plus the job's name, low priority), completed on
    the message thread.

    Create it with new; it adds itself to its pool, starts at once and owns itself from then
    on. When the job's work has ended the message thread runs workCompleted, joins the thread
    and deletes the worker, which removes it from the pool.
*/
class Worker final : public juce::Thread, public juce::AsyncUpdater
{
public:
    class Job
    {
    public:
        explicit Job(const juce::String& jobName) : name(jobName) {}
        virtual ~Job() = default;

        /** On the worker thread. */
        virtual void work() = 0;

        /** On the worker thread, after work. */
        virtual void workEnded() {}

        /** On the message thread, after workEnded. */
        virtual void workCompleted() {}

        const juce::String name;
    };

    /** Takes the job (not null) and starts it. */
    Worker(std::unique_ptr<Job> job, WorkerPool& pool);
    ~Worker() override;

private:
    friend class WorkerPool;

    void run() override;
    void handleAsyncUpdate() override;

    /** Once the thread has ended: runs a completion still waiting now (message thread only),
        which deletes the worker, or deletes a worker that has none. */
    void completeNow_();

    std::unique_ptr<Job> job;
    WorkerPool* pool;

    JUCE_DECLARE_NON_COPYABLE(Worker)
};

/** A set of workers that the message thread can wait for while the message loop keeps running.

    Workers still running when the pool is destroyed (its wait timed out) are detached from it
    and complete on their own.
*/
class WorkerPool
{
public:
    /** How long waitForAll waits; negative means without limit. */
    explicit WorkerPool(int timeoutSeconds);

    /** Waits for the workers (waitForAll) and detaches those still running at the deadline. */
    ~WorkerPool();

    void add(Worker* worker);
    void remove(Worker* worker);

    /** Message thread. Runs the message loop until every worker has completed and been
        deleted, or until the timeout; returns whether no worker remains. The completion of a
        worker whose thread has ended runs here. */
    bool waitForAll();

    const int timeoutSeconds;

private:
    int numWorkers_() const;

    juce::CriticalSection lock;
    juce::Array<Worker*> workers;

    JUCE_DECLARE_NON_COPYABLE(WorkerPool)
};

} // namespace vj
