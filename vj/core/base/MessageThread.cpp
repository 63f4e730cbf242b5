#include "vj/core/base/MessageThread.h"

#include <juce_events/juce_events.h>

namespace vj
{

bool isOnMessageThread(bool resultWithoutMessageManager, bool acceptLockHolder) noexcept
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager == nullptr)
        return resultWithoutMessageManager;

    return acceptLockHolder ? messageManager->currentThreadHasLockedMessageManager()
                            : messageManager->isThisTheMessageThread();
}

} // namespace vj
