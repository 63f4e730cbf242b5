/*
 * Counts down every listener's entry on each tick, whether it comes from the timer or a clock.
 * Changes to the listeners or the clock end in updateTimer_, which starts or stops the source as
 * needed.
 */
#include "jaxo/Ticker.h"

namespace jaxo
{

Ticker::Ticker(int tickIntervalMs) : tickInterval(tickIntervalMs) {}

Ticker::~Ticker()
{
    stopTicks_();
}

void Ticker::useClock(Clock* newClock)
{
    // Has to come before the swap, since stopTicks_ acts on the current clock and the old source
    // would otherwise keep ticking.
    stopTicks_();
    clock = newClock;
    updateTimer_();
}

void Ticker::addListener(Listener* listener)
{
    listeners[listener].setPeriod(1);
    updateTimer_();
}

void Ticker::removeListener(Listener* listener)
{
    listeners.erase(listener);
    updateTimer_();
}

void Ticker::timerCallback()
{
    tick_();
}

void Ticker::tick_()
{
    for (auto& [listener, entry] : listeners)
    {
        if (entry.period <= 0)
            continue;
        // A period of 3 counts 2, 1, 0 and calls the listener on the third tick.
        if (--entry.countdown < 1)
        {
            entry.countdown = entry.period;
            listener->tick(*this);
        }
    }
}

void Ticker::updateTimer_()
{
    for (const auto& item : listeners)
    {
        if (item.second.period > 0)
        {
            // A running source is left alone, so adding a listener does not delay the tick already
            // due.
            if (isTicking())
                return;
            if (clock != nullptr)
                clock->start(tickInterval, [this] { tick_(); });
            else
                startTimer(tickInterval);
            return;
        }
    }
    stopTicks_();
}

void Ticker::stopTicks_()
{
    if (clock != nullptr)
        clock->stop();
    else
        stopTimer();
}

Ticker& sharedTicker()
{
    static Ticker ticker(20);
    return ticker;
}

} // namespace jaxo
