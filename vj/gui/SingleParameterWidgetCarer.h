#pragma once

#include "vj/gui/PluginWidgetCarer.h"

namespace vj
{

/** A carer bound to one parameter. It refreshes its widget when the core reports a change of that
    parameter or of its synced mode, and after a state load whose setup still has the parameter.

    Every user edit of a parameter carer follows one protocol: beginParameterGesture when the
    interaction starts, a notifying setter for each value, endParameterGesture when it ends, then
    recordUndoStep, so that each completed edit that changed the parameter is one undo step whether
    or not the core records undo steps itself; an edit that changed nothing (a plain click on a
    knob, a press dragged off a button, a dismissed list) records none. Carers run the protocol
    through beginEdit, noteEditChange and endEdit. A new reference given during an edit closes the
    edit's gesture on the old parameter and opens one on the new parameter for the rest of the
    interaction; a carer destroyed during an edit closes its gesture. A reference with an empty name
    stands for no parameter and leaves the core alone. */
class SingleParameterWidgetCarer : public PluginWidgetCarer
{
public:
    SingleParameterWidgetCarer(PluginCore& core, const ParameterRef& parameter);
    ~SingleParameterWidgetCarer() override;

    const ParameterRef& getParameterRef() const noexcept { return parameter; }
    void setParameterRef(const ParameterRef& newParameter);
    void setRefreshOnStateLoaded(bool shouldRefresh) { refreshOnStateLoaded = shouldRefresh; }

    /** Refreshes when the changed reference is this carer's (non-empty) parameter. */
    void refreshIfSameParameter(const ParameterRef& changed);

    /** Pushes one undo step named after the parameter, unless the core records its own. */
    void recordUndoStep();

    void stateLoaded(PluginCore& core, int loadMode) override;
    void parameterChanged(PluginCore& core, const ParameterRef& changed, void* context) override;
    void parameterSyncChanged(PluginCore& core, const ParameterRef& changed, void* context) override;

    /** Called after the reference changed; carers whose widget's shape depends on the parameter
        rebuild it here. */
    virtual void parameterRefChanged() { refresh(); }

protected:
    bool hasParameterName() const noexcept { return parameter.name.isNotEmpty(); }
    bool isOwnParameter(const ParameterRef& other) const { return hasParameterName() && other == parameter; }

    /** Opens a user edit: begins the parameter's gesture (nothing for an empty name). */
    void beginEdit();
    /** Records the result of one of the edit's setters. */
    void noteEditChange(bool changed) noexcept { editChanged = editChanged || changed; }
    /** Closes an open edit: ends its gesture and, when it changed the parameter, records the undo step. */
    void endEdit();
    bool isEditOpen() const noexcept { return editOpen; }

    ParameterRef parameter;
    bool refreshOnStateLoaded = true;

private:
    bool editOpen = false;
    bool editChanged = false;
};

} // namespace vj
