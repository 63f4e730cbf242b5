#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <map>

namespace jaxo
{

/**
    A message-thread timer that calls any number of listeners, each every n-th tick.

    The timer runs only while some listener has a positive period: the first registration starts
    it, the last removal stops it. Listeners are called in the order of their addresses; they are
    not added or removed from inside a tick. The ticks come from the ticker's own juce::Timer unless
    a Clock is handed in (a test's clock that it advances by hand).
*/
class Ticker : private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void tick(Ticker& ticker) = 0;
    };

    /** A source of ticks in place of the ticker's timer. */
    class Clock
    {
    public:
        virtual ~Clock() = default;
        /** Calls onTick every intervalMs until stop. */
        virtual void start(int intervalMs, std::function<void()> onTick) = 0;
        virtual void stop() = 0;
        virtual bool isRunning() const = 0;
    };

    explicit Ticker(int tickIntervalMs);
    ~Ticker() override;

    /** Takes the ticks from the clock (not owned; null: the ticker's own timer). */
    void useClock(Clock* clock);

    /** Registers the listener to be called on every tick; one already present starts counting anew. */
    void addListener(Listener* listener);
    void removeListener(Listener* listener);

    int getTickInterval() const noexcept { return tickInterval; }
    bool isTicking() const { return clock != nullptr ? clock->isRunning() : isTimerRunning(); }

private:
    struct Entry
    {
        int period = 0;
        int countdown = 0;

        void setPeriod(int ticks) noexcept { period = countdown = ticks; }
    };

    void timerCallback() override;
    void tick_();
    void updateTimer_();
    void stopTicks_();

    std::map<Listener*, Entry> listeners;
    const int tickInterval;
    Clock* clock = nullptr;

    JUCE_DECLARE_NON_COPYABLE(Ticker)
};

/** The ticker of the editors: every 20 ms, on the message thread. */
Ticker& sharedTicker();

} // namespace jaxo
