#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

class ComponentInspectorPanel;

/** The always-on-top desktop window "Component Inspector" that owns one inspector panel; its
    close button deletes the window and the panel with it. */
class ComponentInspectorWindow : public juce::DocumentWindow
{
public:
    explicit ComponentInspectorWindow(ComponentInspectorPanel* panel);
    ~ComponentInspectorWindow() override;

    void closeButtonPressed() override;
};

} // namespace vj
