/*
 * Holds a fixed number of frames and paints the current one, placing the visible top-left corner
 * of its drawable at the frame's position. Images are wrapped in an owned drawable and take the
 * same path as drawables set directly. The bounds queries use the same placement as painting, so
 * they describe where the pixels go.
 */
#include "vj/gui/DrawableSpriteComponent.h"

namespace vj
{

// A negative count gives no frames. The initial frame is set in the body, once frames_ has its
// size.
DrawableSpriteComponent::DrawableSpriteComponent(const juce::String& componentName, int frameCount,
                                                 int initialFrame)
    : AbstractSpriteComponent(componentName), frames_((size_t)juce::jmax(0, frameCount))
{
    setFrame(initialFrame);
}

void DrawableSpriteComponent::setFrameImage(int index, const juce::Image& image, juce::Point<float> position,
                                            float opacity)
{
    if (!juce::isPositiveAndBelow(index, getNumFrames()))
        return;
    auto drawable = std::make_unique<juce::DrawableImage>();
    drawable->setImage(image);
    // Ownership passes with release() and the true flag, so nothing here may delete the drawable
    // afterwards.
    setFrameDrawable(index, drawable.release(), true, position, opacity);
}

void DrawableSpriteComponent::setFrameDrawable(int index, juce::Drawable* drawable, bool owned,
                                               juce::Point<float> position, float opacity)
{
    if (!juce::isPositiveAndBelow(index, getNumFrames()))
    {
        // An owned drawable is taken over even when the index is refused, so the caller must not
        // use it after the call.
        if (owned)
            delete drawable;
        return;
    }
    auto& entry = frames_[(size_t)index];
    // The drawable the frame already owns stays owned: resetting to it would delete it.
    if (drawable == nullptr || entry.owned.get() != drawable)
        entry.owned.reset(owned ? drawable : nullptr);
    entry.drawable = drawable;
    entry.position = position;
    entry.opacity = opacity;
    // Other frames are not on screen, so changing them needs no repaint.
    if (index == getFrame())
        repaint();
}

juce::Point<float> DrawableSpriteComponent::getFramePosition(int index) const
{
    return juce::isPositiveAndBelow(index, getNumFrames()) ? frames_[(size_t)index].position
                                                           : juce::Point<float>();
}

juce::Rectangle<float> DrawableSpriteComponent::getFrameBounds(int index) const
{
    if (!juce::isPositiveAndBelow(index, getNumFrames()))
        return {};
    const auto& entry = frames_[(size_t)index];
    if (entry.drawable == nullptr)
        return {entry.position.x, entry.position.y, 0.0f, 0.0f};
    // Only the size comes from the drawable: bounds of (5, 5, 30, 40) at position (10, 20) give
    // (10, 20, 30, 40).
    const auto size = entry.drawable->getDrawableBounds();
    return {entry.position.x, entry.position.y, size.getWidth(), size.getHeight()};
}

juce::Rectangle<float> DrawableSpriteComponent::getAllFramesBounds() const
{
    juce::Rectangle<float> result;
    for (auto it = frames_.rbegin(); it != frames_.rend(); ++it)
    {
        if (it->drawable == nullptr)
            continue;
        const auto size = it->drawable->getDrawableBounds();
        if (size.getWidth() <= 0.0f || size.getHeight() <= 0.0f)
            continue;
        const juce::Rectangle<float> r(it->position.x, it->position.y, size.getWidth(), size.getHeight());
        // The first rectangle replaces the empty start value, which could otherwise stretch the
        // union to (0, 0). Frames (10, 10, 20, 20) and (40, 5, 10, 10) give (10, 5, 40, 25).
        result = result.getWidth() <= 0.0f || result.getHeight() <= 0.0f ? r : result.getUnion(r);
    }
    return result;
}

void DrawableSpriteComponent::paint(juce::Graphics& g)
{
    if (!juce::isPositiveAndBelow(getFrame(), getNumFrames()))
        return;
    const auto& entry = frames_[(size_t)getFrame()];
    if (entry.drawable == nullptr)
        return;
    // Subtracting the drawable's own origin cancels its offset: with origin (5, 5) and position
    // (10, 20) it is drawn at (5, 15), and its corner lands on (10, 20).
    const auto origin = entry.drawable->getDrawableBounds().getPosition();
    entry.drawable->drawAt(g, entry.position.x - origin.x, entry.position.y - origin.y, entry.opacity);
}

} // namespace vj
