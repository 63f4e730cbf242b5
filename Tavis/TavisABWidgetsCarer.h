#pragma once

#include "Tavis/TavisCore.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Binds the four A/B buttons of the toolbar to the family core's two comparison slots: A and B
    select their slot, the copy buttons put the current state into the other slot, and the buttons
    follow the core (the current slot's button on, only the copy button towards the other slot
    shown). Any button may be missing. Message thread only.
*/
class TavisABWidgetsCarer : private juce::Button::Listener, private TavisCoreListener
{
public:
    struct Widgets
    {
        TavisCore* core = nullptr;
        juce::Button* aButton = nullptr;
        juce::Button* bButton = nullptr;
        juce::Button* abCopyButton = nullptr;
        juce::Button* baCopyButton = nullptr;
    };

    explicit TavisABWidgetsCarer(const Widgets& widgets);
    ~TavisABWidgetsCarer() override;

    /** Sets the buttons from the core's current slot; the creator calls it once after construction. */
    void abSlotChanged() override;

private:
    void buttonClicked(juce::Button* button) override;

    const Widgets widgets;

    JUCE_DECLARE_NON_COPYABLE(TavisABWidgetsCarer)
};
