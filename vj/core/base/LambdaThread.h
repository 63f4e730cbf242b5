#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace vj
{

/** A juce::Thread that runs a stored function once per start.

    The function can be replaced only while the thread is not running. The function can see
    an exit request through juce::Thread::currentThreadShouldExit. Destroying the thread asks it
    to exit and waits without limit before the function (and what it captured) is released.
*/
class LambdaThread : public juce::Thread
{
public:
    explicit LambdaThread(const juce::String& threadName);
    ~LambdaThread() override;

    /** Stores the function when the thread is not running; drops it unused when it is. */
    void setFunction(std::function<void()> newFunction);

    /** setFunction, then starts the thread at normal priority (nothing when it already runs). */
    void start(std::function<void()> newFunction);

    bool hasFunction() const noexcept { return static_cast<bool>(function); }

    void run() override;

protected:
    /** Destroys the function and what it captured; only from the thread that runs it. */
    void releaseFunction() noexcept { function = nullptr; }

private:
    std::function<void()> function;

    JUCE_DECLARE_NON_COPYABLE(LambdaThread)
};

} // namespace vj
