#pragma once

#include "jaxo/CornerRadii.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace jaxo
{

/** Outline of a rectangle whose corners have their own radii, each limited to half the smaller
    side; a radius of 0 gives a square corner. */
juce::Path makeRoundedRectanglePath(juce::Rectangle<float> r, const CornerRadii& radii);

/** Fills in the colour, leaving the context's fill as it was. */
void fillRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> r, const CornerRadii& radii,
                          juce::Colour colour);
void fillRoundedRectangleWithCurrentFill(juce::Graphics& g, juce::Rectangle<float> r,
                                         const CornerRadii& radii);
void strokeRoundedRectangle(juce::Graphics& g, juce::Rectangle<float> r, const CornerRadii& radii,
                            const juce::PathStrokeType& stroke);

/** The radii with the corners on the button's connected edges set to 0, so that buttons joined
    into a group round only the group's outer corners. */
CornerRadii radiiForButton(CornerRadii radii, const juce::Button& button);

} // namespace jaxo
