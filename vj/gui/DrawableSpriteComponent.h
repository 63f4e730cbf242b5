#pragma once

#include "vj/gui/box/AbstractSpriteComponent.h"

#include <memory>
#include <vector>

namespace vj
{

/** A sprite whose frames are drawables placed at positions, each with an opacity. A frame owns
    its drawable or borrows it from the caller, who then keeps it alive while it is set. */
class DrawableSpriteComponent : public AbstractSpriteComponent, public juce::SettableTooltipClient
{
public:
    struct FrameEntry
    {
        juce::Drawable* drawable = nullptr;
        std::unique_ptr<juce::Drawable> owned;
        juce::Point<float> position;
        float opacity = 1.0f;
    };

    DrawableSpriteComponent(const juce::String& componentName, int frameCount, int initialFrame);

    int getNumFrames() const override { return (int)frames_.size(); }

    /** Shows the image in an owned drawable whose top-left corner is at the position. */
    void setFrameImage(int index, const juce::Image& image, juce::Point<float> position, float opacity);
    /** Sets the frame's drawable, owned or borrowed; the drawable the frame already owns stays
        owned whatever the flag says. */
    void setFrameDrawable(int index, juce::Drawable* drawable, bool owned, juce::Point<float> position,
                          float opacity);

    juce::Point<float> getFramePosition(int index) const;
    /** The frame's position with its drawable's size; zero size for an empty frame. */
    juce::Rectangle<float> getFrameBounds(int index) const;
    /** The union of the non-empty frames' rectangles. */
    juce::Rectangle<float> getAllFramesBounds() const;

    void paint(juce::Graphics& g) override;

private:
    std::vector<FrameEntry> frames_;
};

} // namespace vj
