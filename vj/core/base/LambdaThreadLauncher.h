#pragma once

#include "vj/core/base/LambdaThread.h"

#include <juce_events/juce_events.h>

#include <functional>

namespace vj
{

/** Runs named jobs on threads of their own and deletes each thread on the message thread once
    its job has ended.

    The launcher keeps the launched threads in a list under its lock. A job that returns without
    having been asked to exit posts a completion on which the message thread unlinks, stops and
    deletes its thread. Destroying the launcher asks every thread still in the list to exit and
    stops and deletes them in launch order, each with its own stop timeout; their jobs post no
    completion. A job sees the request through juce::Thread::currentThreadShouldExit.
*/
class LambdaThreadLauncher
{
public:
    struct Job
    {
        std::function<void()> function;
        juce::String name;

        /** How long stopping the thread waits for it before it is killed; -1 waits without
            limit. */
        int stopTimeoutMs = -1;
    };

    class LaunchedThread;

    LambdaThreadLauncher() = default;
    ~LambdaThreadLauncher();

    /** The process-wide launcher, destroyed at library unload. */
    static LambdaThreadLauncher& getInstance();

    /** Any thread. Starts a thread named after the job that runs a copy of its function. */
    void launch(const Job& job);

private:
    void remove_(LaunchedThread* thread);

    juce::CriticalSection lock;
    juce::Array<LaunchedThread*> threads;

    JUCE_DECLARE_NON_COPYABLE(LambdaThreadLauncher)
};

class LambdaThreadLauncher::LaunchedThread final : public LambdaThread, public juce::AsyncUpdater
{
public:
    LaunchedThread(const Job& job, LambdaThreadLauncher& owner);

    /** Runs the job, releases it on this thread, then posts the completion unless asked to
        exit. */
    void run() override;

    void handleAsyncUpdate() override;

    const int stopTimeoutMs;

private:
    LambdaThreadLauncher& launcher;
};

} // namespace vj
