#pragma once

#include "vj/gui/box/LookAndFeelBase.h"

namespace vj::box
{

/** The base of the box look-and-feels of widgets whose image does not move. */
class StationaryWidgetLookAndFeelBase : public LookAndFeelBase
{
public:
    /** The images of one button state set. */
    struct StateImages
    {
        ScaledImage normal, over, pressed, disabled;
    };

    using LookAndFeelBase::LookAndFeelBase;

    /** The image of the button's state at full opacity; a disabled button without a disabled
        image shows its normal image at the disabled opacity. */
    static void drawStateImage(juce::Graphics& g, juce::Button& button, const StateImages& images,
                               bool highlighted, bool down);
};

} // namespace vj::box
