#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

void setComponentWidth(juce::Component& component, int width);
void setComponentHeight(juce::Component& component, int height);
void setComponentX(juce::Component& component, int x);
void setComponentY(juce::Component& component, int y);

/** Moves the component to the bounds, animated when asked (an animation already heading there is
    left alone), otherwise at once, cancelling any animation of it first. */
void setBoundsMaybeAnimated(juce::Component& component, juce::Rectangle<int> bounds, bool animate,
                            juce::ComponentAnimator* animator, int ms, bool useProxy, double startSpeed,
                            double endSpeed);

} // namespace vj
