/*
 * Runs a stored function on a JUCE thread, where start stores it before the thread begins to read
 * it.
 */
#include "vj/core/base/LambdaThread.h"

namespace vj
{

LambdaThread::LambdaThread(const juce::String& threadName) : juce::Thread(threadName) {}

LambdaThread::~LambdaThread()
{
    stopThread(-1);
}

void LambdaThread::setFunction(std::function<void()> newFunction)
{
    // No lock guards the function, so replacing it during run would race.
    if (!isThreadRunning())
        function = std::move(newFunction);
}

void LambdaThread::start(std::function<void()> newFunction)
{
    setFunction(std::move(newFunction));
    startThread(juce::Thread::Priority::normal);
}

void LambdaThread::run()
{
    if (function)
        function();
}

} // namespace vj
