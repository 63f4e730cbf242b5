/*
 * Steps a sprite's animation by hand: a subclass supplies the frame count and a settable clock,
 * and the tests move that clock and call timerCallback themselves instead of waiting for the
 * timer. The expected frame therefore depends on elapsed clock time, not on real time. The clock
 * has to move before the callback, because the callback reads it to interpolate.
 */
#include "vj/gui/box/AbstractSpriteComponent.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
/** A sprite of a given frame count on a clock the test moves. */
class CountingSprite : public vj::AbstractSpriteComponent
{
public:
    explicit CountingSprite(int frames) : frames_(frames) { setSize(10, 10); }

    int getNumFrames() const override { return frames_; }
    void paint(juce::Graphics&) override {}

    juce::int32 now = 1000;

protected:
    juce::int32 getCurrentTimeMs() const override { return now; }

private:
    int frames_;
};
} // namespace

TEST(AbstractSpriteComponent, SetFrameIgnoresFramesOutsideTheSequenceAndTheCurrentOne)
{
    CountingSprite sprite(8);
    for (int index : {8, -1, 0})
    {
        sprite.setFrame(index);
        EXPECT_EQ(sprite.getFrame(), 0) << index;
    }
    sprite.setFrame(7);
    EXPECT_EQ(sprite.getFrame(), 7);
}

TEST(AbstractSpriteComponent, AnimationsTickOncePerFrameStepButNeverFasterThanEvery40Ms)
{
    // The interval is the duration divided by the frame distance, raised to at least 40: 1000 / 10
    // = 100, while 1000 / 100 = 10 and 39 / 1 = 39 both become 40. The distance is absolute, so -5
    // gives 1000 / 5 = 200.
    const struct
    {
        int target, duration, interval;
    } cases[] = {{10, 1000, 100}, {100, 1000, 40}, {1, 39, 40}, {-5, 1000, 200}};
    for (const auto& c : cases)
    {
        CountingSprite sprite(200);
        sprite.animateToFrame(c.target, c.duration);
        EXPECT_TRUE(sprite.isTimerRunning());
        EXPECT_EQ(sprite.getTimerInterval(), c.interval) << "target " << c.target;
        EXPECT_GE(sprite.getTimerInterval(), vj::AbstractSpriteComponent::kMinimumTickMs);
    }
}

TEST(AbstractSpriteComponent, AnAnimationInterpolatesTheFrameInTimeAndEndsOnTheTarget)
{
    CountingSprite sprite(20);
    sprite.animateToFrame(10, 1000);
    sprite.timerCallback();
    EXPECT_EQ(sprite.getFrame(), 0) << "no time has passed";
    sprite.now += 500;
    sprite.timerCallback();
    EXPECT_EQ(sprite.getFrame(), 5);
    sprite.setFrame(2);
    // The animation still counts from its start frame 0: 10 * 799 / 1000 truncates to 7, whereas
    // interpolating from the set frame 2 would give 8.
    sprite.now += 299;
    sprite.timerCallback();
    EXPECT_EQ(sprite.getFrame(), 7) << "a set frame does not stop the animation";
    sprite.now += 201;
    sprite.timerCallback();
    EXPECT_EQ(sprite.getFrame(), 10);
    EXPECT_FALSE(sprite.isTimerRunning());

    // Downwards, with truncating division.
    sprite.animateToFrame(3, 700);
    // From 10 down to 3: 10 + (-7 * 100) / 700 = 9.
    sprite.now += 100;
    sprite.timerCallback();
    EXPECT_EQ(sprite.getFrame(), 9);
}

TEST(AbstractSpriteComponent, AZeroDurationJumpsAndTheCurrentFrameStopsARunningAnimation)
{
    CountingSprite sprite(20);
    sprite.animateToFrame(3, 0);
    EXPECT_EQ(sprite.getFrame(), 3);
    EXPECT_FALSE(sprite.isTimerRunning());

    sprite.animateToFrame(15, 1000);
    ASSERT_TRUE(sprite.isTimerRunning());
    // 3 + 12 * 250 / 1000 = 6, the frame requested next to stop the animation.
    sprite.now += 250;
    sprite.timerCallback();
    EXPECT_EQ(sprite.getFrame(), 6);
    sprite.animateToFrame(6, 1000);
    EXPECT_FALSE(sprite.isTimerRunning());
    EXPECT_EQ(sprite.getFrame(), 6);
}

TEST(AbstractSpriteComponent, AnAnimationToAFrameOutsideTheSequenceStopsAtItsEdgeWithoutOverflow)
{
    CountingSprite sprite(20);
    sprite.animateToFrame(std::numeric_limits<int>::max(), 1000);
    EXPECT_EQ(sprite.getTimerInterval(), 40);
    // The product 2147483647 * 999 needs more than 32 bits, and the frame it yields lies far past
    // the last index 19, so it is ignored.
    sprite.now += 999;
    sprite.timerCallback();
    EXPECT_EQ(sprite.getFrame(), 0) << "every interpolated frame is outside the sequence";
    sprite.now += 1;
    sprite.timerCallback();
    EXPECT_EQ(sprite.getFrame(), 0);
    EXPECT_FALSE(sprite.isTimerRunning());
}
