#include "vj/core/base/MessageThread.h"

#include <juce_events/juce_events.h>

namespace vj
{

bool isOnMessageThread(bool resultWithoutMessageManager, bool acceptLockHolder) noexcept
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return resultWithoutMessageManager;

    // JUCE asks its message-thread question under a mutex; the audio thread, which is neither
    // the message thread nor holds its lock, gets its answer from the lock-free one.
    if (!messageManager->currentThreadHasLockedMessageManager())
        return false;
    return acceptLockHolder || messageManager->isThisTheMessageThread();
}

} // namespace vj
