/*
 * Checks when and where RealtimeSafeNotifier delivers. A trigger on the message thread or under
 * the MessageManagerLock calls the handler before it returns; from other threads it only marks the
 * notifier pending, and a dispatcher thread gets the message thread to fire it later, so repeated
 * triggers can merge. The test body is the message thread, so what other threads raise without the
 * lock waits until it pumps the loop, which lets a test set up an exact state first. The notifiers
 * share one dispatcher, which stops with the last of them.
 */
#include "vj/core/base/RealtimeSafeNotifier.h"

#include "vj/core/base/MessageLoopHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{

using vj::test::pumpUntil;

/** A notifier that counts its notifications and where they ran. */
struct CountingNotifier : vj::RealtimeSafeNotifier
{
    void handleNotification() override
    {
        ++count;

        if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++countOffMessageThread;

        if (onHandled)
            onHandled(*this);
    }

    // Atomic because a trigger under the message manager lock runs the handler on the triggering
    // thread.
    std::atomic<int> count{0};
    std::atomic<int> countOffMessageThread{0};
    std::function<void(CountingNotifier&)> onHandled;
};

// Blocks the caller until the function has returned. Called from the message thread, it keeps the
// loop from running meanwhile, so the function must not wait for a message or a
// MessageManagerLock.
template <typename Function> void runOnOtherThread(Function&& function)
{
    std::thread other(std::forward<Function>(function));
    other.join();
}

} // namespace

TEST(RealtimeSafeNotifier, TriggerOnTheMessageThreadFiresBeforeReturning)
{
    CountingNotifier notifier;
    int calls = 0;
    notifier.onHandled = [&](CountingNotifier& n)
    {
        ++calls;
        // The flag is down before the handler runs, so a trigger that arrives from another thread
        // meanwhile can raise it anew.
        EXPECT_FALSE(n.isPending());
    };

    notifier.trigger();

    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(notifier.isPending());
}

TEST(RealtimeSafeNotifier, TriggerWhileHoldingTheMessageManagerLockFiresOnTheCallingThread)
{
    CountingNotifier notifier;
    std::atomic<bool> done{false};
    int countRightAfterTrigger = -1;

    std::thread holder(
        [&]
        {
            const juce::MessageManagerLock lock;
            notifier.trigger();
            countRightAfterTrigger = notifier.count.load();
            done = true;
        });

    ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
    holder.join();

    EXPECT_EQ(countRightAfterTrigger, 1);
    // The handler ran on the holder's thread, which is not the message thread even while it has
    // the lock.
    EXPECT_EQ(notifier.countOffMessageThread.load(), 1);
}

TEST(RealtimeSafeNotifier, TriggersFromAnotherThreadCollapseIntoOneNotificationOnTheMessageThread)
{
    CountingNotifier notifier;
    CountingNotifier later;

    // The message loop does not run before both triggers are in, so no fire can come between them.
    runOnOtherThread(
        [&]
        {
            notifier.trigger();
            notifier.trigger();
        });

    EXPECT_TRUE(notifier.isPending());
    EXPECT_EQ(notifier.count.load(), 0);

    ASSERT_TRUE(pumpUntil([&] { return notifier.count.load() > 0; }));
    EXPECT_FALSE(notifier.isPending());
    EXPECT_EQ(notifier.countOffMessageThread.load(), 0);

    // One more full dispatcher cycle: the first notifier must not fire again.
    runOnOtherThread([&] { later.trigger(); });
    ASSERT_TRUE(pumpUntil([&] { return later.count.load() > 0; }));
    EXPECT_EQ(notifier.count.load(), 1);
}

TEST(RealtimeSafeNotifier, ClearPendingWithdrawsARaisedNotification)
{
    CountingNotifier notifier;
    CountingNotifier later;

    runOnOtherThread([&] { notifier.trigger(); });
    // The result tells whether there was a notification to withdraw, so the second call gives
    // false.
    EXPECT_TRUE(notifier.clearPending());
    EXPECT_FALSE(notifier.clearPending());

    runOnOtherThread([&] { later.trigger(); });
    ASSERT_TRUE(pumpUntil([&] { return later.count.load() > 0; }));
    EXPECT_EQ(notifier.count.load(), 0);
}

TEST(RealtimeSafeNotifier, DefaultHandlerCallsOnNotifyWhenSet)
{
    vj::RealtimeSafeNotifier notifier;
    notifier.trigger(); // nothing set: nothing happens

    int calls = 0;
    notifier.onNotify = [&] { ++calls; };
    runOnOtherThread([&] { notifier.trigger(); });
    ASSERT_TRUE(pumpUntil([&] { return calls > 0; }));
    EXPECT_EQ(calls, 1);
}

