/*
 * Passes a button's toggle state to the parameter's synced mode and back, flipped in both
 * directions when inverted.
 */
#include "vj/gui/ParameterSyncSwitchCarer.h"

namespace vj
{

ParameterSyncSwitchCarer::ParameterSyncSwitchCarer(PluginCore& c, const ParameterRef& p, juce::Button& b)
    : ParameterButtonCarerBase(c, p, b)
{
}

void ParameterSyncSwitchCarer::setInverted(bool shouldBeInverted)
{
    if (inverted == shouldBeInverted)
        return;
    inverted = shouldBeInverted;
    refresh();
}

bool ParameterSyncSwitchCarer::applyClick()
{
    // When inverted, a button switched on gives true != true, so the parameter becomes unsynced.
    return core.setParameterSynced(parameter, button.getToggleState() != inverted, getContext());
}

void ParameterSyncSwitchCarer::updateWidget()
{
    button.setToggleState(core.isParameterSynced(parameter) != inverted, juce::dontSendNotification);
}

} // namespace vj
