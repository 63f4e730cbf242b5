#pragma once

#include "vj/gui/SingleParameterWidgetCarer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** Shows a parameter's value text in a label; optionally only while someone changes the parameter
    (between the core's gesture notifications), brought to the front while shown. */
class ParameterDisplayCarer : public SingleParameterWidgetCarer
{
public:
    ParameterDisplayCarer(PluginCore& core, const ParameterRef& parameter, juce::Label& label);

    void setWithUnit(bool shouldShowUnit) { withUnit = shouldShowUnit; }
    void showOnlyWhileChanging(bool onlyWhileChanging);

    void updateWidget() override;
    void parameterGestureBegan(PluginCore& core, const ParameterRef& changed) override;
    void parameterGestureEnded(PluginCore& core, const ParameterRef& changed) override;

private:
    void updateVisibility_();

    juce::Label& label;
    bool withUnit = true;
    bool onlyWhileChanging = false;
    int activeGestures = 0;
};

} // namespace vj
