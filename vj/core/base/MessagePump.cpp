/*
 * Runs the JUCE message loop for a limited time, and returns false at once when not on the message
 * thread.
 */
#include "vj/core/base/MessagePump.h"

#include <juce_events/juce_events.h>

namespace vj
{

bool runMessageLoopFor(int milliseconds)
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr || !messageManager->isThisTheMessageThread())
        return false;

    return messageManager->runDispatchLoopUntil(milliseconds);
}

} // namespace vj
