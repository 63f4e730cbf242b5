/*
 * Gives each operation two forms with the same arithmetic, one working through a component's
 * setters and one on a plain rectangle in place. Whatever an operation does not set is read from
 * the target at the time of the call, so order matters: SetRightX (100) on a width of 30 gives x
 * 70, and a later SetSize to width 40 pushes the right edge to 110.
 */
#include "jaxo/LayoutOperations.h"

namespace jaxo
{

void SetSize::apply(juce::Component& component) const
{
    component.setSize(width, height);
}

void SetSize::apply(juce::Rectangle<int>& r) const
{
    r.setSize(width, height);
}

void SetHeight::apply(juce::Component& component) const
{
    component.setSize(component.getWidth(), height);
}

void SetHeight::apply(juce::Rectangle<int>& r) const
{
    r.setHeight(height);
}

void SetY::apply(juce::Component& component) const
{
    component.setTopLeftPosition(component.getX(), y);
}

void SetY::apply(juce::Rectangle<int>& r) const
{
    r.setY(y);
}

void SetBottomY::apply(juce::Component& component) const
{
    component.setTopLeftPosition(component.getX(), bottom - component.getHeight());
}

void SetBottomY::apply(juce::Rectangle<int>& r) const
{
    r.setY(bottom - r.getHeight());
}

void SetBottom::apply(juce::Component& component) const
{
    auto bounds = component.getBounds();
    // Uses the rectangle form so that the limit at height 0 is written only once.
    apply(bounds);
    component.setBounds(bounds);
}

void SetBottom::apply(juce::Rectangle<int>& r) const
{
    // With y 30, a bottom of 50 gives height 20 and a bottom of 20 gives height 0, y staying 30.
    // Rectangle::setBottom would move the top as well in the second case.
    r.setHeight(bottom < r.getY() ? 0 : bottom - r.getY());
}

void SetRightX::apply(juce::Component& component) const
{
    component.setTopRightPosition(right, component.getY());
}

void SetRightX::apply(juce::Rectangle<int>& r) const
{
    r.setX(right - r.getWidth());
}

void SetCentreX::apply(juce::Component& component) const
{
    // setCentrePosition needs both coordinates and subtracts half the height again, so y is kept
    // even for odd heights: y 10 and height 25 give 22, then 22 - 12 = 10.
    component.setCentrePosition(centreX, component.getY() + component.getHeight() / 2);
}

void SetCentreX::apply(juce::Rectangle<int>& r) const
{
    // Integer halving puts the spare pixel of an odd width on the right: centre 50 and width 25
    // give x 38.
    r.setX(centreX - r.getWidth() / 2);
}

void SetXAndWidth::apply(juce::Component& component) const
{
    component.setBounds(x, component.getY(), width, component.getHeight());
}

void SetXAndWidth::apply(juce::Rectangle<int>& r) const
{
    r.setX(x);
    r.setWidth(width);
}

void SetYAndHeight::apply(juce::Component& component) const
{
    component.setBounds(component.getX(), y, component.getWidth(), height);
}

void SetYAndHeight::apply(juce::Rectangle<int>& r) const
{
    r.setY(y);
    r.setHeight(height);
}

juce::Component& applyOperation(juce::Component& target, const ComponentOperation& operation)
{
    operation.apply(target);
    return target;
}

juce::Rectangle<int>& applyOperation(juce::Rectangle<int>& target, const RectangleOperation<int>& operation)
{
    operation.apply(target);
    return target;
}

} // namespace jaxo
