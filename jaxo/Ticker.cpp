#include "jaxo/Ticker.h"

namespace jaxo
{

Ticker::Ticker(int tickIntervalMs) : tickInterval(tickIntervalMs) {}

Ticker::~Ticker()
{
    stopTimer();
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
    for (auto& [listener, entry] : listeners)
    {
        if (entry.period <= 0)
            continue;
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
            if (!isTimerRunning())
                startTimer(tickInterval);
            return;
        }
    }
    stopTimer();
}

Ticker& sharedTicker()
{
    static Ticker ticker(20);
    return ticker;
}

} // namespace jaxo
