/*
 * Keeps a button's toggle state equal to the test "parameter index is radioIndex", and turns a
 * click into setting that index or, on a reclick, the alternative one.
 */
#include "vj/gui/ParameterRadioCarer.h"

namespace vj
{

ParameterRadioCarer::ParameterRadioCarer(PluginCore& c, const ParameterRef& p, int index, juce::Button& b)
    : ParameterButtonCarerBase(c, p, b), radioIndex(index)
{
}

void ParameterRadioCarer::setRadioIndex(int index)
{
    radioIndex = index;
    refresh();
}

void ParameterRadioCarer::setReclickIndex(bool enabled, int index)
{
    reclickEnabled = enabled;
    reclickIndex = index;
}

bool ParameterRadioCarer::applyClick()
{
    if (!button.getToggleState() || !hasParameterName())
        return false;
    // With radioIndex 2 and reclickIndex 0, a click sets 0 while the parameter is at 2, and 2
    // while it is at 1.
    const bool reclicked = reclickEnabled && core.getParameterIndex(parameter) == radioIndex;
    const bool changed =
        core.setParameterIndex(parameter, reclicked ? reclickIndex : radioIndex, getContext());
    if (!changed && reclicked)
        refresh();
    return changed;
}

void ParameterRadioCarer::updateWidget()
{
    if (hasParameterName())
        button.setToggleState(core.getParameterIndex(parameter) == radioIndex, juce::dontSendNotification);
}

} // namespace vj
