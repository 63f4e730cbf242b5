#pragma once

#include "vj/gui/ParameterButtonCarerBase.h"

namespace vj
{

/** Binds a toggle button to the synced mode of a syncable parameter. The reference must name an
    existing parameter. */
class ParameterSyncSwitchCarer : public ParameterButtonCarerBase
{
public:
    ParameterSyncSwitchCarer(PluginCore& core, const ParameterRef& parameter, juce::Button& button);

    void setInverted(bool shouldBeInverted);
    bool isInverted() const noexcept { return inverted; }

    void updateWidget() override;

private:
    bool applyClick() override;

    bool inverted = false;
};

} // namespace vj
