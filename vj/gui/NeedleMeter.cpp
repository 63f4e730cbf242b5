/*
 * Draws a needle from a pivot, length and angle. The setters repaint only when a value really
 * changes, so a meter may set the same angle repeatedly at little cost.
 */
#include "vj/gui/NeedleMeter.h"

#include <cmath>

namespace vj
{

NeedleMeter::NeedleMeter(const juce::String& name) : juce::Component(name) {}

void NeedleMeter::setAngle(float radians)
{
    if (radians == angle)
        return;
    angle = radians;
    repaint();
}

void NeedleMeter::setNeedle(juce::Point<float> newPivot, float newLength, float newThickness)
{
    if (newPivot == pivot && newLength == length && newThickness == thickness)
        return;
    pivot = newPivot;
    length = newLength;
    thickness = newThickness;
    repaint();
}

void NeedleMeter::setShadow(juce::Point<float> offset, float newThickness)
{
    if (offset == shadowOffset && newThickness == shadowThickness)
        return;
    shadowOffset = offset;
    shadowThickness = newThickness;
    repaint();
}

juce::Point<float> NeedleMeter::getNeedleEnd() const
{
    // Screen y grows downwards, hence the minus. With the pivot at (50, 60) and length 40, angle 0
    // ends at (90, 60) and pi / 2 at (50, 20).
    return {pivot.x + std::cos(angle) * length, pivot.y - std::sin(angle) * length};
}

void NeedleMeter::paint(juce::Graphics& g)
{
    const auto end = getNeedleEnd();
    // The shadow goes first so that the needle covers it where they overlap.
    if (shadowThickness != 0.0f)
    {
        g.setColour(findColour(shadowColourId, false));
        g.drawLine({pivot + shadowOffset, end + shadowOffset}, shadowThickness);
    }
    g.setColour(findColour(needleColourId, false));
    g.drawLine({pivot, end}, thickness);
}

} // namespace vj
