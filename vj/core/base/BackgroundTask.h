#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace vj
{

/** A thread that performs one task, completes it on the message thread and deletes itself.

    The creator allocates the task with new, configures it and calls start; from then on the
    task owns itself. performTask and taskPerformed run on the task's thread, taskCompleted on
    the message thread, after which the task is deleted.

    Tasks still alive when JUCE shuts down are deleted then, and their completion does not run.
    The thread is asked to exit and waited for before any part of the task is destroyed (a
    thread running performTask while the derived part is being destroyed would use freed
    members): for up to shutdownTimeoutSeconds the wait keeps the message loop running, so a
    task blocked on a message-thread call can finish; after that it waits without pumping.
*/
class BackgroundTask : public juce::Thread, public juce::AsyncUpdater
{
public:
    explicit BackgroundTask(const juce::String& threadName);
    ~BackgroundTask() override;

    /** Starts the thread at low priority; the task owns itself from here on. */
    void start();

    /** How long a shutdown keeps the message loop running while waiting for the thread;
        negative means without limit. Set before start. */
    int shutdownTimeoutSeconds = 10;

protected:
    /** The work, on the task's thread. It should return soon once threadShouldExit is true. */
    virtual void performTask() = 0;

    /** On the task's thread, after performTask. */
    virtual void taskPerformed() {}

    /** On the message thread, once the task has been performed; the task is deleted after it. */
    virtual void taskCompleted() {}

private:
    class ShutdownGuard;

    void run() final;
    void handleAsyncUpdate() final;

    void shutDown_();
    void askToExitAndWait_();

    std::unique_ptr<ShutdownGuard> shutdownGuard;
    std::atomic<bool> beingDestroyed{false};

    JUCE_DECLARE_NON_COPYABLE(BackgroundTask)
};

} // namespace vj
