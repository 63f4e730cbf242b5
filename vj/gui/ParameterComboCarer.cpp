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
    if (!comboBox.isEnabled() || isEditOpen())
        return;
    beginEdit();
    if (isEditOpen())
        startTimer(listWatchIntervalMs);
}

void ParameterComboCarer::timerCallback()
{
    if (comboBox.isPopupActive())
        return;
    stopTimer();
    // The list has closed. A new choice is already shown and reaches comboBoxChanged in a message
    // of its own, which ends the edit; a dismissed list, or the current item chosen again, ends it
    // here without a change.
    if (comboBox.getSelectedItemIndex() == core.getParameterIndex(parameter))
        endEdit();
}

void ParameterComboCarer::comboBoxChanged(juce::ComboBox*)
{
    if (!hasParameterName())
        return;
    stopTimer();
    beginEdit();
    noteEditChange(core.setParameterIndex(parameter, comboBox.getSelectedItemIndex(), nullptr));
    endEdit();
}

} // namespace vj
