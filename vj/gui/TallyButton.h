#pragma once

#include "vj/gui/SpriteComponent.h"

namespace vj
{

/** A button that steps through the frames of a sprite: the next frame shows while it is pressed
    and becomes the resting frame (the tally) when the click completes, cycling through them. */
class TallyButton : public juce::Button
{
public:
    TallyButton(const juce::String& name, const SpriteFrames& frames);

    void setTally(int value);
    int getTally() const noexcept { return tally; }
    int getNumFrames() const { return sprite.getNumFrames(); }
    /** The frame `step` clicks on from the tally. */
    int frameForStep(int step) const;
    /** Shows the next frame while a mouse button is held down over the button, else the tally. */
    void updateFrame();

    const SpriteComponent& getSprite() const noexcept { return sprite; }

    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void resized() override;

protected:
    void clicked() override;
    void paintButton(juce::Graphics&, bool, bool) override {}

private:
    SpriteComponent sprite;
    int tally = 0;
};

} // namespace vj