TEST(RealtimeSafeNotifier, RaisedNotifiersFireInAddressOrderAndHandlersMayCreateAndDestroyNotifiers)
{
    std::vector<std::unique_ptr<CountingNotifier>> notifiers;

    for (int i = 0; i < 6; ++i)
        notifiers.push_back(std::make_unique<CountingNotifier>());

    // unique_ptrs compare by address, so from here on index order is the expected firing order.
    std::sort(notifiers.begin(), notifiers.end());

    std::vector<const void*> fired;
    std::unique_ptr<CountingNotifier> createdByHandler;

    for (auto& n : notifiers)
        n->onHandled = [&](CountingNotifier& self) { fired.push_back(&self); };

    // The first to fire destroys a raised one further on and creates a new one.
    CountingNotifier* doomed = notifiers[3].get();
    // Notifier 0 fires while 3 is still raised, so 3 goes before its turn. The firing has to cope
    // with notifiers coming and going under it and still reach 0, 1, 2, 4 and 5 in that order.
    notifiers[0]->onHandled = [&](CountingNotifier& self)
    {
        fired.push_back(&self);
        notifiers[3].reset();
        createdByHandler = std::make_unique<CountingNotifier>();
    };

    runOnOtherThread(
        [&]
        {
            for (auto& n : notifiers)
                n->trigger();
        });

    ASSERT_TRUE(pumpUntil([&] { return notifiers[5]->count.load() > 0; }));

    std::vector<const void*> expected;

    for (auto& n : notifiers)
        if (n != nullptr)
            expected.push_back(n.get());

    EXPECT_EQ(fired, expected);
    EXPECT_EQ(std::count(fired.begin(), fired.end(), doomed), 0);
    // Never triggered, so it must not fire, even if it was given the memory that notifier 3 left.
    EXPECT_EQ(createdByHandler->count.load(), 0);
}

TEST(RealtimeSafeNotifier, TheLastNotifierStopsTheDispatcherAndTheNextOneStartsItAgain)
{
    auto& dispatcher = vj::DispatcherThread::getInstance();

    {
        CountingNotifier notifier;
        EXPECT_TRUE(dispatcher.isThreadRunning());
        EXPECT_EQ(dispatcher.getThreadName(), "RealtimeSafeNotifier dispatcher");
    }

    // Checked straight after the destructor, which therefore has to wait until the thread has
    // ended. It also needs every other notifier in the process to be gone.
    EXPECT_FALSE(dispatcher.isThreadRunning());

    CountingNotifier again;
    EXPECT_TRUE(dispatcher.isThreadRunning());

    runOnOtherThread([&] { again.trigger(); });
    EXPECT_TRUE(pumpUntil([&] { return again.count.load() > 0; }));
}

TEST(RealtimeSafeNotifier, DestroyingTheLastNotifierDoesNotWaitForAFireRequestTheBusyMessageThreadHolds)
{
    auto notifier = std::make_unique<CountingNotifier>();
    runOnOtherThread([&] { notifier->trigger(); });

    // Gives the dispatcher time to post its request and wait for it; the message thread (this
    // one) does not run it before the notifier is gone.
    juce::Thread::sleep(60);

    const auto start = juce::Time::getMillisecondCounter();
    // The dispatcher is waiting for this very thread, so a destructor that merely waited for the
    // dispatcher would stand still until the timeout.
    notifier.reset();
    const auto destroyMs = juce::Time::getMillisecondCounter() - start;

    // Stopping the dispatcher would otherwise wait out its whole 5 s timeout and kill it.
    EXPECT_LT(destroyMs, 2500u);
    // Handles the messages still queued, now that the notifier is gone.
    EXPECT_TRUE(vj::test::flushMessages());
}

TEST(RealtimeSafeNotifier, NoTriggerFromManyThreadsIsLost)
{
    constexpr int kNotifiers = 8;
    constexpr int kThreads = 4;
    constexpr int kTriggersPerThread = 2000;

    std::vector<std::unique_ptr<CountingNotifier>> notifiers;

    for (int i = 0; i < kNotifiers; ++i)
        notifiers.push_back(std::make_unique<CountingNotifier>());

    std::atomic<int> finishedThreads{0};
    std::vector<std::thread> threads;

    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                // 2000 triggers over 8 notifiers are 250 for each, and 4 threads make 1000 per
                // notifier. Adding t starts the threads on different notifiers.
                for (int i = 0; i < kTriggersPerThread; ++i)
                    notifiers[static_cast<size_t>((i + t) % kNotifiers)]->trigger();

                ++finishedThreads;
            });

    // Fires happen while triggers keep arriving.
    ASSERT_TRUE(pumpUntil([&] { return finishedThreads.load() == kThreads; }, 60000));

    for (auto& thread : threads)
        thread.join();

    // No thread is left to raise a flag, and the handlers run on this thread, so once all flags
    // are down every notification has been handled.
    ASSERT_TRUE(pumpUntil(
        [&] {
            return std::none_of(notifiers.begin(), notifiers.end(), [](auto& n) { return n->isPending(); });
        }));

    for (size_t i = 0; i < notifiers.size(); ++i)
    {
        EXPECT_GE(notifiers[i]->count.load(), 1);
        // Merging may lower the number of notifications, but none comes without a trigger: at most
        // 4 * 2000 / 8 = 1000.
        EXPECT_LE(notifiers[i]->count.load(), kThreads * kTriggersPerThread / kNotifiers);
        EXPECT_EQ(notifiers[i]->countOffMessageThread.load(), 0);
    }
}
