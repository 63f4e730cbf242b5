/*
 * Translates between a button's toggle state and an on/off value, reading and writing through the
 * bool calls for Bool kinds and through index 0 or 1 for two-state lists. The same kind tests
 * guard both directions, so what can be shown can also be set.
 */
#include "vj/gui/ParameterSwitchCarer.h"

#include "vj/core/Parameter.h"

namespace vj
{

namespace
{
bool isBoolKind(int kind)
{
    return kind == Parameter::kindBool || kind == Parameter::kindEngineBool;
}

bool isSteppedKind(int kind)
{
    // Relies on the stepped kinds having consecutive constants from kindDiscrete to
    // kindEngineList.
    return kind >= Parameter::kindDiscrete && kind <= Parameter::kindEngineList;
}
} // namespace

ParameterSwitchCarer::ParameterSwitchCarer(PluginCore& c, const ParameterRef& p, juce::Button& b)
    : ParameterButtonCarerBase(c, p, b)
{
}

void ParameterSwitchCarer::setInverted(bool shouldBeInverted)
{
    if (inverted == shouldBeInverted)
        return;
    inverted = shouldBeInverted;
    refresh();
}

bool ParameterSwitchCarer::isTwoStateList_() const
{
    return isSteppedKind(core.getParameterKind(parameter)) && core.getParameterNumStates(parameter) == 2;
}

bool ParameterSwitchCarer::applyClick()
{
    if (!hasParameterName())
        return false;
    // The inequality flips the state only when inverted: a button switched off then means on.
    // updateWidget uses the same test, so both directions agree.
    const bool on = button.getToggleState() != inverted;
    if (isBoolKind(core.getParameterKind(parameter)))
        return core.setParameterBool(parameter, on, true, getContext());
    if (isTwoStateList_())
        return core.setParameterIndex(parameter, on ? 1 : 0, getContext());
    return false;
}

void ParameterSwitchCarer::updateWidget()
{
    if (!hasParameterName())
        return;
    bool on = false;
    // For a list, state 0 is off and state 1 is on. Another kind returns early and leaves the
    // button as it is.
    if (isBoolKind(core.getParameterKind(parameter)))
        on = core.getParameterBool(parameter);
    else if (isTwoStateList_())
        on = core.getParameterIndex(parameter) != 0;
    else
        return;
    button.setToggleState(on != inverted, juce::dontSendNotification);
}

} // namespace vj
