/*
 * Carries clicks on the buttons to the core, and the core's slot notification back to the buttons.
 * A click does not set the other buttons itself: selectABSlot changes the slot and then calls
 * abSlotChanged, which brings the whole group into line.
 */
#include "Tavis/TavisABWidgetsCarer.h"

TavisABWidgetsCarer::TavisABWidgetsCarer(const Widgets& widgetsToUse) : widgets(widgetsToUse)
{
    // The core must not be null and must outlive this object, since the destructor uses it again.
    widgets.core->addListener(static_cast<TavisCoreListener*>(this));
    for (auto* button : {widgets.aButton, widgets.bButton, widgets.abCopyButton, widgets.baCopyButton})
        if (button != nullptr)
            button->addListener(this);
}

TavisABWidgetsCarer::~TavisABWidgetsCarer()
{
    for (auto* button : {widgets.baCopyButton, widgets.abCopyButton, widgets.bButton, widgets.aButton})
        if (button != nullptr)
            button->removeListener(this);
    widgets.core->removeListener(static_cast<TavisCoreListener*>(this));
}

void TavisABWidgetsCarer::buttonClicked(juce::Button* button)
{
    if (button == nullptr)
        return;
    if (button == widgets.aButton || button == widgets.bButton)
    {
        // A click that leaves its button off selects nothing.
        if (button->getToggleState())
            widgets.core->selectABSlot(button == widgets.aButton);
    }
    else if (button == widgets.abCopyButton || button == widgets.baCopyButton)
    {
        // Both copy buttons make the same call, because the target is whichever slot is not
        // active.
        widgets.core->storeStateInOtherSlot();
    }
}

void TavisABWidgetsCarer::abSlotChanged()
{
    const bool slotA = widgets.core->isSlotAActive();
    // Without dontSendNotification this update could come back as a click.
    if (widgets.aButton != nullptr)
        widgets.aButton->setToggleState(slotA, juce::dontSendNotification);
    if (widgets.bButton != nullptr)
        widgets.bButton->setToggleState(!slotA, juce::dontSendNotification);
    if (widgets.abCopyButton != nullptr)
        widgets.abCopyButton->setVisible(slotA);
    if (widgets.baCopyButton != nullptr)
        widgets.baCopyButton->setVisible(!slotA);
}
