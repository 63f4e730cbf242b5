#pragma once

#include "vj/gui/box/SettableHitArea.h"
#include "vj/gui/box/SpriteFrames.h"

namespace vj
{

/** The base of the look-and-feels that draw a widget entirely from pre-rendered frames, each
    a bitmap at a stored position; the widget's state or value only selects the frame. Besides
    the frames it keeps a little geometry (pivot, radius, area) for placing the widget. */
class SpriteLaF : public juce::LookAndFeel_V2, public SettableHitArea
{
public:
    using Frame = SpriteFrames::Frame;

    explicit SpriteLaF(int frameCount);

    int getNumFrames() const noexcept { return (int)frames_.size(); }
    /** A copy of the frame; an empty frame for an index outside the frames. */
    Frame getFrame(int index) const;
    void setFrame(int index, const ScaledImage& image, juce::Point<int> position);
    /** The union of the non-empty frames' bounds at their positions. */
    juce::Rectangle<int> getFramesBounds() const;

    void setPivot(juce::Point<int> pivot) noexcept { pivot_ = pivot; }
    juce::Point<int> getPivot() const noexcept { return pivot_; }
    void setRadius(float radius) noexcept { radius_ = radius; }
    float getRadius() const noexcept { return radius_; }
    void setArea(juce::Rectangle<int> area) noexcept { area_ = area; }
    juce::Rectangle<int> getArea() const noexcept { return area_; }
    float getDisabledOpacity() const noexcept { return disabledOpacity_; }

protected:
    /** Draws the frame at its position at the opacity; false when it has no image. */
    bool drawFrame_(juce::Graphics& g, int index, float opacity) const;

private:
    std::vector<Frame> frames_;
    mutable juce::Rectangle<int> framesBounds_;
    juce::Point<int> pivot_;
    float radius_ = 0.0f;
    juce::Rectangle<int> area_;
    float disabledOpacity_ = 0.5f;
};

/** The sprite geometry of a look-and-feel, or of a component's current look-and-feel, when it
    is a SpriteLaF; otherwise an empty value (look-and-feel) or one of the component's own. */
juce::Rectangle<int> getSpriteArea(const juce::LookAndFeel& lookAndFeel);
juce::Rectangle<int> getSpriteArea(const juce::Component& component);
float getSpriteRadius(const juce::LookAndFeel& lookAndFeel);
float getSpriteRadius(const juce::Component& component);
juce::Point<int> getSpritePivot(const juce::LookAndFeel& lookAndFeel);
juce::Point<int> getSpritePivot(const juce::Component& component);
juce::Rectangle<int> getSpriteBounds(const juce::LookAndFeel& lookAndFeel);
juce::Rectangle<int> getSpriteBounds(const juce::Component& component);

/** Sizes the component to its sprite and moves it so that the sprite's pivot lands on p. */
void placeSpriteAt(juce::Component& component, juce::Point<int> p);

} // namespace vj
