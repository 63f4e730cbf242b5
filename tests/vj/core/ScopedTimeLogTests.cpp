/*
 * Measures nested scopes with vj::ScopedTimeLog and checks the text each one hands to its sink on
 * leaving scope, together with the nesting depth that live logs share. A recording sink keeps the
 * lines in order of arrival.
 */
#include "vj/core/ScopedTimeLog.h"

#include <gtest/gtest.h>

namespace
{

struct LineRecorder : vj::ScopedTimeLog::LineSink
{
    void writeLine(const juce::String& line) override { lines.add(line); }
    juce::StringArray lines;
};

TEST(ScopedTimeLog, NestedMeasurementsReportInnerFirstWithOneDotPerEnclosingLevel)
{
    LineRecorder recorder;
    {
        const vj::ScopedTimeLog outer("outer work", &recorder);
        {
            const vj::ScopedTimeLog inner("inner work", &recorder);
            EXPECT_EQ(vj::ScopedTimeLog::getNestingDepth(), 2);
            juce::Thread::sleep(15);
        }
    }
    EXPECT_EQ(vj::ScopedTimeLog::getNestingDepth(), 0);
    ASSERT_EQ(recorder.lines.size(), 2);
    EXPECT_TRUE(recorder.lines[0].startsWith(".Measured ")) << recorder.lines[0];
    EXPECT_TRUE(recorder.lines[0].endsWith(" ms for inner work")) << recorder.lines[0];
    EXPECT_TRUE(recorder.lines[1].startsWith("Measured ")) << recorder.lines[1];
    EXPECT_TRUE(recorder.lines[1].endsWith(" ms for outer work")) << recorder.lines[1];

    // The text before the number is cut off and getIntValue stops at the first character after the
    // digits, so ".Measured 15 ms for inner work" gives 15.
    const auto innerMs = recorder.lines[0].fromFirstOccurrenceOf("Measured ", false, false).getIntValue();
    const auto outerMs = recorder.lines[1].fromFirstOccurrenceOf("Measured ", false, false).getIntValue();
    // The sleep asks for 15 ms; the margin of 5 allows for coarse timers and rounding.
    EXPECT_GE(innerMs, 10);
    EXPECT_GE(outerMs, innerMs);
}

TEST(ScopedTimeLog, WithoutALoggerTheLineIsDroppedButTheNestingStillCounts)
{
    LineRecorder recorder;
    {
        const vj::ScopedTimeLog silent("plug-in loading");
        const vj::ScopedTimeLog inner("inside", &recorder);
    }
    ASSERT_EQ(recorder.lines.size(), 1);
    EXPECT_TRUE(recorder.lines[0].startsWith(".Measured ")) << recorder.lines[0];
}

} // namespace
