#pragma once

#include "vj/gui/SingleParameterWidgetCarer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** Binds a combo box to a stepped parameter: item i (id i + 1) is the parameter's state i. Opening
    the list begins the gesture; the new selection sets the index, ends the gesture and records the
    undo step. A list closed without a new choice ends the gesture and records nothing: JUCE's combo
    box reports no dismissal, so the carer watches the open list until it closes. A selection made
    without opening the list (the keyboard) gets a gesture of its own. */
class ParameterComboCarer : public SingleParameterWidgetCarer,
                            private juce::ComboBox::Listener,
                            private juce::MouseListener,
                            private juce::Timer
{
public:
    /** How often an open list is checked for having closed. */
    static constexpr int listWatchIntervalMs = 50;

    ParameterComboCarer(PluginCore& core, const ParameterRef& parameter, juce::ComboBox& comboBox);
    ~ParameterComboCarer() override;

    /** Refills the items from the parameter's states. */
    void fillItems();

    void updateWidget() override;
    void parameterRefChanged() override;

private:
    void comboBoxChanged(juce::ComboBox*) override;
    void mouseDown(const juce::MouseEvent&) override;
    void timerCallback() override;

    juce::ComboBox& comboBox;
};

} // namespace vj
