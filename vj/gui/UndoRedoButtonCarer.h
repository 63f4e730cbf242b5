#pragma once

#include "vj/gui/PluginWidgetCarer.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace vj
{

/** An undo or a redo button: enabled while the core can take that step, clicking takes it. */
class UndoRedoButtonCarer : public PluginWidgetCarer, private juce::Button::Listener
{
public:
    /** which: non-zero for undo, 0 for redo. */
    UndoRedoButtonCarer(PluginCore& core, juce::Button& button, int which);
    ~UndoRedoButtonCarer() override;

    void updateWidget() override;
    void undoHistoryChanged(PluginCore&) override { refresh(); }
    void stateLoaded(PluginCore&, int) override { refresh(); }

private:
    void buttonClicked(juce::Button*) override;

    juce::Button& button;
    const int which;
};

} // namespace vj
