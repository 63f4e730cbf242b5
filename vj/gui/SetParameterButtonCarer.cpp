#include "vj/gui/SetParameterButtonCarer.h"

#include "vj/core/Parameter.h"

namespace vj
{

SetParameterButtonCarer::SetParameterButtonCarer(PluginCore& c, const ParameterRef& p, const juce::var& v,
                                                 juce::Button& b)
    : ParameterButtonCarerBase(c, p, b), value(v)
{
}

void SetParameterButtonCarer::applyClick()
{
    if (!hasParameterName())
        return;
    switch (core.getParameterKind(parameter))
    {
    case Parameter::kindEngineContinuous:
    case Parameter::kindFloat:
    case Parameter::kindEvent:
        core.setParameterValue(parameter, static_cast<float>(value), true, getContext());
        break;
    case Parameter::kindBool:
    case Parameter::kindEngineBool:
        core.setParameterBool(parameter, static_cast<bool>(value), true, getContext());
        break;
    case Parameter::kindDiscrete:
    case Parameter::kindEngineDiscrete:
    case Parameter::kindList:
    case Parameter::kindEngineList:
        core.setParameterIndex(parameter, static_cast<int>(value), getContext());
        break;
    case Parameter::kindString:
        core.setParameterString(parameter, value.toString(), getContext());
        break;
    default:
        break;
    }
}

} // namespace vj
