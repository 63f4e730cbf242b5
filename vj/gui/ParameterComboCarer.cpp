#include "vj/gui/ParameterComboCarer.h"

namespace vj
{

ParameterComboCarer::ParameterComboCarer(PluginCore& c, const ParameterRef& p, juce::ComboBox& box)
    : SingleParameterWidgetCarer(c, p), comboBox(box)
{
    fillItems();
    comboBox.addListener(this);
    // The press lands on the box's text label, a child of the box.
    comboBox.addMouseListener(this, true);
}

ParameterComboCarer::~ParameterComboCarer()
{
    comboBox.removeMouseListener(this);
    comboBox.removeListener(this);
    if (gestureOpen)
        core.endParameterGesture(parameter, true);
}

void ParameterComboCarer::fillItems()
{
    if (!hasParameterName())
        return;
    const int states = core.getParameterNumStates(parameter);
    comboBox.clear(juce::dontSendNotification);
    for (int i = 0; i < states; ++i)
        comboBox.addItem(core.getParameterTextForIndex(parameter, i), i + 1);
}

void ParameterComboCarer::updateWidget()
{
    if (hasParameterName())
        comboBox.setSelectedItemIndex(core.getParameterIndex(parameter), juce::dontSendNotification);
}

void ParameterComboCarer::parameterRefChanged()
{
    fillItems();
    refresh();
}

void ParameterComboCarer::mouseDown(const juce::MouseEvent&)
{
    if (!hasParameterName() || !comboBox.isEnabled())
        return;
    core.beginParameterGesture(parameter, true);
    gestureOpen = true;
}

void ParameterComboCarer::comboBoxChanged(juce::ComboBox*)
{
    if (!hasParameterName())
        return;
    if (!gestureOpen)
        core.beginParameterGesture(parameter, true);
    gestureOpen = false;
    core.setParameterIndex(parameter, comboBox.getSelectedItemIndex(), nullptr);
    core.endParameterGesture(parameter, true);
    recordUndoStep();
}

} // namespace vj
