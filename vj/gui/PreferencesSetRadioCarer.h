#pragma once

#include "vj/core/PreferencesSet.h"

namespace vj
{

/** A radio button that stores one fixed value in a preference; it is on while the preference holds
    that value. */
class PreferencesSet::RadioCarer : public PreferencesSet::SinglePreferenceCarer,
                                   private juce::Button::Listener
{
public:
    RadioCarer(PreferencesSet& set, int id, const juce::var& value, juce::Button& button);
    ~RadioCarer() override;

    void update() override;

private:
    void buttonClicked(juce::Button*) override;

    juce::Button& button;
    const juce::var value;
};

} // namespace vj
