#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** A small cyan drag handle: a drag that starts on it and ends over a component opens a
    ComponentInspectorWindow on that component, placed to the component's right. */
class DraggableComponentInspector : public juce::Component
{
public:
    DraggableComponentInspector();

    bool isDragging() const noexcept { return dragging; }

    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;

private:
    bool dragging = false;
};

} // namespace vj
