/*
 * Checks isOnMessageThread from the message thread, from a thread holding a MessageManagerLock and
 * from a plain thread. askFrom puts the question from the wanted place and hands back the answer,
 * and a table states the expected one with and without acceptLockHolder.
 */
#include "vj/core/base/MessageThread.h"

#include "vj/core/base/MessageLoopHelpers.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{

enum class Caller
{
    messageThread,
    lockHolder,
    otherThread
};

struct Case
{
    Caller caller;
    bool acceptLockHolder;
    bool expected;
};

bool askFrom(Caller caller, bool resultWithoutMessageManager, bool acceptLockHolder)
{
    // The test body itself runs on the message thread, so a direct call will do.
    if (caller == Caller::messageThread)
        return vj::isOnMessageThread(resultWithoutMessageManager, acceptLockHolder);

    std::atomic<bool> answered{false};
    bool answer = false;

    std::thread other(
        [&]
        {
            if (caller == Caller::lockHolder)
            {
                // Has to stay in scope during the call, since the answer depends on the lock being
                // held.
                const juce::MessageManagerLock lock;
                answer = vj::isOnMessageThread(resultWithoutMessageManager, acceptLockHolder);
            }
            else
            {
                answer = vj::isOnMessageThread(resultWithoutMessageManager, acceptLockHolder);
            }

            answered = true;
        });

    // The lock holder needs the message loop running to obtain the lock.
    EXPECT_TRUE(vj::test::pumpUntil([&] { return answered.load(); }));
    // Reached even after a timeout, because destroying a std::thread that is still joinable ends
    // the program.
    other.join();
    return answer;
}

} // namespace

TEST(IsOnMessageThread, TellsTheMessageThreadAndOptionallyTheLockHolderFromOtherThreads)
{
    // `expected` takes no account of resultWithoutMessageManager: each row is asked with both
    // values and has to answer the same.
    const Case cases[] = {
        {Caller::messageThread, false, true}, {Caller::messageThread, true, true},
        {Caller::lockHolder, false, false},   {Caller::lockHolder, true, true},
        {Caller::otherThread, false, false},  {Caller::otherThread, true, false},
    };

    for (const auto& c : cases)
        for (const bool resultWithoutMessageManager : {false, true})
            EXPECT_EQ(askFrom(c.caller, resultWithoutMessageManager, c.acceptLockHolder), c.expected)
                << "caller " << static_cast<int>(c.caller) << ", acceptLockHolder " << c.acceptLockHolder
                << ", resultWithoutMessageManager " << resultWithoutMessageManager;
}
