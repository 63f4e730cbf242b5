/*
 * Turns a press and release of the mouse into an inspector window for whatever component lies
 * under the pointer at release. The dragging flag, set on press and cleared on release, also
 * selects how the handle is painted.
 */
#include "vj/devtools/DraggableComponentInspector.h"

#include "vj/devtools/ComponentInspectorPanel.h"
#include "vj/devtools/ComponentInspectorWindow.h"

namespace vj
{

DraggableComponentInspector::DraggableComponentInspector()
{
    setName("componentInspector");
}

void DraggableComponentInspector::paint(juce::Graphics& g)
{
    g.setColour(juce::Colours::cyan);
    if (dragging)
        g.fillAll();
    else
        g.drawRect(getLocalBounds(), 1);
}

void DraggableComponentInspector::mouseDown(const juce::MouseEvent&)
{
    dragging = true;
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
    repaint();
}

void DraggableComponentInspector::mouseUp(const juce::MouseEvent& e)
{
    // JUCE sends the release to the component where the press began, so the target has to be
    // looked up by screen position. Outside this application's components the lookup gives null
    // and no window opens.
    if (dragging)
        if (auto* target = juce::Desktop::getInstance().findComponentAt(e.getScreenPosition()))
        {
            auto* panel = new ComponentInspectorPanel("inspectorPanel");
            panel->setComponent(target);
            // The window owns the panel and deletes itself when closed, so neither pointer is
            // kept.
            auto* window = new ComponentInspectorWindow(panel);
            const auto targetArea = target->getScreenBounds();
            window->setTopLeftPosition(targetArea.getRight(), targetArea.getY());
            window->setVisible(true);
        }

    if (auto* parent = getParentComponent())
        setMouseCursor(parent->getMouseCursor());
    else
        setMouseCursor(juce::MouseCursor::NormalCursor);
    dragging = false;
    repaint();
}

} // namespace vj
