/*
 * Keeps a sprite child in step with the button's press state and tally. Mouse events and completed
 * clicks all end in updateFrame, which selects the frame to show. The sprite ignores the mouse so
 * that the button receives the clicks.
 */
#include "vj/gui/TallyButton.h"

namespace vj
{

TallyButton::TallyButton(const juce::String& name, const SpriteFrames& frames)
    : juce::Button(name), sprite(name + ".sprite", frames)
{
    setInterceptsMouseClicks(true, false);
    sprite.setInterceptsMouseClicks(false, false);
    addAndMakeVisible(sprite);
}

void TallyButton::setTally(int value)
{
    tally = value;
    updateFrame();
}

int TallyButton::frameForStep(int step) const
{
    const int frames = sprite.getNumFrames();
    if (frames <= 0)
        return 0;
    int s = step;
    while (s < 0)
        s += frames;
    // With three frames and a tally of 2, one step wraps to frame 0.
    return (s + tally) % frames;
}

void TallyButton::updateFrame()
{
    sprite.setFrame(frameForStep(isMouseButtonDown() ? 1 : 0));
}

void TallyButton::clicked()
{
    // Without frames the tally has nowhere to go.
    if (sprite.getNumFrames() > 0)
        tally = frameForStep(1);
    updateFrame();
}

void TallyButton::mouseDown(const juce::MouseEvent& e)
{
    juce::Button::mouseDown(e);
    updateFrame();
}

void TallyButton::mouseUp(const juce::MouseEvent& e)
{
    juce::Button::mouseUp(e);
    updateFrame();
}

void TallyButton::resized()
{
    sprite.setBounds(getLocalBounds());
}

} // namespace vj
