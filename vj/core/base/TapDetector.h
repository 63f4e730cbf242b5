#pragma once

#include <juce_core/juce_core.h>

namespace vj
{

/** Tap-tempo detector: measures the spacing of the last few taps.

    A measurement needs requiredTaps taps; a pause longer than the time-out starts a new series.
    Taps and queries may come from different threads (each call holds the detector's lock).
    Time stamps come from a monotonic millisecond clock, so a change of the wall clock while
    tapping does not produce a bogus tempo.
*/
class TapDetector
{
public:
    TapDetector();

    /** Ignored when n < 2. */
    void setRequiredTaps(int n);
    void setTimeout(int milliseconds);

    /** Records a tap now. */
    void tap();
    /** Records a tap at the given time of the monotonic millisecond clock. */
    void tapAt(juce::int64 timeMs);
    void reset();

    bool isReady() const;
    /** Taps per second, 0 when not ready. */
    float getFrequency() const;
    float getBpm() const;
    /** Seconds between taps, 0 when not ready. */
    float getInterval() const;

    /** The clock tap() uses, in milliseconds. */
    static juce::int64 nowMs();

private:
    /** Milliseconds from the first to the last tap; 0 when not ready or when no time passed. */
    juce::int64 measuredSpanMs_() const;

    juce::CriticalSection lock;
    int requiredTaps = 3;
    int timeoutMs = 3000;
    juce::Array<juce::int64> tapTimes;
};

} // namespace vj
