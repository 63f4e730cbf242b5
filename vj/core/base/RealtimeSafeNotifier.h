#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <set>

namespace vj
{

/** A flag that any thread, the audio thread included, may raise so that the message thread acts
    on it.

    Raising it off the message thread costs two single-byte atomic exchanges (this notifier's
    flag, then the dispatcher's) and nothing else: no lock, no allocation, no system call. The
    process-wide DispatcherThread looks for raised flags every 20 ms and fires them on the
    message thread, so any number of triggers between two of its cycles collapse into one
    handleNotification. Raised on the message thread (or with no message manager) it fires at
    once.

    Notifiers may be constructed and destroyed on any thread but a real-time one (hosts build
    plug-ins on threads of their own); a notifier must not be destroyed while it fires.
*/
class RealtimeSafeNotifier
{
public:
    RealtimeSafeNotifier();
    virtual ~RealtimeSafeNotifier();

    /** Fires at once on the message thread, in the holder of the message-manager lock or with
        no message manager; anywhere else it only raises the flag for the dispatcher. */
    void trigger();

    /** Clears the flag, then calls handleNotification. */
    void fire();

    bool isPending() const noexcept { return pending.load(); }

    /** Clears the flag and returns whether it was raised. */
    bool clearPending() noexcept { return pending.exchange(false); }

    /** Calls onNotify when set; subclasses override it with their own work. */
    virtual void handleNotification();

    std::function<void()> onNotify;

private:
    std::atomic<bool> pending{false};

    static_assert(std::atomic<bool>::is_always_lock_free);

    JUCE_DECLARE_NON_COPYABLE(RealtimeSafeNotifier)
};

/** The one thread per process that fires raised RealtimeSafeNotifiers on the message thread.

    It runs while at least one notifier exists. Every 20 ms it takes the "something was raised"
    flag; when it was set it asks the message thread to fire every raised notifier, in address
    order, and waits until that has run, so the message queue never holds more than one such
    request. The wait also ends when the thread is asked to exit: a notifier destroyed on the
    message thread can stop the dispatcher without waiting for a request that the blocked
    message thread could never run.
*/
class DispatcherThread final : public juce::Thread
{
public:
    static DispatcherThread& getInstance();

    ~DispatcherThread() override;

    /** Any thread but a real-time one (it locks). Starts the thread when it is not running. */
    void addNotifier(RealtimeSafeNotifier* notifier);

    /** Any thread but a real-time one (it locks). Stops the thread when no notifier remains. */
    void removeNotifier(RealtimeSafeNotifier* notifier);

    /** Any thread; lock-free. */
    void signalPending() noexcept { anyPending.exchange(true); }

    void run() override;

private:
    class FireAllMessage;

    DispatcherThread();

    void fireAll_();

    std::atomic<bool> anyPending{false};
    juce::CriticalSection notifiersLock; ///< guards notifiers: cores are built on any host thread
    std::set<RealtimeSafeNotifier*> notifiers;

    JUCE_DECLARE_NON_COPYABLE(DispatcherThread)
};

} // namespace vj
