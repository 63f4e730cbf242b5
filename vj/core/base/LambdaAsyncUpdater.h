#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace vj
{

/** A juce::AsyncUpdater that calls a stored function on the message thread. */
class LambdaAsyncUpdater : public juce::AsyncUpdater
{
public:
    LambdaAsyncUpdater() = default;

    void handleAsyncUpdate() override
    {
        if (onUpdate)
            onUpdate();
    }

    std::function<void()> onUpdate;

private:
    JUCE_DECLARE_NON_COPYABLE(LambdaAsyncUpdater)
};

} // namespace vj
