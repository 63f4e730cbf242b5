#pragma once

#include "vj/gui/ParameterButtonCarerBase.h"

namespace vj
{

/** A button that writes one fixed value into its parameter, by the parameter's kind: a number, an
    on/off state, an index or a text. It shows no parameter state. */
class SetParameterButtonCarer : public ParameterButtonCarerBase
{
public:
    SetParameterButtonCarer(PluginCore& core, const ParameterRef& parameter, const juce::var& value,
                            juce::Button& button);

    void updateWidget() override {}

private:
    bool applyClick() override;

    const juce::var value;
};

} // namespace vj
