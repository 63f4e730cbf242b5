/*
 * Checks the geometry, painting and timing of the needle and bar meters. Needle tests set a pivot,
 * length and angle and compare the end point or the pixels of a snapshot. Bar tests build a meter
 * from two plain-coloured pictures, feed it levels with explicit times and look at the lit region,
 * the peak lamp or the displayed level. As the times are passed in, hold and decay are tested
 * without waiting.
 */
#include "vj/gui/BarMeter.h"
#include "vj/gui/NeedleMeter.h"

#include <gtest/gtest.h>

namespace
{

TEST(NeedleMeter, TheNeedleEndsLengthAwayFromThePivotAtItsAngle)
{
    struct Case
    {
        float angle;
        juce::Point<float> end;
    };
    constexpr float pi = juce::MathConstants<float>::pi;
    // Angles run anticlockwise from the right while y grows downwards, so a quarter turn puts the
    // end at 60 - 40 = 20. At pi / 4 both offsets are 40 * 0.7071, about 28.28, giving (78.28,
    // 31.72).
    const Case cases[] = {
        {0.0f, {90.0f, 60.0f}},
        {pi / 2.0f, {50.0f, 20.0f}},
        {pi, {10.0f, 60.0f}},
        {pi / 4.0f, {50.0f + 40.0f * std::sqrt(0.5f), 60.0f - 40.0f * std::sqrt(0.5f)}},
    };
    vj::NeedleMeter meter("needle");
    meter.setNeedle({50.0f, 60.0f}, 40.0f, 2.0f);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.angle);
        meter.setAngle(c.angle);
        EXPECT_NEAR(meter.getNeedleEnd().x, c.end.x, 1e-4);
        EXPECT_NEAR(meter.getNeedleEnd().y, c.end.y, 1e-4);
    }
}

