/*
 * Feeds tap times to the detector and checks when it is ready and which tempo it reports. Most
 * tests pass explicit millisecond times, so the results do not depend on how fast they run.
 * Readiness needs enough taps in one series, and the tempo is the average over the newest required
 * taps; a pause beyond the timeout or a reset starts the count again.
 */
#include "vj/core/base/TapDetector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{

void tapEvery(vj::TapDetector& detector, std::initializer_list<juce::int64> times)
{
    for (auto t : times)
        detector.tapAt(t);
}

TEST(TapDetector, ThreeTapsOneSecondApartGiveSixtyBpm)
{
    vj::TapDetector detector;
    // Two taps are one short of the default of three.
    tapEvery(detector, {10000, 11000});
    EXPECT_FALSE(detector.isReady());

    detector.tapAt(12000);
    ASSERT_TRUE(detector.isReady());
    EXPECT_FLOAT_EQ(detector.getFrequency(), 1.0f);
    EXPECT_FLOAT_EQ(detector.getBpm(), 60.0f);
    EXPECT_FLOAT_EQ(detector.getInterval(), 1.0f);
}

TEST(TapDetector, MeasuresOnlyTheNewestTaps)
{
    vj::TapDetector detector;
    // Only 2000, 2500 and 3000 count: 1000 ms over two gaps gives 0.5 s. The gap of 2000 ms before
    // them would otherwise slow the result.
    tapEvery(detector, {0, 2000, 2500, 3000});

    ASSERT_TRUE(detector.isReady());
    EXPECT_FLOAT_EQ(detector.getInterval(), 0.5f);
    EXPECT_FLOAT_EQ(detector.getBpm(), 120.0f);
}

TEST(TapDetector, APauseLongerThanTheTimeoutStartsANewSeries)
{
    vj::TapDetector detector;
    tapEvery(detector, {0, 1000, 2000});
    ASSERT_TRUE(detector.isReady());

    detector.tapAt(5001); // 3001 ms after the last tap
    EXPECT_FALSE(detector.isReady());
    EXPECT_EQ(detector.getFrequency(), 0.0f);

    // The tap at 5001 was the first of the new series, so this is the second and the one at 6001
    // completes it.
    detector.tapAt(5501);
    EXPECT_FALSE(detector.isReady());

    detector.tapAt(6001);
    ASSERT_TRUE(detector.isReady());
    EXPECT_FLOAT_EQ(detector.getInterval(), 0.5f);
}

TEST(TapDetector, APauseOfExactlyTheTimeoutContinuesTheSeries)
{
    vj::TapDetector detector;
    // Both gaps equal the default timeout of 3000 ms, and only a longer pause ends a series.
    tapEvery(detector, {0, 3000, 6000});

    ASSERT_TRUE(detector.isReady());
    EXPECT_FLOAT_EQ(detector.getInterval(), 3.0f);
}

TEST(TapDetector, RequiredTapsBelowTwoAreIgnored)
{
    vj::TapDetector detector;

    // The rejected values leave the default in force, so two taps are still too few and the third
    // makes the detector ready.
    for (int n : {1, 0, -5})
        detector.setRequiredTaps(n);

    tapEvery(detector, {0, 500});
    EXPECT_FALSE(detector.isReady());

    detector.tapAt(1000);
    EXPECT_TRUE(detector.isReady());
}

TEST(TapDetector, MoreRequiredTapsAndAShorterTimeoutChangeTheMeasurement)
{
    vj::TapDetector detector;
    detector.setRequiredTaps(4);
    detector.setTimeout(500);

    tapEvery(detector, {0, 400, 800});
    EXPECT_FALSE(detector.isReady());

    detector.tapAt(1400); // 600 ms pause: new series
    EXPECT_FALSE(detector.isReady());

    // The tap at 1400 is the first of the four: 1400 to 2600 is 1200 ms over three gaps, so 400 ms
    // each or 2.5 per second.
    tapEvery(detector, {1800, 2200, 2600});
    ASSERT_TRUE(detector.isReady());
    EXPECT_FLOAT_EQ(detector.getFrequency(), 2.5f);
}

TEST(TapDetector, TapsWithoutElapsedTimeGiveNoTempoInsteadOfInfinity)
{
    vj::TapDetector detector;
    tapEvery(detector, {100, 100, 100});

    // Enough taps were given, so the detector is ready; callers must still expect a tempo of 0
    // when the taps span no time.
    ASSERT_TRUE(detector.isReady());
    EXPECT_EQ(detector.getFrequency(), 0.0f);
    EXPECT_EQ(detector.getBpm(), 0.0f);
    EXPECT_EQ(detector.getInterval(), 0.0f);
}

TEST(TapDetector, ResetForgetsAllTaps)
{
    vj::TapDetector detector;
    tapEvery(detector, {0, 1000, 2000});
    detector.reset();

    EXPECT_FALSE(detector.isReady());
    // Only 500 ms after the last tap, well inside the timeout, so it is the reset and not a pause
    // that discarded the earlier taps.
    detector.tapAt(2500);
    EXPECT_FALSE(detector.isReady());
}

TEST(TapDetector, RealTapsUseAMonotonicClock)
{
    vj::TapDetector detector;
    const auto before = vj::TapDetector::nowMs();

    // These taps may fall within the same millisecond, so only readiness is checked and not a
    // tempo.
    for (int n = 0; n < 3; ++n)
        detector.tap();

    EXPECT_TRUE(detector.isReady());
    EXPECT_GE(vj::TapDetector::nowMs(), before);
}

TEST(TapDetector, TapsAndQueriesFromDifferentThreads)
{
    vj::TapDetector detector;
    std::atomic<bool> done{false};

    std::thread tapper(
        [&]
        {
            for (juce::int64 t = 0; t < 20000; t += 10)
                detector.tapAt(t);

            done = true;
        });

    float sum = 0.0f;

    // Reads while the other thread taps; the values vary from run to run, so the sum is only
    // required not to be negative.
    while (!done)
        sum += detector.getBpm() + detector.getInterval() + (detector.isReady() ? 1.0f : 0.0f);

    tapper.join();
    EXPECT_GE(sum, 0.0f);
    // The join makes the last taps final: 19970, 19980 and 19990 are 10 ms apart.
    EXPECT_FLOAT_EQ(detector.getInterval(), 0.01f);
}

} // namespace
