/*
 * Measures a component's children to size it around them, and asks JUCE's desktop for the
 * component under the mouse and for the primary display, which may be null.
 */
#include "vj/core/base/ComponentUtilities.h"

namespace vj
{

juce::Rectangle<int> getChildrenBounds(const juce::Component& component)
{
    juce::Rectangle<int> bounds;

    for (int i = component.getNumChildComponents(); --i >= 0;)
    {
        const auto* child = component.getChildComponent(i);

        if (child->getWidth() <= 0 || child->getHeight() <= 0)
            continue;

        bounds = bounds.getUnion(child->getBoundsInParent());
    }

    return bounds;
}

void fitToChildren(juce::Component& component)
{
    const auto bounds = getChildrenBounds(component);
    // Children spanning x 10 to 110 give the width 110 + 10 = 120; from -5 to 95 they give 95, as
    // the negative margin adds nothing.
    component.setSize(bounds.getRight() + juce::jmax(0, bounds.getX()),
                      bounds.getBottom() + juce::jmax(0, bounds.getY()));
}

juce::Component* getComponentUnderMouse()
{
    auto& desktop = juce::Desktop::getInstance();
    return desktop.findComponentAt(desktop.getMainMouseSource().getScreenPosition().roundToInt());
}

double getPrimaryDisplayScale()
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay())
        return display->scale;

    return 1.0;
}

bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

} // namespace vj
