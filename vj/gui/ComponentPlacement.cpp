/*
 * Changes one coordinate or dimension of a component while keeping the others, or moves it to new
 * bounds with or without animation.
 */
#include "vj/gui/ComponentPlacement.h"

namespace vj
{

void setComponentWidth(juce::Component& component, int width)
{
    component.setSize(width, component.getHeight());
}

void setComponentHeight(juce::Component& component, int height)
{
    component.setSize(component.getWidth(), height);
}

void setComponentX(juce::Component& component, int x)
{
    component.setTopLeftPosition(x, component.getY());
}

void setComponentY(juce::Component& component, int y)
{
    component.setTopLeftPosition(component.getX(), y);
}

void setBoundsMaybeAnimated(juce::Component& component, juce::Rectangle<int> bounds, bool animate,
                            juce::ComponentAnimator* animator, int ms, bool useProxy, double startSpeed,
                            double endSpeed)
{
    if (animate && animator != nullptr)
    {
        // The destination is the current bounds when no animation runs, so repeated layout calls
        // neither restart a move nor start a pointless one.
        if (animator->getComponentDestination(&component) != bounds)
            animator->animateComponent(&component, bounds, component.getAlpha(), ms, useProxy, startSpeed,
                                       endSpeed);
        return;
    }
    // A running animation would go on moving the component after setBounds; false stops it without
    // jumping to its target.
    if (animator != nullptr)
        animator->cancelAnimation(&component, false);
    component.setBounds(bounds);
}

} // namespace vj
