/*
 * Binds one button to the core's undo or redo step, listening to it from construction to
 * destruction and enabling it as the core's history allows.
 */
#include "vj/gui/UndoRedoButtonCarer.h"

namespace vj
{

UndoRedoButtonCarer::UndoRedoButtonCarer(PluginCore& c, juce::Button& b, int w)
    : PluginWidgetCarer(c), button(b), which(w)
{
    button.addListener(this);
}

UndoRedoButtonCarer::~UndoRedoButtonCarer()
{
    button.removeListener(this);
}

void UndoRedoButtonCarer::updateWidget()
{
    button.setEnabled(which != 0 ? core.canUndo() : core.canRedo());
}

void UndoRedoButtonCarer::buttonClicked(juce::Button*)
{
    if (which != 0)
        core.undo();
    else
        core.redo();
}

} // namespace vj
