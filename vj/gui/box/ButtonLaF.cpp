/*
 * Picks one image per button state from the box at construction, then hands the set to the
 * inherited drawStateImage at each paint.
 */
#include "vj/gui/box/ButtonLaF.h"

namespace vj::box
{

ButtonLaF::ButtonLaF(Box& box, int unloadDelaySeconds)
    : StationaryWidgetLookAndFeelBase(box, unloadDelaySeconds)
{
    images_.normal = box.getImage("normal");
    if (images_.normal.isNull())
        images_.normal = box.getImage("released");
    images_.over = box.getImage("over");
    // Runs after the normal image is settled and before the pressed one, so a box holding only
    // "released" fills all three states with it.
    if (images_.over.isNull())
        images_.over = images_.normal;
    images_.pressed = box.getImage("pressed");
    if (images_.pressed.isNull())
        images_.pressed = images_.over;
    images_.disabled = box.getImage("disabled");
}

void ButtonLaF::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                     bool highlighted, bool down)
{
    drawStateImage(g, button, images_, highlighted, down);
}

} // namespace vj::box
