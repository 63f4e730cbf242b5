/*
 * Checks that texts broadcast from several threads reach a listener on the message thread, once
 * each and in sending order. Texts from other threads wait until the message loop runs or the
 * message thread itself broadcasts; that call delivers the waiting ones first and then its own.
 * The tests therefore act as the message thread and pump the loop themselves.
 */
#include "vj/core/base/StringBroadcaster.h"

#include "vj/core/base/MessageLoopHelpers.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{

using vj::test::flushMessages;
using vj::test::pumpUntil;

// Stores texts without a lock, which works only while callbacks stay on the message thread; the
// counter reveals callbacks from elsewhere.
struct RecordingListener : vj::StringBroadcaster::Listener
{
    void stringReceived(const juce::String& text) override
    {
        received.add(text);

        if (!juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++receivedOffMessageThread;
    }

    juce::StringArray received;
    int receivedOffMessageThread = 0;
};

} // namespace

TEST(StringBroadcaster, ATextFromTheMessageThreadArrivesAtOnceAfterTheTextsPendingFromOtherThreads)
{
    vj::StringBroadcaster broadcaster;
    RecordingListener listener;
    broadcaster.listeners.add(&listener);

    std::thread other(
        [&]
        {
            broadcaster.broadcast("first");
            broadcaster.broadcast("second");
        });
    // After the join both texts have been handed over, yet the list stays empty because no
    // messages have been processed.
    other.join();
    EXPECT_TRUE(listener.received.isEmpty());

    broadcaster.broadcast("third");
    EXPECT_EQ(listener.received, juce::StringArray({"first", "second", "third"}));

    // Runs what the other thread's texts may have left in the message queue; the count must stay
    // at 3, with nothing delivered twice.
    ASSERT_TRUE(flushMessages());
    EXPECT_EQ(listener.received.size(), 3);
    EXPECT_EQ(listener.receivedOffMessageThread, 0);

    // The listener is declared after the broadcaster and so destroyed first, which is why it is
    // taken off the list here.
    broadcaster.listeners.remove(&listener);
}

TEST(StringBroadcaster, TextsFromManyThreadsArriveOnceEachInTheOrderEachThreadSentThem)
{
    constexpr int kThreads = 4;
    constexpr int kTextsEach = 500;

    vj::StringBroadcaster broadcaster;
    RecordingListener listener;
    broadcaster.listeners.add(&listener);

    std::vector<std::thread> threads;

    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < kTextsEach; ++i)
                    broadcaster.broadcast(juce::String(t) + ":" + juce::String(i));
            });

    // Texts are drained while others are still being posted.
    ASSERT_TRUE(pumpUntil([&] { return listener.received.size() == kThreads * kTextsEach; }));

    for (auto& thread : threads)
        thread.join();

    ASSERT_TRUE(flushMessages());
    EXPECT_EQ(listener.received.size(), kThreads * kTextsEach);
    EXPECT_EQ(listener.receivedOffMessageThread, 0);

    // Holds the next number expected from each sender. Texts of different threads may mix freely,
    // but "2:7" must come after "2:6".
    std::vector<int> next(kThreads, 0);

    for (const auto& text : listener.received)
    {
        const int t = text.upToFirstOccurrenceOf(":", false, false).getIntValue();
        EXPECT_EQ(text.fromFirstOccurrenceOf(":", false, false).getIntValue(), next[(size_t)t]++) << text;
    }

    broadcaster.listeners.remove(&listener);
}
