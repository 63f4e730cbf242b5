#pragma once

#include "Tavis/TavisCore.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Binds the toolbar's A/B buttons to the core's comparison slots: A and B select a slot, the copy
    button shown for the current slot copies the current state into the other one, and the buttons
    follow the core when the slot changes elsewhere. Any button may be missing.
*/
class TavisABWidgetsCarer : private juce::Button::Listener, public TavisCoreListener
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

    /** Sets the buttons from the core's current slot, without click notifications. */
    void abSlotChanged() override;

private:
    void buttonClicked(juce::Button* button) override;

    const Widgets widgets;
};
