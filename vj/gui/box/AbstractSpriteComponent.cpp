/*
 * Steps a frame number towards a target on a timer. animateToFrame records the start and end of
 * the move, and each tick computes the frame from the clock and hands it to setFrame, which checks
 * the range and repaints.
 */
#include "vj/gui/box/AbstractSpriteComponent.h"

#include <cstdlib>

namespace vj
{

AbstractSpriteComponent::AbstractSpriteComponent(const juce::String& componentName)
    : juce::Component(componentName)
{
}

void AbstractSpriteComponent::setFrame(int index)
{
    if (!juce::isPositiveAndBelow(index, getNumFrames()) || index == frame_)
        return;
    frame_ = index;
    repaint();
}

void AbstractSpriteComponent::animateToFrame(int targetFrame, int durationMs)
{
    // Stopped before the early returns, so asking for the current frame also ends a running
    // animation.
    if (isTimerRunning())
        stopTimer();
    animationStartFrame_ = frame_;
    animationTargetFrame_ = targetFrame;
    if (targetFrame == frame_)
        return;
    if (durationMs <= 0)
    {
        setFrame(targetFrame);
        return;
    }
    // 64-bit distance: a target far outside the frames must not overflow the division.
    const auto distance = std::llabs((long long)targetFrame - (long long)frame_);
    // The distance is not zero here, as equal frames returned above. 1000 ms over 10 frames ticks
    // every 100 ms; over 100 frames the 10 ms result is raised to 40.
    const int interval = (int)((long long)durationMs / distance);
    animationStartTime_ = getCurrentTimeMs();
    animationEndTime_ = (juce::int32)((juce::uint32)animationStartTime_ + (juce::uint32)durationMs);
    startTimer(juce::jmax(interval, kMinimumTickMs));
}

void AbstractSpriteComponent::timerCallback()
{
    const auto now = getCurrentTimeMs();
    juce::int32 frame;
    if (now < animationEndTime_)
    {
        if (now == animationStartTime_)
            frame = animationStartFrame_;
        else
        {
            // The product of elapsed time and frame distance can leave 32 bits on long jumps.
            const auto elapsed = (long long)now - animationStartTime_;
            const auto span = (long long)animationEndTime_ - animationStartTime_;
            // Going from frame 10 to 20 in 1000 ms, 250 ms in gives 10 + 250 * 10 / 1000 = 12,
            // rounded towards the start.
            frame = (juce::int32)(animationStartFrame_ +
                                  elapsed * ((long long)animationTargetFrame_ - animationStartFrame_) / span);
        }
    }
    else
    {
        stopTimer();
        // The target is set directly, so a late last tick still ends exactly on it.
        frame = animationTargetFrame_;
    }
    setFrame(frame);
}

juce::int32 AbstractSpriteComponent::getCurrentTimeMs() const
{
    return (juce::int32)juce::Time::getMillisecondCounter();
}

} // namespace vj
