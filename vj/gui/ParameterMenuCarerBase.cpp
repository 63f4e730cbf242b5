/*
 * Runs a popup menu from a button click as one edit of the parameter. The click has the subclass
 * fill a new menu, opens the edit and shows the menu without blocking; the closing result goes to
 * the subclass before the edit ends. The menu object is kept until then, and its presence marks
 * the menu as open.
 */
#include "vj/gui/ParameterMenuCarerBase.h"

namespace vj
{

class ParameterMenuCarerBase::MenuCallback : public juce::ModalComponentManager::Callback
{
public:
    explicit MenuCallback(ParameterMenuCarerBase& c) : carer(&c) {}

    void modalStateFinished(int result) override
    {
        if (auto* target = carer.get())
            target->menuClosed_(result);
    }

private:
    juce::WeakReference<ParameterMenuCarerBase> carer;
};

ParameterMenuCarerBase::ParameterMenuCarerBase(PluginCore& c, const ParameterRef& p, juce::Button& b)
    : SingleParameterWidgetCarer(c, p), button(b)
{
    button.addListener(this);
}

ParameterMenuCarerBase::~ParameterMenuCarerBase()
{
    button.removeListener(this);
    masterReference.clear();
}

juce::PopupMenu::Options ParameterMenuCarerBase::getMenuOptions()
{
    juce::PopupMenu::Options options;
    if (auto* target = targetComponent.getComponent())
        options = options.withTargetComponent(target);
    return options;
}

void ParameterMenuCarerBase::buttonClicked(juce::Button*)
{
    // A menu still open from an earlier click closes with its own result later; its gesture
    // belongs to the same parameter and ends here.
    endEdit();
    menu = std::make_unique<juce::PopupMenu>();
    if (menuLookAndFeel != nullptr)
        menu->setLookAndFeel(menuLookAndFeel);
    fillMenu(*menu);
    beginEdit();
    // JUCE takes ownership of the callback and deletes it, hence the bare new.
    menu->showMenuAsync(getMenuOptions(), new MenuCallback(*this));
}

void ParameterMenuCarerBase::menuClosed_(int result)
{
    if (menu == nullptr)
        return;
    // The change is noted while the edit is still open, and the menu is freed last because the
    // handler receives it by reference.
    noteEditChange(handleMenuResult(*menu, result));
    endEdit();
    menu.reset();
}

} // namespace vj
