/*
 * Keeps the times of the latest taps in a window of at most requiredTaps entries and derives every
 * measurement from the span between its oldest and newest entry. Both tap calls feed tapAt, which
 * alone decides whether a tap continues the series. The queries read the window under the same
 * lock.
 */
#include "vj/core/base/TapDetector.h"

namespace vj
{

TapDetector::TapDetector()
{
    // One slot more than needed, because tapAt adds before it trims.
    tapTimes.ensureStorageAllocated(requiredTaps + 1);
}

void TapDetector::setRequiredTaps(int n)
{
    if (n < 2)
        return;

    const juce::ScopedLock sl(lock);
    requiredTaps = n;
    tapTimes.ensureStorageAllocated(n + 1);
}

void TapDetector::setTimeout(int milliseconds)
{
    const juce::ScopedLock sl(lock);
    timeoutMs = milliseconds;
}

juce::int64 TapDetector::nowMs()
{
    return (juce::int64)juce::Time::getMillisecondCounterHiRes();
}

void TapDetector::tap()
{
    tapAt(nowMs());
}

void TapDetector::tapAt(juce::int64 timeMs)
{
    const juce::ScopedLock sl(lock);

    // A gap of exactly timeoutMs still continues the series; with 3000, a gap of 3001 ms starts a
    // new one.
    if (!tapTimes.isEmpty() && timeMs - tapTimes.getLast() > timeoutMs)
        tapTimes.clearQuick();

    tapTimes.add(timeMs);

    if (tapTimes.size() > requiredTaps)
        tapTimes.removeRange(0, tapTimes.size() - requiredTaps);
}

void TapDetector::reset()
{
    const juce::ScopedLock sl(lock);
    tapTimes.clearQuick();
}

bool TapDetector::isReady() const
{
    const juce::ScopedLock sl(lock);
    return tapTimes.size() == requiredTaps;
}

// Reads tapTimes without locking, so the caller must hold the lock.
juce::int64 TapDetector::measuredSpanMs_() const
{
    if (tapTimes.size() != requiredTaps)
        return 0;

    return juce::jmax((juce::int64)0, tapTimes.getLast() - tapTimes.getFirst());
}

float TapDetector::getFrequency() const
{
    const juce::ScopedLock sl(lock);
    const auto span = measuredSpanMs_();
    // Taps at 0, 500 and 1000 ms have two gaps in 1000 ms: 2 * 1000 / 1000 = 2 taps per second.
    return span > 0 ? (float)(tapTimes.size() - 1) * 1000.0f / (float)span : 0.0f;
}

float TapDetector::getBpm() const
{
    return getFrequency() * 60.0f;
}

float TapDetector::getInterval() const
{
    const juce::ScopedLock sl(lock);
    const auto span = measuredSpanMs_();
    return span > 0 ? (float)span / (float)(tapTimes.size() - 1) / 1000.0f : 0.0f;
}

} // namespace vj
