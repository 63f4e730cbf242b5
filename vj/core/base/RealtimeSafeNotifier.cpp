#include "vj/core/base/RealtimeSafeNotifier.h"

#include "vj/core/base/MessageThread.h"

#include <juce_events/juce_events.h>

namespace vj
{

namespace
{
constexpr int kDispatchPeriodMs = 20;
constexpr int kStopWhenUnusedTimeoutMs = 5000;
constexpr int kStopAtUnloadTimeoutMs = 10000;
} // namespace

RealtimeSafeNotifier::RealtimeSafeNotifier()
{
    DispatcherThread::getInstance().addNotifier(this);
}

RealtimeSafeNotifier::~RealtimeSafeNotifier()
{
    DispatcherThread::getInstance().removeNotifier(this);
}

void RealtimeSafeNotifier::trigger()
{
    if (isOnMessageThread(true, true))
    {
        fire();
        return;
    }

    pending.exchange(true);
    DispatcherThread::getInstance().signalPending();
}

void RealtimeSafeNotifier::fire()
{
    pending.exchange(false);
    handleNotification();
}

void RealtimeSafeNotifier::handleNotification()
{
    if (onNotify)
        onNotify();
}

//==============================================================================
/** The request to fire the raised notifiers, posted by the dispatcher to the message thread. */
class DispatcherThread::FireAllMessage final : public juce::CallbackMessage
{
public:
    explicit FireAllMessage(DispatcherThread& d) : dispatcher(d) {}

    void messageCallback() override
    {
        dispatcher.fireAll_();
        done.store(true);
        dispatcher.notify();
    }

    bool isDone() const noexcept { return done.load(); }

private:
    DispatcherThread& dispatcher;
    std::atomic<bool> done{false};
};

DispatcherThread::DispatcherThread() : juce::Thread("RealtimeSafeNotifier dispatcher") {}

DispatcherThread::~DispatcherThread()
{
    stopThread(kStopAtUnloadTimeoutMs);
}

DispatcherThread& DispatcherThread::getInstance()
{
    static DispatcherThread instance;
    return instance;
}

void DispatcherThread::addNotifier(RealtimeSafeNotifier* notifier)
{
    const juce::ScopedLock sl(notifiersLock);
    notifiers.insert(notifier);
    startThread(juce::Thread::Priority::normal);
}

void DispatcherThread::removeNotifier(RealtimeSafeNotifier* notifier)
{
    const juce::ScopedLock sl(notifiersLock);
    notifiers.erase(notifier);

    if (notifiers.empty())
        stopThread(kStopWhenUnusedTimeoutMs);
}

void DispatcherThread::run()
{
    while (!threadShouldExit())
    {
        wait(kDispatchPeriodMs);

        if (threadShouldExit())
            return;

        if (!anyPending.exchange(false))
            continue;

        // Without a message manager the raised notifiers keep their flags and fire in the first
        // cycle after a notifier is raised again.
        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            continue;

        const juce::ReferenceCountedObjectPtr<FireAllMessage> message(new FireAllMessage(*this));

        if (!message->post())
            continue;

        while (!message->isDone() && !threadShouldExit())
            wait(-1);
    }
}

void DispatcherThread::fireAll_()
{
    // A handler may create or destroy notifiers, so the walk resumes after the fired notifier's
    // address instead of keeping an iterator across the call; the lock is not held while it runs.
    for (RealtimeSafeNotifier* fired = nullptr;;)
    {
        {
            const juce::ScopedLock sl(notifiersLock);
            auto it = fired == nullptr ? notifiers.begin() : notifiers.upper_bound(fired);
            while (it != notifiers.end() && !(*it)->clearPending())
                ++it;
            if (it == notifiers.end())
                return;
            fired = *it;
        }
        fired->fire();
    }
}

} // namespace vj
