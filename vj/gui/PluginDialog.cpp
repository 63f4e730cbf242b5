/*
 * Implements a modal window that ends with a result from its buttons, keys or title bar. Exit
 * buttons are looked up in the content at each key press, so the panel needs no registration. A
 * component listener ties the window's life to its owner and is detached whenever the owner
 * changes or the dialog is destroyed.
 */
#include "vj/gui/PluginDialog.h"

#include "vj/gui/ModalDialogs.h"
#include "vj/gui/SnowWhiteTheme.h"

namespace vj
{

PluginDialog::ExitModalStateButton::ExitModalStateButton(const juce::String& text) : juce::TextButton(text) {}

void PluginDialog::ExitModalStateButton::clicked()
{
    setModalComponentState(result);
}

PluginDialog::PluginDialog(const juce::String& title, int requiredButtons)
    : juce::DocumentWindow(title, juce::Colour(90, 90, 90), requiredButtons, true),
      titleBarButtons(requiredButtons)
{
    setLookAndFeel(&SnowWhiteTheme::getSharedInstance());
    setUsingNativeTitleBar(true);
}

PluginDialog::~PluginDialog()
{
    // The watcher is a member of the dialog, so the owner must stop calling it before it is
    // destroyed.
    stopWatchingOwner_();
    setLookAndFeel(nullptr);
}

float PluginDialog::getDesktopScaleFactor() const
{
    return desktopScale;
}

juce::BorderSize<int> PluginDialog::getBorderThickness()
{
    return {};
}

void PluginDialog::closeButtonPressed()
{
    exitModalState(0);
}

void PluginDialog::inputAttemptWhenModal()
{
    juce::DocumentWindow::inputAttemptWhenModal();

    // A shownTime of 0 means no opening time has been set, and the dialog then comes to the front
    // without moving.
    if (shownTime != 0 && juce::Time::currentTimeMillis() - shownTime >= 1000 && isOnDesktop())
    {
        auto& desktop = juce::Desktop::getInstance();
        const auto mouse = desktop.getMainMouseSource().getScreenPosition().roundToInt();
        if (auto* clicked = desktop.findComponentAt(mouse))
        {
            const auto window = clicked->getTopLevelComponent()->getScreenBounds();
            const auto own = getScreenBounds();
            // Centres the dialog on the clicked window only when the two do not overlap: a window
            // at x 100 and 800 wide puts a 300 wide dialog at 100 + 400 - 150 = 350.
            if (!(window.isEmpty() || own.isEmpty()) && !window.intersects(own))
                setTopLeftPosition(window.getX() + window.getWidth() / 2 - getWidth() / 2,
                                   window.getY() + window.getHeight() / 2 - getHeight() / 2);
        }
    }
    toFront(true);
}

juce::Array<PluginDialog::ExitModalStateButton*> PluginDialog::findExitButtons_() const
{
    juce::Array<ExitModalStateButton*> buttons;
    // Walks the tree depth first, a child before its own children, which fixes the button that
    // counts as first for Return. The std::function lets the lambda call itself.
    std::function<void(juce::Component&)> collect = [&](juce::Component& c)
    {
        for (auto* child : c.getChildren())
        {
            if (auto* button = dynamic_cast<ExitModalStateButton*>(child))
                buttons.add(button);
            collect(*child);
        }
    };
    if (auto* content = getContentComponent())
        collect(*content);
    return buttons;
}

bool PluginDialog::keyPressed(const juce::KeyPress& key)
{
    const auto buttons = findExitButtons_();
    if (key == juce::KeyPress::escapeKey)
    {
        if ((titleBarButtons & closeButton) != 0)
            closeButtonPressed();
        else if (buttons.size() == 1 && buttons.getFirst()->isEnabled())
            buttons.getFirst()->triggerClick();
        // Escape is consumed even when it closed nothing, as Return is below.
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        for (auto* button : buttons)
        {
            // A hidden or disabled button is passed over, so Return reaches the first one the user
            // could click.
            if (button->isShowing() && button->isEnabled())
            {
                button->triggerClick();
                break;
            }
        }
        return true;
    }
    return juce::DocumentWindow::keyPressed(key);
}

void PluginDialog::closeWith(juce::Component* newOwner)
{
    // The former owner is dropped first, so the watcher listens to at most one component. Passing
    // null just ends the watching.
    stopWatchingOwner_();
    owner = newOwner;
    if (newOwner != nullptr)
        newOwner->addComponentListener(&ownerWatcher);
}

void PluginDialog::stopWatchingOwner_()
{
    // The safe pointer gives null once the owner is gone, and there is then nothing to detach
    // from.
    if (auto* o = owner.getComponent())
        o->removeComponentListener(&ownerWatcher);
    owner = nullptr;
}

// Deleting the dialog also destroys this watcher, its member, so nothing may follow the delete.
// The dialog must have been created with new.
void PluginDialog::OwnerWatcher::componentBeingDeleted(juce::Component&)
{
    // The modal manager sees the deletion, calls its callback with 0 and deletes nothing more.
    delete &dialog;
}

} // namespace vj
