#pragma once

#include "vj/gui/box/StationaryWidgetLookAndFeelBase.h"

namespace vj::box
{

/** Draws a toggle button from two sets of box images, one per toggle state. Each set is found
    from a base name B: B, B + "_over" (or "-over"), B + "_pressed" (or "-pressed", or the
    shared "mid") and B + "_disabled" (or "-disabled", or the shared "disabled"). */
class SwitchLaF : public StationaryWidgetLookAndFeelBase
{
public:
    /** The base names of the toggled-on and toggled-off images. */
    enum Type : juce::int32
    {
        onOff = 0,
        offOn = 1,
        upDown = 2,
        downUp = 3,
        leftRight = 4,
        rightLeft = 5,
        inOut = 6,
        outIn = 7
    };

    SwitchLaF(Box& box, Type type, int unloadDelaySeconds);

    const StateImages& getStateImages(bool toggledOn) const noexcept { return toggledOn ? on_ : off_; }

    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool highlighted, bool down) override;

private:
    StateImages loadStateImages_(const juce::String& baseName);

    StateImages on_, off_;
};

} // namespace vj::box
