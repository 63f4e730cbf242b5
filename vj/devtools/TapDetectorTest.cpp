/*
 * Taps a detector at known intervals, using real sleeps, and checks its readiness and the three
 * figures it derives. The second half reuses the same detector after a long pause, so it also
 * covers the loss of old taps.
 */
#include "vj/devtools/TapDetectorTest.h"

#include "vj/core/base/TapDetector.h"

#include <cmath>

namespace vj
{

namespace
{
// Constructing this object puts the test on JUCE's global list, where test runners find it.
TapDetectorTest instance;

/** Within 2 % of the expected value. */
bool isClose(float value, float expected)
{
    // The tolerance scales with the expected value: 600 accepts 588 to 612, and 0.1 accepts 0.098
    // to 0.102.
    return std::abs(value - expected) <= std::abs(expected) * 0.02f;
}
} // namespace

TapDetectorTest::TapDetectorTest() : juce::UnitTest("vj::TapDetector", {}) {}

TapDetectorTest& TapDetectorTest::getInstance()
{
    return instance;
}

void TapDetectorTest::runTest()
{
    beginTest("Tap detector");
    TapDetector detector;
    detector.setRequiredTaps(3);
    detector.setTimeout(3000);

    expect(!detector.isReady(), {});
    detector.tap();
    expect(!detector.isReady(), {});
    juce::Thread::sleep(1000);
    detector.tap();
    expect(!detector.isReady(), {});
    juce::Thread::sleep(1000);
    detector.tap();
    expect(detector.isReady(), {});
    // Three taps one second apart give an interval of 1 s, hence 1 Hz and 60 beats per minute.
    expect(isClose(detector.getFrequency(), 1.0f), {});
    expect(isClose(detector.getBpm(), 60.0f), {});
    expect(isClose(detector.getInterval(), 1.0f), {});

    // A pause longer than the time-out drops the old taps.
    juce::Thread::sleep(4000);
    // Had the earlier taps survived, this one would leave the detector ready at once.
    detector.tap();
    expect(!detector.isReady(), {});
    juce::Thread::sleep(100);
    detector.tap();
    expect(!detector.isReady(), {});
    juce::Thread::sleep(100);
    detector.tap();
    expect(detector.isReady(), {});
    expect(isClose(detector.getFrequency(), 10.0f), {});
    expect(isClose(detector.getBpm(), 600.0f), {});
    expect(isClose(detector.getInterval(), 0.1f), {});
}

} // namespace vj
