/*
 * Carries values both ways between a slider and a parameter, with an optional mapping and
 * inversion in between. Slider callbacks open an edit, note each change in it and close it. Mouse
 * drags close theirs at drag end, while wheel movements leave theirs pending on a timer. The flags
 * mouseDragging and wheelEditPending tell the two apart, so that an edit is closed by the path
 * that opened it.
 */
#include "vj/gui/ParameterSliderCarer.h"

#include "vj/core/Parameter.h"
#include "vj/gui/ProSlider.h"

namespace vj
{

ParameterSliderCarer::ParameterSliderCarer(PluginCore& c, const ParameterRef& p, juce::Slider& s)
    : SingleParameterWidgetCarer(c, p), slider(s)
{
    updateRange();
    slider.addListener(this);
    // The false leaves out events of the slider's child components, such as its text box.
    slider.addMouseListener(this, false);
}

ParameterSliderCarer::~ParameterSliderCarer()
{
    // A wheel edit still waiting for its timeout has to be closed here, since the timer goes away
    // with the carer.
    finishWheelEdit();
    slider.removeMouseListener(this);
    slider.removeListener(this);
}

void ParameterSliderCarer::updateWidget()
{
    if (!hasParameterName())
        return;
    const float normalised = core.getParameterNormalised(parameter);
    const double position = toSlider ? toSlider(normalised) : static_cast<double>(normalised);
    // Inversion comes after toSlider here and before toParameter in sliderValueChanged, so the two
    // directions undo each other: 0.25 shows at 0.75 and reads back as 0.25. Sending no
    // notification keeps this update from returning as a user edit.
    slider.setValue(inverted ? 1.0 - position : position, juce::dontSendNotification);
}

void ParameterSliderCarer::parameterSyncChanged(PluginCore&, const ParameterRef& changed, void*)
{
    refreshIfSameParameter(changed);
    // Switching sync changes whether a syncable parameter moves in steps, so the interval is
    // worked out again.
    if (isOwnParameter(changed))
        updateRange();
}

void ParameterSliderCarer::parameterRefChanged()
{
    refresh();
    updateRange();
}

double ParameterSliderCarer::stepInterval_(double minimum, double maximum) const
{
    // A stepped parameter with fewer than two states has no step to take: leave the slider continuous.
    const int states = core.getParameterNumStates(parameter);
    // The states include both ends, so there is one gap fewer than states: 5 states over 0 to 1
    // give a step of 0.25.
    return states >= 2 ? (maximum - minimum) / (states - 1) : 0.0;
}

void ParameterSliderCarer::updateRange()
{
    const double minimum = slider.getMinimum();
    const double maximum = slider.getMaximum();
    auto* proSlider = dynamic_cast<ProSlider*>(&slider);

    if (!hasParameterName())
    {
        slider.setRange(minimum, maximum, 0.0);
        if (proSlider != nullptr)
            proSlider->clearDefaultValue();
        return;
    }

    // The interval 0.0 means continuous. The stepped kinds are tested as a range, which relies on
    // their constants lying together between kindBool and kindEngineList. A kind that matches no
    // branch keeps the interval the slider already has.
    const int kind = core.getParameterKind(parameter);
    if (kind == Parameter::kindEngineContinuous || kind == Parameter::kindFloat)
        slider.setRange(minimum, maximum, 0.0);
    else if (kind >= Parameter::kindBool && kind <= Parameter::kindEngineList)
        slider.setRange(minimum, maximum, stepInterval_(minimum, maximum));
    else if (kind == Parameter::kindEngineSyncable)
        slider.setRange(minimum, maximum,
                        core.isParameterSynced(parameter) ? stepInterval_(minimum, maximum) : 0.0);

    if (proSlider != nullptr)
    {
        const double defaultNormalised = core.getParameterDefaultNormalised(parameter);
        proSlider->setDefaultValue(inverted ? 1.0 - defaultNormalised : defaultNormalised);
    }
}

void ParameterSliderCarer::setValueMappings(ToParameter newToParameter, ToSlider newToSlider)
{
    toParameter = std::move(newToParameter);
    toSlider = std::move(newToSlider);
    refresh();
}

void ParameterSliderCarer::setInverted(bool shouldBeInverted)
{
    inverted = shouldBeInverted;
    // The default marker is mirrored as well as the position, so both have to be set again.
    updateRange();
    updateWidget();
}

void ParameterSliderCarer::sliderValueChanged(juce::Slider*)
{
    if (!hasParameterName())
        return;
    double position = slider.getValue();
    if (inverted)
        position = 1.0 - position;
    const float normalised = toParameter ? toParameter(position) : static_cast<float>(position);
    // During a drag the change joins the gesture already open, so the whole drag stays one undo
    // step.
    if (isEditOpen())
    {
        noteEditChange(core.setParameterNormalised(parameter, normalised, true));
        return;
    }
    // A change outside any drag (a double-click reset, the text box): an edit of its own.
    beginEdit();
    noteEditChange(core.setParameterNormalised(parameter, normalised, true));
    endEdit();
}

void ParameterSliderCarer::sliderDragStarted(juce::Slider*)
{
    if (!hasParameterName())
        return;
    // JUCE also reports a wheel movement as a drag start and end; the button state tells it from a
    // real drag.
    const bool byMouse = slider.isMouseButtonDown();
    if (wheelEditPending)
    {
        if (!byMouse)
            return; // the wheel burst's edit is still open
        // A real drag closes the wheel edit first, so the two become separate undo steps.
        finishWheelEdit();
    }
    mouseDragging = byMouse;
    beginEdit();
}

void ParameterSliderCarer::sliderDragEnded(juce::Slider*)
{
    if (!hasParameterName())
        return;
    if (!mouseDragging)
    {
        // A wheel movement: its edit stays open until the burst is over.
        wheelEditPending = true;
        startTimer(wheelEditTimeoutMs);
        return;
    }
    // The slider ends its drag inside its own mouse-up handling, after its last change.
    mouseDragging = false;
    endEdit();
}

void ParameterSliderCarer::mouseExit(const juce::MouseEvent&)
{
    finishWheelEdit();
}

void ParameterSliderCarer::mouseDown(const juce::MouseEvent&)
{
    finishWheelEdit();
}

void ParameterSliderCarer::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // An event without movement must not prolong the burst.
    if (wheel.deltaX == 0.0f && wheel.deltaY == 0.0f)
        return;
    if (!wheelEditPending)
        return; // the slider did not move (at its end, disabled or without a parameter)
    // Starting a running timer restarts its countdown: a movement 1000 ms after the last one gives
    // the burst a fresh 1500 ms.
    startTimer(wheelEditTimeoutMs);
}

void ParameterSliderCarer::timerCallback()
{
    finishWheelEdit();
}

void ParameterSliderCarer::finishWheelEdit()
{
    // The timer, the mouse handlers and the destructor all call this, so without the guard a call
    // with nothing pending could end an edit that belongs to a drag.
    if (!wheelEditPending)
        return;
    stopTimer();
    wheelEditPending = false;
    endEdit();
}

} // namespace vj
