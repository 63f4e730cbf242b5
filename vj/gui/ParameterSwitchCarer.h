#pragma once

#include "vj/gui/ParameterButtonCarerBase.h"

namespace vj
{

/** Binds a toggle button to an on/off parameter: a Bool kind, or a stepped kind with exactly two
    states. Other kinds are neither shown nor set. */
class ParameterSwitchCarer : public ParameterButtonCarerBase
{
public:
    ParameterSwitchCarer(PluginCore& core, const ParameterRef& parameter, juce::Button& button);

    void setInverted(bool shouldBeInverted);
    bool isInverted() const noexcept { return inverted; }

    void updateWidget() override;

private:
    bool applyClick() override;
    bool isTwoStateList_() const;

    bool inverted = false;
};

} // namespace vj
