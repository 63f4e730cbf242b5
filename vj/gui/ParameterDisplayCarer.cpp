/*
 * Writes the parameter's value text into a label and can tie the label's visibility to gestures.
 * Begin and end notifications for the carer's own parameter move a counter, and the label shows
 * while that counter is above zero.
 */
#include "vj/gui/ParameterDisplayCarer.h"

namespace vj
{

ParameterDisplayCarer::ParameterDisplayCarer(PluginCore& c, const ParameterRef& p, juce::Label& l)
    : SingleParameterWidgetCarer(c, p), label(l)
{
}

void ParameterDisplayCarer::showOnlyWhileChanging(bool shouldShowOnlyWhileChanging)
{
    onlyWhileChanging = shouldShowOnlyWhileChanging;
    updateVisibility_();
}

void ParameterDisplayCarer::updateWidget()
{
    if (hasParameterName())
        label.setText(core.getParameterValueText(parameter, withUnit), juce::dontSendNotification);
}

void ParameterDisplayCarer::parameterGestureBegan(PluginCore&, const ParameterRef& changed)
{
    if (!isOwnParameter(changed))
        return;
    ++activeGestures;
    updateVisibility_();
}

void ParameterDisplayCarer::parameterGestureEnded(PluginCore&, const ParameterRef& changed)
{
    if (!isOwnParameter(changed))
        return;
    // The floor at zero absorbs an end whose begin was not counted, so the next begin still gives
    // 1 and shows the label.
    activeGestures = juce::jmax(0, activeGestures - 1);
    updateVisibility_();
}

void ParameterDisplayCarer::updateVisibility_()
{
    if (!onlyWhileChanging)
        return;
    label.setVisible(activeGestures > 0);
    if (activeGestures > 0)
        label.toFront(false);
}

} // namespace vj
