#pragma once

#include "vj/gui/box/StationaryWidgetLookAndFeelBase.h"

namespace vj::box
{

/** Draws a push button from the box images "normal" (or "released"), "over", "pressed" and
    "disabled"; a missing over or pressed image falls back to the state before it. */
class ButtonLaF : public StationaryWidgetLookAndFeelBase
{
public:
    ButtonLaF(Box& box, int unloadDelaySeconds);

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;

private:
    StateImages images_;
};

} // namespace vj::box
