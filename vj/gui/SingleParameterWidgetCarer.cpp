/*
 * Pairs the core's gesture calls around one user edit. editOpen turns a repeated begin or a lone
 * end into a no-op, and editChanged decides whether closing the edit records an undo step. The
 * core's change callbacks end in refreshIfSameParameter, which drops reports about other
 * parameters.
 */
#include "vj/gui/SingleParameterWidgetCarer.h"

#include <utility>

namespace vj
{

SingleParameterWidgetCarer::SingleParameterWidgetCarer(PluginCore& c, const ParameterRef& p)
    : PluginWidgetCarer(c), parameter(p)
{
}

SingleParameterWidgetCarer::~SingleParameterWidgetCarer()
{
    // Destroyed in the middle of an edit: the host must not be left inside the gesture.
    if (editOpen)
        core.endParameterGesture(parameter, true);
}

void SingleParameterWidgetCarer::setParameterRef(const ParameterRef& newParameter)
{
    if (newParameter == parameter)
        return;
    // Saved first because endEdit clears editOpen. The edit must close before the assignment,
    // since the gesture end and the undo label both use the current reference.
    const bool editWasOpen = editOpen;
    endEdit();
    parameter = newParameter;
    if (editWasOpen)
        beginEdit();
    parameterRefChanged();
}

void SingleParameterWidgetCarer::beginEdit()
{
    if (editOpen || !hasParameterName())
        return;
    core.beginParameterGesture(parameter, true);
    editOpen = true;
    editChanged = false;
}

void SingleParameterWidgetCarer::endEdit()
{
    if (!editOpen)
        return;
    // Cleared before the core is called, so an endEdit reached from within that call returns at
    // once.
    editOpen = false;
    core.endParameterGesture(parameter, true);
    if (std::exchange(editChanged, false))
        recordUndoStep();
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
