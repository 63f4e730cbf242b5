#pragma once

namespace vj
{

/** Whether the calling thread may act as the message thread.

    With no juce::MessageManager (a host without a message loop, or during shutdown) the answer
    is `resultWithoutMessageManager`. Otherwise it is whether the caller is the message thread,
    or, when `acceptLockHolder` is true, also whether it holds the message-manager lock.
    Lock-free and allocation-free on every thread that is neither the message thread nor holds
    its lock, the audio thread among them.
*/
bool isOnMessageThread(bool resultWithoutMessageManager, bool acceptLockHolder) noexcept;

} // namespace vj
