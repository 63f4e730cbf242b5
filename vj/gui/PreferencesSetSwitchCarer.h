#pragma once

#include "vj/core/PreferencesSet.h"

namespace vj
{

/** A toggle button that stores its on or off value in a preference. A preference that holds
    neither leaves the button as it is. */
class PreferencesSet::SwitchCarer : public PreferencesSet::SinglePreferenceCarer,
                                    private juce::Button::Listener
{
public:
    SwitchCarer(PreferencesSet& set, int id, juce::Button& button);
    ~SwitchCarer() override;

    void update() override;

private:
    void buttonClicked(juce::Button*) override;

    juce::Button& button;
    const juce::var offValue{false};
    const juce::var onValue{true};
};

} // namespace vj
