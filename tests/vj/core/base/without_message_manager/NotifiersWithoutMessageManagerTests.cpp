/*
 * Checks how notifiers behave when no JUCE message manager exists: with no loop to defer to, the
 * handler runs inside trigger() on the calling thread. Nothing here may create the message
 * manager, or the tests would exercise the deferred path instead.
 */
#include "vj/core/base/AsapUpdater.h"
#include "vj/core/base/MessageThread.h"
#include "vj/core/base/RealtimeSafeNotifier.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

/** Runs `function` on a thread of its own and returns once it has ended. */
template <typename Function> void runOnOtherThread(Function&& function)
{
    std::thread other(std::forward<Function>(function));
    other.join();
}

} // namespace

TEST(WithoutMessageManager, IsOnMessageThreadAnswersItsFirstArgumentWhateverTheSecond)
{
    // Asks without creating one; getInstance() would bring the manager into being and spoil the
    // precondition.
    ASSERT_EQ(juce::MessageManager::getInstanceWithoutCreating(), nullptr);

    for (const bool result : {false, true})
        for (const bool acceptLockHolder : {false, true})
            EXPECT_EQ(vj::isOnMessageThread(result, acceptLockHolder), result);
}

TEST(WithoutMessageManager, HandlersRunOnTheTriggeringThreadBeforeTriggerReturns)
{
    vj::RealtimeSafeNotifier notifier;
    vj::AsapUpdater updater;

    std::thread::id notifiedOn, updatedOn;
    notifier.onNotify = [&] { notifiedOn = std::this_thread::get_id(); };
    updater.onUpdate = [&] { updatedOn = std::this_thread::get_id(); };

    std::thread::id triggeredOn;
    runOnOtherThread(
        [&]
        {
            triggeredOn = std::this_thread::get_id();
            notifier.trigger();
            updater.trigger();
            // Compared inside the thread, right after both triggers, so a handler that ran later
            // would be caught.
            EXPECT_EQ(notifiedOn, triggeredOn);
            EXPECT_EQ(updatedOn, triggeredOn);
        });

    EXPECT_FALSE(notifier.isPending());
    EXPECT_FALSE(updater.isUpdatePending());
}
