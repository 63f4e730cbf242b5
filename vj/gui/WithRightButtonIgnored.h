/*
 * Filters the mouse and focus events of a button type, passing them to the base class only when
 * the right button is not involved.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** A button that never reacts to the right mouse button, which stays free for context menus. */
template <typename ButtonType> class WithRightButtonIgnored : public ButtonType
{
public:
    explicit WithRightButtonIgnored(const juce::String& name) : ButtonType(name) {}

    void mouseDown(const juce::MouseEvent& e) override
    {
        if (!e.mods.isRightButtonDown())
            ButtonType::mouseDown(e);
    }

    void mouseDrag(const juce::MouseEvent& e) override
    {
        if (!e.mods.isRightButtonDown())
            ButtonType::mouseDrag(e);
    }

    void mouseUp(const juce::MouseEvent& e) override
    {
        if (!e.mods.isRightButtonDown())
            ButtonType::mouseUp(e);
    }

    void focusGained(juce::Component::FocusChangeType cause) override
    {
        // Focus that arrives while this button is held with the right mouse button is kept from
        // the base class; focus from the keyboard or a left click passes through.
        if (this->isMouseButtonDown() && juce::ModifierKeys::currentModifiers.isRightButtonDown())
            return;
        ButtonType::focusGained(cause);
    }
};

} // namespace vj
