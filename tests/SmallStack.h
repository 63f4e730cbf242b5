#pragma once

#include <juce_core/juce_core.h>

#include <functional>

/** Runs the function on a thread with a small stack, so that a reader that recursed once per
    level of a deep text would overflow it, and waits a bounded time for it. False when the
    function did not finish in time. */
inline bool runOnSmallStack(std::function<void()> function, int timeoutMs = 20000)
{
    struct Runner : juce::Thread
    {
        explicit Runner(std::function<void()> f) : juce::Thread("small stack", 256 * 1024), body(std::move(f))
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

    Runner runner(std::move(function));
    runner.startThread();
    const bool finished = runner.done.wait(timeoutMs);
    runner.stopThread(1000);
    return finished;
}
