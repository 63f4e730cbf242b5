/*
 * Tests when a ticker runs, whom it calls and in what order. Listeners append themselves to a
 * shared log, which the tests then read. Two tests use real time and pump the message loop, so
 * they accept a range of call counts; the last one puts in a clock it advances by hand and can
 * expect exact counts.
 */
#include "jaxo/Ticker.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

struct RecordingListener : jaxo::Ticker::Listener
{
    // Holds the log by reference, so copies of a listener write to the same log, and the log must
    // outlive them.
    explicit RecordingListener(std::vector<RecordingListener*>& log) : calls(log) {}
    void tick(jaxo::Ticker&) override { calls.push_back(this); }
    std::vector<RecordingListener*>& calls;
};

void pumpMessages(int milliseconds)
{
    // The ticks arrive through the message loop, so a plain sleep on this thread would deliver
    // none.
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

TEST(Ticker, RunsOnlyWhileAListenerIsRegistered)
{
    jaxo::Ticker ticker(20);
    std::vector<RecordingListener*> calls;
    RecordingListener listener(calls);

    EXPECT_FALSE(ticker.isTicking());
    ticker.addListener(&listener);
    EXPECT_TRUE(ticker.isTicking());
    pumpMessages(230);
    // About one call per 20 ms; a loaded machine may deliver fewer, never more.
    EXPECT_GE(calls.size(), 3u);
    EXPECT_LE(calls.size(), 12u);

    ticker.removeListener(&listener);
    EXPECT_FALSE(ticker.isTicking());
    calls.clear();
    pumpMessages(80);
    EXPECT_TRUE(calls.empty());

    ticker.addListener(&listener);
    EXPECT_TRUE(ticker.isTicking());
    pumpMessages(100);
    EXPECT_FALSE(calls.empty());
    ticker.removeListener(&listener);
}

TEST(Ticker, CallsEveryListenerOnEachTickInTheOrderOfTheirAddresses)
{
    jaxo::Ticker ticker(10);
    std::vector<RecordingListener*> calls;
    // A vector stores its elements side by side, so index order is address order. It must not grow
    // while the ticker holds pointers into it.
    std::vector<RecordingListener> listeners(3, RecordingListener(calls));
    // Registered against address order; the calls still follow the addresses.
    ticker.addListener(&listeners[2]);
    ticker.addListener(&listeners[0]);
    ticker.addListener(&listeners[1]);
    ticker.addListener(&listeners[1]); // a second registration does not call it twice

    pumpMessages(80);
    ticker.removeListener(&listeners[0]);
    ticker.removeListener(&listeners[1]);
    EXPECT_TRUE(ticker.isTicking());
    ticker.removeListener(&listeners[2]);
    ticker.removeListener(&listeners[2]); // not registered any more: ignored
    EXPECT_FALSE(ticker.isTicking());

    ASSERT_GE(calls.size(), 3u);
    // Listeners are added and removed only between pumps, so every tick reached all three and the
    // log consists of whole groups of three.
    ASSERT_EQ(calls.size() % 3, 0u);
    for (size_t i = 0; i < calls.size(); ++i)
        EXPECT_EQ(calls[i], &listeners[i % 3]) << "call " << i;
}

/** A clock the test advances: it calls its tick every interval of the time it was advanced by. */
class ManualClock : public jaxo::Ticker::Clock
{
public:
    void start(int intervalMs, std::function<void()> tick) override
    {
        interval = intervalMs;
        onTick = std::move(tick);
        sinceLastTick = 0;
    }
    void stop() override { onTick = nullptr; }
    // The stored callback doubles as the running state, which is why stop clears it.
    bool isRunning() const override { return onTick != nullptr; }

    void advance(int milliseconds)
    {
        // Moves in steps of 1 ms and looks at the callback before each one, so a tick that stops
        // the clock ends the loop. The remainder carries over to the next call: with an interval
        // of 20, advancing by 19 and then by 1 gives one tick.
        for (int ms = 0; ms < milliseconds && onTick != nullptr; ++ms)
            if (++sinceLastTick >= interval)
            {
                sinceLastTick = 0;
                onTick();
            }
    }

private:
    int interval = 0;
    int sinceLastTick = 0;
    std::function<void()> onTick;
};

TEST(Ticker, SharedTickerTicksEveryTwentyMilliseconds)
{
    auto& ticker = jaxo::sharedTicker();
    EXPECT_EQ(&ticker, &jaxo::sharedTicker());
    ManualClock clock;
    ticker.useClock(&clock);
    EXPECT_FALSE(clock.isRunning()) << "no listener, no ticks";

    std::vector<RecordingListener*> calls;
    RecordingListener listener(calls);
    ticker.addListener(&listener);
    EXPECT_TRUE(ticker.isTicking());
    clock.advance(19);
    EXPECT_EQ(calls.size(), 0u);
    clock.advance(1);
    EXPECT_EQ(calls.size(), 1u);
    // The last tick reset the count to 0, so 200 ms give exactly 10 more ticks, 11 in all.
    clock.advance(200);
    EXPECT_EQ(calls.size(), 11u);

    ticker.removeListener(&listener);
    EXPECT_FALSE(clock.isRunning());
    clock.advance(100);
    EXPECT_EQ(calls.size(), 11u);
    // The shared ticker is not owned by this test, so it must let go of the local clock before
    // that is destroyed.
    ticker.useClock(nullptr);
    EXPECT_FALSE(ticker.isTicking());
}

} // namespace
