#pragma once

#include "vj/gui/ParameterMenuCarerBase.h"

#include <functional>

namespace vj
{

/** A menu button that lists the parameter's states, the current one ticked; choosing one selects it.
    The reference must name an existing parameter. */
class ParameterValueMenuCarer : public ParameterMenuCarerBase
{
public:
    ParameterValueMenuCarer(PluginCore& core, const ParameterRef& parameter, juce::Button& button);

    void fillMenu(juce::PopupMenu& menu) override;
    bool handleMenuResult(juce::PopupMenu& menu, int result) override;

    /** The text of a state's item; the parameter's own text when empty. */
    std::function<juce::String(int)> itemText;
};

} // namespace vj
