/*
 * Stores the frames and geometry of sprite-drawn widgets and lets other code query them without
 * knowing the look-and-feel's type. Derived classes choose an index and call drawFrame_, which
 * reports whether there was an image to draw. The free functions test the type at run time and
 * substitute default geometry for other look-and-feels. placeSpriteAt combines the bounds and
 * pivot found this way to position a component.
 */
#include "vj/gui/SpriteLaF.h"

namespace vj
{

// A negative count gives no frames; cast to size_t unclamped it would become a huge size.
SpriteLaF::SpriteLaF(int frameCount) : frames_((size_t)juce::jmax(0, frameCount)) {}

SpriteLaF::Frame SpriteLaF::getFrame(int index) const
{
    return juce::isPositiveAndBelow(index, getNumFrames()) ? frames_[(size_t)index] : Frame();
}

void SpriteLaF::setFrame(int index, const ScaledImage& image, juce::Point<int> position)
{
    if (!juce::isPositiveAndBelow(index, getNumFrames()))
        return;
    frames_[(size_t)index] = {image, position};
    // An empty rectangle marks the cached union as stale, so getFramesBounds recomputes it on its
    // next call.
    framesBounds_ = {};
}

juce::Rectangle<int> SpriteLaF::getFramesBounds() const
{
    if (!framesBounds_.isEmpty())
        return framesBounds_;
    juce::Rectangle<int> result;
    for (const auto& frame : frames_)
    {
        if (frame.image.isNull())
            continue;
        const auto r = frame.image.getBounds() + frame.position;
        if (r.isEmpty())
            continue;
        // The first non-empty frame starts the union, so the origin is not drawn in. Frames of 10
        // x 10 at (0, 0) and (5, 20) give a union 15 wide and 30 high.
        result = result.isEmpty() ? r : result.getUnion(r);
    }
    framesBounds_ = result;
    return result;
}

bool SpriteLaF::drawFrame_(juce::Graphics& g, int index, float opacity) const
{
    if (!juce::isPositiveAndBelow(index, getNumFrames()) || frames_[(size_t)index].image.isNull())
        return false;
    const auto& frame = frames_[(size_t)index];
    // Restores the context afterwards, so the opacity does not leak into later drawing.
    const juce::Graphics::ScopedSaveState save(g);
    g.setOpacity(opacity);
    frame.image.drawAt(g, frame.position.x, frame.position.y);
    return true;
}

namespace
{
const SpriteLaF* spriteLaFOf(const juce::LookAndFeel& lookAndFeel)
{
    return dynamic_cast<const SpriteLaF*>(&lookAndFeel);
}
} // namespace

juce::Rectangle<int> getSpriteArea(const juce::LookAndFeel& lookAndFeel)
{
    const auto* sprite = spriteLaFOf(lookAndFeel);
    return sprite != nullptr ? sprite->getArea() : juce::Rectangle<int>();
}

juce::Rectangle<int> getSpriteArea(const juce::Component& component)
{
    const auto* sprite = spriteLaFOf(component.getLookAndFeel());
    return sprite != nullptr ? sprite->getArea() : component.getLocalBounds();
}

float getSpriteRadius(const juce::LookAndFeel& lookAndFeel)
{
    const auto* sprite = spriteLaFOf(lookAndFeel);
    return sprite != nullptr ? sprite->getRadius() : 0.0f;
}

float getSpriteRadius(const juce::Component& component)
{
    const auto* sprite = spriteLaFOf(component.getLookAndFeel());
    // Half the shorter side, the radius of the largest circle that fits the component.
    return sprite != nullptr ? sprite->getRadius()
                             : (float)juce::jmin(component.getWidth(), component.getHeight()) * 0.5f;
}

juce::Point<int> getSpritePivot(const juce::LookAndFeel& lookAndFeel)
{
    const auto* sprite = spriteLaFOf(lookAndFeel);
    return sprite != nullptr ? sprite->getPivot() : juce::Point<int>();
}

juce::Point<int> getSpritePivot(const juce::Component& component)
{
    const auto* sprite = spriteLaFOf(component.getLookAndFeel());
    return sprite != nullptr ? sprite->getPivot()
                             : juce::Point<int>(component.getWidth() / 2, component.getHeight() / 2);
}

juce::Rectangle<int> getSpriteBounds(const juce::LookAndFeel& lookAndFeel)
{
    const auto* sprite = spriteLaFOf(lookAndFeel);
    return sprite != nullptr ? sprite->getFramesBounds() : juce::Rectangle<int>();
}

juce::Rectangle<int> getSpriteBounds(const juce::Component& component)
{
    const auto* sprite = spriteLaFOf(component.getLookAndFeel());
    return sprite != nullptr ? sprite->getFramesBounds() : component.getLocalBounds();
}

void placeSpriteAt(juce::Component& component, juce::Point<int> p)
{
    const auto b = getSpriteBounds(component);
    const auto c = getSpritePivot(component);
    // Frames are drawn relative to the component's origin, so the size must include their offset.
    // With p (100, 80), pivot (20, 20) and bounds 32 x 30 at (4, 6), the component goes to (80,
    // 60) and is 36 x 36. Without a SpriteLaF it keeps its size and is centred on p.
    component.setBounds(p.x - c.x, p.y - c.y, b.getX() + b.getWidth(), b.getY() + b.getHeight());
}

} // namespace vj
