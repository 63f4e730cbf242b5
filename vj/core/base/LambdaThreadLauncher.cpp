/*
 * Owns each launched thread from launch until its deletion. A finished job triggers an async
 * update, whose handler calls remove_ on the message thread; threads still listed at destruction
 * are deleted there instead.
 */
#include "vj/core/base/LambdaThreadLauncher.h"

namespace vj
{

LambdaThreadLauncher::~LambdaThreadLauncher()
{
    juce::Array<LaunchedThread*> taken;

    {
        const juce::ScopedLock sl(lock);
        // The threads are stopped outside the lock, since a job may be waiting for it in launch.
        taken.swapWith(threads);
    }

    for (auto* thread : taken)
    {
        thread->stopThread(thread->stopTimeoutMs);
        delete thread;
    }
}

LambdaThreadLauncher& LambdaThreadLauncher::getInstance()
{
    static LambdaThreadLauncher instance;
    return instance;
}

void LambdaThreadLauncher::launch(const Job& job)
{
    auto* thread = new LaunchedThread(job, *this);

    // Started under the lock so that a launcher destroyed meanwhile never stops and deletes a
    // thread that is still being started here.
    const juce::ScopedLock sl(lock);
    threads.add(thread);
    thread->startThread(juce::Thread::Priority::normal);
}

void LambdaThreadLauncher::remove_(LaunchedThread* thread)
{
    const juce::ScopedLock sl(lock);

    if (!threads.contains(thread))
        return;

    threads.removeFirstMatchingValue(thread);
    // The completion is posted from inside run, so the thread may still be returning from it;
    // deletion has to wait for that.
    thread->stopThread(thread->stopTimeoutMs);
    delete thread;
}

//==============================================================================
LambdaThreadLauncher::LaunchedThread::LaunchedThread(const Job& job, LambdaThreadLauncher& owner)
    : LambdaThread(job.name), stopTimeoutMs(job.stopTimeoutMs), launcher(owner)
{
    setFunction(job.function);
}

void LambdaThreadLauncher::LaunchedThread::run()
{
    LambdaThread::run();
    releaseFunction();

    // Without a message manager nothing is posted, and the thread stays listed until the launcher
    // is destroyed.
    if (!threadShouldExit() && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        triggerAsyncUpdate();
}

void LambdaThreadLauncher::LaunchedThread::handleAsyncUpdate()
{
    launcher.remove_(this);
}

} // namespace vj
