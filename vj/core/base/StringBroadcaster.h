#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace vj
{

/** Broadcasts texts to listeners on the message thread.

    A text broadcast on the message thread reaches the listeners at once, after every text still
    waiting from other threads; texts from other threads wait in a list (guarded by its own lock)
    until the message thread drains it, in the order they were posted.
*/
class StringBroadcaster
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void stringReceived(const juce::String& text) = 0;
    };

    StringBroadcaster();
    ~StringBroadcaster();

    /** Any thread. */
    void broadcast(const juce::String& text);

    /** Message thread: delivers every waiting text. */
    void dispatchPending();

    /** Add and remove listeners here directly; removal is safe during a broadcast. */
    juce::ListenerList<Listener> listeners;

private:
    class AsyncStringDispatcher;

    juce::CriticalSection pendingLock;
    juce::StringArray pendingTexts;
    std::unique_ptr<AsyncStringDispatcher> dispatcher;

    JUCE_DECLARE_NON_COPYABLE(StringBroadcaster)
};

} // namespace vj
