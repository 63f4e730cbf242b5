#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** A component that shows one frame of a numbered sequence (a needle position, an LED state,
    a switch position) and can animate towards a target frame.

    The animation interpolates the frame linearly in time on a timer that ticks once per frame
    step, never faster than every 40 ms, so a long jump over many frames skips frames rather
    than ticking faster. Changing to the frame already shown costs nothing. */
class AbstractSpriteComponent : public juce::Component, public juce::Timer
{
public:
    /** The shortest tick period of an animation in milliseconds. */
    static constexpr int kMinimumTickMs = 40;

    AbstractSpriteComponent() = default;
    explicit AbstractSpriteComponent(const juce::String& componentName);

    int getFrame() const noexcept { return frame_; }
    /** Shows the frame and repaints; an index outside the frames or equal to the current one
        changes nothing. A running animation is not stopped: its next tick overwrites the frame. */
    void setFrame(int index);
    /** Moves to the target frame over the duration; 0 or less jumps at once. */
    void animateToFrame(int targetFrame, int durationMs);

    virtual int getNumFrames() const = 0;

    void timerCallback() override;

protected:
    /** The monotonic millisecond clock of the animation. */
    virtual juce::int32 getCurrentTimeMs() const;

private:
    juce::int32 frame_ = 0;
    juce::int32 animationStartFrame_ = 0;
    juce::int32 animationStartTime_ = 0;
    juce::int32 animationTargetFrame_ = 0;
    juce::int32 animationEndTime_ = 0;
};

} // namespace vj
