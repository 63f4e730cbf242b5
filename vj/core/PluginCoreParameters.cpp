// Parameter access, gestures and control events of PluginCore.

#include "vj/core/PluginAutomation.h"
#include "vj/core/PluginCore.h"

namespace vj
{

// Reads and writes parameters of the current setup and turns outside control events into such
// writes. A setter checks that the parameter exists, lets the setup store the value, and hands the
// returned change flags to finishParameterSet_, which informs automations, the dirty flag and
// listeners. Gestures bracket the writes: beginParameterGesture records the matching automations
// in gestureAutomations, writes look them up there, and endParameterGesture removes them and may
// push an undo entry. A write made without an open gesture therefore reaches listeners but not the
// automations.
Parameter* PluginCore::findParameter_(const ParameterRef& ref) const
{
    auto* setup = getSetup();
    return setup != nullptr ? setup->findParameter(ref, false) : nullptr;
}

// Passes true to the setup's lookup where findParameter_ passes false, so the two are not
// interchangeable.
bool PluginCore::hasParameter(const ParameterRef& ref) const
{
    auto* setup = getSetup();
    return setup != nullptr && setup->findParameter(ref, true) != nullptr;
}

int PluginCore::getParameterKind(const ParameterRef& ref) const
{
    return queryParameter_(ref, 0, [&](const Parameter& p) { return p.getKind(); });
}

bool PluginCore::getParameterBool(const ParameterRef& ref) const
{
    return queryParameter_(ref, false, [&](const Parameter& p) { return p.getBool(); });
}

float PluginCore::getParameterNormalised(const ParameterRef& ref) const
{
    return queryParameter_(ref, 0.0f, [&](const Parameter& p) { return p.getNormalised(); });
}

float PluginCore::getParameterValue(const ParameterRef& ref) const
{
    return queryParameter_(ref, 0.0f, [&](const Parameter& p) { return p.getValue(); });
}

int PluginCore::getParameterIndex(const ParameterRef& ref) const
{
    return queryParameter_(ref, 0, [&](const Parameter& p) { return p.getIndex(); });
}

int PluginCore::getParameterNumStates(const ParameterRef& ref) const
{
    return queryParameter_(ref, 0, [&](const Parameter& p) { return p.getNumStates(); });
}

bool PluginCore::isParameterSynced(const ParameterRef& ref) const
{
    return queryParameter_(ref, false, [&](const Parameter& p) { return p.isSynced(); });
}

juce::String PluginCore::getParameterString(const ParameterRef& ref) const
{
    // The lambda converts to juce::String so that its result has the same type as the default
    // beside it.
    return queryParameter_(ref, juce::String(),
                           [&](const Parameter& p) { return juce::String(p.getString()); });
}

float PluginCore::getParameterDefaultValue(const ParameterRef& ref) const
{
    return queryParameter_(ref, 0.0f, [&](const Parameter& p) { return p.getDefaultValue(); });
}

float PluginCore::getParameterDefaultNormalised(const ParameterRef& ref) const
{
    return queryParameter_(ref, 0.0f, [&](const Parameter& p) { return p.getDefaultNormalised(); });
}

juce::String PluginCore::getParameterValueText(const ParameterRef& ref, bool withUnit) const
{
    return queryParameter_(ref, juce::String(),
                           [&](const Parameter& p) { return juce::String(p.getValueText(withUnit)); });
}

juce::String PluginCore::getParameterUnitText(const ParameterRef& ref) const
{
    return queryParameter_(ref, juce::String(),
                           [&](const Parameter& p) { return juce::String(p.getUnitText()); });
}

juce::String PluginCore::getParameterTextForIndex(const ParameterRef& ref, int index) const
{
    return queryParameter_(ref, juce::String(),
                           [&](const Parameter& p) { return juce::String(p.getTextForIndex(index)); });
}

juce::String PluginCore::getParameterLabel(const ParameterRef& ref) const
{
    return queryParameter_(ref, juce::String(),
                           [&](const Parameter& p) { return juce::String(p.getLabel()); });
}

juce::String PluginCore::getParameterExtraText(const ParameterRef& ref) const
{
    return queryParameter_(ref, juce::String(),
                           [&](const Parameter& p) { return juce::String(p.getExtraText()); });
}

bool PluginCore::isParameterPersistent(const ParameterRef& ref) const
{
    return queryParameter_(ref, false, [&](const Parameter& p) { return p.isPersistent(); });
}

bool PluginCore::isParameterExcludedFromPresets(const ParameterRef& ref) const
{
    return queryParameter_(ref, false, [&](const Parameter& p) { return p.isExcludedFromPresets(); });
}

//==============================================================================
void PluginCore::notifyAutomationsOfGesture_(const ParameterRef& ref, bool changed)
{
    // No entry means that no gesture is open for this parameter, and the change is then not passed
    // to automations.
    const auto it = gestureAutomations.find(ref);
    if (it == gestureAutomations.end())
        return;
    for (auto* automation : it->second)
        automation->notifyCoreChange(ref, changed);
}

// Common end of the setters: returns true when the set changed something, which is also what the
// setters return.
bool PluginCore::finishParameterSet_(const ParameterRef& ref, PluginSetup::ChangeFlags flags, bool notify,
                                     void* source, bool syncChange)
{
    // Comes before the early return, so automations in an open gesture also hear of a set that
    // changed nothing, with false as the flag.
    notifyAutomationsOfGesture_(ref, flags.changed);
    if (!flags.changed)
        return false;

    // A parameter excluded from presets leaves the state clean unless
    // marksDirtyForExcludedParameters() says otherwise. A change that is not persistent never gets
    // this far.
    if (flags.changedAndPersistent &&
        (!isParameterExcludedFromPresets(ref) || marksDirtyForExcludedParameters()))
        setStateDirty(true, notify);

    // With notify false, neither the dirty change nor the new value reaches listeners, but the
    // automations above have already been told.
    if (notify)
    {
        if (syncChange)
            callListeners_([&](Listener& l) { l.parameterSyncSet(*this, ref, source); });
        else
            callListeners_([&](Listener& l) { l.parameterSet(*this, ref, source); });
    }
    return true;
}

bool PluginCore::setParameterBool(const ParameterRef& ref, bool value, bool notify, void* source)
{
    // A null result covers both a missing setup and an unknown parameter, so this test also guards
    // the use of getSetup() below. The other setters depend on the same check.
    if (findParameter_(ref) == nullptr)
        return false;
    return finishParameterSet_(ref, getSetup()->setParameterBool(ref, value), notify, source, false);
}

// Takes no source, so listeners get a null one and cannot tell who made the change.
bool PluginCore::setParameterNormalised(const ParameterRef& ref, float normalised, bool notify)
{
    if (findParameter_(ref) == nullptr)
        return false;
    return finishParameterSet_(ref, getSetup()->setParameterNormalised(ref, normalised), notify, nullptr,
                               false);
}

bool PluginCore::setParameterValue(const ParameterRef& ref, float value, bool notify, void* source)
{
    if (findParameter_(ref) == nullptr)
        return false;
    return finishParameterSet_(ref, getSetup()->setParameterValue(ref, value), notify, source, false);
}

// Has no notify argument: a change made here is reported to listeners in all cases, as with the
// string and sync setters.
bool PluginCore::setParameterIndex(const ParameterRef& ref, int index, void* source)
{
    if (findParameter_(ref) == nullptr)
        return false;
    return finishParameterSet_(ref, getSetup()->setParameterIndex(ref, index), true, source, false);
}

bool PluginCore::setParameterString(const ParameterRef& ref, const juce::String& text, void* source)
{
    if (findParameter_(ref) == nullptr)
        return false;
    return finishParameterSet_(ref, getSetup()->setParameterString(ref, text), true, source, false);
}

bool PluginCore::setParameterSynced(const ParameterRef& ref, bool synced, void* source)
{
    if (findParameter_(ref) == nullptr)
        return false;
    // The final true makes listeners receive parameterSyncSet instead of parameterSet.
    return finishParameterSet_(ref, getSetup()->setParameterSynced(ref, synced), true, source, true);
}

//==============================================================================
void PluginCore::beginParameterGesture(const ParameterRef& ref, bool notify)
{
    // The matches are collected once and kept, so the end of the gesture closes exactly the
    // automations that were opened, without asking matches() again.
    std::set<PluginAutomation*> matching;
    for (auto* automation : automations)
        if (automation->matches(ref))
            matching.insert(automation);

    // A gesture opened again before it closed: close the earlier host gestures
    // so that none stays open.
    if (const auto previous = gestureAutomations.find(ref); previous != gestureAutomations.end())
        for (auto* automation : previous->second)
            automation->endGesture();

    // Runs after the earlier gestures are closed: an automation in both sets gets its end before
    // its new beginning.
    for (auto* automation : matching)
        automation->beginGesture();
    // Replaces an earlier entry for the same parameter. The set holds bare pointers, so the
    // automations must live until the gesture ends.
    gestureAutomations[ref] = std::move(matching);

    if (notify)
        callListeners_([&](Listener& l) { l.parameterGestureBegan(*this, ref); });
}

void PluginCore::endParameterGesture(const ParameterRef& ref, bool notify)
{
    if (const auto it = gestureAutomations.find(ref); it != gestureAutomations.end())
    {
        // The set is taken out and its entry erased before the calls, so code reached from
        // endGesture() finds this gesture already closed.
        const auto open = std::move(it->second);
        gestureAutomations.erase(it);
        for (auto* automation : open)
            automation->endGesture();
    }

    // Undo is recorded per gesture, not per set: a drag that sets the value fifty times adds one
    // entry, named after the parameter's label.
    if (recordsUndo)
        pushUndoState(getParameterLabel(ref), true);
    if (notify)
        callListeners_([&](Listener& l) { l.parameterGestureEnded(*this, ref); });
}

// Applies one event as a complete gesture. When an event has both a value and a trigger, the value
// wins.
void PluginCore::applyControlEvent(const ParameterRef& ref, const ControlEvent& event, bool notify)
{
    auto* parameter = findParameter_(ref);
    if (parameter == nullptr)
        return;

    // Next state as a normalised value, wrapping at the end. With 4 states, index 1 gives 2/3 and
    // index 3 gives 0. One state or none gives 0.5, which avoids dividing by zero.
    const auto nextState = [this, &ref]
    {
        const int n = getParameterNumStates(ref);
        if (n <= 1)
            return 0.5f;
        return static_cast<float>((getParameterIndex(ref) + 1) % n) / static_cast<float>(n - 1);
    };

    // Opened after the null check, so an unknown parameter leaves no gesture open; from here on
    // each case breaks to the matching end.
    beginParameterGesture(ref, notify);
    switch (parameter->getKind())
    {
    // A trigger without a value changes nothing here, as a continuous parameter has no next state.
    case Parameter::kindEngineContinuous:
        if (event.hasValue)
            setParameterNormalised(ref, event.value, notify);
        break;

    case Parameter::kindBool:
    case Parameter::kindEngineBool:
        // Values from 0.5 up switch on, so 0.5 is on and 0.49 is off; a bare trigger toggles.
        if (event.hasValue)
            setParameterBool(ref, event.value >= 0.5f, notify, nullptr);
        else if (event.trigger)
            setParameterBool(ref, !getParameterBool(ref), notify, nullptr);
        break;

    case Parameter::kindEngineDiscrete:
    case Parameter::kindEngineList:
        if (event.hasValue)
            setParameterNormalised(ref, event.value, notify);
        else if (event.trigger)
            setParameterNormalised(ref, nextState(), notify);
        break;

    case Parameter::kindEngineSyncable:
        if (event.hasValue)
            setParameterNormalised(ref, event.value, notify);
        else if (event.trigger)
        {
            // When synced, a trigger steps through the states; when not synced, triggers are taps
            // that measure a time.
            if (isParameterSynced(ref))
            {
                setParameterNormalised(ref, nextState(), notify);
            }
            else
            {
                // Taps for another parameter start a new measurement, otherwise the first interval
                // would run from a tap meant for the previous one.
                if (!hasTapTarget || tapTarget != ref)
                {
                    tapTarget = ref;
                    hasTapTarget = true;
                    tapDetector.reset();
                }
                tapDetector.tap();
                // Until the detector is ready, taps are counted but the value stays as it is.
                if (tapDetector.isReady())
                {
                    // The unit decides whether the taps set a duration or a rate. With a unit
                    // other than these two, the value is left alone.
                    const auto unit = getParameterUnitText(ref);
                    if (unit == "s")
                        setParameterValue(ref, tapDetector.getInterval(), notify, nullptr);
                    else if (unit == "Hz")
                        setParameterValue(ref, tapDetector.getFrequency(), notify, nullptr);
                }
            }
        }
        break;

    case Parameter::kindEvent:
        // Uses the plain value, not the normalised one; a bare trigger sends 1.
        if (event.hasValue)
            setParameterValue(ref, event.value, notify, nullptr);
        else if (event.trigger)
            setParameterValue(ref, 1.0f, notify, nullptr);
        break;

    default:
        break;
    }
    endParameterGesture(ref, notify);
}

} // namespace vj
