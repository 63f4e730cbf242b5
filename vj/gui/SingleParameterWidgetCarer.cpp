#include "vj/gui/SingleParameterWidgetCarer.h"

namespace vj
{

SingleParameterWidgetCarer::SingleParameterWidgetCarer(PluginCore& c, const ParameterRef& p)
    : PluginWidgetCarer(c), parameter(p)
{
}

void SingleParameterWidgetCarer::setParameterRef(const ParameterRef& newParameter)
{
    if (newParameter == parameter)
        return;
    parameter = newParameter;
    parameterRefChanged();
}

void SingleParameterWidgetCarer::refreshIfSameParameter(const ParameterRef& changed)
{
    if (isOwnParameter(changed))
        refresh();
}

void SingleParameterWidgetCarer::recordUndoStep()
{
    if (hasParameterName() && !core.recordsUndoSteps())
        core.pushUndoState(core.getParameterLabel(parameter), true);
}

void SingleParameterWidgetCarer::stateLoaded(PluginCore&, int)
{
    if (refreshOnStateLoaded && core.hasParameter(parameter))
        refreshIfSameParameter(parameter);
}

void SingleParameterWidgetCarer::parameterChanged(PluginCore&, const ParameterRef& changed, void*)
{
    refreshIfSameParameter(changed);
}

void SingleParameterWidgetCarer::parameterSyncChanged(PluginCore&, const ParameterRef& changed, void*)
{
    refreshIfSameParameter(changed);
}

} // namespace vj
