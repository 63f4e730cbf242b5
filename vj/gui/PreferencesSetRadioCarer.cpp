/*
 * Links a button to one preference value in both directions: clicks store it, and update shows
 * whether it is stored.
 */
#include "vj/gui/PreferencesSetRadioCarer.h"

namespace vj
{

PreferencesSet::RadioCarer::RadioCarer(PreferencesSet& s, int preferenceId, const juce::var& v,
                                       juce::Button& b)
    : SinglePreferenceCarer(s, preferenceId), button(b), value(v)
{
    button.addListener(this);
}

PreferencesSet::RadioCarer::~RadioCarer()
{
    button.removeListener(this);
}

void PreferencesSet::RadioCarer::update()
{
    // With a notification, this would come back through buttonClicked and write the preference
    // again.
    button.setToggleState(set.getValue(id) == value, juce::dontSendNotification);
}

void PreferencesSet::RadioCarer::buttonClicked(juce::Button*)
{
    set.setValue(id, value, saveOnChange, true);
}

} // namespace vj
