/*
 * Decides whether a point hits a control, using its whole area, a rectangle, a circle, or the
 * shape held by its component's look-and-feel. Setting a shape stores the geometry and switches
 * mode_, which hitTest() and getHitCentre() then follow. The look-and-feel is looked up on each
 * call, so a replaced one takes effect at once.
 */
#include "vj/gui/box/SettableHitArea.h"

namespace vj
{

void SettableHitArea::setHitRectangle(juce::Rectangle<int> area)
{
    rectangle_ = area;
    mode_ = rectangle;
}

void SettableHitArea::setHitCircle(juce::Point<float> centre, float radius)
{
    centre_ = centre;
    radiusSquared_ = radius * radius;
    mode_ = circle;
}

const SettableHitArea* SettableHitArea::lookAndFeelArea_() const
{
    if (const auto* component = owner_())
        return dynamic_cast<const SettableHitArea*>(&component->getLookAndFeel());
    return nullptr;
}

bool SettableHitArea::hitsShape_(int x, int y) const
{
    switch (mode_)
    {
    case rectangle:
        return rectangle_.contains(x, y);
    case circle:
    {
        const float dx = (float)x - centre_.x, dy = (float)y - centre_.y;
        // Comparing squares avoids a root, and the edge counts as inside: with radius 5, offsets 3
        // and 4 give 25 <= 25.
        return dx * dx + dy * dy <= radiusSquared_;
    }
    default:
        return true;
    }
}

bool SettableHitArea::hitTest(int x, int y) const
{
    if (mode_ == askLookAndFeel)
    {
        const auto* area = lookAndFeelArea_();
        // Accepting the point when the look-and-feel is this object or would itself ask limits the
        // lookup to one level.
        if (area == nullptr || area == this || area->mode_ == askLookAndFeel)
            return true;
        return area->hitsShape_(x, y);
    }
    return hitsShape_(x, y);
}

juce::Point<float> SettableHitArea::getHitCentre() const
{
    const auto* component = owner_();
    auto boundsCentre = [component] {
        return component != nullptr ? component->getLocalBounds().toFloat().getCentre()
                                    : juce::Point<float>();
    };

    switch (mode_)
    {
    case wholeArea:
        return boundsCentre();
    case askLookAndFeel:
    {
        if (component == nullptr)
            return {};
        const auto* area = lookAndFeelArea_();
        // A look-and-feel that is no hit area counts as wholeArea, giving the component's centre.
        const int mode = area != nullptr ? area->mode_ : wholeArea;
        if (mode == wholeArea)
            return boundsCentre();
        if (mode == rectangle)
            return area->rectangle_.toFloat().getCentre();
        if (mode == circle)
            return area->centre_;
        return {};
    }
    case rectangle:
        return rectangle_.toFloat().getCentre();
    case circle:
        return centre_;
    default:
        return {};
    }
}

} // namespace vj
