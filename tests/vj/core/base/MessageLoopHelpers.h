#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace vj::test
{

/** Runs the message loop until `condition` holds or `timeoutMs` has passed; returns whether it
    holds. Message thread only. */
template <typename Condition> bool pumpUntil(Condition&& condition, int timeoutMs = 10000)
{
    const auto deadline = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (!condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() > deadline)
            return false;

        juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
    }

    return true;
}

/** Runs the message loop until every message posted before the call has been handled. */
inline bool flushMessages(int timeoutMs = 10000)
{
    auto done = std::make_shared<std::atomic<bool>>(false);
    juce::MessageManager::callAsync([done] { done->store(true); });
    return pumpUntil([&done] { return done->load(); }, timeoutMs);
}

} // namespace vj::test
