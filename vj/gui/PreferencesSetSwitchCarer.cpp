/*
 * Links a toggle button to a preference: clicks store the on or off value, and update shows the
 * stored one without notifying.
 */
#include "vj/gui/PreferencesSetSwitchCarer.h"

namespace vj
{

PreferencesSet::SwitchCarer::SwitchCarer(PreferencesSet& s, int preferenceId, juce::Button& b)
    : SinglePreferenceCarer(s, preferenceId), button(b)
{
    button.addListener(this);
}

PreferencesSet::SwitchCarer::~SwitchCarer()
{
    button.removeListener(this);
}

void PreferencesSet::SwitchCarer::update()
{
    const auto& stored = set.getValue(id);
    if (stored == onValue)
        button.setToggleState(true, juce::dontSendNotification);
    else if (stored == offValue)
        button.setToggleState(false, juce::dontSendNotification);
}

void PreferencesSet::SwitchCarer::buttonClicked(juce::Button*)
{
    // A button that toggles on click has already changed when this runs, so its new state picks
    // the value.
    set.setValue(id, button.getToggleState() ? onValue : offValue, saveOnChange, true);
}

} // namespace vj
