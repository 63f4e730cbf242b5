#pragma once

#include "vj/gui/ParameterButtonCarerBase.h"

namespace vj
{

/** Binds a radio button to one index of a stepped parameter: the button is on while the parameter
    holds that index, and clicking it selects the index. With reclick enabled, a click on the
    selected button selects the reclick index instead (for example one that means none). */
class ParameterRadioCarer : public ParameterButtonCarerBase
{
public:
    ParameterRadioCarer(PluginCore& core, const ParameterRef& parameter, int radioIndex,
                        juce::Button& button);

    void setRadioIndex(int index);
    int getRadioIndex() const noexcept { return radioIndex; }
    void setReclickIndex(bool enabled, int index);

    void updateWidget() override;

private:
    bool applyClick() override;
    bool clickActs() const override { return hasParameterName() && button.getToggleState(); }

    int radioIndex;
    bool reclickEnabled = false;
    int reclickIndex = 0;
};

} // namespace vj