TEST(NeedleMeter, DrawsTheNeedleAndAShadowOnlyWithAThickness)
{
    vj::NeedleMeter meter("needle");
    meter.setBounds(0, 0, 100, 100);
    meter.setColour(vj::NeedleMeter::needleColourId, juce::Colours::red);
    meter.setColour(vj::NeedleMeter::shadowColourId, juce::Colours::blue);
    // The angle is left at its initial value, which points right, so the needle runs along y = 50
    // from x = 10 to 90.
    meter.setNeedle({10.0f, 50.0f}, 80.0f, 3.0f);
    // With thickness 0 the shadow must leave no pixel, so the place 10 pixels below the needle
    // stays transparent.
    meter.setShadow({0.0f, 10.0f}, 0.0f);

    auto image = meter.createComponentSnapshot(meter.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(image.getPixelAt(50, 50), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(50, 60).getAlpha(), 0);

    meter.setShadow({0.0f, 10.0f}, 3.0f);
    image = meter.createComponentSnapshot(meter.getLocalBounds(), true, 1.0f);
    EXPECT_EQ(image.getPixelAt(50, 50), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(50, 60), juce::Colours::blue);
}

struct BarMeterTest : ::testing::Test
{
    static vj::ScaledImage filled(juce::Colour colour)
    {
        auto image = vj::ScaledImage::createBlank(20, 120, 1);
        image.clear(image.getBounds(), colour);
        return image;
    }

    vj::BarMeter makeMeter(int direction, int start)
    {
        // The results below show how these numbers act: the first segment is 5 pixels long and
        // each further one adds 4, up to 10 segments. The peak lamp starts at 10 and extends 6
        // pixels in the meter's direction.
        return vj::BarMeter("bar", filled(juce::Colours::black), filled(juce::Colours::red), direction, start,
                            5, 4, 10, 10, 6);
    }

    const juce::int64 t0 = juce::Time::currentTimeMillis();
};

TEST_F(BarMeterTest, LightsWholeSegmentsFromTheStartInItsDirection)
{
    struct Case
    {
        int direction;
        int start;
        float level;
        juce::Rectangle<int> lit;
    };
    // The level times 10 is rounded to whole segments. 0.5 lights 5, which is 5 + 4 * 4 = 21
    // pixels; 0.04 lights none and 0.06 lights one. 3.0 is limited to 10 segments, 5 + 9 * 4 = 41
    // pixels. Directions 0, 1, 2 and 3 grow up, left, down and right from the start. For the
    // sideways ones the region spans the full height and isn't cut to the meter's width.
    const Case cases[] = {
        {0, 100, 0.5f, {0, 79, 20, 21}}, {0, 100, 0.0f, {}},
        {2, 10, 0.5f, {0, 10, 20, 21}},  {1, 100, 0.5f, {79, 0, 21, 120}},
        {3, 10, 0.5f, {10, 0, 21, 120}}, {0, 100, 0.04f, {}},
        {0, 100, 0.06f, {0, 95, 20, 5}}, {0, 100, 3.0f, {0, 59, 20, 41}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.direction << " " << c.level);
        auto meter = makeMeter(c.direction, c.start);
        meter.setSize(20, 120);
        meter.setLevelAt(c.level, t0);
        EXPECT_EQ(meter.getLitRegion(), c.lit);
    }
}

TEST_F(BarMeterTest, PaintsTheLitRegionFromTheBarPicture)
{
    auto meter = makeMeter(0, 100);
    meter.setSize(20, 120);
    meter.setLevelAt(0.5f, t0);
    const auto image = meter.createComponentSnapshot(meter.getLocalBounds(), true, 1.0f);
    // The lit region covers rows 79 to 99. The start at 100 is its exclusive end, so that row
    // keeps the unlit picture.
    EXPECT_EQ(image.getPixelAt(10, 78), juce::Colours::black);
    EXPECT_EQ(image.getPixelAt(10, 79), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(10, 99), juce::Colours::red);
    EXPECT_EQ(image.getPixelAt(10, 100), juce::Colours::black);
    EXPECT_EQ(image.getPixelAt(10, 7), juce::Colours::black); // peak lamp out
}

TEST_F(BarMeterTest, AFullScaleLevelLightsThePeakLampForTheHoldTime)
{
    auto held = makeMeter(0, 100);
    held.setSize(20, 120);
    held.setPeakHoldTime(2000);
    held.setLevelAt(1.0f, t0);
    EXPECT_TRUE(held.isPeakLit());
    EXPECT_EQ(held.getPeakRegion(), juce::Rectangle<int>(0, 4, 20, 6));
    held.setLevelAt(0.2f, t0 + 1999);
    EXPECT_TRUE(held.isPeakLit());
    // The hold time is inclusive: the lamp is still lit exactly 2000 ms after the full-scale level
    // and goes out one millisecond later.
    held.setLevelAt(0.2f, t0 + 2000);
    EXPECT_TRUE(held.isPeakLit());
    held.setLevelAt(0.2f, t0 + 2001);
    EXPECT_FALSE(held.isPeakLit());
    EXPECT_TRUE(held.getPeakRegion().isEmpty());

    auto unheld = makeMeter(2, 10);
    unheld.setSize(20, 120);
    unheld.setLevelAt(1.0f, t0);
    EXPECT_TRUE(unheld.isPeakLit());
    EXPECT_EQ(unheld.getPeakRegion(), juce::Rectangle<int>(0, 10, 20, 6));
    // With no hold time set, the lamp stays lit while full-scale levels keep arriving and goes out
    // with the first lower one.
    unheld.setLevelAt(1.0f, t0 + 1);
    EXPECT_TRUE(unheld.isPeakLit());
    unheld.setLevelAt(0.5f, t0 + 2);
    EXPECT_FALSE(unheld.isPeakLit());
}

TEST_F(BarMeterTest, TheLevelFallsNoFasterThanTheDecayRate)
{
    auto meter = makeMeter(0, 100);
    meter.setDecayRate(0.5f);
    meter.setLevelAt(1.0f, t0);
    // A rate of 0.5 per second allows a fall of 0.05 in each 100 ms step, even though the input is
    // already 0.
    const float expected[] = {0.95f, 0.90f, 0.85f, 0.80f};
    for (int i = 0; i < 4; ++i)
    {
        meter.setLevelAt(0.0f, t0 + 100 * (i + 1));
        EXPECT_NEAR(meter.getLevel(), expected[i], 1e-5);
    }
    // Decay alone would give 0.75 here, so the higher input of 0.82 wins.
    meter.setLevelAt(0.82f, t0 + 500);
    EXPECT_NEAR(meter.getLevel(), 0.82f, 1e-6); // never below the new input

    auto instant = makeMeter(0, 100);
    instant.setLevelAt(1.0f, t0);
    // Without a decay rate the level follows a lower input at once.
    instant.setLevelAt(0.1f, t0 + 1);
    EXPECT_FLOAT_EQ(instant.getLevel(), 0.1f);
}

TEST_F(BarMeterTest, NonFiniteLevelsNeverReachTheDisplay)
{
    auto meter = makeMeter(0, 100);
    meter.setLevelAt(0.5f, t0);
    // Not-a-number shows as silence and infinity as full scale. No decay rate is set, so neither
    // result is blended with the earlier 0.5.
    meter.setLevelAt(std::numeric_limits<float>::quiet_NaN(), t0 + 10);
    EXPECT_FLOAT_EQ(meter.getLevel(), 0.0f);
    meter.setLevelAt(std::numeric_limits<float>::infinity(), t0 + 20);
    EXPECT_FLOAT_EQ(meter.getLevel(), 1.0f);
}

} // namespace
