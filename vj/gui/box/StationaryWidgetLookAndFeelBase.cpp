/*
 * Picks one image for a button's state and hands it to drawWidgetImage().
 */
#include "vj/gui/box/StationaryWidgetLookAndFeelBase.h"

namespace vj::box
{

void StationaryWidgetLookAndFeelBase::drawStateImage(juce::Graphics& g, juce::Button& button,
                                                     const StateImages& images, bool highlighted, bool down)
{
    if (!button.isEnabled())
    {
        if (!images.disabled.isNull())
            drawWidgetImage(g, button, images.disabled, true);
        else
            drawWidgetImage(g, button, images.normal);
        return;
    }
    // Down wins over highlighted: a button that is both shows its pressed image.
    drawWidgetImage(g, button, down ? images.pressed : highlighted ? images.over : images.normal);
}

} // namespace vj::box
