#pragma once

#include "vj/gui/box/AbstractSpriteComponent.h"
#include "vj/gui/box/SpriteFrames.h"

namespace vj
{

/** A sprite whose frames are the bitmaps of a frame set, each drawn at its own position. */
class SpriteComponent : public AbstractSpriteComponent, public juce::SettableTooltipClient
{
public:
    /** Keeps a copy of the frames and shows frame 0. */
    SpriteComponent(const juce::String& componentName, const SpriteFrames& frames);

    const SpriteFrames& getFrames() const noexcept { return frames_; }
    int getNumFrames() const override { return frames_.getNumFrames(); }

    /** The current frame, at the set's disabled opacity when this or a parent is disabled. */
    void paint(juce::Graphics& g) override;

private:
    SpriteFrames frames_;
};

} // namespace vj
