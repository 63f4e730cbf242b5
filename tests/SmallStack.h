#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Runs the function on a thread with a small stack, so that a reader that recursed once per
    level of a deep text would overflow it, and waits a bounded time for it. False when the
    function did not finish in time. */
inline bool runOnSmallStack(std::function<void()> function, int timeoutMs = 20000,
                            size_t stackBytes = 256 * 1024)
{
    struct Runner : juce::Thread
    {
        Runner(std::function<void()> f, size_t stackSize)
            : juce::Thread("small stack", stackSize), body(std::move(f))
        {
        }
        void run() override
        {
            body();
            done.signal();
        }
        std::function<void()> body;
        juce::WaitableEvent done;
    };

    Runner runner(std::move(function), stackBytes);
    runner.startThread();
    const bool finished = runner.done.wait(timeoutMs);
    runner.stopThread(1000);
    return finished;
}
