#pragma once

#include "vj/gui/SingleParameterWidgetCarer.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace vj
{

/** A button that opens a popup menu about its parameter. The click begins the gesture; when the
    menu closes, the result is handled, the gesture ends and, when the parameter changed, one undo
    step is recorded. The menu is shown asynchronously; its callback holds the carer by a weak
    reference, so a carer destroyed while its menu is open is never called back (its open gesture
    is ended by the destructor). */
class ParameterMenuCarerBase : public SingleParameterWidgetCarer, private juce::Button::Listener
{
public:
    ParameterMenuCarerBase(PluginCore& core, const ParameterRef& parameter, juce::Button& button);
    ~ParameterMenuCarerBase() override;

    void setMenuLookAndFeel(juce::LookAndFeel* lookAndFeel) { menuLookAndFeel = lookAndFeel; }
    void setTargetComponent(juce::Component* target) { targetComponent = target; }

    void updateWidget() override {}

    virtual void fillMenu(juce::PopupMenu& menu) = 0;
    /** Returns whether the parameter changed; result 0 means the menu was dismissed. */
    virtual bool handleMenuResult(juce::PopupMenu& menu, int result) = 0;
    virtual juce::PopupMenu::Options getMenuOptions();

    bool isMenuOpen() const noexcept { return menu != nullptr; }

private:
    class MenuCallback;

    void buttonClicked(juce::Button*) override;
    void menuClosed_(int result);

    juce::Button& button;
    std::unique_ptr<juce::PopupMenu> menu;
    juce::LookAndFeel* menuLookAndFeel = nullptr;
    juce::Component::SafePointer<juce::Component> targetComponent;

    JUCE_DECLARE_WEAK_REFERENCEABLE(ParameterMenuCarerBase)
};

} // namespace vj
