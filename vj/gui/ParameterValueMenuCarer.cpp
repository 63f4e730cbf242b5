/*
 * Supplies the menu's contents and result handling for the base class, which owns the click, the
 * edit and the menu's lifetime.
 */
#include "vj/gui/ParameterValueMenuCarer.h"

namespace vj
{

ParameterValueMenuCarer::ParameterValueMenuCarer(PluginCore& c, const ParameterRef& p, juce::Button& b)
    : ParameterMenuCarerBase(c, p, b)
{
}

void ParameterValueMenuCarer::fillMenu(juce::PopupMenu& menu)
{
    // Item ids start at 1 because a result of 0 means dismissed: state 3 gets id 4, and
    // handleMenuResult turns 4 back into 3.
    const int states = core.getParameterNumStates(parameter);
    const int current = core.getParameterIndex(parameter);
    for (int i = 0; i < states; ++i)
        menu.addItem(i + 1, itemText ? itemText(i) : core.getParameterTextForIndex(parameter, i), true,
                     i == current);
}

bool ParameterValueMenuCarer::handleMenuResult(juce::PopupMenu&, int result)
{
    if (result == 0)
        return false;
    core.setParameterIndex(parameter, result - 1, nullptr);
    return true;
}

} // namespace vj
