/*
 * Turns a click into one write of the stored value through the core setter that fits the
 * parameter's kind, returning that setter's result, or false without a write when the name is
 * empty or the kind is not listed.
 */
#include "vj/gui/SetParameterButtonCarer.h"

#include "vj/core/Parameter.h"

namespace vj
{

SetParameterButtonCarer::SetParameterButtonCarer(PluginCore& c, const ParameterRef& p, const juce::var& v,
                                                 juce::Button& b)
    : ParameterButtonCarerBase(c, p, b), value(v)
{
}

bool SetParameterButtonCarer::applyClick()
{
    if (!hasParameterName())
        return false;
    switch (core.getParameterKind(parameter))
    {
    case Parameter::kindEngineContinuous:
    case Parameter::kindFloat:
    case Parameter::kindEvent:
        return core.setParameterValue(parameter, static_cast<float>(value), true, getContext());
    case Parameter::kindBool:
    case Parameter::kindEngineBool:
        return core.setParameterBool(parameter, static_cast<bool>(value), true, getContext());
    // List kinds take an index here just as discrete ones do, so the value is converted to an int
    // and not matched against entry texts.
    case Parameter::kindDiscrete:
    case Parameter::kindEngineDiscrete:
    case Parameter::kindList:
    case Parameter::kindEngineList:
        return core.setParameterIndex(parameter, static_cast<int>(value), getContext());
    case Parameter::kindString:
        return core.setParameterString(parameter, value.toString(), getContext());
    default:
        return false;
    }
}

} // namespace vj
