/*
 * Runs a stored, replaceable callback on each timer tick, and stops ticking before the callback is
 * released.
 */
#include "vj/gui/box/LambdaTimer.h"

namespace vj
{

LambdaTimer::~LambdaTimer()
{
    stopTimer();
    callback_ = nullptr;
}

void LambdaTimer::setCallback(std::function<void()> callback)
{
    callback_ = std::move(callback);
}

void LambdaTimer::timerCallback()
{
    if (callback_)
        callback_();
}

} // namespace vj
